// The command line where the C library gives it as the user typed it: POSIX systems and the
// browser page.
#include "command_line.h"

#include <cstdio>

#include "backend.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void PrintAnswer(const std::string& out, const std::string& err) {
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
}
