// The loop is the window's only message pump between figures (MakeFigure is it during one):
// clicks reach the queue only inside kit calls, and one is taken per pass. Drawing goes to the
// off-screen picture and reaches the screen at the UpdateBuffer that ends every pass.
#include "event_loop.h"

#include <cstdlib>
#include <ctime>

#include "buttons.h"
#include "figure.h"
#include "panels.h"
#include "random.h"

namespace {

constexpr const char* TITLE = "Kaprenia :::: by :::: Orvelt";  // the window's title bar
constexpr int MIN_COLORS = 2;        // the edge value 1 must be a cell value
constexpr int MAX_COLORS = 8;        // the palette's size
constexpr int EXIT_STATUS = 1;       // EXIT ends with 1 on purpose, not 0
constexpr int MS_PER_SECOND = 1000;  // Pause takes milliseconds

// The control panel after a figure: with the ReDraw button, the count and the formula strip.
void ShowControlPanel(window& w, int colorCount, checkedvector<int>& formula) {
  DrawMain(w, false);
  DrawNumb(w, colorCount);
  DrawFormula(w, formula);
}

}  // namespace

void StartUp(window& w, int colorCount) {
  w.ChangeTitle(TITLE);
  w.SetBuffering(true);
  SeedRandom(static_cast<unsigned>(std::time(nullptr)));  // once per process
  BindKeys(w);
  w.FlushMouseQueue();  // clicks made while the window was opening are not meant for us
  DrawMain(w, true);
  DrawNumb(w, colorCount);
}

void ActOnButton(window& w, int code, int& colorCount, checkedvector<int>& formula,
                 int& formulaColors) {
  switch (code) {
    case BTN_GO:
      formula = MakeFigure(w, colorCount, true, formula);
      ShowControlPanel(w, colorCount, formula);
      formulaColors = colorCount;
      break;
    case BTN_REDRAW:
      // Only for the count the formula was made for; before the first GO formulaColors is 1.
      if (colorCount != formulaColors) break;
      MakeFigure(w, colorCount, false, formula);  // returns the same table
      ShowControlPanel(w, colorCount, formula);
      break;
    case BTN_UP:
      if (colorCount >= MAX_COLORS) break;
      ++colorCount;
      DrawNumb(w, colorCount);
      break;
    case BTN_DOWN:
      if (colorCount <= MIN_COLORS) break;
      --colorCount;
      DrawNumb(w, colorCount);
      break;
    case BTN_EXIT:
      w.SetBuffering(false);
      std::exit(EXIT_STATUS);  // the window and the formula are never destroyed
    default: break;            // BACK between figures, or no button
  }
}

void RunPass(window& w, int& colorCount, checkedvector<int>& formula, int& formulaColors) {
  Pause(MS_PER_SECOND / PASS_RATE);  // 50 ms: an idle loop leaves the processor alone
  ActOnButton(w, ButtonClicked(w), colorCount, formula, formulaColors);
  w.UpdateBuffer();
}
