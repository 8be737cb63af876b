// The kit's window on Windows: Win32 and GDI (see win32_display.cpp).
#pragma once

#include <memory>
#include <string>

#include "display.h"

std::unique_ptr<Display> OpenWin32Display(int width, int height, int x, int y, std::string& error);
