// The usage text says what the README and the manual page say; its keys and the controls'
// names come from the controls' table (panels/key_names.h), as the page's do.
#include "options.h"

#include <algorithm>
#include <array>

#include "key_names.h"

namespace {

constexpr const char* VERSION = KAPRENIA_VERSION;  // the project's version, given by CMake

constexpr const char* USAGE_HEAD =
    "Usage: kaprenia [--help | --version]\n"
    "Draws one-dimensional totalistic cellular automata in a 1003 x 700 window: from\n"
    "a random first row in 2 to 8 colours and a random formula, 500 generations of\n"
    "1001 cells, one pixel per cell (the right two pixel columns stay white).\n"
    "\n"
    "Controls (a key acts as a left click on its control):\n";

// What each control does, in the order the usage lists them; its keys and name are the table's.
struct ControlHelp {
  int code;
  const char* does;
};
constexpr std::array<ControlHelp, CONTROLS.size()> CONTROL_HELP{{
    {BTN_UP, "one colour more (up to 8)"},
    {BTN_DOWN, "one colour fewer (down to 2)"},
    {BTN_GO, "a figure with a new random formula"},
    {BTN_BACK, "stop the figure being drawn"},
    {BTN_REDRAW, "the same formula, from a new first row"},
    {BTN_EXIT, "end the program"},
}};

// A control left out of the list would have an empty line.
constexpr bool EveryControlHasOneLine() {
  for (const Control& c : CONTROLS) {
    int lines = 0;
    for (const ControlHelp& help : CONTROL_HELP) {
      if (help.code == c.code && help.does != nullptr) ++lines;
    }
    if (lines != 1) return false;
  }
  return true;
}
static_assert(EveryControlHasOneLine(), "every control has its one line");

constexpr const char* CONTROL_INDENT = "  ";
constexpr std::size_t KEYS_GAP = 3;  // spaces after the longest keys, before the names

// One option a line; a new option is one more line here.
constexpr const char* USAGE_TAIL =
    "\n"
    "Options:\n"
    "  -h, --help     print this help and end\n"
    "  --version      print the version and end\n"
    "\n"
    "Exit status: 0 after --help or --version; status 1 when EXIT or the window's\n"
    "close control ends it, when the display is lost, or when no window can be\n"
    "opened; status 2 for an unknown option.\n"
    "\n"
    "Environment: DISPLAY, the X display to open the window on.\n"
    "More in the manual page: man 6 kaprenia\n";

// "  Up or +       the up arrow: one colour more (up to 8)", one line a control.
std::string ControlLines() {
  std::size_t keysWidth = 0;
  for (const Control& c : CONTROLS) keysWidth = std::max(keysWidth, KeysOf(c).size());
  std::string lines;
  for (const ControlHelp& help : CONTROL_HELP) {
    const Control& c = ControlOf(help.code);
    std::string keys = KeysOf(c);
    keys.resize(keysWidth + KEYS_GAP, ' ');
    lines += CONTROL_INDENT + keys + NameOf(c) + ": " + help.does + '\n';
  }
  return lines;
}

}  // namespace

std::string UsageText() { return USAGE_HEAD + ControlLines() + USAGE_TAIL; }

int AnswerOptions(const std::vector<std::string>& args, std::string& out, std::string& err) {
  bool help = false;
  bool version = false;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else {
      err += std::string(ERROR_PREFIX) + "unknown option '" + arg + "'\nTry 'kaprenia --help'.\n";
      return USAGE_ERROR_STATUS;
    }
  }
  if (help) {
    out += UsageText();  // also with --version: the help names it
  } else if (version) {
    out += std::string("kaprenia ") + VERSION + '\n';
  } else {
    return KEEP_GOING;
  }
  return 0;
}
