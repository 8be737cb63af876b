// Every box is a FILLED rectangle (outline ring in the pen colour, inside in the brush colour)
// covering x1..x2-1 by y1..y2-1; every text sits TEXT_INSET right of and below its box's corner.
// Each drawing step sets the pen, brush and font it needs, with one deliberate exception: the
// arrows in DrawMain.
#include "panels.h"

#include <string>

#include "controls.h"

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

constexpr int COLORS_LEFT = 100;   // "COLORS:" box, in both panels, on the button row
constexpr int COLORS_RIGHT = 220;  // "COLORS:" box, right edge
constexpr int COUNT_LEFT = 230;    // count box, one digit wide
constexpr int COUNT_RIGHT = 250;   // count box, right edge

constexpr int FORMULA_TOP = 550;                        // second panel row: the formula strip
constexpr int FORMULA_BOTTOM = 580;                     // its bottom
constexpr int FORMULA_LEFT = 10;                        // "Formula:" box, left edge
constexpr int FORMULA_RIGHT = 120;                      // "Formula:" box, right edge
constexpr int DIGIT_LEFT = FORMULA_RIGHT + TEXT_INSET;  // first digit, just right of the box
constexpr int DIGIT_TOP = FORMULA_TOP + TEXT_INSET;     // first line of digits
constexpr int DIGIT_PITCH = 10;                         // one digit per entry, left to right
constexpr int DIGITS_PER_LINE = 75;   // then a new line starts again at DIGIT_LEFT
constexpr int DIGIT_LINE_PITCH = 20;  // a new line is one digit cell lower

constexpr const char* COLORS_TEXT = "COLORS:";    // beside the count box
constexpr const char* FORMULA_TEXT = "Formula:";  // before the digits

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
  DrawBox(w, COLORS_LEFT, BUTTON_ROW_TOP, COLORS_RIGHT, BUTTON_ROW_BOTTOM, YELLOW, GREEN);
  DrawLabel(w, COLORS_LEFT, BUTTON_ROW_TOP, BLUE, COLORS_TEXT);
}

// A box control: its box in its pen and brush, then its label.
void DrawButton(window& w, int code) {
  const Control& c = ControlOf(code);
  const Paint& p = c.paint;
  DrawBox(w, c.place.left, c.place.top, RightEdge(c, w), c.place.bottom, p.outline, p.fill);
  DrawLabel(w, c.place.left, c.place.top, p.labelPen, p.label);
}

// An arrow control in whatever pen and brush the window holds.
void DrawArrow(window& w, int code) {
  const Place& e = ControlOf(code).place;
  const bool up = ControlOf(code).shape == Shape::UP_ARROW;
  const int baseY = up ? e.bottom : e.top;
  const int tipY = up ? e.top : e.bottom;
  w.DrawTriangle(e.left, baseY, (e.left + e.right) / 2, tipY, e.right, baseY, FILLED);
}

}  // namespace

void DrawMain(window& w, bool firstTime) {
  DrawPanelArea(w);
  DrawButton(w, BTN_GO);
  DrawButton(w, BTN_EXIT);
  DrawColorsBox(w);
  // Deliberately no pen or brush of their own: the arrows are outlined in the BLUE pen of the
  // "COLORS:" label and filled with the GREEN brush of its box, so they must follow them.
  DrawArrow(w, BTN_UP);
  DrawArrow(w, BTN_DOWN);
  if (firstTime) return;  // no figure yet, so nothing to redraw
  DrawButton(w, BTN_REDRAW);
}

void DrawNumb(window& w, int n) {
  // The box first, so the new count never lands on the old one.
  DrawBox(w, COUNT_LEFT, BUTTON_ROW_TOP, COUNT_RIGHT, BUTTON_ROW_BOTTOM, YELLOW, GREEN);
  w.SetPen(BLUE, PEN_WIDTH);
  w.SetFont(LABEL_FONT_SIZE, FONT_STYLE, BY_NAME, FONT_FACE);
  w.DrawInteger(COUNT_LEFT + TEXT_INSET, BUTTON_ROW_TOP + TEXT_INSET, n);
}

void DrawFunc(window& w) {
  // White outline and inside: the whole figure area, every pixel a run plots, turns white.
  DrawBox(w, PANEL_LEFT, FIGURE_TOP, w.GetWidth(), PANEL_TOP, WHITE, WHITE);
  DrawPanelArea(w);
  DrawButton(w, BTN_BACK);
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
