// The narrow seam between the window kit and whatever shows its picture: a backend's window
// (backend.h's OpenDisplay), or the headless display of the tests (headless/). A display only
// shows regions of a finished picture and hands over the window system's messages one at a time;
// it never draws.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "kit.h"
#include "picture.h"

// One message from the window system, reduced to what the kit acts on.
struct DisplayEvent {
  enum Kind {
    NOTHING,  // no message was pending
    RELEASE,  // a mouse button was released: `click` holds it
    KEY,      // a key was pressed: `key` holds it
    EXPOSED,  // the window's picture was lost (uncovered, restored): show it all again
    CLOSE,    // the user asked the window system to close the window
    OTHER,    // a message that needed no action from the kit
  };
  Kind kind = NOTHING;
  Click click;
  Key key;
};

class Display {
 public:
  virtual ~Display() = default;
  virtual void SetTitle(const std::string& title) = 0;
  // The pictures that stand for the window in a task bar or a window switcher, one per size;
  // a display without icons ignores them.
  virtual void SetIcons(std::span<const Picture> /*icons*/) {}
  // Copies `areas` of `picture` (the window-sized screen picture) to the visible window, as one
  // update. The display may go on reading the picture after it returns, until Settle.
  virtual void Show(const Picture& picture, std::span<const Rect> areas) = 0;
  void Show(const Picture& picture, const Rect& area) { Show(picture, {&area, 1}); }
  // Called before `area` of the screen picture changes: returns once the display no longer
  // reads that area for an earlier Show.
  virtual void Settle(const Rect& /*area*/) {}
  // Memory for the window's screen picture that Show takes faster than any other (width *
  // height pixels, kept as long as the display), or null for a picture of the window's own.
  virtual Pixel* ScreenMemory(int /*width*/, int /*height*/) { return nullptr; }
  // Takes at most one pending message from the window system. Never waits. A backend may keep
  // asking the window system cheap by asking it only now and then; with `now` it asks at once,
  // so that NOTHING means that nothing is pending.
  virtual DisplayEvent Poll(bool now) = 0;
  // A key the program acts on. A display that shares its keys with others (a browser's page,
  // whose other keys are the browser's shortcuts) takes only these; a window ignores it.
  virtual void BindKey(const Key& /*key*/) {}
  // The bound keys as a user reads them. A display with room for words beside its picture (a
  // page, under its canvas) shows them; a window ignores them.
  virtual void DescribeKeys(std::span<const KeyLegendPiece> /*legend*/) {}

  // Where the display tells a call of the window system that failed and what it could not do
  // (the picture not shown): the kit prints it as a failed drawing operation and carries on.
  using FailureTeller = std::function<void(const std::string& what)>;
  void TellFailuresTo(FailureTeller tell) { tell_ = std::move(tell); }

 protected:
  void TellFailure(const std::string& what) const {
    if (tell_) tell_(what);
  }

 private:
  FailureTeller tell_;
};
