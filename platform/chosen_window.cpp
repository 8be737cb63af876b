// OpenDisplay of a backend of several window systems (backend.h's WindowSystem): the window
// opens on the first that can open it (chosen_pause.cpp then pauses as that one does).
#include <cstdlib>

#include "backend.h"
#include "display.h"
#include "window_system_choice.h"

namespace {

// Where the tried systems' reasons are joined: one line says why none opened.
constexpr const char* REASON_SEPARATOR = "; ";

}  // namespace

std::unique_ptr<Display> OpenDisplay(int width, int height, int x, int y, int scale,
                                     std::string& error) {
  const std::span<const WindowSystem> systems = WindowSystems();
  const std::vector<std::size_t> tried = WindowSystemsToTry(
      systems, ChosenWindowSystem(), [](const char* name) { return std::getenv(name); });
  error.clear();
  if (tried.empty()) {
    error = "this program has no window system \"" + ChosenWindowSystem() + "\"";
    return nullptr;
  }
  for (const std::size_t i : tried) {
    std::string why;
    std::unique_ptr<Display> display = systems[i].openDisplay(width, height, x, y, scale, why);
    if (display) {
      NoteOpenedWindowSystem(&systems[i]);
      error.clear();
      return display;
    }
    if (!error.empty()) error += REASON_SEPARATOR;
    error += why;
  }
  return nullptr;
}
