// The canvas display. The page (shell.html) holds the <canvas id="kaprenia">; this file sizes
// it, listens to it, puts the picture's rows on it and fills the key line under it. Everything
// the browser reports is queued on the JavaScript side and taken one message a Poll, as a window
// system's queue would be.
#include "web_display.h"

#include <emscripten.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <string>

#include "backend.h"

namespace {

// Message kinds as the page's queue tells them; DisplayEvent's order, kept by the asserts below.
constexpr int QUEUED_NOTHING = 0;
constexpr int QUEUED_RELEASE = 1;
constexpr int QUEUED_KEY = 2;
constexpr int QUEUED_EXPOSED = 3;
static_assert(DisplayEvent::NOTHING == QUEUED_NOTHING && DisplayEvent::RELEASE == QUEUED_RELEASE &&
              DisplayEvent::KEY == QUEUED_KEY && DisplayEvent::EXPOSED == QUEUED_EXPOSED);

// Buttons as the page's queue tells them (the DOM's MouseEvent.button numbers).
constexpr int DOM_LEFT_BUTTON = 0;
constexpr int DOM_RIGHT_BUTTON = 2;

constexpr std::uint32_t OPAQUE_ALPHA = 0xFF000000u;  // the canvas's alpha byte, fully opaque

// 0x00RRGGBB as the bytes R, G, B, A in memory (a little-endian word 0xAABBGGRR).
std::uint32_t ToCanvasPixel(Pixel p) {
  return OPAQUE_ALPHA | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

// A row of pixels in the canvas's order: four at a time, the bytes B, G, R, 0 of each swapped
// to R, G, B and the alpha set, as ToCanvasPixel does one. Not unrolled: that only made the page
// larger.
void ToCanvasPixels(const Pixel* from, std::uint32_t* to, int count) {
  int i = 0;
#if defined(__wasm_simd128__)
  constexpr int LANES = 4;
  const v128_t alpha = wasm_i32x4_splat(static_cast<std::int32_t>(OPAQUE_ALPHA));
#pragma clang loop unroll(disable)
  for (; i + LANES <= count; i += LANES) {
    const v128_t pixels = wasm_v128_load(from + i);
    const v128_t swapped =
        wasm_i8x16_shuffle(pixels, pixels, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    wasm_v128_store(to + i, wasm_v128_or(swapped, alpha));
  }
#endif
#pragma clang loop unroll(disable)
  for (; i < count; ++i) to[i] = ToCanvasPixel(from[i]);
}

}  // namespace

// Sizes the canvas and starts listening. A press on the canvas captures the pointer, so that its
// release is reported with its point even outside the canvas, as an X server's implicit grab
// does; releases of presses made elsewhere are not ours. Of the page's keys only the bound ones
// are ours (kaprenia_bind_key): every other key, and any key with Alt or Meta, is the browser's.
// A restored canvas (its backing was dropped) asks for the whole picture again. Once the program
// has ended (page.stop, from the shell) nothing is listened to.
EM_JS(int, kaprenia_open_canvas, (int width, int height, int keyReturn, int keyEscape, int keyUp,
                                   int keyDown), {
  const RELEASE = 1;  // QUEUED_RELEASE, QUEUED_KEY and QUEUED_EXPOSED
  const KEY = 2;
  const EXPOSED = 3;
  const canvas = document.getElementById("kaprenia");
  if (!canvas) return 0;
  canvas.width = width;
  canvas.height = height;
  const listening = new AbortController();
  // A canvas kept in memory, not on the graphics card (the option says so, though the canvas is
  // never read): a figure puts its rows one at a time, and in WebKit each put after a frame on a
  // card's canvas waited for the card, about 3 ms a row.
  const context = canvas.getContext("2d", { alpha: false, willReadFrequently: true });
  const page = { queue: [], pressed: 0, bound: new Set(), exposed: false, EXPOSED, context,
                 stop: () => listening.abort() };
  Module.kapreniaPage = page;
  const options = { signal: listening.signal };
  const listen = (target, type, handler) => target.addEventListener(type, handler, options);
  const point = (e) => {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - box.left) * width / box.width),
            Math.floor((e.clientY - box.top) * height / box.height)];
  };
  const press = (button) => { page.pressed |= 1 << button; };
  const release = (e) => {
    const bit = 1 << e.button;
    if (!(page.pressed & bit)) return;
    page.pressed &= ~bit;
    const [x, y] = point(e);
    page.queue.push([RELEASE, e.button, x, y]);
  };
  listen(canvas, "pointerdown", (e) => {
    canvas.setPointerCapture(e.pointerId);
    press(e.button);
    e.preventDefault();
  });
  listen(canvas, "pointerup", release);
  // A second button pressed or released while another is held comes as a move; `buttons` holds
  // the buttons down, with bits in another order than `button` numbers them.
  const heldBit = { 0: 1, 1: 4, 2: 2, 3: 8, 4: 16 };
  listen(canvas, "pointermove", (e) => {
    if (e.button < 0) return;
    const held = heldBit[e.button] || 0;
    if (e.buttons & held) press(e.button); else release(e);
  });
  listen(canvas, "contextmenu", (e) => e.preventDefault());
  listen(canvas, "contextrestored", () => { page.exposed = true; });
  // Shift is not asked: it makes the "+" of most keyboards, and a window takes letters with it.
  const named = { Enter: keyReturn, Escape: keyEscape, ArrowUp: keyUp, ArrowDown: keyDown };
  listen(window, "keydown", (e) => {
    if (e.altKey || e.metaKey || e.isComposing) return;
    let code = named[e.key] || 0;
    if (!code && [...e.key].length === 1) code = e.key.toLowerCase().codePointAt(0);
    if (!page.bound.has(code + (e.ctrlKey ? "+ctrl" : ""))) return;
    page.queue.push([KEY, code, e.ctrlKey ? 1 : 0, 0]);
    e.preventDefault();
  });
  return 1;
});

EM_JS(void, kaprenia_bind_key, (int code, int control), {
  Module.kapreniaPage.bound.add(code + (control ? "+ctrl" : ""));
});

// The page's key line (#kaprenia-keys, in #keys), a piece at a time as the program writes it:
// emptied, then each piece appended (a key's name as a <kbd> of its own, words as they are),
// then shown.
EM_JS(void, kaprenia_clear_keys, (), {
  const line = document.getElementById("kaprenia-keys");
  if (line) line.replaceChildren();
});

EM_JS(void, kaprenia_append_keys, (const char* text, int key), {
  const line = document.getElementById("kaprenia-keys");
  if (!line) return;
  if (key) {
    const cap = document.createElement("kbd");
    cap.textContent = UTF8ToString(text);
    line.append(cap);
  } else {
    line.append(UTF8ToString(text));
  }
});

EM_JS(void, kaprenia_show_keys, (), {
  const keys = document.getElementById("keys");
  if (keys && document.getElementById("kaprenia-keys")) keys.hidden = false;
});

EM_JS(void, kaprenia_set_title, (const char* title), { document.title = UTF8ToString(title); });

// Puts the row of `columns` RGBA pixels at `pixels` on the canvas at (left, top). The ImageData
// is a view on the program's memory, kept for each row width until the memory grows (its old
// buffer is then gone): a figure's 500 rows make no garbage for the browser to collect and no
// copy.
EM_JS(void, kaprenia_put_row, (const void* pixels, int columns, int left, int top), {
  const page = Module.kapreniaPage;
  page.rowImages = page.rowImages || new Map();
  let image = page.rowImages.get(columns);
  if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels) {
    image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 4 * columns), columns, 1);
    page.rowImages.set(columns, image);
  }
  page.context.putImageData(image, left, top);
});

// The oldest queued message into out[0..2]; returns its kind, 0 when none is queued. A lost
// picture goes before every other message: the next pass shows it all.
EM_JS(int, kaprenia_next_message, (int* out), {
  const page = Module.kapreniaPage;
  if (page.exposed) {
    page.exposed = false;
    return page.EXPOSED;
  }
  const message = page.queue.shift();
  if (!message) return 0;
  HEAP32[out >> 2] = message[1];
  HEAP32[(out >> 2) + 1] = message[2];
  HEAP32[(out >> 2) + 2] = message[3];
  return message[0];
});

WebDisplay::WebDisplay(int width, int height)
    : width_(width), height_(height), row_(static_cast<std::size_t>(width)) {}

void WebDisplay::SetTitle(const std::string& title) { kaprenia_set_title(title.c_str()); }

void WebDisplay::BindKey(const Key& key) { kaprenia_bind_key(key.code, key.control ? 1 : 0); }

void WebDisplay::DescribeKeys(std::span<const KeyLegendPiece> legend) {
  kaprenia_clear_keys();
  for (const KeyLegendPiece& piece : legend) kaprenia_append_keys(piece.text.c_str(), piece.key);
  kaprenia_show_keys();
}

void WebDisplay::Show(const Picture& picture, std::span<const Rect> areas) {
  for (const Rect& asked : areas) {
    const Rect area = Intersect(asked, Rect{0, 0, width_, height_});
    if (area.Empty()) continue;
    for (int y = area.y; y < area.Bottom(); ++y) {
      ToCanvasPixels(picture.Row(y) + area.x, row_.data(), area.w);
      kaprenia_put_row(row_.data(), area.w, area.x, y);
    }
  }
}

DisplayEvent WebDisplay::Poll(bool /*now*/) {
  int message[3] = {0, 0, 0};
  switch (kaprenia_next_message(message)) {
    case QUEUED_RELEASE: {
      const clicktype type = message[0] == DOM_LEFT_BUTTON    ? LEFT_CLICK
                             : message[0] == DOM_RIGHT_BUTTON ? RIGHT_CLICK
                                                              : NO_CLICK;
      if (type == NO_CLICK) return {DisplayEvent::OTHER, {}, {}};
      return {DisplayEvent::RELEASE, {type, message[1], message[2]}, {}};
    }
    case QUEUED_KEY: return {DisplayEvent::KEY, {}, {message[0], message[1] != 0}};
    case QUEUED_EXPOSED: return {DisplayEvent::EXPOSED, {}, {}};
    default: return {};
  }
}

// The browser shows the canvas at its own device pixel ratio, in whole blocks (the page's
// image-rendering): no scale of the program's.
std::unique_ptr<Display> OpenDisplay(int width, int height, int /*x*/, int /*y*/, int /*scale*/,
                                     std::string& error) {
  if (kaprenia_open_canvas(width, height, KEY_RETURN, KEY_ESCAPE, KEY_UP, KEY_DOWN) == 0) {
    error = "the page has no canvas with the id \"kaprenia\"";
    return nullptr;
  }
  return std::make_unique<WebDisplay>(width, height);
}
