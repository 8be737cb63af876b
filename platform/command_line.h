// The program's command line and its answer to it, as the backend gives them (backend.h, where
// what each does is said): the part of the backend's contract that the program's main calls,
// and the window system its options choose (window_system_choice.cpp).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, char** argv);
void PrintAnswer(const std::string& out, const std::string& err);

// The names of the window systems --window-system chooses from (backend.h's WindowSystems), in
// the order they are tried; empty where the backend has one.
std::vector<std::string> WindowSystemNames();

// Opens the window on the window system named `name` only (one of WindowSystemNames()), or, when
// `name` is empty, as the environment says. Called before the window opens.
void ChooseWindowSystem(const std::string& name);
