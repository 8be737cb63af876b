// A display with no window system behind it, for tests: it keeps a copy of everything shown,
// counts the updates, and delivers messages that the test queues, one per poll, in order. Like a
// display that reads the picture after Show returns, it holds every area shown as still being
// read until a Settle that meets it, and counts the pixels that changed there meanwhile.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "display.h"

class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay(int width, int height);

  void SetTitle(const std::string& title) override { title_ = title; }
  using Display::Show;
  void Show(const Picture& picture, std::span<const Rect> areas) override;
  void Settle(const Rect& area) override;
  DisplayEvent Poll(bool now) override;  // every poll asks

  // Queue messages as the window system would deliver them.
  void QueueRelease(clicktype button, int x, int y);
  void QueueKey(int code, bool control = false) {
    pending_.push_back({DisplayEvent::KEY, {}, {code, control}});
  }
  void QueueExpose() { pending_.push_back({DisplayEvent::EXPOSED, {}, {}}); }
  void QueueClose() { pending_.push_back({DisplayEvent::CLOSE, {}, {}}); }
  int PendingMessages() const { return static_cast<int>(pending_.size()); }

  // Called after every Show with the number of shows so far: lets a test act at a given moment
  // of a run (queue a click after generation g, or throw to leave an endless loop).
  void OnShow(std::function<void(int shows)> hook) { onShow_ = std::move(hook); }

  const std::string& Title() const { return title_; }
  const Picture& Shown() const { return shown_; }  // what a viewer would see
  int Shows() const { return shows_; }
  // The bounds of the areas of the last update, and the areas themselves.
  const Rect& LastShownArea() const { return lastArea_; }
  const std::vector<Rect>& LastShownAreas() const { return lastAreas_; }
  int Polls() const { return polls_; }
  // Pixels of the shown picture that changed while a display could still be reading them (shown
  // and not settled since), as far as found by the last Show or Settle.
  int TornPixels() const { return torn_; }

 private:
  std::string title_;
  Picture shown_;
  int shows_ = 0;
  int polls_ = 0;
  Rect lastArea_;
  std::vector<Rect> lastAreas_;
  const Picture* source_ = nullptr;  // the picture last shown
  Rect unread_;                      // shown and not settled since
  int torn_ = 0;
  std::deque<DisplayEvent> pending_;
  std::function<void(int)> onShow_;
};
