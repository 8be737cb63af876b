// The drawing-window kit: one window with an off-screen picture, a pen, a brush, a font and a
// queue of mouse clicks. Everything is drawn in software into a picture of our own (picture.h);
// a display backend (display.h) only shows that picture and reports the window system's messages.
//
// Messages are handled only inside the calls of this class, at most one per call, and never in
// Pause: GetMouseClick, UpdateBuffer, ChangeTitle and SetBuffering take one each; the cheap
// drawing calls take one only now and then, so a long run of pixels stays cheap; FlushMouseQueue
// reads them all and drops the clicks.
// A failed drawing operation prints one line starting "Fatal Error: " and is otherwise skipped.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "picture.h"

class Display;
class FontCache;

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

// One queued click: the button released and the point of release in window pixels.
struct Click {
  clicktype type = NO_CLICK;
  int x = -1;
  int y = -1;
};

// Font style bits for SetFont.
inline constexpr int FONT_BOLD = 1;
inline constexpr int FONT_ITALIC = 2;
inline constexpr int FONT_UNDERLINED = 4;

// Blocks the calling thread; handles no window message.
void Pause(unsigned long milliseconds);

// A fraction 0.0 to 1.0 as a colour byte: times 255, fraction dropped, clamped to 0..255.
unsigned char FractionToByte(double fraction);

class window {
 public:
  // Opens a real window on the desktop (SDL), drawing area width x height at screen (x, y).
  // When no window can be opened, prints one line on standard error and ends the process.
  window(int width, int height, int x, int y);
  // A window on any display backend (tests use the headless one).
  window(std::unique_ptr<Display> display, int width, int height);
  ~window();
  window(const window&) = delete;
  window& operator=(const window&) = delete;

  void ChangeTitle(const std::string& title);

  // On: drawing goes to an off-screen picture (first cleared to WHITE) that the screen shows only
  // at UpdateBuffer. Off: every drawing call shows at once. Returns the previous setting.
  bool SetBuffering(bool on);
  // Shows what changed in the off-screen picture since the last update.
  void UpdateBuffer();

  // Removes the oldest click: its type and point, or NO_CLICK with x = y = -1. Never waits.
  clicktype GetMouseClick(int& x, int& y);
  // Discards every click made so far, also those still pending at the window system.
  void FlushMouseQueue();

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  // The pen colours outlines, pixels and text. Each returns the previous colour.
  color SetPen(const color& c, int width = 1);
  color SetPen(double red, double green, double blue, int width = 1);
  // The brush fills FILLED shapes. Each returns the previous colour.
  color SetBrush(const color& c);
  color SetBrush(double red, double green, double blue);
  // size: character cell height in pixels; style: FONT_BOLD | FONT_ITALIC | FONT_UNDERLINED.
  void SetFont(int size, int style, fontfamily family, const std::string& name = "");

  // Covers x1..x2-1 by y1..y2-1 (half-open): FILLED paints the outermost ring in the pen
  // colour and the rest in the brush colour, FRAME only the ring. Corner radii must be 0.
  void DrawRectangle(int x1, int y1, int x2, int y2, drawstyle style = FILLED, int cornerWidth = 0,
                     int cornerHeight = 0);
  // The triangle through the three points, either winding: edges in the pen colour and, when
  // FILLED, the inside in the brush colour.
  void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, drawstyle style = FILLED);
  void DrawPixel(int x, int y);
  // Text in the current font and the pen colour, the character cell's top-left corner at (x, y);
  // only the glyphs are painted.
  void DrawString(int x, int y, const std::string& text);
  void DrawInteger(int x, int y, long number);

  // What drawing goes to now: the off-screen picture while buffering, else the screen picture.
  const Picture& Canvas() const { return buffering_ ? offscreen_ : screen_; }
  // What the screen shows (kept here so that an exposed window can be repainted).
  const Picture& Screen() const { return screen_; }

 private:
  Picture& Target() { return buffering_ ? offscreen_ : screen_; }
  void Touched(const Rect& area);     // after every drawing call
  void HandleOneMessage();            // at most one pending window-system message
  void HandleMessageNowAndThen();     // the drawing calls' share of message handling
  void ShowScreen(const Rect& area);  // hand a region of the screen picture to the display
  // Prints "Fatal Error: what" unless a failure of the same kind was told before.
  void ReportFatal(const std::string& kind, const std::string& what);

  std::unique_ptr<Display> display_;
  std::unique_ptr<FontCache> fonts_;
  int width_ = 0;
  int height_ = 0;
  Picture screen_;
  Picture offscreen_;
  bool buffering_ = false;
  Rect dirty_;  // of the off-screen picture since the last UpdateBuffer
  Pixel pen_ = 0;
  Pixel brush_ = 0;
  int penWidth_ = 1;
  bool fontAsked_ = false;  // SetFont was called: DrawString uses no default font
  int callsUntilMessage_ = 0;
  std::deque<Click> clicks_;
  std::set<std::string> reported_;  // kinds of failure already printed
};
