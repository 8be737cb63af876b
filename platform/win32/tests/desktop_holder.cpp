// Holds the desktop of a Wine prefix for the length of a test run (scripts/wine-run.sh
// --begin-session starts it, --end-session ends it with the prefix's wineserver).
// Wine closes a desktop one second after its last program left and ends its desktop process
// (explorer.exe /desktop); the next program that draws starts a new one, which inherits that
// program's standard output, so a test runner waiting for the end of the output waits for the
// desktop's end as well (a second a test), and a program starting while the desktop closes may
// fail to make its window. A program that stays, as this one, keeps one desktop for every test;
// asking for the desktop window starts its process here, whose output is this one's, not a test's.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

namespace {

constexpr const char* READY = "desktop held";  // the line wine-run.sh waits for
constexpr int NO_DESKTOP = 1;

}  // namespace

int main() {
  if (GetDesktopWindow() == nullptr) return NO_DESKTOP;
  std::puts(READY);
  std::fflush(stdout);
  Sleep(INFINITE);
}
