// The program's icon: a square of cells cropped from a real figure, drawn by the program's own
// generator, palette and drawing from a fixed seed. The hicolor PNGs and SVG (make_icon.cpp)
// and the window's own icon (icon_header.cpp) are all made from it.
#pragma once

#include <memory>

#include "picture.h"
#include "window.h"

// The square of cells in the figure area that makes the icon; its side divides every size the
// icon is made in, so every cell is a whole block of pixels.
inline constexpr Rect ICON_CROP{526, 10, 16, 16};  // a red triangle in bands of white and green

// The window after the first figure of a run of the program whose generator got `seed`: the
// program seeds once at start-up, and its first GO draws from there.
std::unique_ptr<window> DrawFigure(unsigned seed, int colorCount);

// The window that holds the icon's figure.
std::unique_ptr<window> DrawIconFigure();

// `area` of `picture` stretched to width x height, each pixel taken from the nearest one.
Picture Scaled(const Picture& picture, const Rect& area, int width, int height);

// The icon, side x side pixels.
Picture IconPicture(int side);
