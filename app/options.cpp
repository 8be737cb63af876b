// The usage text says what the README and the manual page say; its keys and the controls'
// names come from the controls' table (panels/key_names.h), as the page's do.
#include "options.h"

#include <algorithm>
#include <array>

#include "key_names.h"

namespace {

constexpr const char* VERSION = KAPRENIA_VERSION;  // the project's version, given by CMake
constexpr const char* WINDOW_SYSTEM_OPTION = "--window-system";  // then its name

// --scale's lines of the usage, apart from the rest.
#define SCALE_USAGE                                                                \
  "  --scale N      show each pixel as N x N screen pixels, N from 1 to 8 (the\n" \
  "                 default follows the desktop's scale: Xft.dpi, Wayland's output,\n" \
  "                 Windows' DPI)\n"

constexpr const char* SCALE_OPTION = "--scale";
constexpr char VALUE_SIGN = '=';  // --scale=N as well as --scale N
constexpr const char* TRY_HELP = "Try 'kaprenia --help'.\n";

constexpr const char* USAGE_HEAD =
    "Usage: kaprenia [--help | --version] [--scale N] [--window-system wayland|x11]\n"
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
    SCALE_USAGE
    "  --window-system wayland|x11\n"
    "                 open the window on Wayland or on X11 only (Linux); by default\n"
    "                 on Wayland where WAYLAND_DISPLAY names a compositor, else X11\n"
    "\n"
    "Exit status: 0 after --help or --version; status 1 when EXIT or the window's\n"
    "close control ends it, when the display is lost, or when no window can be\n"
    "opened; status 2 for an unknown option or a bad value.\n"
    "\n"
    "Environment: WAYLAND_DISPLAY, the Wayland compositor, and DISPLAY, the X\n"
    "display, to open the window on.\n"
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

// " from 1 to 8", for the errors.
std::string ScaleRange() {
  return " from " + std::to_string(MIN_SCALE) + " to " + std::to_string(MAX_SCALE);
}

}  // namespace

std::string UsageText() { return USAGE_HEAD + ControlLines() + USAGE_TAIL; }

int ParseScale(const std::string& text) {
  // One or two digits at most: no number of more is in range, and none can overflow.
  constexpr std::size_t MOST_DIGITS = 2;
  if (text.empty() || text.size() > MOST_DIGITS) return DESKTOP_SCALE;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return DESKTOP_SCALE;
    value = value * 10 + (c - '0');
  }
  return value >= MIN_SCALE && value <= MAX_SCALE ? value : DESKTOP_SCALE;
}

int AnswerOptions(const std::vector<std::string>& args, std::string& out, std::string& err,
                  int& scale) {
  RunChoices choices;
  const int answered = AnswerOptions(args, {}, choices, out, err);
  scale = choices.scale;
  return answered;
}

int AnswerOptions(const std::vector<std::string>& args,
                  const std::vector<std::string>& windowSystems, RunChoices& choices,
                  std::string& out, std::string& err) {
  bool help = false;
  bool version = false;
  int& scale = choices.scale;
  scale = DESKTOP_SCALE;
  const auto refuse = [&err](const std::string& why) {
    err += std::string(ERROR_PREFIX) + why + "\n" + TRY_HELP;
    return USAGE_ERROR_STATUS;
  };
  const std::string scaleOption = SCALE_OPTION;
  const std::string scaleWithValue = scaleOption + VALUE_SIGN;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == scaleOption || arg.compare(0, scaleWithValue.size(), scaleWithValue) == 0) {
      const bool joined = arg != scaleOption;
      if (!joined && i + 1 == args.size()) {
        return refuse("--scale needs a number" + ScaleRange());
      }
      const std::string value = joined ? arg.substr(scaleWithValue.size()) : args[++i];
      scale = ParseScale(value);
      if (scale == DESKTOP_SCALE) {
        return refuse("--scale takes a whole number" + ScaleRange() + ", not '" + value + "'");
      }
    } else if (arg == WINDOW_SYSTEM_OPTION && !windowSystems.empty()) {
      std::string names;
      for (const std::string& name : windowSystems) names += (names.empty() ? "" : " or ") + name;
      if (i + 1 == args.size()) {
        return refuse("option '" + arg + "' needs a window system: " + names);
      }
      const std::string& name = args[++i];
      if (std::find(windowSystems.begin(), windowSystems.end(), name) == windowSystems.end()) {
        return refuse("unknown window system '" + name + "': " + names);
      }
      choices.windowSystem = name;
    } else {
      return refuse("unknown option '" + arg + "'");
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
