// Holds the desktop of a Wine prefix for the length of a test run (scripts/wine-run.sh
// --begin-session starts it, --end-session ends it with the prefix's wineserver).
// Wine closes a desktop one second after its last program left and ends its desktop process
// (explorer.exe /desktop); the next program that draws starts a new one, which inherits that
// program's standard output, so a test runner waiting for the end of the output waits for the
// desktop's end as well (a second a test), and a program starting while the desktop closes may
// fail to make its window. A program that stays, as this one, keeps one desktop for every test;
// asking for the desktop window starts its process here, whose output is this one's, not a test's.
// Usage: desktop_holder.exe [PROGRAM.exe...]: each named program's windows are not managed (Wine
// draws their frames, as Windows does): the tests' X server has no window manager, and Wine waits
// up to two seconds for one at every managed window it hides or destroys.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr const char* READY = "desktop held";  // the line wine-run.sh waits for
constexpr int NO_DESKTOP = 1;
constexpr int NO_SETTING = 2;
// Wine's settings for one program, and its X driver's switch for managed windows.
constexpr const wchar_t* PROGRAM_SETTINGS = L"Software\\Wine\\AppDefaults\\";
constexpr const wchar_t* X_DRIVER = L"\\X11 Driver";
constexpr const wchar_t* MANAGED = L"Managed";
constexpr const wchar_t* NO = L"N";

// Sets the program's windows unmanaged; on failure says so in the session's log.
bool Unmanaged(const wchar_t* program) {
  const std::wstring key = PROGRAM_SETTINGS + std::wstring(program) + X_DRIVER;
  const DWORD bytes = static_cast<DWORD>((std::wcslen(NO) + 1) * sizeof(wchar_t));
  const LSTATUS status =
      RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), MANAGED, REG_SZ, NO, bytes);
  if (status == ERROR_SUCCESS) return true;
  std::printf("desktop holder: cannot set %ls\\%ls: error %ld\n", key.c_str(), MANAGED,
              static_cast<long>(status));
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!Unmanaged(argv[i])) return NO_SETTING;
  }
  if (GetDesktopWindow() == nullptr) {
    std::printf("desktop holder: no desktop window: error %lu\n", GetLastError());
    return NO_DESKTOP;
  }
  std::puts(READY);
  std::fflush(stdout);
  for (;;) Sleep(INFINITE);  // until --end-session ends the prefix
}
