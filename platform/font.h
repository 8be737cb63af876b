// Text for the window kit, behind one interface so that each platform draws it with its own
// engine (FreeType on Linux, GDI on Windows, the canvas in a browser, fixed boxes in the null
// backend), opened by backend.h's OpenTextEngine. An engine renders text as 8-bit coverage and
// the kit blends it into its picture, so pixel semantics stay in one place.
// A font is the one whose character cell (ascent plus descent) is the asked height; text is UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit.h"

// Rendered text as 8-bit coverage, one byte a pixel; its top row is the top of the cell, its first
// column the first pen unless the first glyph's ink reaches further left.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

// Of the selected font, in pixels: the cell is ascent plus descent, the baseline `ascent` rows
// below its top.
struct FontMetrics {
  int ascent = 0;
  int descent = 0;  // below the baseline, positive
};

class TextEngine {
 public:
  virtual ~TextEngine() = default;

  // Does the engine's own set-up, which needs no font and no display, ahead of the first Select:
  // a window does it while the window system maps its window. Failures are told by Select.
  virtual void Prepare() {}
  // Makes this the font of the next Render. On failure returns false with the reason in `error`.
  virtual bool Select(int cellHeight, int style, fontfamily family, const std::string& name,
                      std::string& error) = 0;
  // Renders `text` in the selected font. Empty text gives an empty mask and true.
  virtual bool Render(const std::string& text, TextMask& mask, std::string& error) = 0;

  // What the selected face is (a file, or the engine's name for it), for tests and diagnostics;
  // empty when none is selected.
  virtual std::string SelectedFace() const = 0;
  // All zero when none is selected.
  virtual FontMetrics SelectedMetrics() const = 0;
};

// The tallest character cell a font is fitted to. No window is taller (X and GDI count a side in
// 16 bits), so a taller cell could never be shown whole.
inline constexpr int LARGEST_CELL_HEIGHT = 32767;

// Whether an engine may fit a font to `cellHeight`; the reason in `error` when not.
inline bool CellHeightFits(int cellHeight, std::string& error) {
  if (cellHeight <= 0) {
    error = "font size " + std::to_string(cellHeight) + " is not positive";
  } else if (cellHeight > LARGEST_CELL_HEIGHT) {
    error = "font size " + std::to_string(cellHeight) + " is above the largest, " +
            std::to_string(LARGEST_CELL_HEIGHT);
  } else {
    return true;
  }
  return false;
}

// The generic family that each fontfamily stands for when no name is given, in the names that
// fontconfig and CSS share.
inline const char* GenericFamily(fontfamily family) {
  switch (family) {
    case MODERN: return "monospace";
    case ROMAN: return "serif";
    case SCRIPT: return "cursive";
    case SWISS: return "sans-serif";
    case BY_NAME: break;
  }
  return "sans-serif";
}
