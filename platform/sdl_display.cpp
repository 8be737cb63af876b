// The real window: SDL2 on X11 (or Wayland). SDL opens the window and reports its events; on X11
// the kit paints it and reads the button releases itself (x11_direct.h), elsewhere it copies
// finished regions of its picture to SDL's plain framebuffer window surface. Either way only the
// changed rectangles are sent, and events become the few messages the kit acts on.
#include "sdl_display.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "x11_direct.h"

namespace {

// The X server is asked for new messages at most this often, except by a flush: one asking
// costs about 8 us of system calls on the X connection, a generation of a run about 60 us, and
// a click or an expose waits at most this much longer.
constexpr std::chrono::milliseconds ASK_INTERVAL{1};

// Message kinds the kit never acts on: switched off at the source, so that a moving mouse cannot
// fill the queue that the kit reads one message at a time.
constexpr SDL_EventType IGNORED_EVENTS[] = {
    SDL_MOUSEMOTION,
    SDL_MOUSEBUTTONDOWN,
    SDL_MOUSEWHEEL,
    SDL_KEYDOWN,
    SDL_KEYUP,
    SDL_TEXTINPUT,
    SDL_TEXTEDITING,
    SDL_KEYMAPCHANGED,
    SDL_FINGERDOWN,
    SDL_FINGERUP,
    SDL_FINGERMOTION,
    SDL_CLIPBOARDUPDATE,
    SDL_DROPFILE,
    SDL_DROPTEXT,
    SDL_DROPBEGIN,
    SDL_DROPCOMPLETE,
    SDL_DISPLAYEVENT,
    SDL_RENDER_TARGETS_RESET,
    SDL_RENDER_DEVICE_RESET,
    SDL_LOCALECHANGED,
};

class SdlDisplay : public Display {
 public:
  // On X11: xWindow and xConnection, the X window behind `window` and the connection, whose
  // releases are read from the X events; and `painter` for the window, when its visual takes
  // the kit's pixels. Otherwise (Wayland) 0, null and null: releases come as SDL's button
  // events and pictures go through SDL's window surface.
  SdlDisplay(SDL_Window* window, unsigned long xWindow, _XDisplay* xConnection,
             std::unique_ptr<XPainter> painter)
      : window_(window),
        xWindow_(xWindow),
        xConnection_(xConnection),
        painter_(std::move(painter)) {}
  ~SdlDisplay() override {
    painter_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

  Pixel* ScreenMemory(int width, int height) override {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return painter_ && w == width && h == height ? painter_->SharedPixels() : nullptr;
  }

  void Show(const Picture& picture, const Rect& area) override {
    if (painter_) {
      painter_->Paint(picture, area);
      return;
    }
    SDL_Surface* surface = Surface();
    if (surface == nullptr) return;
    const Rect clipped =
        Intersect(Intersect(area, picture.Bounds()), {0, 0, surface->w, surface->h});
    if (clipped.Empty()) return;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    auto* target = static_cast<Uint8*>(surface->pixels) +
                   static_cast<std::size_t>(clipped.y) * surface->pitch +
                   static_cast<std::size_t>(clipped.x) * surface->format->BytesPerPixel;
    const Pixel* source = picture.Row(clipped.y) + clipped.x;
    const int sourcePitch = picture.Width() * static_cast<int>(sizeof(Pixel));
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
      for (int row = 0; row < clipped.h; ++row) {
        std::memcpy(target + static_cast<std::size_t>(row) * surface->pitch,
                    source + static_cast<std::size_t>(row) * picture.Width(),
                    static_cast<std::size_t>(clipped.w) * sizeof(Pixel));
      }
    } else {
      SDL_ConvertPixels(clipped.w, clipped.h, SDL_PIXELFORMAT_RGB888, source, sourcePitch,
                        surface->format->format, target, surface->pitch);
    }
    if (locked) SDL_UnlockSurface(surface);
    const SDL_Rect rect{clipped.x, clipped.y, clipped.w, clipped.h};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }

  void Settle(const Rect& area) override {
    if (painter_) painter_->Settle(area);
  }

  DisplayEvent Poll(bool now) override {
    // Not SDL_PollEvent: it answers "none" at the end of each batch it pumped, without asking
    // the window system again, so "none" would not mean that nothing is pending.
    bool asked = false;
    for (;;) {
      SDL_Event event;
      if (!TakeQueued(event)) {
        const auto time = std::chrono::steady_clock::now();
        if (asked || (!now && time - lastAsked_ < ASK_INTERVAL)) return {};
        lastAsked_ = time;
        asked = true;
        // The idle loop asks twenty times a second: a look at the socket costs less than SDL's.
        if (xConnection_ != nullptr && !XEventsWaiting(xConnection_)) return {};
        SDL_PumpEvents();
        continue;
      }
      if (event.type == SDL_SYSWMEVENT) {
        // Every X event comes this way as well; all but the releases SDL also reports in its
        // own terms, or the kit has no use for.
        int x = 0;
        int y = 0;
        switch (ReadRelease(*event.syswm.msg, xWindow_, x, y)) {
          case XRelease::LEFT: return {DisplayEvent::RELEASE, {LEFT_CLICK, x, y}};
          case XRelease::RIGHT: return {DisplayEvent::RELEASE, {RIGHT_CLICK, x, y}};
          case XRelease::OTHER: return {DisplayEvent::OTHER, {}};
          case XRelease::WHEEL:
          case XRelease::NONE: continue;
        }
      }
      return Translate(event);
    }
  }

 private:
  // One of SDL's own events, as a message for the kit.
  DisplayEvent Translate(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONUP: {
        const clicktype type = event.button.button == SDL_BUTTON_LEFT    ? LEFT_CLICK
                               : event.button.button == SDL_BUTTON_RIGHT ? RIGHT_CLICK
                                                                         : NO_CLICK;
        if (type == NO_CLICK) return {DisplayEvent::OTHER, {}};
        return {DisplayEvent::RELEASE, {type, event.button.x, event.button.y}};
      }
      case SDL_QUIT: return {DisplayEvent::CLOSE, {}};
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: return {DisplayEvent::CLOSE, {}};
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            surface_ = nullptr;  // the window surface is made anew after a size change
            return {DisplayEvent::EXPOSED, {}};
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: return {DisplayEvent::EXPOSED, {}};
          default: return {DisplayEvent::OTHER, {}};
        }
      default: return {DisplayEvent::OTHER, {}};
    }
  }

 private:
  // An event that SDL already holds, without asking the window system.
  static bool TakeQueued(SDL_Event& event) {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  }

  SDL_Surface* Surface() {
    if (surface_ == nullptr) surface_ = SDL_GetWindowSurface(window_);
    return surface_;
  }

  SDL_Window* window_;
  unsigned long xWindow_;
  _XDisplay* xConnection_;
  std::unique_ptr<XPainter> painter_;
  SDL_Surface* surface_ = nullptr;
  std::chrono::steady_clock::time_point lastAsked_;
};

}  // namespace

std::unique_ptr<Display> OpenSdlDisplay(int width, int height, int x, int y, std::string& error) {
  // Only a real window system will do: left to itself SDL falls back to its off-screen driver
  // (a window nobody sees, so the program would wait for clicks for ever), and its Wayland probe
  // prints lines of its own when there is no compositor.
  const char* x11Display = std::getenv("DISPLAY");
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const bool hasX11 = x11Display != nullptr && *x11Display != '\0';
  const bool hasWayland = waylandDisplay != nullptr && *waylandDisplay != '\0';
  if (!hasX11 && !hasWayland) {
    error = "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX11 ? "x11" : "wayland");
  // A plain shared-memory framebuffer: with Mesa present SDL would otherwise back the window
  // surface with an OpenGL texture and redraw the whole window for every row shown.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Leave SIGINT and SIGTERM to the process's default handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SDL drops a press that comes within 10 ms of the window gaining focus, and then the release
  // that follows it: the first click on an unfocused window would be lost.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SDL grabs the pointer when it reads a press and lets go when it reads the release; read as
  // late as the kit reads, the grab took in clicks made wholly off the window meanwhile. X
  // itself sends the window the release of a press made on it.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = hasX11 ? "the X display \"" + std::string(x11Display) + "\" cannot be opened (" +
                         SDL_GetError() + ")"
                   : std::string(SDL_GetError());
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
      std::strcmp(driver, "dummy") == 0) {
    error = std::string("SDL chose no window system (video driver ") +
            (driver != nullptr ? driver : "none") + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (std::strcmp(driver, "x11") == 0) EndProcessWhenXServerIsLost();
  SDL_Window* window = SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  for (SDL_EventType type : IGNORED_EVENTS) SDL_EventState(type, SDL_IGNORE);
  SDL_StopTextInput();
  const unsigned long xWindow = XWindowOf(window);
  if (xWindow != 0) {
    SDL_EventState(SDL_MOUSEBUTTONUP, SDL_IGNORE);  // read from the X events instead
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  _XDisplay* xConnection = XConnectionOf(window);
  std::unique_ptr<XPainter> painter =
      xConnection != nullptr ? XPainter::Open(xConnection, xWindow, width, height) : nullptr;
  return std::make_unique<SdlDisplay>(window, xWindow, xConnection, std::move(painter));
}
