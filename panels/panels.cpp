// Every box is a FILLED rectangle (outline ring in the pen colour, inside in the brush colour)
// covering x1..x2-1 by y1..y2-1; every text sits TEXT_INSET right of and below its box's corner.
// Each drawing step sets the pen, brush and font it needs, with one deliberate exception: the
// arrows in DrawMain.
#include "panels.h"

#include <string>

namespace {

constexpr int PEN_WIDTH = 1;                // every outline and text
constexpr int SQUARE_CORNER = 0;            // corner width and height: no rounding
constexpr int TEXT_INSET = 2;               // text anchor from its box's top-left corner
constexpr int LABEL_FONT_SIZE = 30;         // cell height of labels and the count
constexpr int DIGIT_FONT_SIZE = 20;         // cell height of the formula digits
constexpr int FONT_STYLE = FONT_BOLD;       // every text is bold
constexpr const char* FONT_FACE = "Arial";  // asked for by name

constexpr int FIGURE_TOP = 0;   // the figure area starts at the window's top
constexpr int PANEL_TOP = 500;  // the panel area runs from here to the window's bottom
constexpr int PANEL_LEFT = 0;   // both areas span the window's width

constexpr int ROW1_TOP = 510;          // top of the first panel row: buttons, count and arrows
constexpr int ROW1_BOTTOM = 540;       // its bottom (half-open, like every box)
constexpr int GO_LEFT = 10;            // GO box, left edge
constexpr int GO_RIGHT = 60;           // GO box, right edge
constexpr int COLORS_LEFT = 100;       // "COLORS:" box, in both panels
constexpr int COLORS_RIGHT = 220;      // "COLORS:" box, right edge
constexpr int COUNT_LEFT = 230;        // count box, one digit wide
constexpr int COUNT_RIGHT = 250;       // count box, right edge
constexpr int ARROW_LEFT = 260;        // left corners of both arrows
constexpr int ARROW_TIP_X = 280;       // tips of both arrows
constexpr int ARROW_RIGHT = 300;       // right corners of both arrows
constexpr int UP_BASE_Y = 520;         // up arrow's base; its tip is at ROW1_TOP
constexpr int DOWN_BASE_Y = 530;       // down arrow's base; its tip is at ROW1_BOTTOM
constexpr int BACK_LEFT = 400;         // BACK box, run panel only
constexpr int BACK_RIGHT = 500;        // BACK box, right edge
constexpr int EXIT_LEFT = 900;         // EXIT box, left edge
constexpr int EXIT_RIGHT_MARGIN = 10;  // EXIT ends this far left of the window's right edge

constexpr int FORMULA_TOP = 550;                        // second panel row: the formula strip
constexpr int FORMULA_BOTTOM = 580;                     // its bottom
constexpr int FORMULA_LEFT = 10;                        // "Formula:" box, left edge
constexpr int FORMULA_RIGHT = 120;                      // "Formula:" box, right edge
constexpr int DIGIT_LEFT = FORMULA_RIGHT + TEXT_INSET;  // first digit, just right of the box
constexpr int DIGIT_TOP = FORMULA_TOP + TEXT_INSET;     // first line of digits
constexpr int DIGIT_PITCH = 10;                         // one digit per entry, left to right
constexpr int DIGITS_PER_LINE = 75;   // then a new line starts again at DIGIT_LEFT
constexpr int DIGIT_LINE_PITCH = 20;  // a new line is one digit cell lower

constexpr int REDRAW_TOP = 600;     // third panel row: "ReDraw With Same Formula"
constexpr int REDRAW_BOTTOM = 630;  // its bottom
constexpr int REDRAW_LEFT = 10;     // ReDraw box, left edge
constexpr int REDRAW_RIGHT = 360;   // ReDraw box, right edge

constexpr const char* GO_TEXT = "GO";                            // label of the GO box
constexpr const char* EXIT_TEXT = "EXIT";                        // label of the EXIT box
constexpr const char* COLORS_TEXT = "COLORS:";                   // beside the count box
constexpr const char* BACK_TEXT = "BACK";                        // label of the BACK box
constexpr const char* FORMULA_TEXT = "Formula:";                 // before the digits
constexpr const char* REDRAW_TEXT = "ReDraw With Same Formula";  // label of the ReDraw box

void DrawBox(window& w, int x1, int y1, int x2, int y2, const color& pen, const color& brush) {
  w.SetPen(pen, PEN_WIDTH);
  w.SetBrush(brush);
  w.DrawRectangle(x1, y1, x2, y2, FILLED, SQUARE_CORNER, SQUARE_CORNER);
}

// The text of the box whose top-left corner is (boxX, boxY).
void DrawLabel(window& w, int boxX, int boxY, const color& pen, const std::string& text) {
  w.SetPen(pen, PEN_WIDTH);
  w.SetFont(LABEL_FONT_SIZE, FONT_STYLE, BY_NAME, FONT_FACE);
  w.DrawString(boxX + TEXT_INSET, boxY + TEXT_INSET, text);
}

void DrawPanelArea(window& w) {
  DrawBox(w, PANEL_LEFT, PANEL_TOP, w.GetWidth(), w.GetHeight(), BLACK, GRAY);
}

void DrawColorsBox(window& w) {
  DrawBox(w, COLORS_LEFT, ROW1_TOP, COLORS_RIGHT, ROW1_BOTTOM, YELLOW, GREEN);
  DrawLabel(w, COLORS_LEFT, ROW1_TOP, BLUE, COLORS_TEXT);
}

}  // namespace

void DrawMain(window& w, bool firstTime) {
  DrawPanelArea(w);
  DrawBox(w, GO_LEFT, ROW1_TOP, GO_RIGHT, ROW1_BOTTOM, WHITE, GREEN);
  DrawLabel(w, GO_LEFT, ROW1_TOP, BLUE, GO_TEXT);
  DrawBox(w, EXIT_LEFT, ROW1_TOP, w.GetWidth() - EXIT_RIGHT_MARGIN, ROW1_BOTTOM, WHITE, BLACK);
  DrawLabel(w, EXIT_LEFT, ROW1_TOP, WHITE, EXIT_TEXT);
  DrawColorsBox(w);
  // Deliberately no pen or brush of their own: the arrows are outlined in the BLUE pen of the
  // "COLORS:" label and filled with the GREEN brush of its box, so they must follow them.
  w.DrawTriangle(ARROW_LEFT, UP_BASE_Y, ARROW_TIP_X, ROW1_TOP, ARROW_RIGHT, UP_BASE_Y, FILLED);
  w.DrawTriangle(ARROW_LEFT, DOWN_BASE_Y, ARROW_TIP_X, ROW1_BOTTOM, ARROW_RIGHT, DOWN_BASE_Y,
                 FILLED);
  if (firstTime) return;  // no figure yet, so nothing to redraw
  DrawBox(w, REDRAW_LEFT, REDRAW_TOP, REDRAW_RIGHT, REDRAW_BOTTOM, WHITE, GREEN);
  DrawLabel(w, REDRAW_LEFT, REDRAW_TOP, BLUE, REDRAW_TEXT);
}

void DrawNumb(window& w, int n) {
  // The box first, so the new count never lands on the old one.
  DrawBox(w, COUNT_LEFT, ROW1_TOP, COUNT_RIGHT, ROW1_BOTTOM, YELLOW, GREEN);
  w.SetPen(BLUE, PEN_WIDTH);
  w.SetFont(LABEL_FONT_SIZE, FONT_STYLE, BY_NAME, FONT_FACE);
  w.DrawInteger(COUNT_LEFT + TEXT_INSET, ROW1_TOP + TEXT_INSET, n);
}

void DrawFunc(window& w) {
  // White outline and inside: the whole figure area, every pixel a run plots, turns white.
  DrawBox(w, PANEL_LEFT, FIGURE_TOP, w.GetWidth(), PANEL_TOP, WHITE, WHITE);
  DrawPanelArea(w);
  DrawBox(w, BACK_LEFT, ROW1_TOP, BACK_RIGHT, ROW1_BOTTOM, ORANGE, YELLOW);
  DrawLabel(w, BACK_LEFT, ROW1_TOP, RED, BACK_TEXT);
  DrawColorsBox(w);
}

void DrawFormula(window& w, checkedvector<int>& formula) {
  DrawBox(w, FORMULA_LEFT, FORMULA_TOP, FORMULA_RIGHT, FORMULA_BOTTOM, WHITE, GREEN);
  DrawLabel(w, FORMULA_LEFT, FORMULA_TOP, BLUE, FORMULA_TEXT);
  w.SetPen(BLUE, PEN_WIDTH);
  w.SetFont(DIGIT_FONT_SIZE, FONT_STYLE, BY_NAME, FONT_FACE);
  int line = 0;  // always i / DIGITS_PER_LINE
  for (int i = 0; i < formula.length(); ++i) {
    if (i >= DIGITS_PER_LINE * (line + 1)) ++line;
    w.DrawInteger(DIGIT_PITCH * (i % DIGITS_PER_LINE) + DIGIT_LEFT,
                  DIGIT_LINE_PITCH * line + DIGIT_TOP, formula[i]);
  }
}
