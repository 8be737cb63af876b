// Everything a backend gives the kit: the six functions below, found when the program is
// linked. A backend is one folder of platform/ that defines them (null/ is the one to copy; the
// command line's two come from command_line.cpp unless its system keeps the command line
// otherwise) and one block in platform/backends.cmake that registers it and says what it can do;
// the README's "Adding a backend" has the steps. Its window implements Display (display.h: Show,
// Poll and SetTitle; Settle, ScreenMemory and SetIcons where the window system gains by them),
// its text engine TextEngine (font.h). Only platform/ includes this header: the program reaches
// Pause through window.h and the command line through command_line.h, and nothing outside
// platform/ names a backend.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Display;
class TextEngine;

// The program's real window, width x height pixels at screen (x, y), or null with the reason in
// `error`: the kit relies on its first Show returning only once the window is on the screen.
// `scale` (scale.h) is how many device pixels a side each picture pixel covers, DESKTOP_SCALE
// for the desktop's own; the display keeps its device pixels to itself (scaled shows, clicks
// divided back). A window system with no notion of scale may ignore it.
std::unique_ptr<Display> OpenDisplay(int width, int height, int x, int y, int scale,
                                     std::string& error);

// The text engine of every window, the tests' headless ones too: the kit relies on it opening
// with no display and never failing (a font that cannot be had is told by Select).
std::unique_ptr<TextEngine> OpenTextEngine();

// Blocks about `milliseconds` and handles no message (the idle loop waits here 20 times a
// second): the kit relies on the window staying shown and its clicks queued meanwhile.
void Pause(unsigned long milliseconds);

// Called by the kit after each shown update: the kit relies on it returning at once, unless the
// window shows nothing until the thread is given back (a browser page), once a frame at most.
void YieldEachFrame();

// The arguments after the program's name, as UTF-8 (Windows keeps them as UTF-16).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Prints `out` on standard output and `err` on standard error, where the user who started the
// program reads them: on Windows a program without standard handles prints to the console it
// was started from, and when there is none shows them in a message box as it ends.
void PrintAnswer(const std::string& out, const std::string& err);

// ---- Window systems chosen when the program starts ----
// A backend may hold several window systems (Linux: Wayland and X11, one binary for both kinds
// of session). Each fills one WindowSystem; backends.cmake lists them in the order they are
// tried (KAPRENIA_BACKEND_WINDOW_SYSTEMS), and that backend's OpenDisplay and Pause are the
// chosen one's (chosen_window.cpp, chosen_pause.cpp); the program names one through
// command_line.h. A backend of one window system lists none.
struct WindowSystem {
  const char* name;            // as --window-system names it: "wayland", "x11"
  const char* serverVariable;  // the environment variable that names its server
  // As OpenDisplay: the window on this window system's server, or null with the reason.
  std::unique_ptr<Display> (*openDisplay)(int width, int height, int x, int y, int scale,
                                          std::string& error);
  // As Pause while its window is open; null: the thread sleeps.
  void (*pause)(unsigned long milliseconds);
};

// This build's window systems, in the order they are tried; empty for a backend of one.
std::span<const WindowSystem> WindowSystems();

// Which of `systems` to try, in order, for the name chosen (empty: none), where `variable(name)`
// is the environment variable `name`, or null: the one chosen alone; else every one whose server
// variable is set, and the last (the long-standing one, whose failure says what is missing)
// whether or not it is. Indexes into `systems`; empty when `chosen` names none of them.
std::vector<std::size_t> WindowSystemsToTry(
    std::span<const WindowSystem> systems, const std::string& chosen,
    const std::function<const char*(const char*)>& variable);
