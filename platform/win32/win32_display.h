// The kit's window on Windows: Win32 and GDI (see win32_display.cpp).
#pragma once

#include <memory>
#include <string>

#include "display.h"

// width x height picture pixels at screen (x, y), each `scale` device pixels a side
// (DESKTOP_SCALE: the monitor's DPI's).
std::unique_ptr<Display> OpenWin32Display(int width, int height, int x, int y, int scale,
                                          std::string& error);
