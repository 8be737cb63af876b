// Text from the browser's own font engine: a 2D canvas draws it (fillText) and the alpha of what
// it drew is the coverage. Outside a browser (node runs the unit tests) there is no canvas, and
// every Select fails with that reason.
#pragma once

#include "font.h"

class CanvasText : public TextEngine {
 public:
  bool Select(int cellHeight, int style, fontfamily family, const std::string& name,
              std::string& error) override;
  bool Render(const std::string& text, TextMask& mask, std::string& error) override;
  std::string SelectedFace() const override { return face_; }
  FontMetrics SelectedMetrics() const override { return metrics_; }

 private:
  std::string face_;  // the CSS font of the selection, empty when none
  FontMetrics metrics_;
  bool underline_ = false;
  std::string lastError_;
};
