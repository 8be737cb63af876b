// The FreeType text engine: fontconfig picks the file for a family name, weight and slant;
// FreeType opens it scaled so that the cell is exactly as high as asked, hints each glyph and
// renders it as 8-bit coverage. Bold, slant and underline are made here when the face lacks them.
// Render decodes UTF-8, lays the glyphs along one baseline with the face's kerning and gives the
// mask that the kit blends into its picture. Start reading at FreeTypeText::Render.
#include "freetype_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <unordered_map>

#include "backend.h"
#include "font_fit.h"

namespace {

struct Match {
  std::string file;
  int index = 0;
  bool bold = false;    // the face itself is bold
  bool italic = false;  // the face itself slants
};

bool FindFace(int style, fontfamily family, const std::string& name, Match& match,
              std::string& error) {
  if (FcInit() == FcFalse) {
    error = "fontconfig could not be initialised";
    return false;
  }
  const std::string wanted = (family == BY_NAME && !name.empty()) ? name : GenericFamily(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (style & FONT_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (style & FONT_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  if (found == nullptr || FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch) {
    if (found != nullptr) FcPatternDestroy(found);
    error = "no font matches \"" + wanted + "\" (is any font installed?)";
    return false;
  }
  match.file = reinterpret_cast<const char*>(file);
  int value = 0;
  if (FcPatternGetInteger(found, FC_INDEX, 0, &value) == FcResultMatch) match.index = value;
  if (FcPatternGetInteger(found, FC_WEIGHT, 0, &value) == FcResultMatch)
    match.bold = value >= FC_WEIGHT_DEMIBOLD;
  if (FcPatternGetInteger(found, FC_SLANT, 0, &value) == FcResultMatch)
    match.italic = value != FC_SLANT_ROMAN;
  FcPatternDestroy(found);
  return true;
}

std::string FreeTypeError(FT_Error code) { return "FreeType error " + std::to_string(code); }

// FreeType counts in 26.6 fixed point: 64 units a pixel.
constexpr FT_Pos ONE_PIXEL = 64;
static_assert(ONE_PIXEL <= FINEST_STEPS_PER_PIXEL, "the fit's sizes of the tallest cell are ints");
int CeilPixels(FT_Pos value) {
  return static_cast<int>(value >= 0 ? (value + ONE_PIXEL - 1) / ONE_PIXEL : -(-value / ONE_PIXEL));
}
int RoundPixels(FT_Pos value) {
  return static_cast<int>(value >= 0 ? (value + ONE_PIXEL / 2) / ONE_PIXEL
                                     : -((-value + ONE_PIXEL / 2) / ONE_PIXEL));
}

// Above and below the baseline, in whole pixels, at the face's current size. Both are rounded up
// with the face's own signs (its descender is negative), so the descent rounds toward the
// baseline: rounding it away would give the same cell a smaller face. A descender's ink may then
// reach a little below the cell; Render keeps it.
FontMetrics ScaledMetrics(FT_Face face) {
  const FT_Fixed scale = face->size->metrics.y_scale;
  return {CeilPixels(FT_MulFix(face->ascender, scale)),
          -CeilPixels(FT_MulFix(face->descender, scale))};
}

// Sizes are asked in 26.6 pixels at 72 dpi (where a point is a pixel), so the search is not held
// to whole pixels; the smallest, a 64th of a pixel, fits or nothing does.
constexpr FT_UInt PIXELS_PER_INCH = 72;

bool SetSize(FT_Face face, FT_F26Dot6 size) {
  return FT_Set_Char_Size(face, 0, size, PIXELS_PER_INCH, PIXELS_PER_INCH) == 0;
}

int CellOf(FT_Face face) {
  const FontMetrics metrics = ScaledMetrics(face);
  return metrics.ascent + metrics.descent;
}

bool FitCell(FT_Face face, int cellHeight) {
  const int size = LargestFittingSize(
      cellHeight, LargestSizeFor(cellHeight, static_cast<int>(ONE_PIXEL)),
      [&](int trial) { return SetSize(face, trial) ? CellOf(face) : -1; });
  return SetSize(face, size);
}

// Stands for every malformed piece of UTF-8, so a bad byte shows instead of vanishing.
constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes the code point that starts at text[at] and moves `at` past it. A malformed sequence
// gives one U+FFFD for its longest start that could still have become a character (the lead byte
// and the continuation bytes that fit it), the way Unicode recommends; nothing past the end of
// `text` is read.
char32_t NextCodePoint(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;  // the range the next continuation byte must lie in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return REPLACEMENT;
  }
  for (int i = 1; i < length; ++i) {
    if (at >= text.size()) return REPLACEMENT;
    const auto next = static_cast<unsigned char>(text[at]);
    if (next < low || next > high) return REPLACEMENT;
    code = (code << 6) | (next & 0x3Fu);
    low = 0x80;
    high = 0xBF;
    ++at;
  }
  return code;
}

// Synthesised styles, as common engines make them: bold thickens the outline by a 24th of the
// em, the slant shears it by a fifth of its height (16.16 fixed point).
constexpr FT_Long BOLD_STRENGTH_PER_EM = 24;
constexpr FT_Fixed UNIT_16_16 = 0x10000;
constexpr FT_Fixed SLANT_SHEAR = UNIT_16_16 / 5;
// Hinted outlines always: a bitmap stored in the face could be neither thickened nor sheared.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP;

// One glyph as rendered: its coverage box relative to the pen on the baseline (x right, y up).
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int advance = 0;  // whole pixels
  std::vector<std::uint8_t> coverage;
};

// Coverage of two inks on one pixel: each covers its share of what the other leaves.
std::uint8_t Combine(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(a + b - a * b / 255);
}

}  // namespace

struct FreeTypeText::Face {
  FT_Face face = nullptr;
  FontMetrics metrics;
  FT_Pos boldStrength = 0;  // 26.6; zero when the face is bold or bold was not asked
  bool slant = false;       // italic asked of an upright face
  bool underline = false;
  int underlineTop = 0;  // rows below the baseline
  int underlineThickness = 0;
  std::unordered_map<FT_UInt, Glyph> glyphs;  // each rendered once
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
  bool Load(FT_UInt index, const Glyph*& glyph, std::string& error);
};

bool FreeTypeText::Face::Load(FT_UInt index, const Glyph*& glyph, std::string& error) {
  if (auto known = glyphs.find(index); known != glyphs.end()) {
    glyph = &known->second;
    return true;
  }
  FT_Error failure = FT_Load_Glyph(face, index, LOAD_FLAGS);
  FT_GlyphSlot slot = face->glyph;
  if (failure == 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (boldStrength != 0) FT_Outline_EmboldenXY(&slot->outline, boldStrength, boldStrength);
    if (slant) {
      FT_Matrix shear{UNIT_16_16, SLANT_SHEAR, 0, UNIT_16_16};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (failure == 0) failure = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
  if (failure != 0) {
    error = "cannot render glyph " + std::to_string(index) + ": " + FreeTypeError(failure);
    return false;
  }
  Glyph made;
  made.left = slot->bitmap_left;
  made.top = slot->bitmap_top;
  made.width = static_cast<int>(slot->bitmap.width);
  made.height = static_cast<int>(slot->bitmap.rows);
  made.advance = RoundPixels(slot->advance.x + boldStrength);
  made.coverage.resize(static_cast<std::size_t>(made.width) * made.height);
  for (int y = 0; y < made.height; ++y) {
    const unsigned char* row =
        slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
    std::copy(row, row + made.width,
              made.coverage.begin() + static_cast<std::ptrdiff_t>(y) * made.width);
  }
  glyph = &glyphs.emplace(index, std::move(made)).first->second;
  return true;
}

FreeTypeText::FreeTypeText() = default;

FreeTypeText::~FreeTypeText() {
  faces_.clear();  // before the library that owns their memory
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

bool FreeTypeText::Select(int cellHeight, int style, fontfamily family, const std::string& name,
                       std::string& error) {
  const bool found = Find(cellHeight, style, family, name, error);
  lastError_ = found ? std::string() : error;
  return found;
}

bool FreeTypeText::Find(int cellHeight, int style, fontfamily family, const std::string& name,
                     std::string& error) {
  selected_ = nullptr;
  selectedFile_.clear();
  if (!CellHeightFits(cellHeight, error)) return false;
  if (library_ == nullptr) {
    if (const FT_Error failure = FT_Init_FreeType(&library_); failure != 0) {
      library_ = nullptr;
      error = "FreeType could not be initialised: " + FreeTypeError(failure);
      return false;
    }
  }
  const Request request{cellHeight, style, family, name};
  if (auto known = requests_.find(request); known != requests_.end()) {
    selected_ = known->second.first;
    selectedFile_ = known->second.second;
    return true;
  }
  Match match;
  if (!FindFace(style, family, name, match, error)) return false;

  const Key key{match.file, match.index, cellHeight, style};
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    auto face = std::make_unique<Face>();
    if (const FT_Error failure =
            FT_New_Face(library_, match.file.c_str(), match.index, &face->face);
        failure != 0) {
      face->face = nullptr;
      error = "cannot open font " + match.file + ": " + FreeTypeError(failure);
      return false;
    }
    if (!FT_IS_SCALABLE(face->face) || !FitCell(face->face, cellHeight)) {
      error = "cannot scale font " + match.file;
      return false;
    }
    const FT_Fixed scale = face->face->size->metrics.y_scale;
    face->metrics = ScaledMetrics(face->face);
    if ((style & FONT_BOLD) && !match.bold) {
      face->boldStrength = FT_MulFix(face->face->units_per_EM, scale) / BOLD_STRENGTH_PER_EM;
    }
    face->slant = (style & FONT_ITALIC) && !match.italic;
    face->underline = (style & FONT_UNDERLINED) != 0;
    face->underlineThickness =
        std::max(1, RoundPixels(FT_MulFix(face->face->underline_thickness, scale)));
    face->underlineTop = RoundPixels(FT_MulFix(-face->face->underline_position, scale)) -
                         face->underlineThickness / 2;
    it = faces_.emplace(key, std::move(face)).first;
  }
  selected_ = it->second.get();
  selectedFile_ = match.file;
  requests_.emplace(request, std::make_pair(selected_, match.file));
  return true;
}

void FreeTypeText::Prepare() {
  FcInit();
  if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontMetrics FreeTypeText::SelectedMetrics() const {
  if (selected_ == nullptr) return {};
  return selected_->metrics;
}

bool FreeTypeText::Render(const std::string& text, TextMask& mask, std::string& error) {
  mask = {};
  if (selected_ == nullptr) {
    error = lastError_.empty() ? "no font is selected" : lastError_;
    return false;
  }
  if (text.empty()) return true;
  Face& face = *selected_;
  const bool kerning = FT_HAS_KERNING(face.face);

  // First the layout: where each glyph's pen stands on the baseline, and how far the ink goes.
  struct Placed {
    const Glyph* glyph;
    int pen;
  };
  std::vector<Placed> placed;
  int pen = 0;
  int inkLeft = 0;
  int right = 0;
  int bottom = face.metrics.ascent + face.metrics.descent;
  FT_UInt previous = 0;
  for (std::size_t at = 0; at < text.size();) {
    const FT_UInt index = FT_Get_Char_Index(face.face, NextCodePoint(text, at));
    if (kerning && previous != 0 && index != 0) {
      FT_Vector delta{0, 0};
      if (FT_Get_Kerning(face.face, previous, index, FT_KERNING_DEFAULT, &delta) == 0) {
        pen += RoundPixels(delta.x);
      }
    }
    previous = index;
    const Glyph* glyph = nullptr;
    if (!face.Load(index, glyph, error)) return false;
    placed.push_back({glyph, pen});
    if (glyph->width > 0 && glyph->height > 0) {
      inkLeft = std::min(inkLeft, pen + glyph->left);
      right = std::max(right, pen + glyph->left + glyph->width);
      bottom = std::max(bottom, face.metrics.ascent - glyph->top + glyph->height);
    }
    pen += glyph->advance;
    right = std::max(right, pen);
  }
  if (face.underline) {
    bottom = std::max(bottom, face.metrics.ascent + face.underlineTop + face.underlineThickness);
  }

  // Ink left of the first pen widens the mask there: the text moves right rather than lose it.
  // Rows below the cell are the glyphs' own and are kept; ink above the cell's top is not.
  const int shift = -inkLeft;
  mask.width = right + shift;
  mask.height = bottom;
  mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
  for (const Placed& p : placed) {
    const Glyph& g = *p.glyph;
    if (g.width == 0 || g.height == 0) continue;
    const int left = shift + p.pen + g.left;
    const int top = face.metrics.ascent - g.top;
    for (int y = std::max(0, -top); y < g.height; ++y) {
      std::uint8_t* row = &mask.coverage[static_cast<std::size_t>(top + y) * mask.width + left];
      const std::uint8_t* from = &g.coverage[static_cast<std::size_t>(y) * g.width];
      for (int x = 0; x < g.width; ++x) row[x] = Combine(row[x], from[x]);
    }
  }
  if (face.underline) {
    const int first = std::max(0, face.metrics.ascent + face.underlineTop);
    const int end = face.metrics.ascent + face.underlineTop + face.underlineThickness;
    for (int y = first; y < end; ++y) {
      std::fill_n(mask.coverage.begin() + static_cast<std::ptrdiff_t>(y) * mask.width, mask.width,
                  std::uint8_t{255});
    }
  }
  return true;
}

std::unique_ptr<TextEngine> OpenTextEngine() { return std::make_unique<FreeTypeText>(); }
