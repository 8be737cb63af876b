// The controls' table walked in order; the first whose region holds the point decides. Bounds
// are inclusive on all four sides (controls.h says why). Keeps no state between calls.
#include "buttons.h"

#include "key_names.h"

namespace {

bool InsideInclusive(const window& w, const Control& c, int x, int y) {
  const Place& e = c.place;
  if (x < e.left) return false;  // first, so the width is read only right of left
  return x <= RightEdge(c, w) && y >= e.top && y <= e.bottom;
}

}  // namespace

Click ControlPoint(const window& w, int code) {
  for (const Control& c : CONTROLS) {
    if (c.code != code) continue;
    return {LEFT_CLICK, (c.place.left + RightEdge(c, w)) / 2, (c.place.top + c.place.bottom) / 2};
  }
  return {};
}

void BindKeys(window& w) {
  for (const Control& c : CONTROLS) {
    const Click point = ControlPoint(w, c.code);
    for (const Key& key : c.keys) {
      if (key != NO_KEY) w.BindKey(key, point.type, point.x, point.y);
    }
  }
  w.DescribeKeys(KeyLineOf(CONTROLS));
}

int ButtonClicked(window& w) {
  int x = 0;
  int y = 0;
  if (w.GetMouseClick(x, y) != LEFT_CLICK) return BTN_NONE;  // x and y are not looked at
  for (const Control& c : CONTROLS) {
    if (InsideInclusive(w, c, x, y)) return c.code;
  }
  return BTN_NONE;
}
