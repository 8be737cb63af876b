// The window system of the open window, apart from the pause that reads it: a program that
// pauses its own way (a test's thread sleep) may still open a window.
#include "window_system_choice.h"

namespace {

const WindowSystem* opened = nullptr;

}  // namespace

const WindowSystem* OpenedWindowSystem() { return opened; }

void NoteOpenedWindowSystem(const WindowSystem* system) { opened = system; }
