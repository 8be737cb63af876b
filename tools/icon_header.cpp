// Writes the window's icon as a C++ header, at build time: the icon's figure (icon_figure.cpp)
// in each side asked for, as the kit's pixels (0x00RRGGBB), so that the program carries the same
// picture as the installed icon without drawing a figure at start-up.
// Usage: kaprenia_icon_header OUT.h SIDE...  (app/window_icon.cpp includes OUT.h)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "icon_figure.h"

namespace {

constexpr int MIN_ARGS = 3;          // kaprenia_icon_header OUT.h SIDE...
constexpr int PIXELS_PER_LINE = 8;   // of the generated arrays
constexpr int HEX_DIGITS = 8;        // a pixel written as 0x00RRGGBB
constexpr const char* USAGE = "usage: kaprenia_icon_header OUT.h SIDE...\n";

std::string Hex(Pixel p) {
  char text[HEX_DIGITS + 3];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(p));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < MIN_ARGS) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  std::vector<int> sides;
  for (int i = 2; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side <= 0 || side % ICON_CROP.w != 0) {
      std::fprintf(stderr, "kaprenia_icon_header: side %s is not a multiple of %d\n", argv[i],
                   ICON_CROP.w);
      return 2;
    }
    sides.push_back(side);
  }
  std::string text =
      "// The window's icon, made by tools/icon_header.cpp from the icon's figure. Do not edit.\n"
      "#pragma once\n\n#include <cstdint>\n\n"
      "struct WindowIconSize {\n  int side;\n  const std::uint32_t* pixels;  // side * side, "
      "0x00RRGGBB, row by row\n};\n\n";
  for (const int side : sides) {
    const Picture icon = IconPicture(side);
    text += "inline constexpr std::uint32_t WINDOW_ICON_" + std::to_string(side) + "[] = {";
    int written = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        text += (written++ % PIXELS_PER_LINE == 0 ? "\n    " : " ") + Hex(icon.Get(x, y)) + ",";
      }
    }
    text += "\n};\n\n";
  }
  text += "inline constexpr WindowIconSize WINDOW_ICONS[] = {\n";
  for (const int side : sides) {
    text += "    {" + std::to_string(side) + ", WINDOW_ICON_" + std::to_string(side) + "},\n";
  }
  text += "};\n";
  std::ofstream out(argv[1]);
  out << text;
  if (out.flush()) return 0;
  std::fprintf(stderr, "kaprenia_icon_header: cannot write %s\n", argv[1]);
  return 1;
}
