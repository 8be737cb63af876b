// fork/exec with an environment and output files made before the fork, waitpid with a timeout.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace kaptest {

namespace {

constexpr std::chrono::milliseconds LOOK_AGAIN_AFTER{10};  // while waiting for a child
// Exit status of a child whose program could not be started.
constexpr int EXEC_FAILED_STATUS = 127;
// Added to the signal number for a child ended by a signal, as shells report it.
constexpr int SIGNALLED_STATUS_BASE = 128;
constexpr mode_t OUTPUT_MODE = 0644;  // rw-r--r--

// True for an entry "NAME=..." of the environment whose name is `name`.
bool NamesVariable(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

int OpenOutput(const std::string& path) {
  return path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OUTPUT_MODE);
}

}  // namespace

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

  const int outFd = OpenOutput(options.stdoutPath);
  const int errFd = OpenOutput(options.stderrPath);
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

bool ChildRunning(int pid) {
  siginfo_t info{};
  return pid > 0 &&
         waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempPath(const std::string& stem) {
  static int made = 0;
  std::error_code none;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(none);
  return (folder / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++made)))
      .string();
}

std::string SelfPath() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : "";
}

}  // namespace kaptest
