// The display of the tests and of the null backend: keeps what it was asked to show and replays
// queued messages.
#include "headless_display.h"

#include <algorithm>

HeadlessDisplay::HeadlessDisplay(int width, int height) : shown_(width, height, 0) {}

namespace {

// Pixels in `area` where the two pictures differ.
int Differences(const Picture& a, const Picture& b, const Rect& area) {
  const Rect inside = Intersect(Intersect(area, a.Bounds()), b.Bounds());
  int count = 0;
  for (int y = inside.y; y < inside.Bottom(); ++y) {
    for (int x = inside.x; x < inside.Right(); ++x) count += a.Row(y)[x] != b.Row(y)[x];
  }
  return count;
}

}  // namespace

void HeadlessDisplay::Show(const Picture& picture, std::span<const Rect> areas) {
  if (&picture != source_) {
    source_ = &picture;
    unread_ = {};
  }
  lastArea_ = {};
  lastAreas_.clear();
  for (const Rect& area : areas) {
    const Rect clipped = Intersect(Intersect(area, picture.Bounds()), shown_.Bounds());
    // What the picture shows anew where an earlier Show may still be reading it was changed
    // under that reading.
    torn_ += Differences(picture, shown_, Intersect(clipped, unread_));
    for (int y = clipped.y; y < clipped.Bottom(); ++y) {
      std::copy(picture.Row(y) + clipped.x, picture.Row(y) + clipped.Right(),
                shown_.Row(y) + clipped.x);
    }
    lastArea_ = Union(lastArea_, clipped);
    lastAreas_.push_back(clipped);
  }
  unread_ = Union(unread_, lastArea_);
  ++shows_;
  if (onShow_) onShow_(shows_);
}

void HeadlessDisplay::Settle(const Rect& area) {
  if (Intersect(area, unread_).Empty()) return;
  if (source_ != nullptr) torn_ += Differences(*source_, shown_, unread_);
  unread_ = {};
}

DisplayEvent HeadlessDisplay::Poll(bool) {
  ++polls_;
  if (pending_.empty()) return {};
  const DisplayEvent event = pending_.front();
  pending_.pop_front();
  return event;
}

void HeadlessDisplay::QueueRelease(clicktype button, int x, int y) {
  pending_.push_back({DisplayEvent::RELEASE, {button, x, y}, {}});
}
