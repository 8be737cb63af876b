// Text for the window kit: faces are found by name through fontconfig (so "Arial" bold resolves
// to a metric-compatible bold sans where Arial itself is absent) and rasterised by FreeType.
// A font is opened at the pixel size whose ascent plus descent equals the asked cell height;
// text is UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "window.h"

struct FT_LibraryRec_;  // FreeType's library, kept out of this header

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

class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Makes this the font of the next Render. On failure returns false with the reason in `error`.
  bool Select(int cellHeight, int style, fontfamily family, const std::string& name,
              std::string& error);
  // Renders `text` in the selected font. Empty text gives an empty mask and true.
  bool Render(const std::string& text, TextMask& mask, std::string& error);

  // The file of the selected face (for tests and diagnostics); empty when none is selected.
  const std::string& SelectedFile() const { return selectedFile_; }
  // All zero when none is selected.
  FontMetrics SelectedMetrics() const;

 private:
  struct Face;
  using Key = std::tuple<std::string, int, int, int>;      // file, face index, cell height, style
  using Request = std::tuple<int, int, int, std::string>;  // cell height, style, family, name

  bool Find(int cellHeight, int style, fontfamily family, const std::string& name,
            std::string& error);

  Face* selected_ = nullptr;
  std::string selectedFile_;
  std::map<Key, std::unique_ptr<Face>> faces_;
  std::map<Request, std::pair<Face*, std::string>> requests_;  // asking fontconfig is slow
  std::string lastError_;              // why the last Select failed, for the Render that follows it
  FT_LibraryRec_* library_ = nullptr;  // made by the first Select, freed last
};
