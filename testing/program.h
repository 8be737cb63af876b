// The tests' one way to run the real program and work it as a user would: start it where it
// runs (the Linux binary or the .exe under Wine in an X server, the page in a browser engine),
// wait for its window, click and press keys with real input events, read its pixels back as the
// kit's Picture, ask it to close, and read its status and output. The end-to-end tests know
// nothing else of where the program runs. Start reading at StartProgram.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit.h"
#include "picture.h"
#include "program_view.h"

namespace kaptest {

enum class Button { LEFT, RIGHT };

// A picture of a watched area, and when it was first seen, from the start of the watch.
struct Seen {
  std::chrono::milliseconds at;
  Picture picture;
};

// What a target can do, known from its name alone: a test asks for the ability it needs, never
// for a target by name.
struct Abilities {
  bool exactGlyphs = false;          // text drawn by the same FreeType as the unit tests
  bool closeControl = false;         // a title bar's close control that a test can work
  bool inputDuringFigure = false;    // clicks and keys reach it while a figure is drawn (a page
                                     // takes them only between frames)
  bool fontsFromFontconfig = false;  // FONTCONFIG_FILE decides which fonts it finds
  bool ownXServer = false;           // runs in an X server that a test may start, kill or deny
                                     // shared memory
  bool commandLine = false;          // options and a missing display (no DISPLAY and no
                                     // WAYLAND_DISPLAY) answered on its standard streams, as a
                                     // Linux command does
  bool windowIcon = false;           // its window carries this build's icon (_NET_WM_ICON)
  bool options = false;              // answers its options on its standard streams, given a
                                     // display to start in
  bool windowsFrame = false;         // puts a frame of Windows' own round its drawing area, as
                                     // a Wine virtual desktop shows it
  bool facelessWithoutFontconfig = false;  // an empty FONTCONFIG_FILE leaves it no face at all
  bool capturedWithoutFonts = false;       // its pixels can be read while it has no font
  bool page = false;  // a page in a browser, which shares its keys and its window with it
  bool takesFloodsFast = false;  // ten thousand clicks reach it in seconds, not in minutes
  bool ownCompositor = false;  // runs on a Wayland compositor that a test may start and end
  bool sharesItsWorkWithAServer = false;  // part of its work is done by a server of its own (a
                                          // Wine prefix's wineserver), whose time is its too
};

// How to start the program under test. `target` names where it runs:
//   "linux:/abs/path/kaprenia"        the Linux binary in the X server `display` (or $DISPLAY)
//   "wine:/abs/path/kaprenia.exe"     the .exe under Wine in that X server (same X driver)
//   "wayland:/abs/path/kaprenia"      the Linux binary on Wayland, in the tests' sway (the
//                                      session folder named by KAPRENIA_WAYLAND_SESSION)
//   "chromium:/abs/path/kaprenia.html" the page (file://) in headless Chromium, via puppeteer
//   "firefox:/abs/path/kaprenia.html"  ... in headless Firefox, via puppeteer over WebDriver BiDi
//   "webkit:/abs/path/kaprenia.html"   ... in WebKitGTK's MiniBrowser, via WebKitWebDriver, in
//                                      the X server of $DISPLAY
//   "browser:/abs/path/kaprenia.html"  the same as chromium:
// When `target` is empty, StartProgram takes it from the environment variable
// KAPRENIA_UNDER_TEST, else from the Linux binary this build made.
struct Launch {
  std::string target;
  std::vector<std::string> args;      // command-line arguments
  std::vector<std::string> setEnv;    // "NAME=value"
  std::vector<std::string> unsetEnv;
  std::string display;                // X display name; empty: $DISPLAY
  std::string windowTitle;            // how its window is found; empty: the program's title
  // "NAME,WIDTHxHEIGHT": the .exe in a Wine virtual desktop of that name and size (Wine's
  // per-program setting), where Wine draws the window's frame as Windows does; the window
  // worked is then the whole frame, caption and borders included.
  std::string wineDesktop;
  // The Wayland target's session folder (a test's own WaylandSession); empty: the suites' one.
  std::string waylandSession;
};

// One running program, worked as a user would. Points are in the drawing area's pixels and may
// lie outside it (a release outside the window after a press inside).
class Program {
 public:
  virtual ~Program();  // kills the program if it still runs
  virtual bool WaitForWindow(std::chrono::milliseconds timeout, std::string& why) = 0;
  virtual std::string Title() = 0;  // the window's (or page's) title
  virtual void Click(Button b, int x, int y) = 0;                           // press + release
  virtual void Drag(Button b, int fromX, int fromY, int toX, int toY) = 0;  // release may be outside
  // A click at each point in turn, sent together as fast as the target takes input (one command
  // where its protocol has one), as a user's quick clicks: no pass of the program waits between
  // two of them for want of input.
  virtual void ClickInTurn(Button b, const std::vector<Point>& points);
  virtual void PressKey(const std::string& key) = 0;  // X keysym names: "g", "Return", "Escape",
                                                      // "Up", "plus", "minus"; "ctrl+q" for Control
  virtual Picture Capture() = 0;                  // the drawing area, as the kit's Picture
  virtual Picture Capture(const Rect& area) = 0;  // part of it
  // Captures again and again until `wanted` holds: that picture, or nothing after `timeout`.
  std::optional<Picture> WaitForPicture(const std::function<bool(const Picture&)>& wanted,
                                        std::chrono::milliseconds timeout);
  // Watches `area` from just before `count` clicks at (x, y), made as fast as the target takes
  // input, for `duration`: the picture at the start, then each picture that differs from the
  // one before, with when it was first seen. Pixels come from the screen (the canvas).
  virtual std::vector<Seen> ClickAndWatch(Button b, int x, int y, int count, const Rect& area,
                                          std::chrono::milliseconds duration);
  virtual void RequestClose() = 0;  // as the title bar's close control (WM_DELETE_WINDOW)
  virtual bool Running() = 0;
  virtual int WaitForExit(std::chrono::milliseconds timeout) = 0;  // status; TIMED_OUT if not
  virtual std::string Stdout() = 0;  // what it printed so far (browser: the console)
  virtual std::string Stderr() = 0;
  const Abilities& Can() const { return abilities_; }  // its target's
  bool ExactGlyphs() const { return abilities_.exactGlyphs; }

  // Where the drawing area lies on the screen, when the target has a screen to tell.
  virtual std::optional<Rect> Placement() { return std::nullopt; }
  // The same in the screen's own pixels, and how many of them a side each pixel of the drawing
  // area is shown as (the scaled mode, device_scale.h): Placement is these divided by the scale.
  virtual std::optional<Rect> DevicePlacement() { return Placement(); }
  virtual int Scale() const { return 1; }
  // The process that runs the program (Wine's loader for the .exe), -1 when there is none here.
  virtual int ProcessId() const { return -1; }
  // Drops the test's own connection to the program's display, as must be done before that
  // display is ended under the program; nothing can be seen or clicked afterwards.
  virtual void Disconnect() {}

 private:
  friend std::unique_ptr<Program> StartProgram(const Launch& launch);
  Abilities abilities_;
};

inline constexpr int TIMED_OUT = -1;

// Whether two pictures are of one size and every pixel of one is the other's.
bool SamePixels(const Picture& a, const Picture& b);

// The target an empty Launch::target stands for: KAPRENIA_UNDER_TEST, else this build's binary.
std::string TargetUnderTest();
// What `target` can do; an unknown target, nothing.
Abilities AbilitiesOf(const std::string& target);
// Whether `text` names a target of a kind above (or is a plain path).
bool NamesATarget(const std::string& text);
// The target of this machine's own program at `path`: the Linux binary in the X server.
std::string NativeTarget(const std::string& path);
// The file a target runs (its path, less its kind).
std::string TargetFile(const std::string& target);

// Starts the program as `launch` says. Never null: a program that could not be started says so
// through WaitForWindow's `why` and is not Running().
std::unique_ptr<Program> StartProgram(const Launch& launch);

}  // namespace kaptest
