#include "win32_frame.h"

#include <algorithm>

namespace {

// `from` moved into first .. first + room - size, or to `first` when there is no such room.
int MovedIn(int from, int first, int room, int size) {
  return std::max(first, std::min(from, first + room - size));
}

}  // namespace

Rect PlaceFrame(int askedX, int askedY, int frameWidth, int frameHeight, const Rect& work) {
  return {MovedIn(askedX, work.x, work.w, frameWidth), MovedIn(askedY, work.y, work.h, frameHeight),
          frameWidth, frameHeight};
}
