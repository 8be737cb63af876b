/*
 * Runs a private Xvfb as a child process and learns from a temporary file which display number it
 * took. The constructor blocks until that number arrives or the time is up, and reports failure
 * only by leaving the name empty. The destructor ends the child if End has not, then removes both
 * temporary files.
 */
#include "private_x_server.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "child_process.h"
#include "screen.h"

namespace kaptest {
namespace {

constexpr std::chrono::seconds CONNECT_TIMEOUT{10};  // for the server to take clients
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two looks for its number

}  // namespace

PrivateXServer::PrivateXServer(const std::vector<std::string>& arguments) {
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    startError_ = "no Xvfb on the PATH";
    return;
  }
  numberFile_ = TempPath("kaprenia-xvfb-display");
  logFile_ = TempPath("kaprenia-xvfb-log");
  ChildOptions options;
  options.stdoutPath = numberFile_;  // -displayfd 1: the number, once it accepts clients
  options.stderrPath = logFile_;
  std::vector<std::string> command = {xvfb, "-displayfd", "1",         "-screen",
                                      "0",  XVFB.text,    "-nolisten", "tcp"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  pid_ = StartChild(command, options);
  if (pid_ <= 0) startError_ = "cannot start " + xvfb + ": " + std::strerror(errno);
  const auto deadline = std::chrono::steady_clock::now() + CONNECT_TIMEOUT;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    const std::string number = ReadFile(numberFile_);
    // The newline marks the number as complete: without this check, a look that caught only "1" of
    // "12\n" would give ":1", another display.
    if (!number.empty() && number.back() == '\n') {
      name_ = ":" + number.substr(0, number.size() - 1);
      return;
    }
    std::this_thread::sleep_for(LOOK_AGAIN);
  }
}

PrivateXServer::~PrivateXServer() {
  if (pid_ > 0) WaitForChild(pid_, std::chrono::milliseconds{0});  // kills it if it still runs
  if (!numberFile_.empty()) std::remove(numberFile_.c_str());
  if (!logFile_.empty()) std::remove(logFile_.c_str());
}

std::string PrivateXServer::Log() const {
  // After a timeout startError_ is empty too, so the caller gets Xvfb's own output.
  return startError_.empty() ? ReadFile(logFile_) : startError_;
}

void PrivateXServer::End(int signal) {
  EndChild(pid_, signal, END_TIMEOUT);
  // Keeps the destructor from waiting on a process already ended, whose id the system may have
  // reused.
  pid_ = 0;
}

}  // namespace kaptest
