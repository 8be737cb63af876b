// Text from the browser's own font engine: a 2D canvas draws it (fillText) and the alpha of what
// it drew is the coverage. Outside a browser (node runs the unit tests) there is no canvas, and
// every Select fails with that reason.
#pragma once

#include <map>
#include <tuple>

#include "font.h"
#include "text_store.h"

class CanvasText : public TextEngine {
 public:
  bool Select(int cellHeight, int style, fontfamily family, const std::string& name,
              std::string& error) override;
  bool Render(const std::string& text, TextMask& mask, std::string& error) override;
  std::string SelectedFace() const override { return face_; }
  FontMetrics SelectedMetrics() const override { return metrics_; }

 private:
  // A fitted font: finding it measures text a dozen times, and the panels ask for the same few
  // fonts again for every label. A font the browser cannot give is kept too (no face, and why),
  // or every label would try each family again.
  struct Fitted {
    std::string face;
    FontMetrics metrics;
    std::string error;  // why there is no face, where there is none
  };
  using FontKey = std::tuple<int, int, fontfamily, std::string>;  // Select's arguments

  std::string face_;  // the CSS font of the selection, empty when none
  FontMetrics metrics_;
  bool underline_ = false;
  std::string lastError_;
  // What the browser gave or refused before: a page's fonts do not change while it runs, and
  // reading the canvas back (each Render and each face tried) costs more than a dozen of a
  // figure's rows.
  std::map<FontKey, Fitted> fitted_;
  TextStore<std::string> rendered_;  // by CSS font, without the underline
};
