// A test's own Wayland session, begun and ended by the script that begins the suites' one.
#include "wayland_session.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"
#include "device_scale.h"

namespace kaptest {

namespace {

constexpr const char* SCRIPT = KAPRENIA_WAYLAND_SESSION_SCRIPT;  // testing/wayland_session.sh
constexpr const char* COMPOSITOR_VARIABLE = "KAPRENIA_WAYLAND_COMPOSITOR";  // the script's
constexpr const char* OUTPUT_SCALE_VARIABLE = "KAPRENIA_WAYLAND_OUTPUT_SCALE";  // the script's
constexpr std::chrono::seconds SCRIPT_TIMEOUT{30};
constexpr std::chrono::seconds GONE_TIMEOUT{20};
constexpr std::chrono::milliseconds LOOK_AGAIN{10};

bool Run(const std::string& step, const std::string& folder, const std::string& compositor) {
  ChildOptions options;
  if (!compositor.empty()) {
    options.setEnv.push_back(std::string(COMPOSITOR_VARIABLE) + "=" + compositor);
  }
  options.stdoutPath = folder + ".out";
  options.stderrPath = folder + ".err";
  // In the scaled mode the compositor's output is at the tests' scale, as the suites' session.
  const int scale = TestScaleMode().scale;
  if (scale != UNSCALED) {
    options.setEnv.push_back(std::string(OUTPUT_SCALE_VARIABLE) + "=" + std::to_string(scale));
  }
  const int pid = StartChild({"/bin/bash", SCRIPT, step, folder}, options);
  const bool ran = pid > 0 && WaitForChild(pid, SCRIPT_TIMEOUT) == 0;
  std::remove(options.stdoutPath.c_str());
  std::remove(options.stderrPath.c_str());
  return ran;
}

}  // namespace

WaylandSession::WaylandSession(const std::string& compositor) : compositor_(compositor) {
  const std::string folder = TempPath("kaprenia-wayland-session");
  if (Run("begin", folder, compositor_)) folder_ = folder;
}

WaylandSession::~WaylandSession() {
  if (folder_.empty()) return;
  Run("end", folder_, compositor_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string WaylandSession::Name() const { return compositor_.empty() ? "sway" : compositor_; }

std::string WaylandSession::Log() const { return ReadFile(folder_ + "/" + Name() + ".log"); }

std::string WaylandSession::Compositor() const { return folder_ + "/run/wayland-1"; }

void WaylandSession::EndCompositor(int signal) {
  const int pid = std::atoi(ReadFile(folder_ + "/" + Name() + ".pid").c_str());
  if (pid <= 0) return;
  kill(pid, signal);
  // Not our child (the script started it): gone when its /proc entry is.
  const std::filesystem::path entry = "/proc/" + std::to_string(pid);
  const auto deadline = std::chrono::steady_clock::now() + GONE_TIMEOUT;
  std::error_code ignored;
  while (std::filesystem::exists(entry, ignored) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(LOOK_AGAIN);
  }
}

}  // namespace kaptest
