// Child processes for tests and tools: start a program with its own environment and output
// files, and wait for it with a timeout. No window system.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kaptest {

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
// Whether the child has not ended yet; it is not reaped.
bool ChildRunning(int pid);

// The path of `name` found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);
// The whole of a file, "" when it cannot be read.
std::string ReadFile(const std::string& path);
// A fresh path in the temporary folder, unique to this process: "<folder>/<stem>-<pid>-<n>".
std::string TempPath(const std::string& stem);
// This executable's own path, to run it again as a child.
std::string SelfPath();

}  // namespace kaptest
