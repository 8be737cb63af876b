// The command line: what each form prints where, and the status it ends with.
#include "options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "key_names.h"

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

// The usage names the options, the statuses, DISPLAY and the manual.
TEST(UsageTest, NamesTheOptionsStatusesEnvironmentAndManual) {
  const std::string usage = UsageText();
  for (const char* words :
       {"Usage: kaprenia", "--help", "--version", "Exit status", "DISPLAY", "man 6 kaprenia"}) {
    EXPECT_NE(usage.find(words), std::string::npos) << "the usage lacks \"" << words << "\"";
  }
}

// Each control of the table has one line: its keys, then its name, the names in one column.
TEST(UsageTest, HasALineForEachControlWithItsKeysAndName) {
  const std::string usage = UsageText();
  std::size_t nameColumn = std::string::npos;
  for (const Control& c : CONTROLS) {
    const std::string keys = KeysOf(c);
    const std::string start = "\n  " + keys + " ";
    const std::size_t at = usage.find(start);
    ASSERT_NE(at, std::string::npos) << "no line of " << NameOf(c) << " starting with " << keys;
    EXPECT_EQ(usage.find(start, at + 1), std::string::npos) << keys << " on two lines";
    const std::size_t lineStart = at + 1;
    const std::string line = usage.substr(lineStart, usage.find('\n', lineStart) - lineStart);
    const std::size_t name = line.find_first_not_of(' ', start.size() - 1);
    EXPECT_EQ(line.compare(name, NameOf(c).size() + 1, NameOf(c) + ":"), 0) << line;
    if (nameColumn == std::string::npos) nameColumn = name;
    EXPECT_EQ(name, nameColumn) << "the names of the usage's controls stand in one column: " << line;
  }
}

// Every line fits a terminal of 80 columns.
TEST(UsageTest, FitsEightyColumns) {
  constexpr std::size_t COLUMNS = 80;
  const std::string usage = UsageText();
  for (std::size_t at = 0, end = 0; at < usage.size(); at = end + 1) {
    end = usage.find('\n', at);
    EXPECT_LE(end - at, COLUMNS) << usage.substr(at, end - at);
  }
}

}  // namespace
