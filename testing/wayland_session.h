// A Wayland session of a test's own (testing/wayland_session.sh: sway in an Xvfb of its own), to
// start the program in with Launch::waylandSession and to end under it.
#pragma once

#include <string>

namespace kaptest {

class WaylandSession {
 public:
  WaylandSession();   // begins it; check Folder()
  ~WaylandSession();  // ends what is left of it
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  const std::string& Folder() const { return folder_; }  // "" when it did not begin
  std::string Log() const;                               // sway's own
  std::string Compositor() const;  // the compositor's socket, as the program is given it
  // Ends the compositor with `signal`, and returns once it is gone.
  void EndCompositor(int signal);

 private:
  std::string folder_;
};

}  // namespace kaptest
