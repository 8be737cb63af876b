// The program in an X server: the Linux binary, or the .exe under Wine, which draws through the
// same X server; or the Linux binary on Wayland, in the tests' sway that shows its output in an X
// server of its own (testing/wayland_session.sh). Started as a child whose output goes to files;
// its window found by title (on Wayland in the compositor's tree, an xdg_shell window of its
// process); input through XTest; pixels through XGetImage (on Wayland, of the compositor's output).
#include <signal.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "device_scale.h"
#include "program_view.h"
#include "targets.h"
#include "x_harness.h"

namespace kaptest {

namespace {

constexpr std::chrono::seconds CONNECT_TIMEOUT{10};  // while the X server resets between clients
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two looks while waiting
constexpr std::chrono::seconds KILLED_TIMEOUT{10};   // for a killed program to be reaped
constexpr std::chrono::milliseconds FIND_STEP{100};  // looks for the window between two checks
                                                     // that the program still runs
// weston's pointer is parked this far inside its output's top right corner, and looked for in a
// square of this side below and right of it (all the output shows of it there).
constexpr int PARK_SIDE = 8;
constexpr std::chrono::seconds PARK_TIMEOUT{5};
constexpr const char* CONTROL_PREFIX = "ctrl+";
// The name of the .exe's copy that Wine's settings put in a virtual desktop, and how long
// Wine's regedit may take to set them (it may start the prefix's wineserver).
constexpr const char* DESKTOP_PROGRAM = "kaprenia-desktop.exe";
constexpr std::chrono::seconds REGEDIT_TIMEOUT{60};

// Wine's settings, NAME=value a line (testing/wine_settings, given by CMake), each unless the
// test or its environment sets NAME.
constexpr const char* WINE_SETTINGS_FILE = KAPRENIA_WINE_SETTINGS;
constexpr char COMMENT = '#';

// The settings' lines as name and value.
std::vector<std::pair<std::string, std::string>> WineSettings() {
  std::vector<std::pair<std::string, std::string>> settings;
  std::istringstream lines(ReadFile(WINE_SETTINGS_FILE));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == COMMENT || equals == std::string::npos) continue;
    settings.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return settings;
}

// The Wine prefix when the environment names none: the one the Windows build made for its tests,
// beside its bin/ folder, so that a test run starts no wineboot of its own.
constexpr const char* BUILD_PREFIX = "../wineprefix";

// What Wine's own X driver says on standard error on a server without shared memory: Wine's,
// not the program's.
constexpr std::string_view WINE_X_NOTICE = "Xlib:  extension \"MIT-SHM\" missing on display";

// Removes the lines of `text` that are Wine's notices, and a line that repeats the one before:
// Wine's X driver keeps a connection for each thread that draws, and when the X server goes
// each of them may report the loss in the same words.
void DropWineNotices(std::string& text) {
  std::string kept;
  std::string_view last;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + start, end - start);
    if (line.substr(0, WINE_X_NOTICE.size()) != WINE_X_NOTICE && line != last) kept += line;
    last = line;
    start = end;
  }
  text = std::move(kept);
}

constexpr const char* UNRANDOMIZED = "-R";  // setarch's switch: no address-space randomization

// This machine's architecture, as setarch names it.
std::string Machine() {
  utsname names{};
  return uname(&names) == 0 ? names.machine : "";
}

constexpr std::chrono::seconds WINESERVER_TIMEOUT{20};  // for Wine's session to end
constexpr const char* NOWHERE = "/dev/null";

// Wine's session (the prefix's wineserver and the desktop process it starts) keeps the display
// of the program that began it: a program on a display of its own, or on none, begins and ends
// a session of its own, so that neither it nor the next program meets a desktop on another
// display, or on one that is gone (its windows then fail: "Class does not exist").
void EndWineSession(const std::vector<std::string>& setEnv) {
  const std::string wineserver = FindOnPath("wineserver");
  if (wineserver.empty()) return;
  ChildOptions options;
  options.setEnv = setEnv;
  options.stdoutPath = NOWHERE;
  options.stderrPath = NOWHERE;
  // -k sends the end; -w waits until the server is gone.
  for (const char* step : {"-k", "-w"}) {
    const int pid = StartChild({wineserver, step}, options);
    if (pid > 0) WaitForChild(pid, WINESERVER_TIMEOUT);
  }
}

bool Sets(const std::vector<std::string>& settings, const std::string& name) {
  for (const std::string& setting : settings) {
    if (setting.compare(0, name.size() + 1, name + "=") == 0) return true;
  }
  return false;
}

// Whether the launch takes `name` out of the program's environment.
bool Unsets(const Launch& launch, const std::string& name) {
  return std::find(launch.unsetEnv.begin(), launch.unsetEnv.end(), name) != launch.unsetEnv.end();
}

constexpr const char* X_DISPLAY_VARIABLE = "DISPLAY";
constexpr const char* WAYLAND_DISPLAY_VARIABLE = "WAYLAND_DISPLAY";

XButton ToX(Button b) { return b == Button::LEFT ? XButton::LEFT : XButton::RIGHT; }

// The tests' Wayland session, the folder that wayland_session.sh made, named by this variable or
// else beside the program's bin/ folder: the compositor's socket, its IPC socket's path and the
// X display its output is shown in.
constexpr const char* WAYLAND_SESSION_VARIABLE = "KAPRENIA_WAYLAND_SESSION";
constexpr const char* BUILD_SESSION = "../wayland-session";
// The scaled tests' session beside it, whose output is at their scale (wayland_session.sh).
constexpr const char* BUILD_SCALED_SESSION = "../wayland-scaled-session";
constexpr const char* COMPOSITOR_SOCKET = "/run/wayland-1";
constexpr const char* IPC_SOCKET_FILE = "/swaysock";
constexpr const char* OUTPUT_DISPLAY_FILE = "/display";
// Which compositor the session runs: weston has no IPC, so its window is found by its pixels.
constexpr const char* COMPOSITOR_FILE = "/compositor";
constexpr const char* WESTON = "weston";
constexpr std::chrono::seconds SWAYMSG_TIMEOUT{10};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Asks the compositor (swaymsg, its answer read by jq when `filter` is given); its output.
std::string AskCompositor(const std::string& ipcSocket, const std::vector<std::string>& message,
                          const std::string& filter) {
  const std::string answer = TempPath("kaprenia-swaymsg");
  std::string command = "swaymsg -s '" + ipcSocket + "'";
  for (const std::string& word : message) command += " '" + word + "'";
  if (!filter.empty()) command += " | jq -r '" + filter + "'";
  ChildOptions options;
  options.stdoutPath = answer;
  options.stderrPath = NOWHERE;
  const int pid = StartChild({"/bin/sh", "-c", command}, options);
  if (pid > 0) WaitForChild(pid, SWAYMSG_TIMEOUT);
  std::string text = ReadFile(answer);
  std::remove(answer.c_str());
  return text;
}

constexpr const char* SCALE_OPTION = "--scale";
// Windows' density of the desktop, in the prefix's registry as Wine reads it at each start, and
// its value when no one set it.
constexpr const char* DESKTOP_KEY = "HKCU\\Control Panel\\Desktop";
constexpr const char* DPI_VALUE = "LogPixels";
constexpr int WINDOWS_DPI = 96;
constexpr const char* XFT_DPI = "Xft.dpi:\t";  // a line of the screen's resource database

class XProgram : public Program {
 public:
  XProgram(const Launch& launch, XKind kind, const std::string& path)
      : underWine_(kind == XKind::WINE),
        onWayland_(kind == XKind::WAYLAND),
        display_(launch.display),
        title_(launch.windowTitle.empty() ? TITLE : launch.windowTitle),
        // A window worked with its frame (a Wine desktop's) is read as it is.
        scale_(launch.wineDesktop.empty() ? TestScaleMode() : ScaleMode{}) {
    const std::string stem = TempPath("kaprenia-under-test");
    options_.stdoutPath = stem + ".out";
    options_.stderrPath = stem + ".err";
    options_.setEnv = launch.setEnv;
    options_.unsetEnv = launch.unsetEnv;
    if (onWayland_) {
      // The program is given both servers: it must choose the compositor by itself.
      const char* named = std::getenv(WAYLAND_SESSION_VARIABLE);
      std::error_code unreadable;
      const std::string session =
          !launch.waylandSession.empty()     ? launch.waylandSession
          : named != nullptr && *named != '\0' ? std::string(named)
              : std::filesystem::weakly_canonical(
                    std::filesystem::path(path).parent_path() /
                        (scale_.scale != UNSCALED ? BUILD_SCALED_SESSION : BUILD_SESSION),
                    unreadable)
                    .string();
      ipcSocket_ = FirstLine(ReadFile(std::string(session) + IPC_SOCKET_FILE));
      display_ = FirstLine(ReadFile(std::string(session) + OUTPUT_DISPLAY_FILE));
      inWeston_ = FirstLine(ReadFile(std::string(session) + COMPOSITOR_FILE)) == WESTON;
      if ((ipcSocket_.empty() && !inWeston_) || display_.empty()) {
        why_ = "no Wayland session in " + session + " (testing/wayland_session.sh begins one)";
        return;
      }
      if (!Unsets(launch, WAYLAND_DISPLAY_VARIABLE)) {
        options_.setEnv.insert(options_.setEnv.begin(), std::string(WAYLAND_DISPLAY_VARIABLE) +
                                                            "=" + session + COMPOSITOR_SOCKET);
      }
    }
    // The program's servers, unless the test takes them away (its own connection keeps them).
    if (!display_.empty() && !Unsets(launch, X_DISPLAY_VARIABLE)) {
      options_.setEnv.push_back(std::string(X_DISPLAY_VARIABLE) + "=" + display_);
    }
    std::vector<std::string> argv;
    if (underWine_) {
      const std::string wine = FindOnPath("wine");
      if (wine.empty()) {
        why_ = "no wine on PATH to run " + path;
        return;
      }
      // Without address-space randomization, as scripts/wine-run.sh runs Wine and says why: else
      // about one start in some thousands ends at once ("failed to map the shared user data").
      const std::string setarch = FindOnPath("setarch");
      if (setarch.empty()) {
        why_ = "no setarch on PATH to run Wine without address-space randomization";
        return;
      }
      wine_ = {setarch, Machine(), UNRANDOMIZED, wine};
      argv = wine_;
      for (const auto& [name, value] : WineSettings()) {
        if (std::getenv(name.c_str()) == nullptr && !Sets(launch.setEnv, name)) {
          options_.setEnv.push_back(name + "=" + value);
        }
      }
      const std::filesystem::path buildPrefix =
          std::filesystem::path(path).parent_path() / BUILD_PREFIX;
      std::error_code unreadable;
      if (std::getenv("WINEPREFIX") == nullptr && !Sets(launch.setEnv, "WINEPREFIX") &&
          std::filesystem::is_directory(buildPrefix, unreadable)) {
        options_.setEnv.push_back("WINEPREFIX=" + std::filesystem::weakly_canonical(buildPrefix, unreadable).string());
      }
    }
    const std::string program =
        underWine_ && !launch.wineDesktop.empty() ? InDesktop(argv, launch.wineDesktop, path)
                                                  : path;
    if (!why_.empty()) return;
    argv.push_back(program);
    if (scale_.scale != UNSCALED && scale_.dpi == 0) {
      argv.insert(argv.end(), {SCALE_OPTION, std::to_string(scale_.scale)});
    }
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    if (OwnWineSession()) EndWineSession(options_.setEnv);
    // On Wayland the desktop's scale is the compositor's output's, set when its session began.
    if (scale_.scale != UNSCALED && scale_.dpi != 0 && !onWayland_ && !SetDesktopDensity()) {
      return;
    }
    pid_ = StartChild(argv, options_);
    if (pid_ <= 0) {
      why_ = "cannot start " + path + (underWine_ ? " under Wine" : "") + ": " +
             std::strerror(errno);
    }
  }

  ~XProgram() override {
    x_.reset();
    if (pid_ > 0 && status_ == TIMED_OUT) EndChild(pid_, SIGKILL, KILLED_TIMEOUT);
    if (density_) density_->SetResources(resourcesBefore_);
    std::string said;
    if (windowsDpiSet_) SetWindowsDpi(WINDOWS_DPI, said);
    if (OwnWineSession()) EndWineSession(options_.setEnv);
    std::remove(options_.stdoutPath.c_str());
    std::remove(options_.stderrPath.c_str());
    std::error_code ignored;
    if (!desktopFolder_.empty()) std::filesystem::remove_all(desktopFolder_, ignored);
  }

  bool WaitForWindow(std::chrono::milliseconds timeout, std::string& why) override {
    if (!why_.empty()) {
      why = why_;
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!Connect(std::min(deadline, std::chrono::steady_clock::now() + CONNECT_TIMEOUT))) {
      why = x_->Error();
      return false;
    }
    while (id_ == 0) {
      // In a desktop the window is a child of the desktop's, without a process of its own.
      id_ = onWayland_ ? FindOnWayland()
                       : x_->FindWindow(title_, FIND_STEP, inDesktop_ ? 0 : pid_);
      if (id_ != 0) break;
      if (!Running()) {
        why = "the program ended with status " + std::to_string(WaitForExit({})) +
              " before a window titled \"" + title_ + "\" appeared; " + Printed();
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        why = "no window titled \"" + title_ + "\" appeared; " + Printed();
        return false;
      }
    }
    return true;
  }

  std::string Title() override {
    if (id_ == 0 || inWeston_) return "";
    return onWayland_ ? FirstLine(AskCompositor(ipcSocket_, {"-t", "get_tree"},
                                                WaylandWindowFilter("\\(.name)")))
                      : x_->Title(id_);
  }

  void Click(Button b, int x, int y) override {
    if (id_ != 0) x_->Click(id_, ToX(b), DeviceX(x), DeviceY(y));
  }

  void Drag(Button b, int fromX, int fromY, int toX, int toY) override {
    if (id_ != 0) x_->Drag(id_, ToX(b), DeviceX(fromX), DeviceY(fromY), DeviceX(toX), DeviceY(toY));
  }

  void PressKey(const std::string& key) override {
    if (id_ == 0) return;
    const std::string control = CONTROL_PREFIX;
    const bool withControl = key.compare(0, control.size(), control) == 0 && key != control;
    x_->PressKey(id_, withControl ? key.substr(control.size()) : key, withControl);
  }

  Picture Capture() override {
    if (id_ == 0) return Picture();
    return onWayland_ ? Capture({0, 0, inOutput_.w, inOutput_.h}) : Blocks(x_->Capture(id_));
  }

  Picture Capture(const Rect& area) override {
    if (id_ == 0) return {};
    const int n = scale_.scale;
    return Blocks(x_->Capture(id_, {Origin().x + area.x * n, Origin().y + area.y * n, area.w * n,
                                    area.h * n}));
  }

  // On Wayland the compositor's own close request (xdg_toplevel.close), as its close control.
  void RequestClose() override {
    if (id_ == 0 || inWeston_) return;
    if (onWayland_) {
      AskCompositor(ipcSocket_, {"[pid=" + std::to_string(pid_) + "]", "kill"}, "");
    } else {
      x_->RequestClose(id_);
    }
  }

  bool Running() override {
    return status_ == TIMED_OUT && ChildRunning(pid_);
  }

  int WaitForExit(std::chrono::milliseconds timeout) override {
    if (pid_ <= 0 || status_ != TIMED_OUT) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
    if (Running()) return TIMED_OUT;
    status_ = WaitForChild(pid_, {});
    return status_;
  }

  std::string Stdout() override { return ReadFile(options_.stdoutPath); }
  std::string Stderr() override {
    std::string text = ReadFile(options_.stderrPath);
    if (underWine_) DropWineNotices(text);
    return text;
  }

  // A Wayland client is placed by the compositor and has no screen place of its own to tell;
  // in weston it is told as its place in the output (the output's frame round it included).
  std::optional<Rect> Placement() override {
    const std::optional<Rect> device = DevicePlacement();
    if (!device) return device;
    const int n = scale_.scale;
    return Rect{device->x / n, device->y / n, device->w / n, device->h / n};
  }

  std::optional<Rect> DevicePlacement() override {
    if (id_ != 0 && inWeston_) return inOutput_;
    if (id_ == 0 || onWayland_) return std::nullopt;
    return x_->GetGeometry(id_);
  }

  int Scale() const override { return scale_.scale; }

  void Disconnect() override {
    x_.reset();
    density_.reset();  // the display goes: nothing to put back
    id_ = 0;
  }

  int ProcessId() const override { return pid_; }

 private:
  // A copy of the .exe under a name of its own that Wine's settings run in the virtual desktop
  // `desktop` ("NAME,WIDTHxHEIGHT"), set with `wine` (argv so far) and regedit; its path.
  std::string InDesktop(const std::vector<std::string>& wine, const std::string& desktop,
                        const std::string& path) {
    const std::size_t comma = desktop.find(',');
    if (comma == std::string::npos) {
      why_ = "a Wine desktop is NAME,WIDTHxHEIGHT, not \"" + desktop + "\"";
      return "";
    }
    const std::filesystem::path folder = TempPath("kaprenia-desktop");
    const std::filesystem::path copy = folder / DESKTOP_PROGRAM;
    const std::filesystem::path settings = folder / "desktop.reg";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing,
                               failed);
    FILE* reg = std::fopen(settings.c_str(), "w");
    if (failed || reg == nullptr) {
      if (reg != nullptr) std::fclose(reg);
      why_ = "cannot copy " + path + " to " + copy.string();
      return "";
    }
    std::fprintf(reg,
                 "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\Explorer]\n"
                 "\"Desktop\"=\"%s\"\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"
                 "\"%s\"=\"%s\"\n",
                 DESKTOP_PROGRAM, desktop.substr(0, comma).c_str(), desktop.substr(0, comma).c_str(),
                 desktop.substr(comma + 1).c_str());
    std::fclose(reg);
    std::vector<std::string> regedit = wine;
    regedit.insert(regedit.end(), {"regedit", "/S", settings.string()});
    const int pid = StartChild(regedit, options_);
    if (pid <= 0 || WaitForChild(pid, REGEDIT_TIMEOUT) != 0) {
      why_ = "Wine's regedit did not take " + settings.string();
      return "";
    }
    desktopFolder_ = folder.string();
    inDesktop_ = true;
    return copy.string();
  }

  int Device(int point) const { return DevicePoint(point, scale_.scale); }

  // Where the drawing area begins in the window read: its place in the compositor's output on
  // Wayland (in the output's device pixels: sway's own rectangles are of its logical ones), else
  // the window's corner.
  Point Origin() const {
    if (!onWayland_) return {0, 0};
    return {inOutput_.x * scale_.scale, inOutput_.y * scale_.scale};
  }
  int DeviceX(int x) const { return Origin().x + Device(x); }
  int DeviceY(int y) const { return Origin().y + Device(y); }

  Picture Blocks(Picture device) const { return ReadBlocks(std::move(device), scale_.scale); }

  // The desktop's density for the scale, seen by the program from its start: Xft.dpi among the
  // X screen's resources, put back as they were at the end. The connection that set them stays
  // open meanwhile: a server whose last client leaves resets, and its resources go. A display
  // that cannot be reached is left to the program to fail on.
  bool SetDesktopDensity() {
    if (underWine_) {
      std::string said;
      if (!SetWindowsDpi(scale_.dpi, said)) {
        why_ = "Wine's reg did not set " + std::string(DESKTOP_KEY) + "\\" + DPI_VALUE +
               "; it said \"" + said + "\"";
        return false;
      }
      windowsDpiSet_ = true;
      return true;
    }
    density_ = std::make_unique<XSession>(display_);
    if (!density_->Ok()) {
      density_.reset();
      return true;
    }
    resourcesBefore_ = density_->Resources();
    density_->SetResources(resourcesBefore_.value_or("") + XFT_DPI +
                           std::to_string(scale_.dpi) + "\n");
    return true;
  }

  // The prefix's LogPixels, with Wine's reg in the program's environment, started as the
  // program is (a Wine started with address-space randomization may end at once). What reg said
  // on standard error goes into `said`.
  bool SetWindowsDpi(int dpi, std::string& said) {
    std::vector<std::string> reg = wine_;
    reg.insert(reg.end(), {"reg", "add", DESKTOP_KEY, "/v", DPI_VALUE, "/t", "REG_DWORD", "/d",
                           std::to_string(dpi), "/f"});
    ChildOptions quiet = options_;
    quiet.stdoutPath = NOWHERE;
    quiet.stderrPath = TempPath("kaprenia-wine-reg") + ".err";
    const int pid = StartChild(reg, quiet);
    const bool set = pid > 0 && WaitForChild(pid, REGEDIT_TIMEOUT) == 0;
    said = ReadFile(quiet.stderrPath);
    std::remove(quiet.stderrPath.c_str());
    return set;
  }

  // Xvfb refuses connections for a moment after its last client left: try again until `until`.
  bool Connect(std::chrono::steady_clock::time_point until) {
    if (x_ && x_->Ok()) return true;
    for (;;) {
      x_ = std::make_unique<XSession>(display_);
      if (x_->Ok() || std::chrono::steady_clock::now() >= until) return x_->Ok();
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
  }

  std::string Printed() {
    return "it printed \"" + Stdout() + "\" and on standard error \"" + Stderr() + "\"";
  }

  bool OwnWineSession() const { return underWine_ && !display_.empty(); }

  // jq's filter for the first xdg_shell window of the program's process in the compositor's
  // tree (never one through XWayland), printed as `format` says; only once the compositor has
  // put its frame round it (sway shows it first without, and a little higher).
  std::string WaylandWindowFilter(const std::string& format) const {
    return "[.. | objects | select(.pid? == " + std::to_string(pid_) +
           " and .shell? == \"xdg_shell\" and .visible? == true and .border? != \"none\")]"
           " | first | select(. != null) | \"" + format + "\"";
  }

  // The compositor's output window, once the program's window is in the compositor's tree: its
  // drawing area's place in that output is kept. 0 until then.
  WindowId FindOnWayland() {
    if (inWeston_) return FindInWeston();
    const std::string found = AskCompositor(
        ipcSocket_, {"-t", "get_tree"},
        WaylandWindowFilter("\\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) "
                            "\\(.window_rect.width) \\(.window_rect.height)"));
    std::istringstream place(found);
    Rect area;
    if (!(place >> area.x >> area.y >> area.w >> area.h)) {
      std::this_thread::sleep_for(FIND_STEP);
      return 0;
    }
    inOutput_ = area;
    return x_->FirstTopLevel(FIND_STEP);
  }

  // weston's output window, once a window of WIDTH x HEIGHT or more is shown in it on its
  // background (the colour of the output's far corner), in rows and columns mostly covered (the
  // cursor is not): the drawing area is at the bottom of it, as far from the bottom as from the
  // sides (a frame drawn by the client, a shadow all round and its title bar above). 0 until
  // then. Then the pointer is parked on the background.
  WindowId FindInWeston() {
    const WindowId output = x_->FirstTopLevel(FIND_STEP);
    if (output == 0) return 0;
    const Picture shown = x_->Capture(output);
    if (shown.Width() == 0 || shown.Height() == 0) return 0;
    const Pixel background = shown.Get(shown.Width() - 1, shown.Height() - 1);
    std::vector<int> inRow(shown.Height()), inColumn(shown.Width());
    for (int y = 0; y < shown.Height(); ++y) {
      for (int x = 0; x < shown.Width(); ++x) {
        if (shown.Get(x, y) == background) continue;
        ++inRow[y];
        ++inColumn[x];
      }
    }
    const auto covered = [](const std::vector<int>& counts, int most) {
      std::pair<int, int> span{-1, -1};
      for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
        if (counts[i] * 2 < most) continue;
        if (span.first < 0) span.first = i;
        span.second = i;
      }
      return span;
    };
    const auto [top, bottom] = covered(inRow, WIDTH);
    const auto [left, right] = covered(inColumn, HEIGHT);
    const int side = (right - left + 1 - WIDTH) / 2;
    if (top < 0 || left < 0 || side < 0 || bottom - top + 1 < HEIGHT + side) {
      std::this_thread::sleep_for(FIND_STEP);
      return 0;
    }
    inOutput_ = {left + side, bottom + 1 - side - HEIGHT, WIDTH, HEIGHT};
    ParkInWeston(output, shown.Width());
    return output;
  }

  // weston draws its pointer into its output where it last saw the X pointer, also after the
  // pointer has left the output, and that can be over the window (where the pointer was when
  // weston started). So the pointer is put into the output's top right corner, on the
  // background, and waited for there: once weston draws it there, it has drawn the window
  // without it. It enters from outside, as weston takes X pointer motion as moves from where
  // the pointer last entered its window. A compositor that draws no pointer is waited for in
  // vain, PARK_TIMEOUT long.
  void ParkInWeston(WindowId output, int outputWidth) {
    const Rect park{outputWidth - PARK_SIDE, PARK_SIDE, PARK_SIDE, PARK_SIDE};
    const Picture before = x_->Capture(output, park);
    x_->MoveTo(output, outputWidth, -1);
    x_->MoveTo(output, park.x, park.y);
    const auto deadline = std::chrono::steady_clock::now() + PARK_TIMEOUT;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!SamePixels(x_->Capture(output, park), before)) return;
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
  }

  bool underWine_;
  bool inWeston_ = false;  // on Wayland, in a weston session (no IPC: found by its pixels)
  bool onWayland_;
  std::string ipcSocket_;  // the compositor's IPC socket, on Wayland
  Rect inOutput_;          // the drawing area in the compositor's output, on Wayland
  std::string display_;
  std::string title_;
  ChildOptions options_;
  std::vector<std::string> wine_;  // how Wine is started, under setarch
  std::string why_;  // why it could not be started
  int pid_ = -1;
  int status_ = TIMED_OUT;  // its exit status, once it has been reaped
  std::unique_ptr<XSession> x_;
  WindowId id_ = 0;
  ScaleMode scale_;
  std::unique_ptr<XSession> density_;  // that set the desktop's density, to put it back
  bool windowsDpiSet_ = false;  // the prefix's LogPixels set, to be put back to Windows' own
  std::optional<std::string> resourcesBefore_;
  bool inDesktop_ = false;     // run in a Wine virtual desktop
  std::string desktopFolder_;  // the .exe's copy for it
};

}  // namespace

std::unique_ptr<Program> StartXProgram(const Launch& launch, XKind kind,
                                       const std::string& path) {
  return std::make_unique<XProgram>(launch, kind, path);
}

}  // namespace kaptest
