// The tests' own outside view of the program: its title, the size of its drawing area, where a
// user clicks each control, the cell colours, and where the panels' boxes stand. Written here
// once, on purpose apart from app/ and panels/: a test that read these from the code it checks
// could not catch that code moving a control or changing a colour.
// Boxes are half-open (x .. x + w - 1 by y .. y + h - 1), as the program paints them.
#pragma once

#include <array>

#include "kit.h"

namespace kaptest {

inline constexpr const char* TITLE = "Kaprenia :::: by :::: Orvelt";
inline constexpr int WIDTH = 1003;  // the window's drawing area
inline constexpr int HEIGHT = 700;
inline constexpr int EXIT_STATUS = 1;  // EXIT and the close control end the program with 1

struct Point {
  int x = 0;
  int y = 0;
};

// Where a click reaches a control: bounds included on all four sides, so one pixel wider and
// taller than a half-open box painted for it.
struct Region {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  constexpr bool Holds(int x, int y) const {
    return left <= x && x <= right && top <= y && y <= bottom;
  }
};

constexpr Point Middle(const Region& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The half-open box painted for a control whose region is `r`.
constexpr Rect BoxOf(const Region& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The controls' regions. The arrows' regions are their triangles' bounding boxes, tips included.
inline constexpr Region GO_REGION{10, 60, 510, 540};
inline constexpr Region EXIT_REGION{900, WIDTH - 10, 510, 540};  // 10 pixels short of the edge
inline constexpr Region BACK_REGION{400, 500, 510, 540};         // on the run panel only
inline constexpr Region UP_REGION{260, 300, 510, 520};
inline constexpr Region DOWN_REGION{260, 300, 530, 540};
inline constexpr Region REDRAW_REGION{10, 360, 600, 630};  // once a figure has been drawn

// Where a user clicks each control: in its middle.
inline constexpr Point GO_CLICK = Middle(GO_REGION);
inline constexpr Point EXIT_CLICK = Middle(EXIT_REGION);
inline constexpr Point BACK_CLICK = Middle(BACK_REGION);
inline constexpr Point UP_CLICK = Middle(UP_REGION);
inline constexpr Point DOWN_CLICK = Middle(DOWN_REGION);
inline constexpr Point REDRAW_CLICK = Middle(REDRAW_REGION);

// The cell colours by value, 0 to 7: black, white, red, blue, green, cyan, yellow, magenta.
inline constexpr std::array<color, 8> PALETTE{{
    {0, 0, 0},
    {255, 255, 255},
    {255, 0, 0},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 255, 0},
    {255, 0, 255},
}};
inline constexpr int WHITE_CELL = 1;  // the cell value drawn white
inline constexpr int MAX_COLORS = 8;  // the count at start-up, and the palette's size
inline constexpr int MIN_COLORS = 2;

// The figure: one row per generation; a run plots x 0..1000, the last two columns stay white.
inline constexpr int FIGURE_ROWS = 500;
inline constexpr int PLOTTED_WIDTH = 1001;
inline constexpr Rect FIGURE_AREA{0, 0, WIDTH, FIGURE_ROWS};
inline constexpr Rect UNPLOTTED_COLUMNS{PLOTTED_WIDTH, 0, WIDTH - PLOTTED_WIDTH, FIGURE_ROWS};

// The panel below it: a black outline, grey inside, and its boxes.
inline constexpr Rect PANEL_AREA{0, 500, WIDTH, HEIGHT - 500};
inline constexpr Rect GO_BOX = BoxOf(GO_REGION);
inline constexpr Rect EXIT_BOX = BoxOf(EXIT_REGION);
inline constexpr Rect COLORS_BOX{100, 510, 120, 30};
// On the "COLORS:" label, which no control holds: a click there is taken and dropped.
inline constexpr Point NO_CONTROL_CLICK{COLORS_BOX.x + COLORS_BOX.w / 2,
                                        COLORS_BOX.y + COLORS_BOX.h / 2};
inline constexpr Rect COLORS_LABEL_SPILL{220, 510, 10, 30};  // "COLORS:" runs past its box
inline constexpr Rect COUNT_BOX{230, 510, 20, 30};
// Both triangles, tips included, and the grey between them.
inline constexpr Rect ARROWS{UP_REGION.left, UP_REGION.top, UP_REGION.right - UP_REGION.left + 1,
                             DOWN_REGION.bottom - UP_REGION.top + 1};
inline constexpr Rect ARROW_GAP{ARROWS.x - 2, UP_REGION.bottom + 1, ARROWS.w + 4,
                                DOWN_REGION.top - UP_REGION.bottom - 1};
inline constexpr Rect BACK_BOX = BoxOf(BACK_REGION);  // the run panel's only box of its own
inline constexpr Rect FORMULA_BAND{1, 550, WIDTH - 2, 30};  // the formula strip's row
inline constexpr Rect REDRAW_BAND{1, 600, WIDTH - 2, 30};   // the ReDraw button's row
inline constexpr Rect REDRAW_BOX = BoxOf(REDRAW_REGION);
inline constexpr Rect FORMULA_BOX{10, 550, 110, 30};  // "Formula:", then the digits
inline constexpr Rect STRIP{10, 550, 390, 30};  // "Formula:" and every digit a table can have

// The formula strip's digits: entry i in the cell DIGIT_LEFT + i * DIGIT_PITCH.
inline constexpr int DIGIT_LEFT = 122;
inline constexpr int DIGIT_PITCH = 10;

// Pixels that tell the panels apart: just inside the top-left corner of a box's outline.
constexpr Point InsideCorner(const Rect& box) { return {box.x + 1, box.y + 1}; }
inline constexpr Point GO_INSIDE = InsideCorner(GO_BOX);          // green on the control panel
inline constexpr Point BACK_INSIDE = InsideCorner(BACK_BOX);      // yellow on the run panel
inline constexpr Point REDRAW_INSIDE = InsideCorner(REDRAW_BOX);  // green after a figure

}  // namespace kaptest
