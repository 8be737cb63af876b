// The program in an X server: the Linux binary, or the .exe under Wine, which draws through the
// same X server. Started as a child whose output goes to files; its window found by title; input
// through XTest; pixels through XGetImage.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "program_view.h"
#include "targets.h"
#include "x_harness.h"

namespace kaptest {

namespace {

constexpr std::chrono::seconds CONNECT_TIMEOUT{10};  // while the X server resets between clients
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two looks while waiting
constexpr std::chrono::milliseconds FIND_STEP{100};  // looks for the window between two checks
                                                     // that the program still runs
constexpr const char* CONTROL_PREFIX = "ctrl+";

xharness::Button XButton(Button b) {
  return b == Button::LEFT ? xharness::Button::LEFT : xharness::Button::RIGHT;
}

Picture ToPicture(const xharness::RgbImage& image) {
  Picture picture(image.width, image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    Pixel* row = picture.Row(y);
    for (int x = 0; x < image.width; ++x) {
      const xharness::Rgb c = image.At(x, y);
      row[x] = MakePixel(c.red, c.green, c.blue);
    }
  }
  return picture;
}

class XProgram : public Program {
 public:
  XProgram(const Launch& launch, bool underWine, const std::string& path)
      : underWine_(underWine),
        display_(launch.display),
        title_(launch.windowTitle.empty() ? TITLE : launch.windowTitle) {
    static int started = 0;
    std::error_code noTemp;
    const std::string stem = (std::filesystem::temp_directory_path(noTemp) /
                              ("kaptest-" + std::to_string(getpid()) + "-" +
                               std::to_string(++started)))
                                 .string();
    options_.stdoutPath = stem + ".out";
    options_.stderrPath = stem + ".err";
    options_.setEnv = launch.setEnv;
    options_.unsetEnv = launch.unsetEnv;
    if (!display_.empty()) options_.setEnv.push_back("DISPLAY=" + display_);
    std::vector<std::string> argv;
    if (underWine) {
      const std::string wine = FindOnPath("wine");
      if (wine.empty()) {
        why_ = "no wine on PATH to run " + path;
        return;
      }
      argv.push_back(wine);
    }
    argv.push_back(path);
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    pid_ = xharness::StartChild(argv, options_);
    if (pid_ <= 0) why_ = "cannot start " + path;
  }

  ~XProgram() override {
    x_.reset();
    if (pid_ > 0 && status_ == TIMED_OUT) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(options_.stdoutPath.c_str());
    std::remove(options_.stderrPath.c_str());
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
      id_ = x_->FindWindow(title_, FIND_STEP);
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

  std::string Title() override { return id_ != 0 ? x_->Title(id_) : ""; }

  void Click(Button b, int x, int y) override {
    if (id_ != 0) x_->Click(id_, XButton(b), x, y);
  }

  void Drag(Button b, int fromX, int fromY, int toX, int toY) override {
    if (id_ != 0) x_->Drag(id_, XButton(b), fromX, fromY, toX, toY);
  }

  void PressKey(const std::string& key) override {
    if (id_ == 0) return;
    const std::string control = CONTROL_PREFIX;
    const bool withControl = key.compare(0, control.size(), control) == 0 && key != control;
    x_->PressKey(id_, withControl ? key.substr(control.size()) : key, withControl);
  }

  Picture Capture() override { return id_ != 0 ? ToPicture(x_->Capture(id_)) : Picture(); }

  Picture Capture(const Rect& area) override {
    return id_ != 0 ? ToPicture(x_->Capture(id_, {area.x, area.y, area.w, area.h})) : Picture();
  }

  void RequestClose() override {
    if (id_ != 0) x_->RequestClose(id_);
  }

  bool Running() override {
    if (pid_ <= 0 || status_ != TIMED_OUT) return false;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  int WaitForExit(std::chrono::milliseconds timeout) override {
    if (pid_ <= 0 || status_ != TIMED_OUT) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
    if (Running()) return TIMED_OUT;
    status_ = xharness::WaitForChild(pid_, {});
    return status_;
  }

  std::string Stdout() override { return ReadFile(options_.stdoutPath); }
  std::string Stderr() override { return ReadFile(options_.stderrPath); }
  bool ExactGlyphs() const override { return !underWine_; }

  std::optional<Rect> Placement() override {
    if (id_ == 0) return std::nullopt;
    const xharness::Geometry g = x_->GetGeometry(id_);
    return Rect{g.x, g.y, g.width, g.height};
  }

  int ProcessId() const override { return pid_; }

 private:
  // Xvfb refuses connections for a moment after its last client left: try again until `until`.
  bool Connect(std::chrono::steady_clock::time_point until) {
    if (x_ && x_->Ok()) return true;
    for (;;) {
      x_ = std::make_unique<xharness::XSession>(display_);
      if (x_->Ok() || std::chrono::steady_clock::now() >= until) return x_->Ok();
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
  }

  std::string Printed() {
    return "it printed \"" + Stdout() + "\" and on standard error \"" + Stderr() + "\"";
  }

  bool underWine_;
  std::string display_;
  std::string title_;
  xharness::ChildOptions options_;
  std::string why_;  // why it could not be started
  int pid_ = -1;
  int status_ = TIMED_OUT;  // its exit status, once it has been reaped
  std::unique_ptr<xharness::XSession> x_;
  xharness::WindowId id_ = 0;
};

}  // namespace

std::unique_ptr<Program> StartXProgram(const Launch& launch, bool underWine,
                                       const std::string& path) {
  return std::make_unique<XProgram>(launch, underWine, path);
}

}  // namespace kaptest
