// The real window: SDL2 on X11 (or Wayland) with a plain framebuffer window surface. It copies
// finished regions of the kit's picture to the surface, updates only those rectangles, and turns
// SDL's events into the few messages the kit acts on.
#include "sdl_display.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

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
  explicit SdlDisplay(SDL_Window* window) : window_(window) {}
  ~SdlDisplay() override {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

  void Show(const Picture& picture, const Rect& area) override {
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

  DisplayEvent Poll(bool now) override {
    // Not SDL_PollEvent: it answers "none" at the end of each batch it pumped, without asking
    // the window system again, so "none" would not mean that nothing is pending.
    SDL_Event event;
    if (!TakeQueued(event)) {
      const auto time = std::chrono::steady_clock::now();
      if (!now && time - lastAsked_ < ASK_INTERVAL) return {};
      lastAsked_ = time;
      SDL_PumpEvents();
      if (!TakeQueued(event)) return {};
    }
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
  SDL_Window* window = SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  for (SDL_EventType type : IGNORED_EVENTS) SDL_EventState(type, SDL_IGNORE);
  SDL_StopTextInput();
  return std::make_unique<SdlDisplay>(window);
}
