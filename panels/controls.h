// The controls of the panel area, each written once: its button code, where it stands, how it
// is painted, its label and its keys. The panels paint them from here (panels.cpp) and
// ButtonClicked reads clicks and keys against them (app/buttons.cpp); what a code does is each
// caller's business. A code is reported whether or not its control is on the screen.
#pragma once

#include <array>
#include <cstdlib>

#include "kit.h"
#include "window.h"

inline constexpr int BTN_NONE = 0;  // no click, not a left click, or no region hit
inline constexpr int BTN_EXIT = 1;
inline constexpr int BTN_GO = 2;
inline constexpr int BTN_BACK = 3;  // only acted on while a figure is drawn
inline constexpr int BTN_UP = 4;
inline constexpr int BTN_DOWN = 5;
inline constexpr int BTN_REDRAW = 6;

inline constexpr int BUTTON_ROW_TOP = 510;     // the first panel row: GO, arrows, BACK, EXIT
inline constexpr int BUTTON_ROW_BOTTOM = 540;  // and "COLORS:" with the count beside them

enum class Shape {
  BOX,         // a FILLED rectangle in its own pen and brush, its label inside
  UP_ARROW,    // a FILLED triangle, tip at the middle of the top edge, base along the bottom
  DOWN_ARROW,  // tip at the middle of the bottom edge, base along the top
};

// A right edge this far left of the window's right edge, whatever the window's width.
constexpr int WidthLess(int margin) { return -margin; }

struct Place {
  int left;
  int top;
  int right;  // or WidthLess(margin)
  int bottom;
};

// A box's pen and brush and its text in labelPen. An arrow has none of its own (panels.cpp).
struct Paint {
  color outline;
  color fill;
  const char* label;
  color labelPen;
};

inline constexpr Paint ARROW_PAINT{};

struct Control {
  int code;
  Shape shape;
  Place place;  // a box's corners; an arrow's triangle's bounding box
  Paint paint;
  std::array<Key, 2> keys;  // each a stand-in for a left click on the control; NO_KEY: none
};

inline constexpr Key NO_KEY{};
inline constexpr bool WITH_CONTROL = true;
inline constexpr int EXIT_RIGHT_MARGIN = 10;  // EXIT ends this far left of the right edge

// Walked in this order by ButtonClicked; they do not overlap.
// clang-format off
inline constexpr std::array<Control, 6> CONTROLS{{
    {BTN_GO, Shape::BOX, {10, BUTTON_ROW_TOP, 60, BUTTON_ROW_BOTTOM},
     {WHITE, GREEN, "GO", BLUE}, {{{'g'}, {KEY_RETURN}}}},
    {BTN_EXIT, Shape::BOX, {900, BUTTON_ROW_TOP, WidthLess(EXIT_RIGHT_MARGIN), BUTTON_ROW_BOTTOM},
     {WHITE, BLACK, "EXIT", WHITE}, {{{'q'}, {'q', WITH_CONTROL}}}},
    {BTN_BACK, Shape::BOX, {400, BUTTON_ROW_TOP, 500, BUTTON_ROW_BOTTOM},  // run panel only
     {ORANGE, YELLOW, "BACK", RED}, {{{'b'}, {KEY_ESCAPE}}}},
    {BTN_UP, Shape::UP_ARROW, {260, BUTTON_ROW_TOP, 300, 520},
     ARROW_PAINT, {{{KEY_UP}, {'+'}}}},
    {BTN_DOWN, Shape::DOWN_ARROW, {260, 530, 300, BUTTON_ROW_BOTTOM},
     ARROW_PAINT, {{{KEY_DOWN}, {'-'}}}},
    {BTN_REDRAW, Shape::BOX, {10, 600, 360, 630},  // once a figure has been drawn
     {WHITE, GREEN, "ReDraw With Same Formula", BLUE}, {{{'r'}, NO_KEY}}},
}};
// clang-format on

constexpr const Control& ControlOf(int code) {
  for (const Control& c : CONTROLS) {
    if (c.code == code) return c;
  }
  std::abort();  // a code without a row is the caller's mistake
}

// The one place a control stands, seen two ways. Painted, a box covers left .. right - 1 by
// top .. bottom - 1 (the kit's rectangles are half-open) and an arrow fills its triangle; a click
// counts on left .. right by top .. bottom, bounds included, so a box's region is one pixel wider
// and taller than its paint and an arrow's region is its triangle's whole bounding box, corners
// included. A WidthLess right edge is resolved against the window's width when the control is
// painted and again when a click is read (and only then is the width read), so EXIT's region
// follows a window that has changed.
inline int RightEdge(const Control& c, const window& w) {
  return c.place.right < 0 ? w.GetWidth() + c.place.right : c.place.right;
}
