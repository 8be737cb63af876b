// Text through GDI: the face asked for at the largest whole-pixel height whose character cell
// (ascent plus descent) fits the asked cell, rendered grey-scale anti-aliased, white on black
// into a DIB, whose green channel is the coverage the kit blends. GDI does bold, italic and
// underline itself. Like fontconfig, GDI gives the closest face it has when the one asked
// for is not installed (under Wine "Arial" is Liberation Sans); only no face at all is an error.
#include "gdi_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "backend.h"
#include "font_fit.h"
#include "gdi_calls.h"
#include "win32_strings.h"

namespace {

// The face of each family when no name is given, as a Windows desktop has them.
const wchar_t* GenericFace(fontfamily family) {
  switch (family) {
    case MODERN: return L"Courier New";
    case ROMAN: return L"Times New Roman";
    case SCRIPT: return L"Comic Sans MS";
    case SWISS:
    case BY_NAME: break;
  }
  return L"Arial";
}

BYTE PitchAndFamily(fontfamily family) {
  switch (family) {
    case MODERN: return FIXED_PITCH | FF_MODERN;
    case ROMAN: return VARIABLE_PITCH | FF_ROMAN;
    case SCRIPT: return VARIABLE_PITCH | FF_SCRIPT;
    case SWISS:
    case BY_NAME: break;
  }
  return VARIABLE_PITCH | FF_SWISS;
}

constexpr COLORREF INK = RGB(255, 255, 255);
constexpr WORD MASK_BITS_PER_PIXEL = 32;
constexpr int COVERAGE_SHIFT = 8;  // the green byte of a 0x00RRGGBB pixel

LOGFONTW Describe(const std::wstring& face, int height, int style, fontfamily family) {
  LOGFONTW font{};
  font.lfHeight = height;  // positive: the cell height, not the em
  font.lfWeight = (style & FONT_BOLD) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (style & FONT_ITALIC) ? TRUE : FALSE;
  font.lfUnderline = (style & FONT_UNDERLINED) ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = ANTIALIASED_QUALITY;  // grey levels, never ClearType's coloured fringes
  font.lfPitchAndFamily = PitchAndFamily(family);
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return font;
}

// The cell of the font at `height`, selected into `dc` for the measurement.
int CellAt(HDC dc, const LOGFONTW& description) {
  HFONT font = CreateFontIndirectW(&description);
  if (font == nullptr) return -1;
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  const bool measured = GetTextMetricsW(dc, &metrics) != 0;
  SelectObject(dc, previous);
  DeleteObject(font);
  return measured ? metrics.tmAscent + metrics.tmDescent : -1;
}

}  // namespace

struct GdiText::Font {
  HFONT font = nullptr;
  FontMetrics metrics;
  std::string face;
  ~Font() {
    if (font != nullptr) DeleteObject(font);
  }
};

GdiText::GdiText() : dc_(CreateCompatibleDC(nullptr)) {}

GdiText::~GdiText() {
  fonts_.clear();  // not selected into the DC: it holds its stock font
  if (dc_ != nullptr) DeleteDC(static_cast<HDC>(dc_));
}

bool GdiText::Select(int cellHeight, int style, fontfamily family, const std::string& name,
                     std::string& error) {
  selected_ = nullptr;
  lastError_.clear();
  const Request request{cellHeight, style, family, name};
  if (auto known = fonts_.find(request); known != fonts_.end()) {
    selected_ = known->second.get();
    return true;
  }
  HDC dc = static_cast<HDC>(dc_);
  const bool named = family == BY_NAME && !name.empty();
  const std::wstring face = named ? WideFromUtf8(name) : GenericFace(family);
  bool usable = CellHeightFits(cellHeight, error);
  if (usable && dc == nullptr) {
    error = "no device context for text: " + SystemMessage(GetLastError());
    usable = false;
  }
  if (!usable) {
    lastError_ = error;
    return false;
  }
  // GDI gives whole-pixel cells, not always of the height asked: the largest that fits.
  constexpr int HEIGHTS_PER_PIXEL = 1;
  const int height = LargestFittingSize(
      cellHeight, LargestSizeFor(cellHeight, HEIGHTS_PER_PIXEL), [&](int trial) {
        const int cell = CellAt(dc, Describe(face, trial, style, family));
        return cell > 0 ? cell : -1;
      });
  const LOGFONTW description = Describe(face, height, style, family);
  auto made = std::make_unique<Font>();
  made->font = CreateFontIndirectW(&description);
  if (made->font == nullptr) {
    error = lastError_ = "cannot make the font \"" + Utf8FromWide(face) + "\"";
    return false;
  }
  HGDIOBJ previous = SelectObject(dc, made->font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  wchar_t actual[LF_FACESIZE] = {};
  const bool found = GetTextFaceW(dc, LF_FACESIZE, actual) > 0 && actual[0] != L'\0';
  SelectObject(dc, previous);
  if (!found) {
    error = lastError_ = "no font matches \"" + Utf8FromWide(face) + "\" (is any font installed?)";
    return false;
  }
  made->metrics = {metrics.tmAscent, metrics.tmDescent};
  made->face = Utf8FromWide(actual);
  selected_ = fonts_.emplace(request, std::move(made)).first->second.get();
  return true;
}

std::string GdiText::SelectedFace() const { return selected_ != nullptr ? selected_->face : ""; }

FontMetrics GdiText::SelectedMetrics() const {
  return selected_ != nullptr ? selected_->metrics : FontMetrics{};
}

bool GdiText::Render(const std::string& text, TextMask& mask, std::string& error) {
  mask = {};
  if (selected_ == nullptr) {
    error = lastError_.empty() ? "no font is selected" : lastError_;
    return false;
  }
  if (text.empty()) return true;
  if (const TextMask* known = rendered_.Find(selected_, text)) {
    mask = *known;
    return true;
  }
  HDC dc = static_cast<HDC>(dc_);
  const std::wstring wide = WideFromUtf8(text);
  const int length = static_cast<int>(wide.size());
  HGDIOBJ previousFont = SelectObject(dc, selected_->font);
  SIZE extent{};
  SetLastError(ERROR_SUCCESS);
  if (Gdi().getTextExtent(dc, wide.c_str(), length, &extent) == 0) {
    error = CallFailed("GetTextExtentPoint32W") + ": text not drawn";
    SelectObject(dc, previousFont);
    return false;
  }

  // Room of a cell on each side and below for ink beyond the pens and the cell (an italic's
  // overhang, a descender, the underline); ink above the cell's top is not kept.
  const int cell = selected_->metrics.ascent + selected_->metrics.descent;
  const int margin = std::max(cell, 1);
  const int width = extent.cx + 2 * margin;
  const int height = cell + margin;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = MASK_BITS_PER_PIXEL;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    SelectObject(dc, previousFont);
    error = "cannot make a bitmap for text: " + SystemMessage(GetLastError());
    return false;
  }
  std::memset(bits, 0, static_cast<std::size_t>(width) * height * sizeof(DWORD));
  HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  const auto release = [&] {
    SelectObject(dc, previousBitmap);
    SelectObject(dc, previousFont);
    DeleteObject(bitmap);
  };
  SetTextColor(dc, INK);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SetLastError(ERROR_SUCCESS);
  if (Gdi().textOut(dc, margin, 0, wide.c_str(), length) == 0) {
    error = CallFailed("TextOutW") + ": text not drawn";
    release();
    return false;
  }
  GdiFlush();

  const auto* pixels = static_cast<const DWORD*>(bits);
  auto coverage = [&](int x, int y) {
    return static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(y) * width + x] >>
                                     COVERAGE_SHIFT);
  };
  int inkLeft = margin;
  int inkRight = margin + extent.cx;  // one past; the pens' run at least
  int inkBottom = cell;               // one past; the cell at least
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (coverage(x, y) == 0) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x + 1);
      inkBottom = std::max(inkBottom, y + 1);
    }
  }
  mask.width = inkRight - inkLeft;
  mask.height = inkBottom;
  mask.coverage.resize(static_cast<std::size_t>(mask.width) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      mask.coverage[static_cast<std::size_t>(y) * mask.width + x] = coverage(inkLeft + x, y);
    }
  }
  release();
  rendered_.Keep(selected_, text, mask);
  return true;
}

std::unique_ptr<TextEngine> OpenTextEngine() { return std::make_unique<GdiText>(); }
