// The program's command line and its answer to it, as the backend gives them (backend.h, where
// what each does is said): the part of the backend's contract that the program's main calls.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, char** argv);
void PrintAnswer(const std::string& out, const std::string& err);
