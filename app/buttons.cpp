// The click regions, walked in order; the first that holds the point decides (they do not
// overlap). Bounds are inclusive on all four sides, so each region is one pixel wider and taller
// than the half-open box painted for it. Keeps no state between calls.
#include "buttons.h"

#include <array>

#include "figure.h"

namespace {

struct ClickRegion {
  int code;
  int xFrom;
  int xTo;  // AT_RIGHT_MARGIN: the window's width less EXIT_RIGHT_MARGIN, read at click time
  int yFrom;
  int yTo;
};

constexpr int AT_RIGHT_MARGIN = -1;    // xTo that follows the window's width
constexpr int EXIT_RIGHT_MARGIN = 10;  // EXIT ends this far left of the right edge

constexpr std::array<ClickRegion, 6> CLICK_REGIONS{{
    {BTN_GO, 10, 60, 510, 540},                  // GO box
    {BTN_EXIT, 900, AT_RIGHT_MARGIN, 510, 540},  // EXIT box, up to width - 10
    {BTN_BACK, 400, 500, 510, 540},              // BACK box of the run panel
    {BTN_UP, 260, 300, 510, 520},                // up triangle's bounding box, corners included
    {BTN_DOWN, 260, 300, 530, 540},              // down triangle's bounding box
    {BTN_REDRAW, 10, 360, 600, 630},             // "ReDraw With Same Formula" box
}};

bool InsideInclusive(const window& w, const ClickRegion& region, int x, int y) {
  if (x < region.xFrom) return false;  // first, so the width is read only right of xFrom
  const int xTo = region.xTo == AT_RIGHT_MARGIN ? w.GetWidth() - EXIT_RIGHT_MARGIN : region.xTo;
  return x <= xTo && y >= region.yFrom && y <= region.yTo;
}

}  // namespace

int ButtonClicked(window& w) {
  int x = 0;
  int y = 0;
  if (w.GetMouseClick(x, y) != LEFT_CLICK) return BTN_NONE;  // x and y are not looked at
  for (const ClickRegion& region : CLICK_REGIONS) {
    if (InsideInclusive(w, region, x, y)) return region.code;
  }
  return BTN_NONE;
}

bool BackClicked(window& w) { return ButtonClicked(w) == BTN_BACK; }
