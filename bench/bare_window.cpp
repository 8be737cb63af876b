// The floor of the program's start-up, for scripts/bench.sh: the least any program can do to put
// a window of the program's size on the screen with Xlib. It opens the display, makes a
// 1003 x 700 window at the top-left corner, maps it, waits for the map, paints one grey picture
// of the whole window from memory and waits for the server to have it; then it sleeps until it
// is killed. Its title is its own, so that the measure finds it.
// Usage: kaprenia_bare_window
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int WIDTH = 1003;  // the program's window
constexpr int HEIGHT = 700;
constexpr int DEPTH = 24;
constexpr int BITS_PER_PIXEL = 32;
constexpr std::uint32_t GREY = 0x00BEBEBE;  // the panel's grey
constexpr const char* TITLE = "kaprenia floor";

}  // namespace

int main() {
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("kaprenia_bare_window: no X display\n", stderr);
    return 1;
  }
  XVisualInfo visual;
  if (XMatchVisualInfo(display, DefaultScreen(display), DEPTH, TrueColor, &visual) == 0) {
    std::fputs("kaprenia_bare_window: no 24-bit true-colour visual\n", stderr);
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
  attributes.event_mask = StructureNotifyMask;
  const Window window =
      XCreateWindow(display, root, 0, 0, WIDTH, HEIGHT, 0, DEPTH, InputOutput, visual.visual,
                    CWBackPixmap | CWColormap | CWEventMask, &attributes);
  XStoreName(display, window, TITLE);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT, GREY);
  XImage* image = XCreateImage(display, visual.visual, DEPTH, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), WIDTH, HEIGHT,
                               BITS_PER_PIXEL, WIDTH * static_cast<int>(sizeof(std::uint32_t)));
  image->byte_order = LSBFirst;
  XPutImage(display, window, DefaultGC(display, DefaultScreen(display)), image, 0, 0, 0, 0, WIDTH,
            HEIGHT);
  XSync(display, False);
  image->data = nullptr;  // the vector's
  XDestroyImage(image);
  for (;;) pause();
}
