// An X server of a test's own (Xvfb, at the tests' screen size), on a display number it picks
// itself: for a test that ends the server, or that needs one without some extension.
#pragma once

#include <string>
#include <vector>

namespace kaptest {

class PrivateXServer {
 public:
  // Starts Xvfb with `arguments` added, such as extensions to leave out ("-extension",
  // "MIT-SHM"), and waits until it takes clients. Check Name().
  explicit PrivateXServer(const std::vector<std::string>& arguments = {});
  ~PrivateXServer();  // ends the server if it still runs
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Name() const { return name_; }  // ":n"; "" when it did not start
  std::string Log() const;  // what Xvfb printed, or why it could not be started

  void End(int signal);  // ends the server by `signal`, waiting for it

 private:
  int pid_ = 0;
  std::string name_;
  std::string numberFile_;
  std::string logFile_;
  std::string startError_;
};

}  // namespace kaptest
