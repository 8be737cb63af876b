// Writes the kit's Picture as a PNG file, for the tools that make the project's pictures and for
// tests that keep a screenshot. No window system.
#pragma once

#include <string>

#include "picture.h"

namespace kaptest {

// An 8-bit RGB PNG of `picture`. On failure returns false with the reason in `error`.
bool WritePng(const Picture& picture, const std::string& path, std::string& error);

}  // namespace kaptest
