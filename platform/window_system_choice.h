// The window system named on the command line, kept by the kit until the window opens, and the
// one it opened on (inside platform/ only: the program names it through command_line.h's
// ChooseWindowSystem).
#pragma once

#include <string>

struct WindowSystem;

// The name given to ChooseWindowSystem; empty when none was.
const std::string& ChosenWindowSystem();

// The window system whose window is open (set by the backend's OpenDisplay), for the pause;
// null while none is. Kept beside the pause (opened_window_system.cpp).
const WindowSystem* OpenedWindowSystem();
void NoteOpenedWindowSystem(const WindowSystem* system);
