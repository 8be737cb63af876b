// The command line: what each form prints where, and the status it ends with.
#include "options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* HELP = "(the usage)";  // stands for UsageText() in the table
constexpr const char* VERSION_LINE = "kaprenia " KAPRENIA_EXPECTED_VERSION "\n";

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<OptionCase>& p) { return p.param.name; }

class OptionsTest : public ::testing::TestWithParam<OptionCase> {};

// The same with the window systems of the Linux build to choose from, and the one chosen.
struct ChoiceCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string windowSystem;
  std::string err;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
std::string ChoiceName(const ::testing::TestParamInfo<ChoiceCase>& p) { return p.param.name; }

class WindowSystemOptionTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WindowSystemOptionTest, ChoosesOrRefuses) {
  const ChoiceCase& c = GetParam();
  std::string out;
  std::string err;
  RunChoices choices;
  EXPECT_EQ(AnswerOptions(c.args, {"wayland", "x11"}, choices, out, err), c.status);
  EXPECT_EQ(choices.windowSystem, c.windowSystem);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSystems, WindowSystemOptionTest,
    ::testing::Values(
        ChoiceCase{"none", {}, KEEP_GOING, "", ""},
        ChoiceCase{"wayland", {"--window-system", "wayland"}, KEEP_GOING, "wayland", ""},
        ChoiceCase{"x11", {"--window-system", "x11"}, KEEP_GOING, "x11", ""},
        ChoiceCase{"last_wins", {"--window-system", "x11", "--window-system", "wayland"},
                   KEEP_GOING, "wayland", ""},
        ChoiceCase{"missing_name", {"--window-system"}, 2, "",
                   "kaprenia: option '--window-system' needs a window system: wayland or x11\n"
                   "Try 'kaprenia --help'.\n"},
        ChoiceCase{"unknown_name", {"--window-system", "mir"}, 2, "",
                   "kaprenia: unknown window system 'mir': wayland or x11\n"
                   "Try 'kaprenia --help'.\n"},
        ChoiceCase{"name_is_not_an_option", {"--window-system", "--help"}, 2, "",
                   "kaprenia: unknown window system '--help': wayland or x11\n"
                   "Try 'kaprenia --help'.\n"}),
    ChoiceName);

// A build of one window system has no such option.
TEST(WindowSystemOptionTest, IsUnknownWithoutWindowSystems) {
  std::string out;
  std::string err;
  RunChoices choices;
  EXPECT_EQ(AnswerOptions({"--window-system", "x11"}, {}, choices, out, err), 2);
  EXPECT_EQ(err, "kaprenia: unknown option '--window-system'\nTry 'kaprenia --help'.\n");
}

TEST_P(OptionsTest, PrintsAndEndsAsDocumented) {
  const OptionCase& c = GetParam();
  std::string out;
  std::string err;
  EXPECT_EQ(AnswerOptions(c.args, out, err), c.status);
  EXPECT_EQ(out, c.out == HELP ? UsageText() : c.out);
  EXPECT_EQ(err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsTest,
    ::testing::Values(
        OptionCase{"none", {}, KEEP_GOING, "", ""},
        OptionCase{"help", {"--help"}, 0, HELP, ""}, OptionCase{"h", {"-h"}, 0, HELP, ""},
        OptionCase{"version", {"--version"}, 0, VERSION_LINE, ""},
        OptionCase{"help_and_version", {"--version", "-h"}, 0, HELP, ""},
        OptionCase{"unknown", {"--bogus"}, 2, "",
                   "kaprenia: unknown option '--bogus'\nTry 'kaprenia --help'.\n"},
        OptionCase{"unknown_after_help", {"--help", "-x"}, 2, "",
                   "kaprenia: unknown option '-x'\nTry 'kaprenia --help'.\n"},
        OptionCase{"not_an_option", {"figure.png"}, 2, "",
                   "kaprenia: unknown option 'figure.png'\nTry 'kaprenia --help'.\n"},
        OptionCase{"empty", {""}, 2, "", "kaprenia: unknown option ''\nTry 'kaprenia --help'.\n"},
        OptionCase{"help_prefix", {"--hel"}, 2, "",
                   "kaprenia: unknown option '--hel'\nTry 'kaprenia --help'.\n"}),
    CaseName);

// The usage names every control's keys, the options, the statuses, DISPLAY and the manual.
TEST(UsageTest, NamesTheKeysStatusesEnvironmentAndManual) {
  const std::string usage = UsageText();
  for (const char* words :
       {"Usage: kaprenia", "G or Return", "B or Escape", "R ", "Up or +", "Down or -",
        "Q or Ctrl+Q", "--help", "--version", "--window-system wayland|x11", "Exit status",
        "WAYLAND_DISPLAY", "DISPLAY", "man 6 kaprenia"}) {
    EXPECT_NE(usage.find(words), std::string::npos) << "the usage lacks \"" << words << "\"";
  }
}

}  // namespace
