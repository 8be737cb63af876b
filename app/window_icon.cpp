// The pixels come from a header that tools/icon_header.cpp writes at build time.
#include "window_icon.h"

#include "window_icon_pixels.h"

std::vector<Picture> WindowIcons() {
  std::vector<Picture> icons;
  for (const WindowIconSize& size : WINDOW_ICONS) {
    Picture icon(size.side, size.side, 0);
    for (int y = 0; y < size.side; ++y) {
      for (int x = 0; x < size.side; ++x) icon.Set(x, y, size.pixels[y * size.side + x]);
    }
    icons.push_back(std::move(icon));
  }
  return icons;
}
