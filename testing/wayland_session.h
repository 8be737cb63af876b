// A Wayland session of a test's own (testing/wayland_session.sh: sway in an Xvfb of its own), to
// start the program in with Launch::waylandSession and to end under it.
#pragma once

#include <string>

namespace kaptest {

class WaylandSession {
 public:
  // Begins it (in `compositor`, the script's choice: empty for sway, "weston"); check Folder().
  explicit WaylandSession(const std::string& compositor = "");
  ~WaylandSession();  // ends what is left of it
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  const std::string& Folder() const { return folder_; }  // "" when it did not begin
  std::string Log() const;                               // the compositor's own
  std::string Compositor() const;  // the compositor's socket, as the program is given it
  // Ends the compositor with `signal`, and returns once it is gone.
  void EndCompositor(int signal);

 private:
  std::string Name() const;  // the compositor's, as the script names its files
  std::string compositor_;
  std::string folder_;
};

}  // namespace kaptest
