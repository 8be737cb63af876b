// Text of fixed metrics with no font behind it: every character a box of the same advance, its
// ink a solid block from the cap line to the baseline, a space none. It needs nothing from the
// system, so it builds and draws wherever the kit does: the null backend's text engine, and the
// text engine a new port starts from until its own renders.
#pragma once

#include <string>

#include "font.h"

class FixedText : public TextEngine {
 public:
  // The cell of a font `cellHeight` pixels high, in its proportions: each character's advance,
  // the ascent (the rest of the cell is the descent) and the ink's height above the baseline.
  static int Advance(int cellHeight);
  static int Ascent(int cellHeight);
  static int InkHeight(int cellHeight);

  bool Select(int cellHeight, int style, fontfamily family, const std::string& name,
              std::string& error) override;
  bool Render(const std::string& text, TextMask& mask, std::string& error) override;
  std::string SelectedFace() const override;
  FontMetrics SelectedMetrics() const override;

 private:
  int cellHeight_ = 0;  // none selected
};
