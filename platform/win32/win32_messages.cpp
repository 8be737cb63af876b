// Where the program's lines go on Windows. A GUI program started from a console or by a test
// has its standard handles (a console, pipes or files) and prints there as on Linux. Started by
// double-click it has none: then its lines are kept in a file of its own and, if there are any
// when it ends, shown in one message box, so that a failure is never silent.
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
