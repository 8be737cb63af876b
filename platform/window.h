// The drawing-window kit: one window with an off-screen picture, a pen, a brush, a font and a
// queue of mouse clicks. Everything is drawn in software into a picture of our own (picture.h);
// a display backend (display.h) only shows that picture and reports the window system's messages.
//
// Messages are handled only inside the calls of this class, at most one per call, and never in
// Pause: GetMouseClick, UpdateBuffer, ChangeTitle and SetBuffering take one each; the drawing
// calls take one only now and then, so a long run of pixels stays cheap; SetPen and SetBrush,
// made for every pixel of a figure, take none; FlushMouseQueue reads them all and drops the
// clicks.
// A failed drawing operation prints one line starting "Fatal Error: " and is otherwise skipped.
#pragma once

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fraction.h"
#include "kit.h"
#include "picture.h"
#include "scale.h"

class Display;
class TextEngine;

// The backend's Pause (backend.h, where what it does is said), for the program's idle loop.
void Pause(unsigned long milliseconds);

class window {
 public:
  // Opens a real window on the desktop (the display backend linked in), drawing area width x
  // height at screen (x, y), each of its pixels `scale` device pixels a side (scale.h; the
  // desktop's own by default). When no window can be opened, prints one line on standard error
  // and ends the process.
  window(int width, int height, int x, int y, int scale = DESKTOP_SCALE);
  // A window on any display backend (tests use the headless one).
  window(std::unique_ptr<Display> display, int width, int height);
  ~window();
  window(const window&) = delete;
  window& operator=(const window&) = delete;

  void ChangeTitle(const std::string& title);
  // The window's icon, in as many sizes as the program has (the window system picks one).
  void SetIcons(const std::vector<Picture>& icons);

  // On: drawing goes to an off-screen picture (first cleared to WHITE) that the screen shows only
  // at UpdateBuffer. Off: every drawing call shows at once. Returns the previous setting.
  bool SetBuffering(bool on);
  // Shows what changed in the off-screen picture since the last update: the rows of the drawn
  // area that differ from the screen, in one update of the display (none when nothing was drawn).
  void UpdateBuffer();

  // Removes the oldest click: its type and point, or NO_CLICK with x = y = -1. Never waits.
  clicktype GetMouseClick(int& x, int& y);
  // Discards every click made so far, also those still pending at the window system.
  void FlushMouseQueue();
  // From now on a press of `key` queues a click of `type` at (x, y), exactly as a click there
  // would, when the message is handled. Keys without a binding do nothing.
  void BindKey(const Key& key, clicktype type, int x, int y);
  // Tells the display what the bound keys stand for, where it shows such words (a page).
  void DescribeKeys(const KeyLegend& legend);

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
  // What drawing goes to, ready to be changed: an unbuffered call first waits until the display
  // has read what it still reads of the screen picture.
  Picture& Target();
  // DrawPixel off the open row (another row, outside the picture, or without buffering), kept
  // out of line: a run's loop then holds only the open row's few values.
  [[gnu::noinline]] void DrawPixelElsewhere(int x, int y);
  void DrawScreenPixel(int x, int y);
  void CloseRow();  // the open row's drawn columns join the changed area
  // Where the inline way along the open row ends: its width, or sooner the column whose call is
  // due to take a message.
  void LimitRow();
  void Touched(const Rect& area);     // after every drawing call but DrawPixel
  void HandleOneMessage();            // at most one pending window-system message
  void HandleMessageNowAndThen();     // the drawing calls' share of message handling
  void OpenScreen();  // the white screen picture, where the display wants it; its failures told
  void ShowScreen(const Rect& area);  // hand a region of the screen picture to the display
  // Prints "Fatal Error: what" unless a failure of the same kind was told before.
  void ReportFatal(const std::string& kind, const std::string& what);

  static Pixel ToPixel(const color& c) { return MakePixel(c.ucRed, c.ucGreen, c.ucBlue); }
  static color ToColor(Pixel p) {
    return {static_cast<unsigned char>(RedOf(p)), static_cast<unsigned char>(GreenOf(p)),
            static_cast<unsigned char>(BlueOf(p))};
  }
  static Pixel FractionsToPixel(double red, double green, double blue) {
    return kit_detail::FractionsToPixel(red, green, blue);
  }

  // How many drawing calls pass between two messages taken from the window system: often enough
  // to keep a long drawing stretch responsive (about one a generation of a run), rarely enough
  // that half a million pixels do not pay for polling.
  static constexpr int DRAWING_CALLS_PER_MESSAGE = 1024;

  std::unique_ptr<Display> display_;
  std::unique_ptr<TextEngine> fonts_;
  int width_ = 0;
  int height_ = 0;
  Picture screen_;
  Picture offscreen_;
  bool buffering_ = false;
  // The changed area of the off-screen picture since the last UpdateBuffer, as its edges (with
  // the open row's columns below still to join it).
  struct Changed {
    static constexpr int NOWHERE = std::numeric_limits<int>::max();
    int left = NOWHERE;
    int top = NOWHERE;
    int right = -NOWHERE;  // one past the last column
    int bottom = -NOWHERE;

    bool Empty() const { return left >= right || top >= bottom; }
    Rect Area() const { return Empty() ? Rect{} : Rect{left, top, right - left, bottom - top}; }
    void Add(const Rect& area) {
      left = std::min(left, area.x);
      top = std::min(top, area.y);
      right = std::max(right, area.Right());
      bottom = std::max(bottom, area.Bottom());
    }
  };
  Changed dirty_;
  // The off-screen row that single pixels go to, and the columns drawn in it since it was
  // opened: the next pixel along it costs three tests and one edge, and the row's extent joins
  // the changed area once, when another row is drawn or the area is read. Those inline pixels
  // are not counted one by one towards the next message: they are the columns from `counted`
  // to `right`, and `stop` ends the inline way at the call that is due to take one. No row is
  // open while stop is 0, so that every pixel then takes the out-of-line way.
  struct OpenRow {
    Pixel* pixels = nullptr;
    int y = 0;
    int width = 0;
    int stop = 0;
    int left = Changed::NOWHERE;
    int right = -Changed::NOWHERE;  // one past the last column drawn
    int counted = -Changed::NOWHERE;  // right when the drawing calls were last counted
  };
  OpenRow row_;
  std::vector<Rect> bands_;  // the rows an update shows, kept to spare an allocation an update
  Pixel pen_ = 0;
  Pixel brush_ = 0;
  int penWidth_ = 1;
  bool fontAsked_ = false;  // SetFont was called: DrawString uses no default font
  int callsUntilMessage_ = 0;
  std::deque<Click> clicks_;
  std::map<std::pair<int, bool>, Click> keyClicks_;  // by key code and Control
  std::set<std::string> reported_;  // kinds of failure already printed
};

// The calls a figure makes for every cell, defined here so that they inline into the caller: a
// run makes half a million of each.

inline color window::SetPen(const color& c, int width) {
  const color previous = ToColor(pen_);
  pen_ = ToPixel(c);
  penWidth_ = width;
  return previous;
}

inline color window::SetPen(double red, double green, double blue, int width) {
  const color previous = ToColor(pen_);
  pen_ = FractionsToPixel(red, green, blue);
  penWidth_ = width;
  return previous;
}

inline color window::SetBrush(const color& c) {
  const color previous = ToColor(brush_);
  brush_ = ToPixel(c);
  return previous;
}

inline color window::SetBrush(double red, double green, double blue) {
  const color previous = ToColor(brush_);
  brush_ = FractionsToPixel(red, green, blue);
  return previous;
}

// Inline only the pixel right after the open row's drawn columns, as a run draws its row left to
// right, and only while no message is due: that one moves only the right edge.
inline void window::DrawPixel(int x, int y) {
  // Unsigned: a row closed, or never opened, has its right edge far to the left of column 0.
  if (y != row_.y || x != row_.right ||
      static_cast<unsigned>(x) >= static_cast<unsigned>(row_.stop)) [[unlikely]] {
    DrawPixelElsewhere(x, y);
    return;
  }
  row_.pixels[x] = pen_;
  row_.right = x + 1;
}
