/*
 * Draws a figure from a fixed seed on a headless window, then samples a crop of its canvas into a
 * square picture, drawing afresh for each icon asked for.
 */
#include "icon_figure.h"

#include "checked_vector.h"
#include "figure.h"
#include "headless_display.h"
#include "random.h"

namespace {

constexpr unsigned ICON_SEED = 7;  // the figure of the icon, chosen by looking
constexpr int ICON_COLORS = 5;     // its colour count

}  // namespace

std::unique_ptr<window> DrawFigure(unsigned seed, int colorCount) {
  auto w = std::make_unique<window>(std::make_unique<HeadlessDisplay>(WINDOW_WIDTH, WINDOW_HEIGHT),
                                    WINDOW_WIDTH, WINDOW_HEIGHT);
  w->SetBuffering(true);
  // Must come before MakeFigure, or the same seed would not give the same figure.
  SeedRandom(seed);
  MakeFigure(*w, colorCount, true, checkedvector<int>());
  return w;
}

std::unique_ptr<window> DrawIconFigure() { return DrawFigure(ICON_SEED, ICON_COLORS); }

Picture Scaled(const Picture& picture, const Rect& area, int width, int height) {
  Picture scaled(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Multiplies before dividing: from 16 cells to width 48, x = 47 gives 752 / 48 = column 15.
      scaled.Set(x, y, picture.Get(area.x + x * area.w / width, area.y + y * area.h / height));
    }
  }
  return scaled;
}

Picture IconPicture(int side) {
  // The temporary window lives until Scaled has returned, so its canvas can be read.
  return Scaled(DrawIconFigure()->Canvas(), ICON_CROP, side, side);
}
