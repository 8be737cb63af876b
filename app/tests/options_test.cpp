// The command line: what each form prints where, and the status it ends with.
#include "options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "key_names.h"

namespace {

// A marker, not real output: PrintsAndEndsAsDocumented swaps it for UsageText(), so rows that
// expect the usage need not repeat it.
constexpr const char* HELP = "(the usage)";  // stands for UsageText() in the table
// The macro must expand to a string literal, since it is joined here with the literals on both
// sides of it.
constexpr const char* VERSION_LINE = "kaprenia " KAPRENIA_EXPECTED_VERSION "\n";

// One command line and its whole outcome. `args` leaves out the program's name, so {} is a bare
// start. `status` is KEEP_GOING when the program should go on, 0 after help or version, and 2 for
// a refused line.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
  int scale = DESKTOP_SCALE;  // the scale asked for
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

// The result becomes part of the test's name, so each row's name must be unique and hold only
// letters, digits and underscores: hence "scale_1" style names, not the option's own spelling.
std::string CaseName(const ::testing::TestParamInfo<OptionCase>& p) { return p.param.name; }

class OptionsTest : public ::testing::TestWithParam<OptionCase> {};

// The same with the window systems of the Linux build to choose from, and the one chosen.
struct ChoiceCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  // Empty when none was chosen. Refused rows expect it empty too, since the test compares it
  // whatever the status.
  std::string windowSystem;
  std::string err;
  int scale = DESKTOP_SCALE;  // the scale asked for beside it
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
std::string ChoiceName(const ::testing::TestParamInfo<ChoiceCase>& p) { return p.param.name; }

class WindowSystemOptionTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WindowSystemOptionTest, ChoosesOrRefuses) {
  const ChoiceCase& c = GetParam();
  std::string out;
  std::string err;
  RunChoices choices;
  // The list's order matters: the expected messages name the choices as "wayland or x11".
  EXPECT_EQ(AnswerOptions(c.args, {"wayland", "x11"}, choices, out, err), c.status);
  EXPECT_EQ(choices.windowSystem, c.windowSystem);
  // The scale counts only when the program goes on; for a refused line the table promises no
  // value.
  if (c.status == KEEP_GOING) {
    EXPECT_EQ(choices.scale, c.scale);
  }
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, c.err);
}

// The word after --window-system is taken as its value even when it looks like an option:
// "--window-system --help" ends with 2 and an unknown-name message, and the usage is not printed.
INSTANTIATE_TEST_SUITE_P(
    WindowSystems, WindowSystemOptionTest,
    ::testing::Values(
        ChoiceCase{"none", {}, KEEP_GOING, "", ""},
        ChoiceCase{"wayland", {"--window-system", "wayland"}, KEEP_GOING, "wayland", ""},
        ChoiceCase{"x11", {"--window-system", "x11"}, KEEP_GOING, "x11", ""},
        ChoiceCase{"last_wins", {"--window-system", "x11", "--window-system", "wayland"},
                   KEEP_GOING, "wayland", ""},
        ChoiceCase{"with_scale", {"--scale", "3", "--window-system", "x11"}, KEEP_GOING, "x11",
                   "", 3},
        ChoiceCase{"scale_after", {"--window-system", "wayland", "--scale=2"}, KEEP_GOING,
                   "wayland", "", 2},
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
  // This plain TEST can share its suite name with the fixture above, because the fixture's
  // instances run under the WindowSystems/ prefix.
  std::string out;
  std::string err;
  RunChoices choices;
  // With an empty list the option itself is refused, so the message names '--window-system' and
  // not the value after it.
  EXPECT_EQ(AnswerOptions({"--window-system", "x11"}, {}, choices, out, err), 2);
  EXPECT_EQ(err, "kaprenia: unknown option '--window-system'\nTry 'kaprenia --help'.\n");
}

TEST_P(OptionsTest, PrintsAndEndsAsDocumented) {
  const OptionCase& c = GetParam();
  std::string out;
  std::string err;
  // Starts outside 1 to 8, so a call that never writes it fails rows such as scale_2, which
  // expects 2.
  int scale = -1;
  EXPECT_EQ(AnswerOptions(c.args, out, err, scale), c.status);
  // `c.out` is a std::string, so this compares the text with the marker, not two pointers.
  EXPECT_EQ(out, c.out == HELP ? UsageText() : c.out);
  EXPECT_EQ(err, c.err);
  if (c.status == KEEP_GOING) {
    EXPECT_EQ(scale, c.scale);
  }
}

// The whole line is judged before anything is printed: "--help -x" gives the error and no usage.
// Help wins over version even when it comes second. For scale_huge, 4294967298 is 2^32 + 2, which
// cut to 32 bits would pass as the valid scale 2. An empty value ("--scale=") and a missing one
// ("--scale") have different messages.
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
                   "kaprenia: unknown option '--hel'\nTry 'kaprenia --help'.\n"},
        OptionCase{"scale_2", {"--scale", "2"}, KEEP_GOING, "", "", 2},
        OptionCase{"scale_joined", {"--scale=3"}, KEEP_GOING, "", "", 3},
        OptionCase{"scale_least", {"--scale", "1"}, KEEP_GOING, "", "", 1},
        OptionCase{"scale_most", {"--scale", "8"}, KEEP_GOING, "", "", 8},
        OptionCase{"scale_last_wins", {"--scale", "4", "--scale=2"}, KEEP_GOING, "", "", 2},
        OptionCase{"scale_with_help", {"--scale", "2", "--help"}, 0, HELP, ""},
        OptionCase{"scale_0", {"--scale", "0"}, 2, "",
                   "kaprenia: --scale takes a whole number from 1 to 8, not '0'\n"
                   "Try 'kaprenia --help'.\n"},
        OptionCase{"scale_9", {"--scale=9"}, 2, "",
                   "kaprenia: --scale takes a whole number from 1 to 8, not '9'\n"
                   "Try 'kaprenia --help'.\n"},
        OptionCase{"scale_negative", {"--scale", "-2"}, 2, "",
                   "kaprenia: --scale takes a whole number from 1 to 8, not '-2'\n"
                   "Try 'kaprenia --help'.\n"},
        OptionCase{"scale_fraction", {"--scale", "1.5"}, 2, "",
                   "kaprenia: --scale takes a whole number from 1 to 8, not '1.5'\n"
                   "Try 'kaprenia --help'.\n"},
        OptionCase{"scale_huge", {"--scale", "4294967298"}, 2, "",
                   "kaprenia: --scale takes a whole number from 1 to 8, not '4294967298'\n"
                   "Try 'kaprenia --help'.\n"},
        OptionCase{"scale_empty", {"--scale="}, 2, "",
                   "kaprenia: --scale takes a whole number from 1 to 8, not ''\n"
                   "Try 'kaprenia --help'.\n"},
        OptionCase{"scale_missing", {"--scale"}, 2, "",
                   "kaprenia: --scale needs a number from 1 to 8\nTry 'kaprenia --help'.\n"},
        OptionCase{"scale_glued", {"--scale2"}, 2, "",
                   "kaprenia: unknown option '--scale2'\nTry 'kaprenia --help'.\n"},
        OptionCase{"scale_before_unknown", {"--scale", "2", "-x"}, 2, "",
                   "kaprenia: unknown option '-x'\nTry 'kaprenia --help'.\n"}),
    CaseName);

// The usage names the options, the statuses, WAYLAND_DISPLAY, DISPLAY and the manual.
TEST(UsageTest, NamesTheOptionsStatusesEnvironmentAndManual) {
  const std::string usage = UsageText();
  for (const char* words :
       {"Usage: kaprenia", "--help", "--version", "--scale N", "--window-system wayland|x11",
        "Exit status", "WAYLAND_DISPLAY", "DISPLAY", "man 6 kaprenia"}) {
    EXPECT_NE(usage.find(words), std::string::npos) << "the usage lacks \"" << words << "\"";
  }
}

// Each control of the table has one line: its keys, then its name, the names in one column.
TEST(UsageTest, HasALineForEachControlWithItsKeysAndName) {
  const std::string usage = UsageText();
  // npos means no control has been seen yet; the first one sets the column that the rest must
  // match.
  std::size_t nameColumn = std::string::npos;
  for (const Control& c : CONTROLS) {
    const std::string keys = KeysOf(c);
    // The newline and two spaces tie the match to the start of a line, and the last space keeps
    // these keys from matching a longer word that begins with them.
    const std::string start = "\n  " + keys + " ";
    const std::size_t at = usage.find(start);
    // Fatal, because the steps below compute positions from `at`.
    ASSERT_NE(at, std::string::npos) << "no line of " << NameOf(c) << " starting with " << keys;
    EXPECT_EQ(usage.find(start, at + 1), std::string::npos) << keys << " on two lines";
    // `at` is the position of the newline before the line, so the line's text starts one further
    // on.
    const std::size_t lineStart = at + 1;
    const std::string line = usage.substr(lineStart, usage.find('\n', lineStart) - lineStart);
    // `start` counts the newline that `line` lacks, hence the minus one. With keys three
    // characters long, `start` has 7 characters and the search begins at index 6, just past the
    // space after the keys.
    const std::size_t name = line.find_first_not_of(' ', start.size() - 1);
    // The extra character takes in the colon, so a longer name that merely begins with this one
    // does not match.
    EXPECT_EQ(line.compare(name, NameOf(c).size() + 1, NameOf(c) + ":"), 0) << line;
    if (nameColumn == std::string::npos) nameColumn = name;
    EXPECT_EQ(name, nameColumn) << "the names of the usage's controls stand in one column: " << line;
  }
}

// Every line fits a terminal of 80 columns.
TEST(UsageTest, FitsEightyColumns) {
  constexpr std::size_t COLUMNS = 80;
  const std::string usage = UsageText();
  // `at` steps from one line's start to the next: in "ab\ncd\n" it is 0, then 3, and the loop ends
  // at 6, the text's size. The last line needs its newline as well.
  for (std::size_t at = 0, end = 0; at < usage.size(); at = end + 1) {
    end = usage.find('\n', at);
    EXPECT_LE(end - at, COLUMNS) << usage.substr(at, end - at);
  }
}

// Every value of --scale in its range is taken as its number, and none outside: against the
// number each text spells.
TEST(ScaleOptionTest, TakesExactlyTheWholeNumbersOfTheRange) {
  // The range runs past 100 so that numbers beginning with a valid digit, such as 10, 80 and 100,
  // catch a parser that stops after one digit. DESKTOP_SCALE is the answer expected for a refused
  // text.
  for (int n = -20; n <= 120; ++n) {
    const bool inRange = n >= 1 && n <= 8;
    EXPECT_EQ(ParseScale(std::to_string(n)), inRange ? n : DESKTOP_SCALE) << n;
  }
  // Apart from the empty one, these are texts a lenient parser could read as a number: strtol, for
  // one, skips a leading space, takes a plus sign and stops quietly at trailing characters. The
  // full-width 2 is several bytes in UTF-8, none of them an ASCII digit.
  for (const char* text : {"", " 2", "2 ", "+2", "0x2", "２", "2\n", "1e0"}) {
    EXPECT_EQ(ParseScale(text), DESKTOP_SCALE) << '"' << text << '"';
  }
}

}  // namespace
