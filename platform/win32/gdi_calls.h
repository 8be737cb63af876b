// The calls of Windows that can fail while the program draws (GDI out of objects, a desktop
// gone), taken through one table so that a test can make each fail as Windows would; and the
// one-line text the kit prints for a failure ("Fatal Error: " before it), after which it carries
// on without what the call would have done.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

struct GdiCalls {
  decltype(&::GetDC) getDC = ::GetDC;
  decltype(&::SetDIBitsToDevice) setDIBitsToDevice = ::SetDIBitsToDevice;
  decltype(&::StretchDIBits) stretchDIBits = ::StretchDIBits;  // a scaled window's
  decltype(&::TextOutW) textOut = ::TextOutW;
  decltype(&::GetTextExtentPoint32W) getTextExtent = ::GetTextExtentPoint32W;
};

// The table the window and the text engine call through: Windows' own calls unless a test put
// others in.
GdiCalls& Gdi();

// "CALL failed", with the system's words for the thread's last error when it set one (GDI often
// does not).
std::string CallFailed(const char* call);
