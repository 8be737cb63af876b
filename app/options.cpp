// The usage text says what the README and the manual page say: keep the three together.
#include "options.h"

#include <algorithm>

namespace {

constexpr const char* VERSION = KAPRENIA_VERSION;  // the project's version, given by CMake
constexpr const char* WINDOW_SYSTEM_OPTION = "--window-system";  // then its name

constexpr const char* USAGE =
    "Usage: kaprenia [--help | --version | --window-system wayland|x11]\n"
    "Draws one-dimensional totalistic cellular automata in a 1003 x 700 window: from a\n"
    "random first row in 2 to 8 colours and a random formula, 500 generations of 1001\n"
    "cells, one pixel per cell (the right two pixel columns stay white).\n"
    "\n"
    "Controls (a key acts as a left click on its control):\n"
    "  up arrow      Up or +       one colour more (up to 8)\n"
    "  down arrow    Down or -     one colour fewer (down to 2)\n"
    "  GO            G or Return   a figure with a new random formula\n"
    "  BACK          B or Escape   stop the figure being drawn\n"
    "  ReDraw        R             the same formula again, from a new first row\n"
    "  EXIT          Q or Ctrl+Q   end the program\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and end\n"
    "  --version      print the version and end\n"
    "  --window-system wayland|x11\n"
    "                 open the window on Wayland or on X11 only (Linux); by default\n"
    "                 on Wayland where WAYLAND_DISPLAY names a compositor, else on X11\n"
    "\n"
    "Exit status: 0 after --help or --version; status 1 when EXIT or the window's\n"
    "close control ends it, when the display is lost, or when no window can be\n"
    "opened; status 2 for an unknown option.\n"
    "\n"
    "Environment: WAYLAND_DISPLAY, the Wayland compositor, and DISPLAY, the X\n"
    "display, to open the window on.\n"
    "More in the manual page: man 6 kaprenia\n";

}  // namespace

std::string UsageText() { return USAGE; }

int AnswerOptions(const std::vector<std::string>& args, std::string& out, std::string& err) {
  RunChoices ignored;
  return AnswerOptions(args, {}, ignored, out, err);
}

int AnswerOptions(const std::vector<std::string>& args,
                  const std::vector<std::string>& windowSystems, RunChoices& choices,
                  std::string& out, std::string& err) {
  bool help = false;
  bool version = false;
  const auto refuse = [&err](const std::string& why) {
    err += std::string(ERROR_PREFIX) + why + "\nTry 'kaprenia --help'.\n";
    return USAGE_ERROR_STATUS;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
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
    out += USAGE;  // also with --version: the help names it
  } else if (version) {
    out += std::string("kaprenia ") + VERSION + '\n';
  } else {
    return KEEP_GOING;
  }
  return 0;
}
