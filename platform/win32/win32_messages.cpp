// Where the program's lines go on Windows. A GUI program started by a test or with its output
// sent somewhere has its standard handles (pipes or files) and prints there as on Linux. Typed
// in cmd or PowerShell it has none, but its answer to the command line goes to that console, as
// Windows' GUI programs do it (AttachConsole). Started by double-click it has neither: then its
// lines are kept in a file of its own and, if there are any when it ends, shown in one message
// box, so that a failure is never silent. Its arguments are read as UTF-16, as typed.
#include "win32_messages.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend.h"
#include "win32_strings.h"

namespace {

constexpr const wchar_t* BOX_TITLE = L"Kaprenia";
constexpr const wchar_t* KEPT_PREFIX = L"kap";  // GetTempFileName takes three letters of it

std::wstring keptPath;  // the file of the lines kept for the box; empty when printed directly

bool HasHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void ShowKeptLines() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::ifstream in(keptPath.c_str(), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::fclose(stdout);
  std::fclose(stderr);
  DeleteFileW(keptPath.c_str());
  if (text.empty()) return;
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), BOX_TITLE, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

void RouteMessages() {
  if (!keptPath.empty()) return;  // routed already
  if (HasHandle(STD_OUTPUT_HANDLE) || HasHandle(STD_ERROR_HANDLE)) return;
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t path[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, KEPT_PREFIX, 0, path) == 0) {
    return;
  }
  if (_wfreopen(path, L"w", stdout) == nullptr) return;
  // One file for both, in the order written.
  _dup2(_fileno(stdout), _fileno(stderr));
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  keptPath = path;
  std::atexit(ShowKeptLines);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + 1, argv + argc};  // the C library's, in the ANSI code page
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

void PrintAnswer(const std::string& out, const std::string& err) {
  if (out.empty() && err.empty()) return;
  if (!HasHandle(STD_OUTPUT_HANDLE) && !HasHandle(STD_ERROR_HANDLE)) {
    if (AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
      // The console's own output, in UTF-16: the console's code page is not UTF-8.
      HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
      if (console != INVALID_HANDLE_VALUE) {
        const std::wstring text = WideFromUtf8(out + err);
        DWORD written = 0;
        WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(console);
        FreeConsole();
        return;
      }
      FreeConsole();
    }
    RouteMessages();
  }
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
}
