// Text of fixed metrics: boxes from the proportions below, one per UTF-8 character.
#include "fixed_text.h"

#include <algorithm>
#include <cstdint>

#include "backend.h"

namespace {

// A sans-serif face's rough proportions, in parts of the cell's height.
constexpr int ADVANCE_PARTS = 5;  // of 10: a character's advance is half the cell
constexpr int ASCENT_PARTS = 8;   // of 10: the baseline sits at four fifths of the cell
constexpr int INK_PARTS = 7;      // of 10: the cap height
constexpr int CELL_PARTS = 10;
constexpr int SIDE_BEARING = 1;    // blank columns left of each box, so boxes stay apart
constexpr std::uint8_t INK = 255;  // full coverage
constexpr char SPACE = ' ';        // the one character without ink
constexpr unsigned char CONTINUATION_MASK = 0xC0;  // a UTF-8 byte's top two bits...
constexpr unsigned char CONTINUATION = 0x80;  // ...are 10 in every byte but a character's first
constexpr const char* FACE = "fixed metrics";

// In 64 bits: a cell of INT_MAX pixels has parts of it that an int holds, but not their product.
int Parts(int cellHeight, int parts) {
  return static_cast<int>(std::max<std::int64_t>(
      1, static_cast<std::int64_t>(cellHeight) * parts / CELL_PARTS));
}

}  // namespace

int FixedText::Advance(int cellHeight) { return Parts(cellHeight, ADVANCE_PARTS); }
int FixedText::Ascent(int cellHeight) { return Parts(cellHeight, ASCENT_PARTS); }
int FixedText::InkHeight(int cellHeight) { return Parts(cellHeight, INK_PARTS); }

bool FixedText::Select(int cellHeight, int /*style*/, fontfamily /*family*/,
                       const std::string& /*name*/, std::string& error) {
  // Refused as every engine refuses it, and nothing stays selected, as with them.
  cellHeight_ = 0;
  if (!CellHeightFits(cellHeight, error)) return false;
  cellHeight_ = cellHeight;
  return true;
}

bool FixedText::Render(const std::string& text, TextMask& mask, std::string& error) {
  if (cellHeight_ == 0) {
    error = "no font selected";
    return false;
  }
  const int advance = Advance(cellHeight_);
  const int baseline = Ascent(cellHeight_);
  const int capLine = baseline - InkHeight(cellHeight_);
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & CONTINUATION_MASK) != CONTINUATION;
  });
  mask.width = static_cast<int>(characters) * advance;
  mask.height = text.empty() ? 0 : cellHeight_;
  mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
  int left = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & CONTINUATION_MASK) == CONTINUATION) continue;
    if (c != SPACE) {
      for (int y = capLine; y < baseline; ++y) {
        auto row = mask.coverage.begin() + static_cast<std::ptrdiff_t>(y) * mask.width;
        std::fill(row + left + SIDE_BEARING, row + left + advance, INK);
      }
    }
    left += advance;
  }
  return true;
}

std::string FixedText::SelectedFace() const { return cellHeight_ == 0 ? "" : FACE; }

FontMetrics FixedText::SelectedMetrics() const {
  if (cellHeight_ == 0) return {};
  return {Ascent(cellHeight_), cellHeight_ - Ascent(cellHeight_)};
}

std::unique_ptr<TextEngine> OpenTextEngine() { return std::make_unique<FixedText>(); }
