// The kit's small types, shared by the window, the picture, the displays and the text engines:
// colours, the enumerations of the drawing calls, a click, a key, and the one rectangle type.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct color {
  unsigned char ucRed = 0;
  unsigned char ucGreen = 0;
  unsigned char ucBlue = 0;

  constexpr color() = default;
  constexpr color(unsigned char red, unsigned char green, unsigned char blue)
      : ucRed(red), ucGreen(green), ucBlue(blue) {}
  friend constexpr bool operator==(const color&, const color&) = default;
};

inline constexpr color WHITE{255, 255, 255};
inline constexpr color BLACK{0, 0, 0};
inline constexpr color GRAY{190, 190, 190};
inline constexpr color GREEN{0, 255, 0};
inline constexpr color BLUE{0, 0, 255};
inline constexpr color YELLOW{255, 255, 0};
inline constexpr color ORANGE{255, 165, 0};
inline constexpr color RED{255, 0, 0};

enum drawstyle { NONE = 0, FILLED = 1, FRAME = 2, INVERTED = 3, TRANSLUCENT = 4, ANTIALIASED = 5 };
enum clicktype { NO_CLICK = 0, LEFT_CLICK = 1, RIGHT_CLICK = 2 };
enum fontfamily { BY_NAME = 0, MODERN = 1, ROMAN = 2, SCRIPT = 3, SWISS = 4 };

// Font style bits for SetFont.
inline constexpr int FONT_BOLD = 1;
inline constexpr int FONT_ITALIC = 2;
inline constexpr int FONT_UNDERLINED = 4;

// One queued click: the button released and the point of release in window pixels.
struct Click {
  clicktype type = NO_CLICK;
  int x = -1;
  int y = -1;
  friend constexpr bool operator==(const Click&, const Click&) = default;
};

// A key pressed in the window: the character it types (Unicode; letters in lower case, whatever
// Shift or Caps Lock say) or one of the named keys below, and whether Control was held.
struct Key {
  int code = 0;
  bool control = false;
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// Keys that type no character; above every Unicode code point.
inline constexpr int KEY_RETURN = 0x110001;  // Return or the keypad's Enter
inline constexpr int KEY_ESCAPE = 0x110002;
inline constexpr int KEY_UP = 0x110003;  // the arrow keys
inline constexpr int KEY_DOWN = 0x110004;

// A piece of the line that tells the keys, as a user reads it ("G or Return GO, Q EXIT"): a key's
// name ("G", "Ctrl+Q"), shown as a key's cap where the display can, or the words between. The
// program writes every word of the line; the display only shows it.
struct KeyLegendPiece {
  std::string text;
  bool key = false;  // a key's name, not words between
  friend bool operator==(const KeyLegendPiece&, const KeyLegendPiece&) = default;
};
using KeyLegend = std::vector<KeyLegendPiece>;

// x, y: top-left corner; w, h: size. Empty when w or h is not positive.
struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  int Right() const { return x + w; }   // one past the last column
  int Bottom() const { return y + h; }  // one past the last row
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

// The common part; empty when there is none.
inline Rect Intersect(const Rect& a, const Rect& b) {
  // In 64 bits: a rectangle near the end of the int range must not wrap round.
  const long long left = std::max<long long>(a.x, b.x);
  const long long top = std::max<long long>(a.y, b.y);
  const long long right =
      std::min(static_cast<long long>(a.x) + a.w, static_cast<long long>(b.x) + b.w);
  const long long bottom =
      std::min(static_cast<long long>(a.y) + a.h, static_cast<long long>(b.y) + b.h);
  if (right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

// The words that begin every line the kit and its displays print on standard error (a program
// sets its name there before it opens a window, so that a user can tell whose line it is).
inline std::string errorPrefix;
