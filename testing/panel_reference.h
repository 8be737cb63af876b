// The count box as the program paints it, for the targets whose glyphs are this build's
// (Program::ExactGlyphs): panels/ itself paints the start-up panel on a headless window.
#pragma once

#include "headless_window.h"
#include "panels.h"
#include "program_view.h"

namespace kaptest {

// The count box with grey above, below and right of it: a count drawn too big shows there.
inline constexpr Rect COUNT_COMPARED{COUNT_BOX.x, COUNT_BOX.y - 2, COUNT_BOX.w + 2,
                                     COUNT_BOX.h + 4};

// The start-up panel showing `count`.
inline Picture CountReference(int count) {
  TestWindow reference;
  reference.w.SetBuffering(true);
  DrawMain(reference.w, true);
  DrawNumb(reference.w, count);
  return reference.Canvas();
}

}  // namespace kaptest
