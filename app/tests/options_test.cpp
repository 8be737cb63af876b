// The command line: what each form prints where, and the status it ends with.
#include "options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs AnswerOptions over a table of argument lists and compares the returned status and both
// output strings exactly with the expected ones. Since the help rows are checked against whatever
// UsageText() returns, a separate test searches that text for the words it must contain.
constexpr const char* HELP = "(the usage)";  // stands for UsageText() in the table
constexpr const char* VERSION_LINE = "kaprenia " KAPRENIA_EXPECTED_VERSION "\n";

// `args` holds the arguments alone, without the program's name, so a bare start is the empty list.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

// Googletest accepts only letters, digits and underscores here, and each name must be unique
// within the suite.
std::string CaseName(const ::testing::TestParamInfo<OptionCase>& p) { return p.param.name; }

class OptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTest, PrintsAndEndsAsDocumented) {
  const OptionCase& c = GetParam();
  std::string out;
  std::string err;
  EXPECT_EQ(AnswerOptions(c.args, out, err), c.status);
  // `c.out` is a std::string, so this compares characters, not pointers.
  EXPECT_EQ(out, c.out == HELP ? UsageText() : c.out);
  EXPECT_EQ(err, c.err);
}

// The mixed rows fix the precedence: an unknown argument beats --help even when it comes later,
// leaving `out` empty, and -h beats an earlier --version.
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
  // The space in "R " matters: a bare "R" would already be found in "Return".
  for (const char* words :
       {"Usage: kaprenia", "G or Return", "B or Escape", "R ", "Up or +", "Down or -",
        "Q or Ctrl+Q", "--help", "--version", "Exit status", "DISPLAY", "man 6 kaprenia"}) {
    EXPECT_NE(usage.find(words), std::string::npos) << "the usage lacks \"" << words << "\"";
  }
}

}  // namespace
