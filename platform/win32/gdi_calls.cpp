/*
 * Keeps the one shared call table and words call failures.
 */
#include "gdi_calls.h"

#include "win32_strings.h"

GdiCalls& Gdi() {
  static GdiCalls calls;
  return calls;
}

std::string CallFailed(const char* call) {
  // Read first, as building the strings may overwrite it.
  const DWORD code = GetLastError();
  const std::string failed = std::string(call) + " failed";
  return code == ERROR_SUCCESS ? failed : failed + ": " + SystemMessage(code);
}
