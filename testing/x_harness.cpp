// The X test harness: Xlib for windows, properties and pixels, XTest for real input. Errors from
// the server (a window that went away while the tree was walked) are swallowed while a session
// is open: a test reads their effect, it must not be ended by Xlib's default handler.
#include "x_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace kaptest {

namespace {

// How often FindWindow and WaitForChild look again.
constexpr std::chrono::milliseconds LOOK_AGAIN_AFTER{10};
// Longest title property read.
constexpr long TITLE_LONGS = 1024;
// A 24-bit true-colour image whose pixels are the picture's own 0x00RRGGBB.
constexpr unsigned long RED_MASK = 0xFF0000;
constexpr unsigned long GREEN_MASK = 0x00FF00;
constexpr unsigned long BLUE_MASK = 0x0000FF;
constexpr int BITS_PER_PIXEL = 32;

// Xlib ignores the returned value. A request that failed shows itself in the call that sent it, by
// a zero status or a null result, and the methods below test for that.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// The lowest set bit of `mask` and its width, to turn a pixel value into an 8-bit channel.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no set bit for the loop below to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  // The channel is stretched to 0..255 whatever its width. With the green mask 0x07E0 the shift is
  // 5 and the maximum 63, so a value of 63 gives 255 and one of 32 gives 32 * 255 / 63 = 129.
  const unsigned long maximum = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>(value * 255UL / maximum);
}

}  // namespace

// Looks at the environment only and opens no connection, so a server that is named but not running
// still counts. XSession::Ok() tells whether it answers.
bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// What a session keeps of Xlib, out of the header's sight. A null display marks a session that did
// not open; the atoms are looked up once, in the constructor, and belong to that server.
struct XSession::Connection {
  ::Display* display = nullptr;
  // Xlib has one error handler for the whole process, not one for each connection, so the one
  // found is kept to be put back.
  XErrorHandler previousHandler = nullptr;
  Atom netWmName = 0;
  Atom utf8String = 0;
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;

  // The 8-bit text property `property` of `window` of type `type`, read up to `longs` 32-bit
  // units; nothing when it is not set so.
  std::optional<std::string> Text(Window window, Atom property, Atom type, long longs) const {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> text;
    // A property of another type comes back with its real type and no items, hence the test of
    // `actual`. One that is set but empty still has data, as Xlib allocates a byte more than it
    // needs, and so gives an empty string instead of nothing.
    if (XGetWindowProperty(display, window, property, 0, longs, False, type, &actual, &format,
                           &items, &left, &data) == Success &&
        data != nullptr && actual == type && format == 8) {
      text.emplace(reinterpret_cast<const char*>(data), items);
    }
    // Freed apart from the test above, since data can be handed over for a property that was then
    // turned down.
    if (data != nullptr) XFree(data);
    return text;
  }

  // The root coordinates of a point given in `window`'s coordinates.
  void ToRoot(WindowId window, int x, int y, int& rootX, int& rootY) const {
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
  }

  // Looks through the windows below `under`, not at `under` itself: first all its direct children,
  // then the tree under each of them in turn.
  WindowId Search(Window under, const std::string& title, int processId,
                  const XSession& session) const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The window may have gone since its parent listed it; that branch then simply holds no match.
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
    WindowId found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      if (session.Title(children[i]) != title) continue;
      // Compared as a whole list of one item, so a window without the property, whose list is
      // empty, does not match.
      if (processId == 0 || session.CardinalProperty(children[i], "_NET_WM_PID") ==
                                std::vector<std::uint32_t>{static_cast<std::uint32_t>(processId)}) {
        found = children[i];
      }
    }
    // Only after no child matched by itself: a window at this level wins over one nested in an
    // earlier sibling.
    for (unsigned i = 0; i < count && found == 0; ++i) {
      found = Search(children[i], title, processId, session);
    }
    if (children != nullptr) XFree(children);
    return found;
  }
};

XSession::XSession(const std::string& displayName) : connection_(std::make_unique<Connection>()) {
  // Given a null name, XOpenDisplay reads DISPLAY by itself.
  const char* name = displayName.empty() ? nullptr : displayName.c_str();
  connection_->display = XOpenDisplay(name);
  if (connection_->display == nullptr) {
    const char* shown = name != nullptr ? name : std::getenv("DISPLAY");
    error_ = std::string("cannot open the X display \"") + (shown != nullptr ? shown : "") + "\"";
    return;
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // Checked before the error handler is replaced, so that this way out has only the connection to
  // undo. The null display then makes Ok() false and the destructor do nothing.
  if (!XTestQueryExtension(connection_->display, &event, &error, &major, &minor)) {
    error_ = "the X server has no XTest extension";
    XCloseDisplay(connection_->display);
    connection_->display = nullptr;
    return;
  }
  connection_->previousHandler = XSetErrorHandler(IgnoreXError);
  // False has the server make an atom it does not know yet, so these are usable even before any
  // window has set such a property.
  connection_->netWmName = XInternAtom(connection_->display, "_NET_WM_NAME", False);
  connection_->utf8String = XInternAtom(connection_->display, "UTF8_STRING", False);
  connection_->wmProtocols = XInternAtom(connection_->display, "WM_PROTOCOLS", False);
  connection_->wmDeleteWindow = XInternAtom(connection_->display, "WM_DELETE_WINDOW", False);
}

XSession::~XSession() {
  // A session that did not open never replaced the handler. Going on would set its null
  // previousHandler, which means Xlib's default one.
  if (connection_->display == nullptr) return;
  XSetErrorHandler(connection_->previousHandler);
  XCloseDisplay(connection_->display);
}

// The methods that talk to the server use the display without a check, so a caller must ask this
// first.
bool XSession::Ok() const { return connection_->display != nullptr; }

const std::string& XSession::Error() const { return error_; }

WindowId XSession::FindWindow(const std::string& title, std::chrono::milliseconds timeout,
                              int processId) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const WindowId found =
        connection_->Search(DefaultRootWindow(connection_->display), title, processId, *this);
    // The time is checked after the search, so even a timeout of 0 looks once.
    if (found != 0 || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
}

WindowId XSession::FirstTopLevel(std::chrono::milliseconds timeout) const {
  ::Display* display = connection_->display;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    WindowId found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        // The attributes are filled in only when the call succeeds, so its status must be tested
        // before map_state is read.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
      }
    }
    // Each round gets a list of its own from Xlib and frees it before the next look.
    if (children != nullptr) XFree(children);
    if (found != 0 || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
}

std::string XSession::Title(WindowId window) const {
  ::Display* display = connection_->display;
  std::string title = connection_
                          ->Text(window, connection_->netWmName, connection_->utf8String, TITLE_LONGS)
                          .value_or("");
  // An empty _NET_WM_NAME is treated like a missing one, and WM_NAME is asked instead. With
  // neither set the title is empty, as it is for a window that has gone.
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

std::vector<std::uint32_t> XSession::CardinalProperty(WindowId window,
                                                      const std::string& name) const {
  ::Display* display = connection_->display;
  // True asks for an atom that exists already, so that looking for a property does not create its
  // name in the server.
  const Atom property = XInternAtom(display, name.c_str(), True);
  std::vector<std::uint32_t> values;
  if (property == 0) return values;  // no window has ever had it
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // The format must be 32 before the data is read as longs: items of 8 or 16 bits are packed
  // closer, and the loop would run past their end.
  if (XGetWindowProperty(display, window, property, 0, LONG_MAX, False, XA_CARDINAL, &type,
                         &format, &items, &left, &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
    // Where a long has 64 bits only the lower half is the item, and the cast drops the rest.
    for (unsigned long i = 0; i < items; ++i) values.push_back(static_cast<std::uint32_t>(longs[i]));
  }
  if (data != nullptr) XFree(data);
  return values;
}

Rect XSession::GetGeometry(WindowId window) const {
  XWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  if (XGetWindowAttributes(connection_->display, window, &attributes) == 0) return {};
  Rect geometry;
  // The attributes' own x and y are relative to the parent, which may be a window manager's frame.
  // With a frame at (100, 50) and the window at (4, 24) in it, they say (4, 24), while translating
  // the window's corner gives (104, 74).
  connection_->ToRoot(window, 0, 0, geometry.x, geometry.y);
  geometry.w = attributes.width;
  geometry.h = attributes.height;
  return geometry;
}

SizeHints XSession::GetSizeHints(WindowId window) const {
  XSizeHints hints;
  std::memset(&hints, 0, sizeof hints);
  long supplied = 0;
  SizeHints result;
  if (XGetWMNormalHints(connection_->display, window, &hints, &supplied) == 0) return result;
  // The sizes are copied whether or not their flag is set, so minWidth and minHeight mean
  // something only with hasMin, and the maximum only with hasMax.
  result.hasMin = (hints.flags & PMinSize) != 0;
  result.hasMax = (hints.flags & PMaxSize) != 0;
  result.minWidth = hints.min_width;
  result.minHeight = hints.min_height;
  result.maxWidth = hints.max_width;
  result.maxHeight = hints.max_height;
  return result;
}

Picture XSession::Capture(WindowId window) const {
  // Waits for this connection's own requests, such as input just sent. It does not wait for the
  // program to draw its answer, so a test that expects a change has to look again.
  XSync(connection_->display, False);
  const Rect geometry = GetGeometry(window);
  return Capture(window, {0, 0, geometry.w, geometry.h});
}

Picture XSession::Capture(WindowId window, const Rect& area) const {
  // X has no image of zero width or height, and asking for one is an error.
  if (area.Empty()) return {};
  XImage* image = XGetImage(connection_->display, window, area.x, area.y,
                            static_cast<unsigned>(area.w), static_cast<unsigned>(area.h),
                            AllPlanes, ZPixmap);
  // Null when the window has gone or is not viewable, or when the area reaches outside it.
  if (image == nullptr) return {};
  Picture picture(area.w, area.h, 0);
  // Rows in this layout can be copied whole; any other depth, byte order or mask goes through
  // XGetPixel and Channel, pixel by pixel.
  const bool samePixels = image->bits_per_pixel == BITS_PER_PIXEL &&
                          image->byte_order == LSBFirst && image->red_mask == RED_MASK &&
                          image->green_mask == GREEN_MASK && image->blue_mask == BLUE_MASK;
  for (int y = 0; y < area.h; ++y) {
    Pixel* row = picture.Row(y);
    if (samePixels) {
      // Rows of the image may be padded, so each is found by bytes_per_line and not by the width.
      std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                  static_cast<std::size_t>(area.w) * sizeof(Pixel));
      // The top byte is no part of the colour and may hold anything: 0xFF336699 becomes
      // 0x00336699, which compares equal to the picture's own pixels.
      for (int x = 0; x < area.w; ++x) row[x] &= RED_MASK | GREEN_MASK | BLUE_MASK;
      continue;
    }
    for (int x = 0; x < area.w; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      row[x] = MakePixel(Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                         Channel(pixel, image->blue_mask));
    }
  }
  // Frees the pixel data along with the image, so it comes after the last row is read.
  XDestroyImage(image);
  return picture;
}

void XSession::MoveTo(WindowId window, int x, int y) const {
  int rootX = 0;
  int rootY = 0;
  // XTest moves the pointer in root coordinates. The window's place is asked at each call, so a
  // window that has moved since the last one is still hit.
  connection_->ToRoot(window, x, y, rootX, rootY);
  // The last argument is a delay in milliseconds; CurrentTime is 0, so the event happens at once.
  XTestFakeMotionEvent(connection_->display, DefaultScreen(connection_->display), rootX, rootY,
                       CurrentTime);
  XSync(connection_->display, False);
}

// Acts wherever the pointer is, so MoveTo comes first. The button stays down for the whole server
// until Release.
void XSession::Press(XButton button) const {
  XTestFakeButtonEvent(connection_->display, static_cast<unsigned>(button), True, CurrentTime);
  XSync(connection_->display, False);
}

void XSession::Release(XButton button) const {
  XTestFakeButtonEvent(connection_->display, static_cast<unsigned>(button), False, CurrentTime);
  XSync(connection_->display, False);
}

void XSession::Click(WindowId window, XButton button, int x, int y) const {
  Drag(window, button, x, y, x, y);
}

void XSession::Drag(WindowId window, XButton button, int fromX, int fromY, int toX, int toY) const {
  // The pointer jumps from one end to the other in a single motion, with no points between. X's
  // automatic grab after the press sends the release to the same client, even when `toX`, `toY` is
  // outside the window.
  MoveTo(window, fromX, fromY);
  Press(button);
  MoveTo(window, toX, toY);
  Release(button);
}

bool XSession::PressKey(WindowId window, const std::string& name, bool control) const {
  ::Display* display = connection_->display;
  const KeySym symbol = XStringToKeysym(name.c_str());
  const KeyCode key = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
  const KeyCode controlKey = XKeysymToKeycode(display, XK_Control_L);
  // Both keys are checked before any event is sent, so a failure leaves no key held and the focus
  // where it was.
  if (key == 0 || (control && controlKey == 0)) return false;
  // Fake key events name no window: the server gives them to the one that has the focus.
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  // A keysym on the second level of its key ("plus" beside "equal") needs Shift as well.
  const bool shifted = XkbKeycodeToKeysym(display, key, 0, 0) != symbol &&
                       XkbKeycodeToKeysym(display, key, 0, 1) == symbol;
  const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
  // Modifiers go down before the key and up after it, so that the key's own event carries them and
  // none stays held for the next call.
  if (control) XTestFakeKeyEvent(display, controlKey, True, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display, controlKey, False, CurrentTime);
  XSync(display, False);
  return true;
}

std::optional<std::string> XSession::Resources() const {
  // All of it: the length is counted in 32-bit units.
  constexpr long WHOLE = LONG_MAX / 4;
  // A set but empty database gives an empty string and a missing one gives nothing, so handing the
  // result to SetResources later restores either case.
  return connection_->Text(DefaultRootWindow(connection_->display), XA_RESOURCE_MANAGER,
                           XA_STRING, WHOLE);
}

void XSession::SetResources(const std::optional<std::string>& text) const {
  ::Display* display = connection_->display;
  if (text) {
    // Replaces the whole text. A caller that wants to add a line passes the old text with it, as
    // SetDesktopDensity in x_program.cpp does.
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text->data()),
                    static_cast<int>(text->size()));
  } else {
    XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
  }
  XSync(display, False);
}

void XSession::RequestClose(WindowId window) const {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = connection_->wmProtocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(connection_->wmDeleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the message goes to the client that created the window. It is only a
  // request: the window may still be there on return, and the program decides what to do.
  XSendEvent(connection_->display, window, False, NoEventMask, &event);
  XSync(connection_->display, False);
}

WindowId XSession::OpenPlainWindow(const Rect& area, const color& fill) const {
  ::Display* display = connection_->display;
  const int screen = DefaultScreen(display);
  XColor colour;
  std::memset(&colour, 0, sizeof colour);
  // Multiplying by 257 repeats the byte, so the full range is kept: 0x80 becomes 0x8080 and 255
  // becomes 65535.
  colour.red = static_cast<unsigned short>(fill.ucRed * 257);  // 8 to 16 bits
  colour.green = static_cast<unsigned short>(fill.ucGreen * 257);
  colour.blue = static_cast<unsigned short>(fill.ucBlue * 257);
  XAllocColor(display, DefaultColormap(display, screen), &colour);
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  // Set at creation, before the window is mapped, since mapping is when a window manager would
  // step in.
  attributes.override_redirect = True;
  attributes.background_pixel = colour.pixel;
  const Window window = XCreateWindow(
      display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.w),
      static_cast<unsigned>(area.h), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  // The server paints the background itself, so the window shows its colour without any drawing or
  // event loop here.
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

void XSession::CloseWindow(WindowId window) const {
  // Destroys the window outright, without asking its owner as RequestClose does. The server then
  // has the windows it covered redraw that part.
  XDestroyWindow(connection_->display, window);
  XSync(connection_->display, False);
}

}  // namespace kaptest
