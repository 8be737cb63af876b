// The program's command line and its answer to it, as each platform gives them.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, as UTF-8 (Windows keeps them as UTF-16).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Prints `out` on standard output and `err` on standard error, where the user who started the
// program reads them: on Windows a program without standard handles prints to the console it
// was started from, and when there is none shows them in a message box as it ends.
void PrintAnswer(const std::string& out, const std::string& err);
