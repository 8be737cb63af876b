// The canvas text engine. A font is a CSS font string whose em size is the largest whose line box
// (the font's ascent plus descent, as the browser reports it, each rounded) fits the asked cell
// height (canvas_fit.h). A named face the browser does not have would silently become some
// fallback; it is found out by measuring the name against two different generic families, and the
// stand-in face is asked for instead. Whether a family draws at all is seen, not assumed: a known
// text drawn in it must leave ink, or the next family is tried, down to any the browser has.
#include "canvas_text.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "backend.h"
#include "canvas_fit.h"
#include "css_family.h"

namespace {

// What stands in for a named face the browser does not have, in the asked style at the asked cell
// height: a common sans-serif face, else the generic one (which a browser may itself take from
// its Arial setting, and turn serif where Arial is missing).
constexpr const char* STAND_IN_FAMILY =
    "\"Liberation Sans\", Arimo, Helvetica, \"Nimbus Sans\", \"DejaVu Sans\", \"Noto Sans\", "
    "Roboto, Verdana, sans-serif";

// Where none of those draws (a browser may have no sans-serif face at all), any face that it
// draws is better than none: the other generic families, in turn.
constexpr const char* LAST_RESORT_FAMILIES[] = {"serif", "monospace", "system-ui", "cursive",
                                                "fantasy"};
// What a family must leave ink for to count as drawn: capitals, small letters and digits.
constexpr const char* INK_SAMPLE = "GOXE Hgx 0123456789";

constexpr int UNDERLINE_CELLS_PER_PIXEL = 14;  // an underline's thickness: a 14th of the cell

constexpr double TRIAL_SIZE = 100;  // pixels: the size a family is seen to draw at
constexpr int LINE_BOX_SIDES = 2;   // kaprenia_text_box's results: the ascent and the descent
constexpr const char* SIZE_FORMAT = "%.6fpx ";  // a 64th of a pixel has six decimals, exactly
constexpr int SIZE_TEXT_ROOM = 32;  // the largest size written so, with room to spare

}  // namespace

// The engine's canvas, made once: an OffscreenCanvas where there is one, else a page's canvas;
// null outside a browser.
EM_JS(int, kaprenia_text_ready, (), {
  if (Module.kapreniaText) return 1;
  let canvas = null;
  if (typeof OffscreenCanvas !== "undefined") canvas = new OffscreenCanvas(1, 1);
  else if (typeof document !== "undefined") canvas = document.createElement("canvas");
  if (!canvas) return 0;
  Module.kapreniaText = canvas.getContext("2d", { willReadFrequently: true });
  // Sets the context's font; false when the browser refused the font string (it then keeps the
  // previous font without a word, so the string is checked against a font that it cannot be).
  const SENTINEL = "1px kaprenia-no-such-face";
  Module.kapreniaSetFont = (font) => {
    Module.kapreniaText.font = SENTINEL;
    Module.kapreniaText.font = font;
    return Module.kapreniaText.font !== SENTINEL;
  };
  return 1;
});

// Whether the browser has the face `family` (a CSS string): text in it measures the same
// whatever generic family follows it, while a missing face falls back to each.
EM_JS(int, kaprenia_text_has_face, (const char* family), {
  const context = Module.kapreniaText;
  const sample = "mmmmmmmmmmlli WQ 0123456789";  // wide and narrow letters tell faces apart
  const size = "72px ";                          // large: small differences show in the width
  const width = (font) => Module.kapreniaSetFont(font) ? context.measureText(sample).width : NaN;
  const named = (fallback) => width(size + UTF8ToString(family) + ", " + fallback);
  const plain = (fallback) => width(size + fallback);
  const differs = (fallback) => {
    const a = named(fallback);
    return !Number.isNaN(a) && a !== plain(fallback);
  };
  return differs("monospace") || differs("serif") ? 1 : 0;
});

// The line box of `font` (a CSS font string): writes its ascent and descent to out[0..1] and
// returns 1, or returns 0 when the browser refuses the font string. The line box is the font's
// ascent and descent; where the canvas does not tell them (fontBoundingBoxAscent is newer than
// the rest), the page's layout does: empty inline-blocks aligned to the text's top, baseline and
// bottom. Where both are empty although text is drawn (WebKit, when fontconfig has no face for a
// generic family, draws with a face of its own choosing and reports none), the line that the
// drawn face lays out tells it: its height, and where the baseline lies in it. Outside a page
// nothing tells anything, and the box is empty.
EM_JS(int, kaprenia_text_box, (const char* font, double* out), {
  const context = Module.kapreniaText;
  const css = UTF8ToString(font);
  const laidOut = () => {
    if (typeof document === "undefined" || !document.body) return [0, 0];
    if (!Module.kapreniaLineBox) {
      const line = document.createElement("span");
      line.style.cssText = "position:absolute;left:0;top:0;visibility:hidden;white-space:pre";
      const mark = (align) => {
        const empty = document.createElement("span");
        empty.style.cssText = "display:inline-block;width:0;height:0;vertical-align:" + align;
        line.append(empty);
        return empty;
      };
      line.append("Hg");
      Module.kapreniaLineBox = { line, top: mark("text-top"), baseline: mark("baseline"),
                                 bottom: mark("text-bottom") };
      document.body.append(line);
    }
    const marks = Module.kapreniaLineBox;
    marks.line.style.font = css;
    const baseline = marks.baseline.getBoundingClientRect().top;
    const box = [baseline - marks.top.getBoundingClientRect().top,
                 marks.bottom.getBoundingClientRect().top - baseline];
    if (box[0] + box[1] > 0) return box;
    const line = marks.line.getBoundingClientRect();
    return [baseline - line.top, line.bottom - baseline];
  };
  if (!Module.kapreniaSetFont(css)) return 0;
  const m = context.measureText("");
  const told = typeof m.fontBoundingBoxAscent === "number";
  const [ascent, descent] = told && m.fontBoundingBoxAscent + m.fontBoundingBoxDescent > 0
      ? [m.fontBoundingBoxAscent, m.fontBoundingBoxDescent] : laidOut();
  HEAPF64[out >> 3] = ascent;
  HEAPF64[(out >> 3) + 1] = descent;
  return 1;
});

// Renders `text` in `font` with its baseline `ascent` rows below the top of a `cellHeight` tall
// mask: returns the mask's width; with `coverage` non-null, writes the alpha bytes there.
EM_JS(int, kaprenia_text_render, (const char* font, const char* text, int ascent, int cellHeight,
                                  unsigned char* coverage), {
  const context = Module.kapreniaText;
  const canvas = context.canvas;
  const words = UTF8ToString(text);
  context.font = UTF8ToString(font);
  const m = context.measureText(words);
  const left = Math.max(0, Math.ceil(m.actualBoundingBoxLeft));
  const width = left + Math.ceil(Math.max(m.width, m.actualBoundingBoxRight));
  if (!coverage || width <= 0) return width;
  if (canvas.width < width) canvas.width = width;
  if (canvas.height < cellHeight) canvas.height = cellHeight;
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.font = UTF8ToString(font);
  context.fillStyle = "#000";
  context.textBaseline = "alphabetic";
  context.fillText(words, left, ascent);
  const rgba = context.getImageData(0, 0, width, cellHeight).data;
  for (let i = 0; i < width * cellHeight; ++i) HEAPU8[coverage + i] = rgba[4 * i + 3];
  return width;
});

namespace {

std::string FontAt(const std::string& prefix, double size, const std::string& family) {
  char pixels[SIZE_TEXT_ROOM];
  std::snprintf(pixels, sizeof pixels, SIZE_FORMAT, size);
  return prefix + pixels + family;
}

LineBox BoxOf(const std::string& font) {
  double sides[LINE_BOX_SIDES] = {0, 0};
  if (kaprenia_text_box(font.c_str(), sides) == 0) {
    constexpr double NO_BOX = std::numeric_limits<double>::quiet_NaN();
    return {NO_BOX, NO_BOX};
  }
  return {sides[0], sides[1]};
}

// `family` in `prefix`'s style fitted to `cellHeight`, if the browser gives it a line box.
bool Fit(const std::string& prefix, const std::string& family, int cellHeight, std::string& font,
         FontMetrics& metrics) {
  const auto boxAt = [&](double size) { return BoxOf(FontAt(prefix, size, family)); };
  const double size = FitCanvasSize(cellHeight, boxAt);
  font = FontAt(prefix, size, family);
  metrics = RoundedBox(BoxOf(font));
  return metrics.ascent + metrics.descent > 0;
}

// Whether the browser draws `family` in `prefix`'s style: at a large size (where any face leaves
// ink) the sample has a line box and leaves ink in it.
bool Draws(const std::string& prefix, const std::string& family) {
  const std::string font = FontAt(prefix, TRIAL_SIZE, family);
  const FontMetrics metrics = RoundedBox(BoxOf(font));
  const int height = metrics.ascent + metrics.descent;
  if (!(height > 0)) return false;
  const int width = kaprenia_text_render(font.c_str(), INK_SAMPLE, metrics.ascent, height, nullptr);
  if (width <= 0) return false;
  std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * height);
  kaprenia_text_render(font.c_str(), INK_SAMPLE, metrics.ascent, height, coverage.data());
  return std::any_of(coverage.begin(), coverage.end(), [](unsigned char c) { return c != 0; });
}

}  // namespace

bool CanvasText::Select(int cellHeight, int style, fontfamily family, const std::string& name,
                        std::string& error) {
  face_.clear();
  metrics_ = {};
  if (!CellHeightFits(cellHeight, error)) {
    lastError_ = error;
    return false;
  }
  const FontKey key{cellHeight, style, family, family == BY_NAME ? name : std::string()};
  if (const auto known = fitted_.find(key); known != fitted_.end()) {
    face_ = known->second.face;
    metrics_ = known->second.metrics;
    underline_ = (style & FONT_UNDERLINED) != 0;
    if (face_.empty()) error = known->second.error;
    lastError_ = face_.empty() ? error : std::string();
    return !face_.empty();
  }
  if (kaprenia_text_ready() == 0) {
    error = "no canvas to draw text with: not running in a browser";
  } else {
    // The families to try, in turn: the asked one where the browser has it, else the stand-in
    // (a named face the browser lacks is stood in for, as fontconfig and GDI do on the
    // desktop), then any other family the browser may draw.
    std::vector<std::string> families;
    const bool named = family == BY_NAME && !name.empty();
    if (!named) {
      families.emplace_back(GenericFamily(family));
    } else if (const std::string asked = CssFamily(name);
               kaprenia_text_has_face(asked.c_str()) != 0) {
      families.push_back(asked);
    }
    families.emplace_back(STAND_IN_FAMILY);
    for (const char* other : LAST_RESORT_FAMILIES) families.emplace_back(other);
    std::string prefix = (style & FONT_ITALIC) ? "italic " : "";
    if (style & FONT_BOLD) prefix += "bold ";
    for (const std::string& tried : families) {
      std::string font;
      FontMetrics metrics;
      if (Draws(prefix, tried) && Fit(prefix, tried, cellHeight, font, metrics)) {
        face_ = font;
        metrics_ = metrics;
        underline_ = (style & FONT_UNDERLINED) != 0;
        break;
      }
    }
    if (face_.empty()) {
      const std::string asked = named ? "font \"" + name + "\"" : families.front() + " font";
      error = "the browser draws no text in any face: no " + asked + " and none to stand in for it";
    }
    fitted_[key] = {face_, metrics_, face_.empty() ? error : std::string()};
  }
  lastError_ = face_.empty() ? error : std::string();
  return !face_.empty();
}

bool CanvasText::Render(const std::string& text, TextMask& mask, std::string& error) {
  mask = {};
  if (face_.empty()) {
    error = lastError_.empty() ? "no font is selected" : lastError_;
    return false;
  }
  if (text.empty()) return true;
  if (const TextMask* known = rendered_.Find(face_, text)) {
    mask = *known;
  } else {
    mask = TextMask{};  // a text that draws nothing is kept as nothing, whatever mask came in
    const int height = metrics_.ascent + metrics_.descent;
    const int width = kaprenia_text_render(face_.c_str(), text.c_str(), metrics_.ascent, height,
                                           nullptr);
    if (width > 0) {
      mask.width = width;
      mask.height = height;
      mask.coverage.assign(static_cast<std::size_t>(width) * height, 0);
      kaprenia_text_render(face_.c_str(), text.c_str(), metrics_.ascent, height,
                           mask.coverage.data());
    }
    rendered_.Keep(face_, text, mask);
  }
  if (mask.width <= 0) return true;
  const int width = mask.width;
  const int height = mask.height;
  if (underline_) {
    const int thickness = std::max(1, height / UNDERLINE_CELLS_PER_PIXEL);
    const int top = std::min(metrics_.ascent + 1, height - thickness);
    std::fill(mask.coverage.begin() + static_cast<std::ptrdiff_t>(top) * width,
              mask.coverage.begin() + static_cast<std::ptrdiff_t>(top + thickness) * width, 0xFF);
  }
  return true;
}

std::unique_ptr<TextEngine> OpenTextEngine() { return std::make_unique<CanvasText>(); }
