// The X test harness: Xlib for windows, properties and pixels, XTest for real input, libpng for
// screenshots, fork/exec and waitpid for child processes. Errors from the server (a window that
// went away while the tree was walked) are swallowed while a session is open: a test reads
// their effect, it must not be ended by Xlib's default handler.
#include "x_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace xharness {

namespace {

// How often FindWindow and WaitForChild look again.
constexpr std::chrono::milliseconds LOOK_AGAIN_AFTER{10};
// Longest title property read.
constexpr long TITLE_LONGS = 1024;
// Exit status of a child whose program could not be started.
constexpr int EXEC_FAILED_STATUS = 127;
// Added to the signal number for a child ended by a signal, as shells report it.
constexpr int SIGNALLED_STATUS_BASE = 128;

int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// The lowest set bit of `mask` and its width, to turn a pixel value into an 8-bit channel.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  const unsigned long maximum = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>(value * 255UL / maximum);
}

// True for an entry "NAME=..." of the environment whose name is `name`.
bool NamesVariable(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

}  // namespace

Rgb RgbImage::At(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

bool WritePng(const RgbImage& image, const std::string& path, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) == 0) {
    error = png.message;
    return false;
  }
  return true;
}

struct XSession::Connection {
  ::Display* display = nullptr;
  XErrorHandler previousHandler = nullptr;
  Atom netWmName = 0;
  Atom utf8String = 0;
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;

  // The root coordinates of a point given in `window`'s coordinates.
  void ToRoot(WindowId window, int x, int y, int& rootX, int& rootY) const {
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
  }

  WindowId Search(Window under, const std::string& title, const XSession& session) const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
    WindowId found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      if (session.Title(children[i]) == title) found = children[i];
    }
    for (unsigned i = 0; i < count && found == 0; ++i) found = Search(children[i], title, session);
    if (children != nullptr) XFree(children);
    return found;
  }
};

XSession::XSession(const std::string& displayName) : connection_(std::make_unique<Connection>()) {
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
  if (!XTestQueryExtension(connection_->display, &event, &error, &major, &minor)) {
    error_ = "the X server has no XTest extension";
    XCloseDisplay(connection_->display);
    connection_->display = nullptr;
    return;
  }
  connection_->previousHandler = XSetErrorHandler(IgnoreXError);
  connection_->netWmName = XInternAtom(connection_->display, "_NET_WM_NAME", False);
  connection_->utf8String = XInternAtom(connection_->display, "UTF8_STRING", False);
  connection_->wmProtocols = XInternAtom(connection_->display, "WM_PROTOCOLS", False);
  connection_->wmDeleteWindow = XInternAtom(connection_->display, "WM_DELETE_WINDOW", False);
}

XSession::~XSession() {
  if (connection_->display == nullptr) return;
  XSetErrorHandler(connection_->previousHandler);
  XCloseDisplay(connection_->display);
}

bool XSession::Ok() const { return connection_->display != nullptr; }

const std::string& XSession::Error() const { return error_; }

WindowId XSession::FindWindow(const std::string& title, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const WindowId found =
        connection_->Search(DefaultRootWindow(connection_->display), title, *this);
    if (found != 0 || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
}

std::string XSession::Title(WindowId window) const {
  ::Display* display = connection_->display;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, connection_->netWmName, 0, TITLE_LONGS, False,
                         connection_->utf8String, &type, &format, &items, &left,
                         &data) == Success &&
      data != nullptr && type == connection_->utf8String && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

Geometry XSession::GetGeometry(WindowId window) const {
  XWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  if (XGetWindowAttributes(connection_->display, window, &attributes) == 0) return {};
  Geometry geometry;
  connection_->ToRoot(window, 0, 0, geometry.x, geometry.y);
  geometry.width = attributes.width;
  geometry.height = attributes.height;
  return geometry;
}

SizeHints XSession::GetSizeHints(WindowId window) const {
  XSizeHints hints;
  std::memset(&hints, 0, sizeof hints);
  long supplied = 0;
  SizeHints result;
  if (XGetWMNormalHints(connection_->display, window, &hints, &supplied) == 0) return result;
  result.hasMin = (hints.flags & PMinSize) != 0;
  result.hasMax = (hints.flags & PMaxSize) != 0;
  result.minWidth = hints.min_width;
  result.minHeight = hints.min_height;
  result.maxWidth = hints.max_width;
  result.maxHeight = hints.max_height;
  return result;
}

RgbImage XSession::Capture(WindowId window) const {
  XSync(connection_->display, False);
  const Geometry geometry = GetGeometry(window);
  return Capture(window, {0, 0, geometry.width, geometry.height});
}

RgbImage XSession::Capture(WindowId window, const Geometry& area) const {
  ::Display* display = connection_->display;
  RgbImage image;
  if (area.width <= 0 || area.height <= 0) return image;
  XImage* ximage = XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                             static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (ximage == nullptr) return image;
  image.width = area.width;
  image.height = area.height;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  std::size_t at = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(ximage, x, y);
      image.rgb[at++] = Channel(pixel, ximage->red_mask);
      image.rgb[at++] = Channel(pixel, ximage->green_mask);
      image.rgb[at++] = Channel(pixel, ximage->blue_mask);
    }
  }
  XDestroyImage(ximage);
  return image;
}

std::optional<RgbImage> XSession::WaitForPicture(WindowId window,
                                                 const std::function<bool(const RgbImage&)>& wanted,
                                                 std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    RgbImage image = Capture(window);
    if (wanted(image)) return image;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
}

bool XSession::Screenshot(WindowId window, const std::string& pngPath, std::string& error) const {
  const RgbImage image = Capture(window);
  if (image.width == 0) {
    error = "the window's pixels cannot be read";
    return false;
  }
  return WritePng(image, pngPath, error);
}

void XSession::MoveTo(WindowId window, int x, int y) const {
  int rootX = 0;
  int rootY = 0;
  connection_->ToRoot(window, x, y, rootX, rootY);
  XTestFakeMotionEvent(connection_->display, DefaultScreen(connection_->display), rootX, rootY,
                       CurrentTime);
  XSync(connection_->display, False);
}

void XSession::Press(Button button) const {
  XTestFakeButtonEvent(connection_->display, static_cast<unsigned>(button), True, CurrentTime);
  XSync(connection_->display, False);
}

void XSession::Release(Button button) const {
  XTestFakeButtonEvent(connection_->display, static_cast<unsigned>(button), False, CurrentTime);
  XSync(connection_->display, False);
}

void XSession::Click(WindowId window, Button button, int x, int y) const {
  Drag(window, button, x, y, x, y);
}

void XSession::Drag(WindowId window, Button button, int fromX, int fromY, int toX, int toY) const {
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
  if (key == 0 || (control && controlKey == 0)) return false;
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  // A keysym on the second level of its key ("plus" beside "equal") needs Shift as well.
  const bool shifted = XkbKeycodeToKeysym(display, key, 0, 0) != symbol &&
                       XkbKeycodeToKeysym(display, key, 0, 1) == symbol;
  const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
  if (control) XTestFakeKeyEvent(display, controlKey, True, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display, controlKey, False, CurrentTime);
  XSync(display, False);
  return true;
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
  XSendEvent(connection_->display, window, False, NoEventMask, &event);
  XSync(connection_->display, False);
}

WindowId XSession::OpenPlainWindow(const Geometry& area, Rgb fill) const {
  ::Display* display = connection_->display;
  const int screen = DefaultScreen(display);
  XColor colour;
  std::memset(&colour, 0, sizeof colour);
  colour.red = static_cast<unsigned short>(fill.red * 257);  // 8 to 16 bits
  colour.green = static_cast<unsigned short>(fill.green * 257);
  colour.blue = static_cast<unsigned short>(fill.blue * 257);
  XAllocColor(display, DefaultColormap(display, screen), &colour);
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  attributes.override_redirect = True;
  attributes.background_pixel = colour.pixel;
  const Window window = XCreateWindow(
      display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
      static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

void XSession::CloseWindow(WindowId window) const {
  XDestroyWindow(connection_->display, window);
  XSync(connection_->display, False);
}

int StartChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (argv.empty()) return -1;
  // Everything the child needs is made before fork: between fork and exec only plain system
  // calls are safe.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool keep = true;
    for (const std::string& name : options.unsetEnv) keep = keep && !NamesVariable(text, name);
    for (const std::string& setting : options.setEnv) {
      keep = keep && !NamesVariable(text, setting.substr(0, setting.find('=')));
    }
    if (keep) environment.push_back(text);
  }
  environment.insert(environment.end(), options.setEnv.begin(), options.setEnv.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = argv;
  std::vector<char*> args;
  for (std::string& argument : arguments) args.push_back(argument.data());
  args.push_back(nullptr);

  constexpr int OUTPUT_MODE = 0644;  // rw-r--r--
  const int outFd =
      options.stdoutPath.empty()
          ? -1
          : open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OUTPUT_MODE);
  const int errFd =
      options.stderrPath.empty()
          ? -1
          : open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OUTPUT_MODE);
  const pid_t pid = fork();
  if (pid == 0) {
    if (outFd >= 0) dup2(outFd, STDOUT_FILENO);
    if (errFd >= 0) dup2(errFd, STDERR_FILENO);
    execve(args[0], args.data(), envp.data());
    _exit(EXEC_FAILED_STATUS);
  }
  if (outFd >= 0) close(outFd);
  if (errFd >= 0) close(errFd);
  return pid;
}

int WaitForChild(int pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return CHILD_TIMED_OUT;  // not our child, or already reaped
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return CHILD_TIMED_OUT;
    }
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return SIGNALLED_STATUS_BASE + WTERMSIG(status);
  return CHILD_TIMED_OUT;
}

}  // namespace xharness
