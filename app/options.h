// The command line, answered before any window opens: --help and -h print the usage, --version
// the version, --scale N sets the window's display scale, --window-system the window system
// (where there are several), anything else is refused. Without arguments the program goes on as
// always.
#pragma once

#include <string>
#include <vector>

#include "scale.h"

inline constexpr int KEEP_GOING = -1;      // no option asked to end: open the window
inline constexpr int USAGE_ERROR_STATUS = 2;  // an option the program does not know, or a bad value

// The scale that --scale's value `text` asks for, or DESKTOP_SCALE when it is not a whole
// number from MIN_SCALE to MAX_SCALE (scale.h) in plain decimal digits.
int ParseScale(const std::string& text);

// The words every error line of the program begins with.
inline constexpr const char* ERROR_PREFIX = "kaprenia: ";

// What `kaprenia --help` prints.
std::string UsageText();

// Answers `args` (the arguments after the program's name) by adding what is to be printed on
// standard output to `out` and on standard error to `err`: the status to end with at once, or
// KEEP_GOING when there were none. `scale` is set to the --scale given last, else to
// DESKTOP_SCALE. Text, not streams: the browser page would otherwise carry iostreams' locale
// code for these few lines.
int AnswerOptions(const std::vector<std::string>& args, std::string& out, std::string& err,
                  int& scale);

// What the options chose for the run that goes on.
struct RunChoices {
  int scale = DESKTOP_SCALE;  // --scale's, as above
  std::string windowSystem;   // --window-system's name; empty: as the environment says
};

// The same where the build has `windowSystems` to choose from (command_line.h's
// WindowSystemNames): `--window-system NAME` then sets `choices` (any other name is refused);
// with none it is an unknown option.
int AnswerOptions(const std::vector<std::string>& args,
                  const std::vector<std::string>& windowSystems, RunChoices& choices,
                  std::string& out, std::string& err);
