// A small harness for end-to-end tests of X11 programs: find a window by its title, read its
// title, geometry, size hints and pixels, click in it with real input events (XTest), save PNG
// screenshots, and run child processes with a timeout. Knows nothing of the program under test.
// Xlib stays inside x_harness.cpp: its macros (None, Bool, Status) and its type `Display` would
// clash with the code under test. Start reading at XSession.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xharness {

// An X window id; 0 is no window.
using WindowId = unsigned long;

enum class Button { LEFT = 1, RIGHT = 3 };  // X's button numbers

// A window's drawing area: its top-left corner on the screen and its size, in pixels.
struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// What the window asks of the window manager about its size (WM_NORMAL_HINTS).
struct SizeHints {
  bool hasMin = false;
  bool hasMax = false;
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An image as 8-bit red, green, blue, row by row from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel

  Rgb At(int x, int y) const;  // (x, y) must lie inside
};

// Writes `image` as an 8-bit RGB PNG. On failure returns false with the reason in `error`.
bool WritePng(const RgbImage& image, const std::string& path, std::string& error);

// One connection to an X server, with what a test does through it. Every call that sends input
// or asks for a picture waits until the server has carried it out.
class XSession {
 public:
  // Connects to `displayName`, or to $DISPLAY when it is empty. Check Ok().
  explicit XSession(const std::string& displayName = "");
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Ok() const;
  const std::string& Error() const;  // why the connection failed

  // The first window anywhere in the tree whose title is exactly `title`, looked for again and
  // again until `timeout` has passed; 0 when none appeared.
  WindowId FindWindow(const std::string& title, std::chrono::milliseconds timeout) const;
  std::string Title(WindowId window) const;  // _NET_WM_NAME, else WM_NAME
  Geometry GetGeometry(WindowId window) const;
  SizeHints GetSizeHints(WindowId window) const;

  // The window's pixels as the server holds them (XGetImage). The window must be on the screen.
  RgbImage Capture(WindowId window) const;
  // Part of them: `area` in the window's pixel coordinates, which must lie inside the window.
  // Cheap enough for a small area to be polled while the window changes.
  RgbImage Capture(WindowId window, const Geometry& area) const;
  // Captures the window again and again until `wanted` holds for the picture: that picture, or
  // nothing when `timeout` has passed first.
  std::optional<RgbImage> WaitForPicture(WindowId window,
                                         const std::function<bool(const RgbImage&)>& wanted,
                                         std::chrono::milliseconds timeout) const;
  bool Screenshot(WindowId window, const std::string& pngPath, std::string& error) const;

  // Real input through XTest; points are in the window's pixel coordinates and may lie outside
  // it (a release outside the window after a press inside).
  void MoveTo(WindowId window, int x, int y) const;
  void Press(Button button) const;
  void Release(Button button) const;
  void Click(WindowId window, Button button, int x, int y) const;  // move, press, release
  void Drag(WindowId window, Button button, int fromX, int fromY, int toX, int toY) const;
  // Gives `window` the keyboard and presses and releases the key of the keysym named `name`
  // ("g", "Return", "plus"), with Control held when `control` is set. False when the server has
  // no key for it.
  bool PressKey(WindowId window, const std::string& name, bool control) const;

  // Asks the window to close as the close control of its title bar would (WM_DELETE_WINDOW).
  void RequestClose(WindowId window) const;

  // A plain window of one colour at `area` of the screen, above the others and left alone by
  // any window manager: to cover part of another window, and uncover it with CloseWindow.
  WindowId OpenPlainWindow(const Geometry& area, Rgb fill) const;
  void CloseWindow(WindowId window) const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::string error_;
};

// Child processes.
struct ChildOptions {
  std::vector<std::string> setEnv;    // "NAME=value", added to the environment or replacing it
  std::vector<std::string> unsetEnv;  // names taken out of the environment
  std::string stdoutPath;             // empty: the parent's standard output
  std::string stderrPath;             // empty: the parent's standard error
};

// Status of WaitForChild when the child did not end in time.
inline constexpr int CHILD_TIMED_OUT = -1;

// Starts argv[0] (a path: no search of PATH) with argv. Returns the child's process id, or -1
// when it could not be started.
int StartChild(const std::vector<std::string>& argv, const ChildOptions& options = {});
// Waits for the child to end: its exit status, or 128 + n when signal n ended it. A child that is
// still running after `timeout` is killed and reaped, and CHILD_TIMED_OUT is returned.
int WaitForChild(int pid, std::chrono::milliseconds timeout);

}  // namespace xharness
