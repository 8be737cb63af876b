// The little the kit asks of Xlib itself, beside SDL: what to do when the X server goes away,
// the mouse button releases as X reports them, and painting the window straight from the kit's
// picture. Only sdl_display.cpp uses this; Xlib's names stay inside x11_direct.cpp, as its
// macros and its type Display clash with ours.
#pragma once

#include <memory>

#include "picture.h"

struct SDL_Window;
struct SDL_SysWMmsg;
struct _XDisplay;  // Xlib's Display
struct _XGC;       // Xlib's GC

// From now on a lost connection to the X server prints one line on standard error and ends the
// process at once with a failure status. Xlib's own handler prints a paragraph and calls exit(),
// whose handlers would talk to the dead server again.
void EndProcessWhenXServerIsLost();

// The X window behind an SDL window, and its connection to the server; 0 and null when SDL does
// not run on X11.
unsigned long XWindowOf(SDL_Window* window);
_XDisplay* XConnectionOf(SDL_Window* window);

// Whether the server has sent anything that SDL has not read yet. One read of the socket at
// most: SDL itself, asked to look, reads it several times.
bool XEventsWaiting(_XDisplay* connection);

// What an X event that SDL passed on (SDL_SYSWMEVENT) is to the click queue.
enum class XRelease {
  NONE,   // not a button release on the window
  LEFT,   // the left button was released: x and y hold the point, in window coordinates
  RIGHT,  // the right button, likewise
  WHEEL,  // a wheel step (X reports one as a press and a release)
  OTHER,  // another button
};
XRelease ReadRelease(const SDL_SysWMmsg& message, unsigned long xWindow, int& x, int& y);

// Paints regions of the kit's screen picture into an X window. Where the server can share
// memory with the program (MIT-SHM, a local server), the screen picture itself lives in memory
// shared with it and each region is one request with no copy; otherwise the pixels go through
// the connection (XPutImage). SDL's window surface would be a third copy of the picture (2.7 MB
// for the program's window), painted the same way.
class XPainter {
 public:
  // For a window of width x height; null when its visual does not take the kit's pixels as they
  // are (24 bits, red, green and blue in the low three bytes of 32-bit pixels).
  static std::unique_ptr<XPainter> Open(_XDisplay* connection, unsigned long xWindow, int width,
                                        int height);
  ~XPainter();
  XPainter(const XPainter&) = delete;
  XPainter& operator=(const XPainter&) = delete;

  // Memory for the window's screen picture, shared with the server (width * height pixels,
  // zeroed); null when there is none.
  Pixel* SharedPixels() const { return shared_; }

  // Sends `area` of `picture`, which is as big as the window, to the server. From the shared
  // memory the server reads it later: call Settle before the area changes.
  void Paint(const Picture& picture, const Rect& area);
  // Returns once the server no longer reads `area` of the shared memory for an earlier Paint.
  void Settle(const Rect& area);

 private:
  struct Shared;  // the segment and its image

  XPainter(_XDisplay* connection, unsigned long xWindow, _XGC* gc, void* visual);
  void Share(int width, int height);

  _XDisplay* connection_;
  unsigned long window_;
  _XGC* gc_;
  void* visual_;  // Xlib's Visual
  std::unique_ptr<Shared> segment_;
  Pixel* shared_ = nullptr;
  // What the server may still read of the shared memory: the bounds of the areas painted since
  // the last round trip. A run's rows, each below the last, are shown without waiting for one.
  Rect unread_;
};
