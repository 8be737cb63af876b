// The click regions, walked in order; the first that holds the point decides (they do not
// overlap). Bounds are inclusive on all four sides, so each region is one pixel wider and taller
// than the half-open box painted for it. Keeps no state between calls.
#include "buttons.h"

#include <array>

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

// The keys of the controls, each a stand-in for a left click on its control.
struct KeyBinding {
  Key key;
  int code;
};

constexpr bool WITH_CONTROL = true;
constexpr std::array<KeyBinding, 11> KEY_BINDINGS{{
    {{'g'}, BTN_GO},
    {{KEY_RETURN}, BTN_GO},
    {{'b'}, BTN_BACK},
    {{KEY_ESCAPE}, BTN_BACK},
    {{'r'}, BTN_REDRAW},
    {{KEY_UP}, BTN_UP},
    {{'+'}, BTN_UP},
    {{KEY_DOWN}, BTN_DOWN},
    {{'-'}, BTN_DOWN},
    {{'q'}, BTN_EXIT},
    {{'q', WITH_CONTROL}, BTN_EXIT},
}};

int RightEdge(const window& w, const ClickRegion& region) {
  return region.xTo == AT_RIGHT_MARGIN ? w.GetWidth() - EXIT_RIGHT_MARGIN : region.xTo;
}

bool InsideInclusive(const window& w, const ClickRegion& region, int x, int y) {
  if (x < region.xFrom) return false;  // first, so the width is read only right of xFrom
  return x <= RightEdge(w, region) && y >= region.yFrom && y <= region.yTo;
}

}  // namespace

Click ControlPoint(const window& w, int code) {
  for (const ClickRegion& region : CLICK_REGIONS) {
    if (region.code != code) continue;
    return {LEFT_CLICK, (region.xFrom + RightEdge(w, region)) / 2, (region.yFrom + region.yTo) / 2};
  }
  return {};
}

void BindKeys(window& w) {
  for (const KeyBinding& binding : KEY_BINDINGS) {
    const Click point = ControlPoint(w, binding.code);
    w.BindKey(binding.key, point.type, point.x, point.y);
  }
}

int ButtonClicked(window& w) {
  int x = 0;
  int y = 0;
  if (w.GetMouseClick(x, y) != LEFT_CLICK) return BTN_NONE;  // x and y are not looked at
  for (const ClickRegion& region : CLICK_REGIONS) {
    if (InsideInclusive(w, region, x, y)) return region.code;
  }
  return BTN_NONE;
}
