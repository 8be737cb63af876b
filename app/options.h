// The command line, answered before any window opens: --help and -h print the usage, --version
// the version, --window-system the window system (where there are several), anything else is
// refused. Without arguments the program goes on as always.
#pragma once

#include <string>
#include <vector>

inline constexpr int KEEP_GOING = -1;      // no option asked to end: open the window
inline constexpr int USAGE_ERROR_STATUS = 2;  // an option the program does not know

// The words every error line of the program begins with.
inline constexpr const char* ERROR_PREFIX = "kaprenia: ";

// What `kaprenia --help` prints.
std::string UsageText();

// Answers `args` (the arguments after the program's name) by adding what is to be printed on
// standard output to `out` and on standard error to `err`: the status to end with at once, or
// KEEP_GOING when there were none. Text, not streams: the browser page would otherwise carry
// iostreams' locale code for these few lines.
int AnswerOptions(const std::vector<std::string>& args, std::string& out, std::string& err);

// What the options chose for the run that goes on.
struct RunChoices {
  std::string windowSystem;  // --window-system's name; empty: as the environment says
};

// The same where the build has `windowSystems` to choose from (backend.h's WindowSystems):
// `--window-system NAME` then sets `choices` (any other name is refused); with none it is an
// unknown option.
int AnswerOptions(const std::vector<std::string>& args,
                  const std::vector<std::string>& windowSystems, RunChoices& choices,
                  std::string& out, std::string& err);
