// The window kit's calls: pen, brush and font state, the off-screen picture and its changed
// region, the click queue, and the message handling that feeds it. Pixels are painted by
// picture.cpp, text by the platform's text engine (font.h); the display backend only shows
// regions and hands over messages.
#include "window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "backend.h"
#include "display.h"
#include "font.h"

namespace {

// FlushMouseQueue reads the window system dry, but never for ever.
constexpr int MAX_MESSAGES_PER_FLUSH = 100000;

// The font of text drawn before any SetFont.
constexpr int DEFAULT_FONT_SIZE = 16;              // cell height in pixels
constexpr int DEFAULT_FONT_STYLE = 0;              // regular
constexpr fontfamily DEFAULT_FONT_FAMILY = SWISS;  // a sans-serif face

// The kind under which every failure to get a font is told, once.
constexpr const char* FONT_FAILURE = "font";

// Status when the window's close control is used: the same as the program's own end.
constexpr int CLOSED_STATUS = 1;

}  // namespace

window::window(std::unique_ptr<Display> display, int width, int height)
    : display_(std::move(display)),
      fonts_(OpenTextEngine()),
      width_(width),
      height_(height) {
  OpenScreen();
}

void window::OpenScreen() {
  display_->TellFailuresTo([this](const std::string& what) { ReportFatal(what, what); });
  Pixel* memory = display_->ScreenMemory(width_, height_);
  if (memory != nullptr) {
    screen_ = Picture::Over(memory, width_, height_);
    FillArea(screen_, screen_.Bounds(), ToPixel(WHITE));
  } else {
    screen_ = Picture(width_, height_, ToPixel(WHITE));
  }
  ShowScreen(screen_.Bounds());
}

window::~window() = default;

void window::ChangeTitle(const std::string& title) {
  HandleOneMessage();
  display_->SetTitle(title);
}

void window::SetIcons(const std::vector<Picture>& icons) {
  HandleOneMessage();
  display_->SetIcons(icons);
}

bool window::SetBuffering(bool on) {
  HandleOneMessage();
  const bool previous = buffering_;
  CloseRow();
  row_ = {};  // its pixels may be about to go
  if (on && !buffering_) {
    // The screen may show anything drawn before; the first update must show all of the new
    // white picture, not only what is drawn on it.
    offscreen_ = Picture(width_, height_, ToPixel(WHITE));
    dirty_.Add(offscreen_.Bounds());
  } else if (!on && buffering_) {
    offscreen_ = Picture();
    dirty_ = {};
  }
  buffering_ = on;
  return previous;
}

void window::UpdateBuffer() {
  HandleOneMessage();
  CloseRow();
  if (!buffering_ || dirty_.Empty()) return;
  const Rect changed = dirty_.Area();
  dirty_ = {};
  display_->Settle(changed);
  // Only the rows that differ from the screen are copied and shown, in bands of neighbouring
  // rows: a figure's first row and the panel far below it do not send the old figure between.
  // Drawing that changed nothing still makes an update, of no area.
  bands_.clear();
  int bandTop = -1;
  for (int y = changed.y; y <= changed.Bottom(); ++y) {
    if (y < changed.Bottom()) {
      const Pixel* drawn = offscreen_.Row(y) + changed.x;
      Pixel* shown = screen_.Row(y) + changed.x;
      if (!std::equal(drawn, drawn + changed.w, shown)) {
        std::copy(drawn, drawn + changed.w, shown);
        if (bandTop < 0) bandTop = y;
        continue;
      }
    }
    if (bandTop >= 0) {
      bands_.push_back({changed.x, bandTop, changed.w, y - bandTop});
      bandTop = -1;
    }
  }
  display_->Show(screen_, bands_);
  YieldEachFrame();
}

clicktype window::GetMouseClick(int& x, int& y) {
  HandleOneMessage();
  if (clicks_.empty()) {
    x = -1;
    y = -1;
    return NO_CLICK;
  }
  const Click click = clicks_.front();
  clicks_.pop_front();
  x = click.x;
  y = click.y;
  return click.type;
}

void window::FlushMouseQueue() {
  for (int i = 0; i < MAX_MESSAGES_PER_FLUSH; ++i) {
    const DisplayEvent event = display_->Poll(true);
    if (event.kind == DisplayEvent::NOTHING) break;
    if (event.kind == DisplayEvent::EXPOSED) ShowScreen(screen_.Bounds());
    if (event.kind == DisplayEvent::CLOSE) std::exit(CLOSED_STATUS);
  }
  clicks_.clear();
}

void window::BindKey(const Key& key, clicktype type, int x, int y) {
  keyClicks_[{key.code, key.control}] = Click{type, x, y};
  display_->BindKey(key);
}

void window::DescribeKeys(const KeyLegend& legend) { display_->DescribeKeys(legend); }

void window::SetFont(int size, int style, fontfamily family, const std::string& name) {
  HandleMessageNowAndThen();
  fontAsked_ = true;
  std::string error;
  if (!fonts_->Select(size, style, family, name, error)) ReportFatal(FONT_FAILURE, error);
}

void window::DrawRectangle(int x1, int y1, int x2, int y2, drawstyle style, int cornerWidth,
                           int cornerHeight) {
  HandleMessageNowAndThen();
  if (style == NONE) return;
  if (style != FILLED && style != FRAME) {
    const std::string what = "rectangle style " + std::to_string(style) + " is not supported";
    ReportFatal(what, what);
    return;
  }
  if (cornerWidth != 0 || cornerHeight != 0) {
    const std::string what = "rectangles with rounded corners are not supported";
    ReportFatal(what, what);
    return;
  }
  Touched(PaintRectangle(Target(), x1, y1, x2, y2, pen_, style == FILLED ? &brush_ : nullptr));
}

void window::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, drawstyle style) {
  HandleMessageNowAndThen();
  if (style == NONE) return;
  if (style != FILLED && style != FRAME) {
    const std::string what = "triangle style " + std::to_string(style) + " is not supported";
    ReportFatal(what, what);
    return;
  }
  for (int v : {x1, y1, x2, y2, x3, y3}) {
    if (!TriangleCoordinateOk(v)) {
      const std::string what =
          "triangle corners beyond " + std::to_string(MAX_TRIANGLE_COORDINATE) + " are not drawn";
      ReportFatal(what, what);
      return;
    }
  }
  Touched(
      PaintTriangle(Target(), x1, y1, x2, y2, x3, y3, pen_, style == FILLED ? &brush_ : nullptr));
}

void window::DrawString(int x, int y, const std::string& text) {
  HandleMessageNowAndThen();
  if (!fontAsked_) SetFont(DEFAULT_FONT_SIZE, DEFAULT_FONT_STYLE, DEFAULT_FONT_FAMILY);
  TextMask mask;
  std::string error;
  if (!fonts_->Render(text, mask, error)) {
    // Without a font every text fails alike: that is one failure, already told by SetFont.
    ReportFatal(fonts_->SelectedFace().empty() ? FONT_FAILURE : error, error);
    return;
  }
  Touched(
      BlendMask(Target(), x, y, mask.coverage.data(), mask.width, mask.height, mask.width, pen_));
}

void window::DrawInteger(int x, int y, long number) { DrawString(x, y, std::to_string(number)); }

void window::Touched(const Rect& area) {
  if (area.Empty()) return;
  if (buffering_) {
    dirty_.Add(area);
  } else {
    ShowScreen(area);
  }
}

void window::HandleOneMessage() {
  const DisplayEvent event = display_->Poll(false);
  switch (event.kind) {
    case DisplayEvent::RELEASE: clicks_.push_back(event.click); break;
    case DisplayEvent::KEY: {
      const auto bound = keyClicks_.find({event.key.code, event.key.control});
      if (bound != keyClicks_.end()) clicks_.push_back(bound->second);
      break;
    }
    case DisplayEvent::EXPOSED: ShowScreen(screen_.Bounds()); break;
    case DisplayEvent::CLOSE: std::exit(CLOSED_STATUS);
    case DisplayEvent::NOTHING:
    case DisplayEvent::OTHER: break;
  }
}

Picture& window::Target() {
  if (buffering_) return offscreen_;
  display_->Settle(screen_.Bounds());
  return screen_;
}

void window::DrawPixelElsewhere(int x, int y) {
  HandleMessageNowAndThen();
  if (!buffering_) {
    DrawScreenPixel(x, y);
    return;
  }
  if (!offscreen_.Contains(x, y)) return;
  if (row_.width == 0 || y != row_.y) {
    CloseRow();
    row_.pixels = offscreen_.Row(y);
    row_.y = y;
    row_.width = offscreen_.Width();
  }
  row_.pixels[x] = pen_;
  row_.left = std::min(row_.left, x);
  row_.right = std::max(row_.right, x + 1);
  row_.counted = row_.right;  // this call is counted already
  LimitRow();
}

void window::CloseRow() {
  callsUntilMessage_ -= row_.right - row_.counted;
  if (row_.left < row_.right) dirty_.Add({row_.left, row_.y, row_.right - row_.left, 1});
  row_.left = Changed::NOWHERE;
  row_.right = -Changed::NOWHERE;
  row_.counted = row_.right;
  row_.stop = 0;
}

// The inline way never takes the count to 0: the call that does is the out-of-line way's.
void window::LimitRow() {
  row_.stop = row_.right < 0 ? 0 : std::min(row_.width, row_.right + callsUntilMessage_ - 1);
}

void window::HandleMessageNowAndThen() {
  callsUntilMessage_ -= row_.right - row_.counted;  // the pixels drawn inline along the row
  row_.counted = row_.right;
  if (--callsUntilMessage_ <= 0) {
    callsUntilMessage_ = DRAWING_CALLS_PER_MESSAGE;
    HandleOneMessage();
  }
  LimitRow();
}

void window::DrawScreenPixel(int x, int y) {
  if (!screen_.Contains(x, y)) return;
  const Rect pixel{x, y, 1, 1};
  display_->Settle(pixel);
  screen_.Set(x, y, pen_);
  ShowScreen(pixel);
}

void window::ShowScreen(const Rect& area) { display_->Show(screen_, area); }

void window::ReportFatal(const std::string& kind, const std::string& what) {
  if (!reported_.insert(kind).second) return;  // each kind of failure once
  std::printf("Fatal Error: %s\n", what.c_str());
  std::fflush(stdout);
}
