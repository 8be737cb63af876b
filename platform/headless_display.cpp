// The display of the tests: keeps what it was asked to show and replays queued messages.
#include "headless_display.h"

#include <algorithm>

// Show copies pixels into shown_, which starts zeroed, while QueueRelease appends to pending_ and
// Poll takes from its front, so releases come back in order.
HeadlessDisplay::HeadlessDisplay(int width, int height) : shown_(width, height, 0) {}

void HeadlessDisplay::Show(const Picture& picture, const Rect& area) {
  // Clipped to both pictures, whose sizes may differ, so the row copies stay inside each.
  const Rect clipped = Intersect(Intersect(area, picture.Bounds()), shown_.Bounds());
  for (int y = clipped.y; y < clipped.Bottom(); ++y) {
    std::copy(picture.Row(y) + clipped.x, picture.Row(y) + clipped.Right(),
              shown_.Row(y) + clipped.x);
  }
  lastArea_ = clipped;
  ++shows_;
  // Runs last, so the hook finds the new pixels, area and count in place.
  if (onShow_) onShow_(shows_);
}

DisplayEvent HeadlessDisplay::Poll(bool) {
  ++polls_;
  if (pending_.empty()) return {};
  const DisplayEvent event = pending_.front();
  pending_.pop_front();
  return event;
}

void HeadlessDisplay::QueueRelease(clicktype button, int x, int y) {
  pending_.push_back({DisplayEvent::RELEASE, {button, x, y}});
}
