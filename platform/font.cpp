// Fonts for the window kit: fontconfig picks the file for a family name, weight and slant;
// SDL2_ttf (FreeType) opens it scaled so that the cell is exactly as high as asked, and renders
// text as 8-bit coverage that the kit blends into its picture.
#include "font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

namespace {

// The generic family that each fontfamily stands for when no name is given.
const char* GenericFamily(fontfamily family) {
  switch (family) {
    case MODERN: return "monospace";
    case ROMAN: return "serif";
    case SCRIPT: return "cursive";
    case SWISS: return "sans-serif";
    case BY_NAME: break;
  }
  return "sans-serif";
}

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

// The font is scaled through its resolution, in steps of 1/72 of the cell height, because whole
// point sizes often jump over the wanted cell: ascent and descent round up separately.
constexpr int LOWEST_DPI = 1;
constexpr int HIGHEST_DPI = 4 * 72;  // a face whose cell is a quarter of its em is odd enough

int CellOf(TTF_Font* font) { return TTF_FontAscent(font) - TTF_FontDescent(font); }

// Scales `font` to the largest size whose cell (ascent plus descent) is at most `cellHeight`;
// the cell grows with the resolution, so a binary search finds it.
void FitCell(TTF_Font* font, int cellHeight) {
  int low = LOWEST_DPI;  // fits, or nothing does
  int high = HIGHEST_DPI;
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    TTF_SetFontSizeDPI(font, cellHeight, static_cast<unsigned>(middle),
                       static_cast<unsigned>(middle));
    if (CellOf(font) <= cellHeight) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  TTF_SetFontSizeDPI(font, cellHeight, static_cast<unsigned>(low), static_cast<unsigned>(low));
}

}  // namespace

struct FontCache::Face {
  TTF_Font* font = nullptr;
  ~Face() {
    if (font != nullptr) TTF_CloseFont(font);
  }
};

FontCache::FontCache() = default;

FontCache::~FontCache() {
  faces_.clear();
  if (ttfReady_) TTF_Quit();
}

bool FontCache::Select(int cellHeight, int style, fontfamily family, const std::string& name,
                       std::string& error) {
  const bool found = Find(cellHeight, style, family, name, error);
  lastError_ = found ? std::string() : error;
  return found;
}

bool FontCache::Find(int cellHeight, int style, fontfamily family, const std::string& name,
                     std::string& error) {
  selected_ = nullptr;
  selectedFile_.clear();
  if (cellHeight <= 0) {
    error = "font size " + std::to_string(cellHeight) + " is not positive";
    return false;
  }
  if (!ttfReady_) {
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf could not be initialised: ") + TTF_GetError();
      return false;
    }
    ttfReady_ = true;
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
    face->font = TTF_OpenFontIndex(match.file.c_str(), cellHeight, match.index);
    if (face->font == nullptr) {
      error = "cannot open font " + match.file + ": " + TTF_GetError();
      return false;
    }
    FitCell(face->font, cellHeight);
    int ttfStyle = TTF_STYLE_NORMAL;
    if ((style & FONT_BOLD) && !match.bold) ttfStyle |= TTF_STYLE_BOLD;  // synthesise it
    if ((style & FONT_ITALIC) && !match.italic) ttfStyle |= TTF_STYLE_ITALIC;
    if (style & FONT_UNDERLINED) ttfStyle |= TTF_STYLE_UNDERLINE;
    TTF_SetFontStyle(face->font, ttfStyle);
    it = faces_.emplace(key, std::move(face)).first;
  }
  selected_ = it->second.get();
  selectedFile_ = match.file;
  requests_.emplace(request, std::make_pair(selected_, match.file));
  return true;
}

FontMetrics FontCache::SelectedMetrics() const {
  if (selected_ == nullptr) return {};
  return {TTF_FontAscent(selected_->font), -TTF_FontDescent(selected_->font)};
}

bool FontCache::Render(const std::string& text, TextMask& mask, std::string& error) {
  mask = {};
  if (selected_ == nullptr) {
    error = lastError_.empty() ? "no font is selected" : lastError_;
    return false;
  }
  if (text.empty()) return true;
  SDL_Surface* rendered =
      TTF_RenderUTF8_Blended(selected_->font, text.c_str(), {255, 255, 255, 255});
  if (rendered == nullptr) {
    error = std::string("cannot render text: ") + TTF_GetError();
    return false;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (argb == nullptr) {
    error = std::string("cannot convert rendered text: ") + SDL_GetError();
    return false;
  }
  // The surface starts at the top of the cell. A glyph may reach a little below the cell (the
  // descent is rounded, the outline is not); those pixels are kept, they are the glyph's own.
  mask.width = argb->w;
  mask.height = argb->h;
  mask.coverage.resize(static_cast<std::size_t>(mask.width) * mask.height);
  SDL_LockSurface(argb);
  for (int y = 0; y < mask.height; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                      static_cast<std::size_t>(y) * argb->pitch);
    for (int x = 0; x < mask.width; ++x) {
      mask.coverage[static_cast<std::size_t>(y) * mask.width + x] =
          static_cast<std::uint8_t>(row[x] >> 24);
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return true;
}
