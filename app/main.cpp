// Kaprenia draws one-dimensional totalistic cellular automata in a window worked by the mouse.
// Start reading at event_loop.cpp: main only owns the state and loops over RunPass, which turns
// each click into an action. A GO or ReDraw click runs MakeFigure (figure.cpp), which draws the
// automaton's rows (automaton/) one by one and polls for BACK. Every control stands once in
// panels/controls.h: panels/panels.cpp paints it from there and buttons.cpp reads clicks and
// keys against it. All drawing goes through the window kit in platform/.
// The loop never ends by itself: EXIT ends the process with status 1. Options are answered
// first (options.cpp), before any window.
#include <string>
#include <vector>

#include "checked_vector.h"
#include "command_line.h"
#include "event_loop.h"
#include "figure.h"
#include "options.h"
#include "window.h"
#include "window_icon.h"

namespace {

constexpr int WINDOW_X = 0;  // top-left corner of the screen
constexpr int WINDOW_Y = 0;
constexpr int START_COLORS = 8;    // colour count shown at start-up
constexpr int NO_FORMULA_YET = 1;  // formulaColors before the first GO: never a colour count

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::string err;
  RunChoices choices;
  const int answered =
      AnswerOptions(ProgramArguments(argc, argv), WindowSystemNames(), choices, out, err);
  PrintAnswer(out, err);
  if (answered != KEEP_GOING) return answered;
  errorPrefix = ERROR_PREFIX;
  ChooseWindowSystem(choices.windowSystem);
  int colorCount = START_COLORS;
  int formulaColors = NO_FORMULA_YET;
  checkedvector<int> formula;
  window w(WINDOW_WIDTH, WINDOW_HEIGHT, WINDOW_X, WINDOW_Y, choices.scale);
  w.SetIcons(WindowIcons());
  StartUp(w, colorCount);
  for (;;) RunPass(w, colorCount, formula, formulaColors);
}
