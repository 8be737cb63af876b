// A small harness for end-to-end tests of X11 programs: find a window by its title, read its
// title, geometry, size hints and pixels (as the kit's Picture), click and press keys in it with
// real input events (XTest), and cover it with a plain window. Knows nothing of the program
// under test. Xlib stays inside x_harness.cpp: its macros (None, Bool, Status) and its type
// `Display` would clash with the code under test. Start reading at XSession.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit.h"
#include "picture.h"

namespace kaptest {

// An X window id; 0 is no window.
using WindowId = unsigned long;

enum class XButton { LEFT = 1, RIGHT = 3 };  // X's button numbers

// Whether $DISPLAY names an X server to connect to.
bool HasDisplay();

// What the window asks of the window manager about its size (WM_NORMAL_HINTS).
struct SizeHints {
  bool hasMin = false;
  bool hasMax = false;
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
};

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

  // The first window anywhere in the tree whose title is exactly `title` and, when `processId`
  // is not 0, whose _NET_WM_PID is that process (not the window of a program just ended, which
  // the server may not have destroyed yet), looked for again and again until `timeout` has
  // passed; 0 when none appeared.
  WindowId FindWindow(const std::string& title, std::chrono::milliseconds timeout,
                      int processId = 0) const;
  // The first mapped child of the root window, looked for until `timeout` has passed: in an X
  // server of its own, the one window there is (a nested compositor's output); 0 when none is.
  WindowId FirstTopLevel(std::chrono::milliseconds timeout) const;
  std::string Title(WindowId window) const;  // _NET_WM_NAME, else WM_NAME
  Rect GetGeometry(WindowId window) const;   // its drawing area on the screen
  // The 32-bit items of a CARDINAL property (such as _NET_WM_ICON); empty when it is not set.
  std::vector<std::uint32_t> CardinalProperty(WindowId window, const std::string& name) const;
  SizeHints GetSizeHints(WindowId window) const;

  // The window's pixels as the server holds them (XGetImage); empty when they cannot be read.
  Picture Capture(WindowId window) const;
  // Part of them: `area` in the window's pixel coordinates, which must lie inside the window.
  // Cheap enough for a small area to be polled while the window changes.
  Picture Capture(WindowId window, const Rect& area) const;

  // Real input through XTest; points are in the window's pixel coordinates and may lie outside
  // it (a release outside the window after a press inside).
  void MoveTo(WindowId window, int x, int y) const;
  void Press(XButton button) const;
  void Release(XButton button) const;
  void Click(WindowId window, XButton button, int x, int y) const;  // move, press, release
  void Drag(WindowId window, XButton button, int fromX, int fromY, int toX, int toY) const;
  // Gives `window` the keyboard and presses and releases the key of the keysym named `name`
  // ("g", "Return", "plus"), with Control held when `control` is set. False when the server has
  // no key for it.
  bool PressKey(WindowId window, const std::string& name, bool control) const;

  // The text of the screen's resource database (the root window's RESOURCE_MANAGER, as xrdb
  // sets it), or nothing when there is none; SetResources replaces it (nothing: removes it).
  // Programs connected afterwards read it.
  std::optional<std::string> Resources() const;
  void SetResources(const std::optional<std::string>& text) const;

  // Asks the window to close as the close control of its title bar would (WM_DELETE_WINDOW).
  void RequestClose(WindowId window) const;

  // A plain window of one colour at `area` of the screen, above the others and left alone by
  // any window manager: to cover part of another window, and uncover it with CloseWindow.
  WindowId OpenPlainWindow(const Rect& area, const color& fill) const;
  void CloseWindow(WindowId window) const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::string error_;
};

}  // namespace kaptest
