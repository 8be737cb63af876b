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

// Where a user clicks each control: well inside it.
inline constexpr Point GO_CLICK{35, 525};
inline constexpr Point EXIT_CLICK{946, 525};
inline constexpr Point BACK_CLICK{450, 525};
inline constexpr Point UP_CLICK{280, 515};
inline constexpr Point DOWN_CLICK{280, 535};
inline constexpr Point REDRAW_CLICK{185, 615};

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
inline constexpr Rect GO_BOX{10, 510, 50, 30};
inline constexpr Rect EXIT_BOX{900, 510, 93, 30};  // ends 10 pixels short of the right edge
inline constexpr Rect COLORS_BOX{100, 510, 120, 30};
inline constexpr Rect COLORS_LABEL_SPILL{220, 510, 10, 30};  // "COLORS:" runs past its box
inline constexpr Rect COUNT_BOX{230, 510, 20, 30};
inline constexpr Rect ARROWS{260, 510, 41, 31};     // both triangles, tips included
inline constexpr Rect ARROW_GAP{258, 521, 45, 9};   // grey between the two arrows
inline constexpr Rect BACK_BOX{400, 510, 100, 30};  // the run panel's only box of its own
inline constexpr Rect FORMULA_BAND{1, 550, WIDTH - 2, 30};  // the formula strip's row
inline constexpr Rect REDRAW_BAND{1, 600, WIDTH - 2, 30};   // the ReDraw button's row
inline constexpr Rect REDRAW_BOX{10, 600, 350, 30};
inline constexpr Rect STRIP{10, 550, 390, 30};  // "Formula:" and every digit a table can have

// The formula strip's digits: entry i in the cell DIGIT_LEFT + i * DIGIT_PITCH.
inline constexpr int DIGIT_LEFT = 122;
inline constexpr int DIGIT_PITCH = 10;

// Pixels that tell the panels apart: just inside the outline of a box.
inline constexpr Point GO_INSIDE{11, 511};      // green on the control panel only
inline constexpr Point BACK_INSIDE{401, 511};   // yellow on the run panel only
inline constexpr Point REDRAW_INSIDE{11, 601};  // green once a figure has been drawn

}  // namespace kaptest
