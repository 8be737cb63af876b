// The window's behaviour on the headless display: the click queue (first in first out, -1, -1
// when empty, flush), one message handled per call, messages taken now and then by long runs of
// drawing calls (buffered pixels at the same calls as pixels shown at once), buffering (nothing
// shown before UpdateBuffer, a white start, only the changed region shown, single pixels in any
// order, an expose repaints all, unbuffered drawing shown at once, never a change where the
// display may still read), the previous settings returned by SetBuffering, SetPen and SetBrush,
// and the close message ending the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include "headless_window.h"

namespace {

using namespace kaptest;

constexpr int WIDTH = 50;
constexpr int HEIGHT = 20;

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() : headless_(WIDTH, HEIGHT) {}
  window& w() { return headless_.w; }
  HeadlessDisplay& display() { return headless_.display; }
  TestWindow headless_;
};

// ---- The click queue ----

Click Take(window& w) {
  int x = 12345;  // must be overwritten, also when no click is queued
  int y = 12345;
  const clicktype type = w.GetMouseClick(x, y);
  return {type, x, y};
}

TEST_F(WindowTest, ClicksComeOutInTheOrderOfReleaseWithTheirPoints) {
  const std::vector<Click> released = {
      {LEFT_CLICK, 10, 510},  {RIGHT_CLICK, 0, 0},   {LEFT_CLICK, 10, 510},
      {LEFT_CLICK, -20, 900}, {RIGHT_CLICK, 49, 19},
  };
  for (const Click& r : released) display().QueueRelease(r.type, r.x, r.y);
  for (const Click& r : released) EXPECT_EQ(Take(w()), r);
  EXPECT_EQ(Take(w()), (Click{NO_CLICK, -1, -1}));
  EXPECT_EQ(Take(w()), (Click{NO_CLICK, -1, -1}));
}

TEST_F(WindowTest, EmptyQueueGivesNoClickAndMinusOnes) {
  EXPECT_EQ(Take(w()), (Click{NO_CLICK, -1, -1}));
}

TEST_F(WindowTest, FlushDropsQueuedAndPendingClicks) {
  for (int i = 0; i < 4; ++i) display().QueueRelease(LEFT_CLICK, i, i);
  w().UpdateBuffer();  // one release moves into the window's queue, three stay pending
  ASSERT_EQ(display().PendingMessages(), 3);
  w().FlushMouseQueue();
  EXPECT_EQ(display().PendingMessages(), 0);
  EXPECT_EQ(Take(w()), (Click{NO_CLICK, -1, -1}));
  display().QueueRelease(RIGHT_CLICK, 7, 8);
  EXPECT_EQ(Take(w()), (Click{RIGHT_CLICK, 7, 8})) << "clicks after the flush still count";
}

// ---- Message handling ----

struct CallCase {
  const char* name;
  std::function<void(window&)> call;
};

class OneMessagePerCallTest : public WindowTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(OneMessagePerCallTest, HandlesExactlyOnePendingMessage) {
  w().SetBuffering(true);
  for (int i = 0; i < 3; ++i) display().QueueRelease(LEFT_CLICK, i, 2 * i);
  GetParam().call(w());
  EXPECT_EQ(display().PendingMessages(), 2);
  GetParam().call(w());
  EXPECT_EQ(display().PendingMessages(), 1);
}

const CallCase ONE_MESSAGE_CALLS[] = {
    {"GetMouseClick",
     [](window& w) {
       int x, y;
       w.GetMouseClick(x, y);
     }},
    {"UpdateBuffer", [](window& w) { w.UpdateBuffer(); }},
    {"ChangeTitle", [](window& w) { w.ChangeTitle("title"); }},
    {"SetBuffering", [](window& w) { w.SetBuffering(true); }},
};

INSTANTIATE_TEST_SUITE_P(Calls, OneMessagePerCallTest, ::testing::ValuesIn(ONE_MESSAGE_CALLS),
                         CaseName());

TEST_F(WindowTest, MessagesAreHandledOnlyInsideCalls) {
  display().QueueRelease(LEFT_CLICK, 1, 2);
  const int polls = display().Polls();
  Pause(1);
  EXPECT_EQ(display().Polls(), polls) << "Pause handles no message";
  EXPECT_EQ(w().GetWidth(), WIDTH);
  EXPECT_EQ(w().GetHeight(), HEIGHT);
  EXPECT_EQ(display().Polls(), polls) << "nor do GetWidth and GetHeight";
  EXPECT_EQ(display().PendingMessages(), 1);
}

// A run's pixel calls: pen and brush from fractions, then the pixel.
void PlotRow(window& w, int y) {
  for (int x = 0; x < WIDTH; ++x) {
    w.SetPen(1.0, 0.0, 1.0, 1);
    w.SetBrush(1.0, 0.0, 1.0);
    w.DrawPixel(x, y);
  }
}

// A long stretch of drawing calls, shown at once or buffered, still takes the pending messages,
// in order, and polls the window system all along, but far less often than once a call.
TEST_F(WindowTest, DrawingCallsTakeMessagesNowAndThen) {
  constexpr int ROWS = 2000;  // 300,000 drawing calls
  constexpr int MOST_PIXELS_WITHOUT_A_POLL = 2048;
  for (const bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "buffered" : "shown at once");
    w().SetBuffering(buffered);
    display().QueueRelease(LEFT_CLICK, 1, 1);
    display().QueueRelease(RIGHT_CLICK, 2, 2);
    const int pollsBefore = display().Polls();
    for (int row = 0; row < ROWS; ++row) PlotRow(w(), row % HEIGHT);
    const int calls = ROWS * WIDTH * 3;
    EXPECT_EQ(display().PendingMessages(), 0);
    EXPECT_LT(display().Polls() - pollsBefore, calls / 100);
    EXPECT_GE(display().Polls() - pollsBefore, ROWS * WIDTH / MOST_PIXELS_WITHOUT_A_POLL);
    EXPECT_EQ(Take(w()), (Click{LEFT_CLICK, 1, 1}));
    EXPECT_EQ(Take(w()), (Click{RIGHT_CLICK, 2, 2}));
  }
}

// Pixels drawn buffered, most of them along a row, count towards the next message exactly as
// pixels shown at once do: the same calls poll the window system, whatever else is drawn between.
TEST(WindowMessagesTest, BufferedPixelsPollAtTheSameCallsAsPixelsShownAtOnce) {
  constexpr int ROWS = 300;
  constexpr int RECTANGLE_EVERY = 7;  // rows; another drawing call between runs of pixels
  std::vector<int> pollsAfterEachCall[2];
  for (const bool buffered : {false, true}) {
    TestWindow shown(WIDTH, HEIGHT);
    shown.w.SetBuffering(buffered);
    std::vector<int>& polls = pollsAfterEachCall[buffered ? 1 : 0];
    for (int row = 0; row < ROWS; ++row) {
      const int y = row % HEIGHT;
      for (int x = 0; x < WIDTH; ++x) {
        shown.w.DrawPixel(row % 3 == 2 ? WIDTH - 1 - x : x, y);  // now and then right to left
        polls.push_back(shown.display.Polls());
      }
      if (row % RECTANGLE_EVERY == 0) {
        shown.w.DrawRectangle(1, 1, 4, 4, FILLED, 0, 0);
        polls.push_back(shown.display.Polls());
      }
    }
  }
  EXPECT_EQ(pollsAfterEachCall[1], pollsAfterEachCall[0]);
  EXPECT_GT(pollsAfterEachCall[0].back(), 1) << "a stretch this long polls more than once";
}

// The shape of a figure run: a row of pixel calls, UpdateBuffer, one poll for a click. Clicks
// released during generation g come out of later polls, one per poll, in the order made.
TEST_F(WindowTest, ClicksMadeDuringARunComeOutInOrderAtLaterPolls) {
  constexpr int GENERATIONS = 40;
  const std::vector<std::pair<int, Click>> madeDuring = {
      {0, {LEFT_CLICK, 1, 1}}, {3, {RIGHT_CLICK, 2, 2}}, {3, {LEFT_CLICK, 3, 3}},
      {3, {LEFT_CLICK, 4, 4}}, {17, {LEFT_CLICK, 5, 5}},
  };
  int generation = 0;
  w().SetBuffering(true);
  display().OnShow([&](int) {
    for (const auto& [g, click] : madeDuring) {
      if (g == generation) display().QueueRelease(click.type, click.x, click.y);
    }
  });
  std::vector<std::pair<int, Click>> taken;
  for (; generation < GENERATIONS; ++generation) {
    PlotRow(w(), generation % HEIGHT);
    w().UpdateBuffer();
    const Click t = Take(w());
    if (t.type != NO_CLICK) taken.emplace_back(generation, t);
  }
  ASSERT_EQ(taken.size(), madeDuring.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].second, madeDuring[i].second) << "click " << i;
    EXPECT_GE(taken[i].first, madeDuring[i].first) << "click " << i;
    if (i > 0) {
      EXPECT_GT(taken[i].first, taken[i - 1].first) << "one click per poll";
    }
  }
}

// ---- Buffering ----

TEST_F(WindowTest, BufferedDrawingIsShownOnlyAtUpdateBuffer) {
  w().SetBuffering(true);
  w().UpdateBuffer();
  const Picture before = display().Shown();
  const int shows = display().Shows();
  w().SetPen(RED, 1);
  w().SetBrush(GREEN);
  w().DrawRectangle(2, 3, 30, 15, FILLED, 0, 0);
  w().DrawTriangle(5, 5, 40, 10, 20, 18, FILLED);
  w().DrawPixel(45, 2);
  w().SetFont(12, 1, BY_NAME, "Arial");
  w().DrawString(1, 1, "GO");
  EXPECT_EQ(display().Shows(), shows);
  EXPECT_EQ(FirstDifference(display().Shown(), before), "none");
  w().UpdateBuffer();
  EXPECT_EQ(display().Shows(), shows + 1);
  EXPECT_EQ(FirstDifference(display().Shown(), w().Canvas()), "none");
  EXPECT_GT(CountDifferences(display().Shown(), before), 0);
}

TEST_F(WindowTest, OffScreenPictureStartsWhiteAndIsShownWhole) {
  w().SetPen(RED, 1);
  w().SetBrush(RED);
  w().DrawRectangle(0, 0, WIDTH, HEIGHT, FILLED, 0, 0);  // unbuffered: on the screen at once
  ASSERT_EQ(display().Shown().Get(10, 10), PixelOf(RED));
  w().SetBuffering(true);
  const Picture white(WIDTH, HEIGHT, PixelOf(WHITE));
  EXPECT_EQ(FirstDifference(w().Canvas(), white), "none");
  EXPECT_EQ(display().Shown().Get(10, 10), PixelOf(RED)) << "not before UpdateBuffer";
  w().UpdateBuffer();
  EXPECT_EQ(FirstDifference(display().Shown(), white), "none");
}

TEST_F(WindowTest, UpdateBufferShowsOnlyTheChangedRegion) {
  w().SetBuffering(true);
  w().UpdateBuffer();
  const int shows = display().Shows();
  w().SetPen(BLUE, 1);
  for (int x = 0; x < WIDTH - 2; ++x) w().DrawPixel(x, 7);
  w().UpdateBuffer();
  EXPECT_EQ(display().Shows(), shows + 1);
  EXPECT_EQ(display().LastShownArea(), (Rect{0, 7, WIDTH - 2, 1}));

  w().DrawPixel(3, 4);
  w().DrawPixel(9, 12);
  w().UpdateBuffer();
  EXPECT_EQ(display().LastShownArea(), (Rect{3, 4, 7, 9})) << "the box around both changes";
  EXPECT_EQ(FirstDifference(display().Shown(), w().Canvas()), "none");
}

// Rows between two changes that still match the screen are not sent again.
TEST_F(WindowTest, UpdateBufferShowsOnlyTheRowsThatDifferInBands) {
  w().SetBuffering(true);
  w().UpdateBuffer();
  w().SetPen(BLUE, 1);
  for (int x = 0; x < WIDTH; ++x) w().DrawPixel(x, 0);
  w().SetBrush(RED);
  w().DrawRectangle(5, HEIGHT - 4, 20, HEIGHT - 1, FILLED, 0, 0);
  w().SetPen(WHITE, 1);
  w().DrawPixel(30, 9);  // white on white: drawn, and no different
  const int shows = display().Shows();
  w().UpdateBuffer();
  EXPECT_EQ(display().Shows(), shows + 1) << "one update";
  EXPECT_EQ(display().LastShownAreas(),
            (std::vector<Rect>{{0, 0, WIDTH, 1}, {0, HEIGHT - 4, WIDTH, 3}}));
  EXPECT_EQ(FirstDifference(display().Shown(), w().Canvas()), "none");

  w().DrawPixel(30, 9);
  w().UpdateBuffer();
  EXPECT_EQ(display().Shows(), shows + 2) << "drawing that changed nothing is still an update";
  EXPECT_TRUE(display().LastShownAreas().empty());
}

// Single pixels in any order, on the picture or off it: each in-picture one is drawn in the pen,
// nothing else changes, and the update shows the box around them, computed here from the points
// (and none is made when none was on the picture).
struct PixelOrderCase {
  const char* name;
  std::vector<std::pair<int, int>> points;
};

class PixelOrderTest : public WindowTest, public ::testing::WithParamInterface<PixelOrderCase> {};

TEST_P(PixelOrderTest, DrawsEachPointOnThePictureAndShowsTheBoxAroundThem) {
  w().SetBuffering(true);
  w().UpdateBuffer();
  w().SetPen(BLUE, 1);
  std::vector<bool> inked(static_cast<std::size_t>(WIDTH * HEIGHT), false);
  int left = WIDTH, top = HEIGHT, right = 0, bottom = 0;
  for (const auto& [x, y] : GetParam().points) {
    w().DrawPixel(x, y);
    if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) continue;
    inked[static_cast<std::size_t>(y * WIDTH + x)] = true;
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + 1);
    bottom = std::max(bottom, y + 1);
  }
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const bool ink = inked[static_cast<std::size_t>(y * WIDTH + x)];
      ASSERT_EQ(w().Canvas().Get(x, y), PixelOf(ink ? BLUE : WHITE)) << x << ", " << y;
    }
  }
  const int shows = display().Shows();
  w().UpdateBuffer();
  const bool drawn = right > left;  // nothing off the picture makes an update
  EXPECT_EQ(display().Shows(), shows + (drawn ? 1 : 0));
  if (drawn) {
    EXPECT_EQ(display().LastShownArea(), (Rect{left, top, right - left, bottom - top}));
  }
  EXPECT_EQ(FirstDifference(display().Shown(), w().Canvas()), "none");
}

const PixelOrderCase PIXEL_ORDER_CASES[] = {
    {"LeftToRight", {{3, 4}, {4, 4}, {5, 4}, {6, 4}}},
    {"RightToLeft", {{9, 3}, {8, 3}, {7, 3}, {3, 3}}},
    {"RedrawnAndBeyondBothEnds", {{2, 5}, {3, 5}, {4, 5}, {3, 5}, {1, 5}, {5, 5}, {8, 5}}},
    {"TwoRowsInTurn", {{4, 2}, {5, 2}, {4, 9}, {6, 2}, {5, 9}, {7, 2}}},
    {"PastTheRightEdgeOfARow", {{WIDTH - 2, 6}, {WIDTH - 1, 6}, {WIDTH, 6}, {WIDTH + 1, 6}}},
    {"FarLeftFirst", {{INT_MIN + 1, 0}, {INT_MIN, 0}, {-1, 0}, {0, 0}, {1, 0}}},
    {"OffThePictureOnADrawnRow", {{10, 8}, {-1, 8}, {INT_MIN + 1, 8}, {INT_MAX, 8}, {11, 8}}},
    {"AboveAndBelow", {{3, HEIGHT}, {3, -1}, {3, 0}, {4, HEIGHT - 1}, {5, INT_MIN}}},
    {"NothingOnThePicture", {{-1, -1}, {WIDTH, 0}, {0, HEIGHT}}},
};

INSTANTIATE_TEST_SUITE_P(Orders, PixelOrderTest, ::testing::ValuesIn(PIXEL_ORDER_CASES),
                         CaseName());

// Turning buffering on again keeps what was drawn for the next update; off and on starts a new
// white picture that the next pixels go to.
TEST_F(WindowTest, PixelsSurviveBufferingTurnedOnAgainAndGoToANewPicture) {
  w().SetBuffering(true);
  w().UpdateBuffer();
  w().SetPen(RED, 1);
  w().DrawPixel(3, 4);
  w().DrawPixel(4, 4);
  EXPECT_TRUE(w().SetBuffering(true));
  w().UpdateBuffer();
  EXPECT_EQ(display().LastShownArea(), (Rect{3, 4, 2, 1}));
  EXPECT_EQ(display().Shown().Get(4, 4), PixelOf(RED));

  w().DrawPixel(5, 4);
  w().SetBuffering(false);
  w().SetBuffering(true);
  w().DrawPixel(6, 4);
  EXPECT_EQ(w().Canvas().Get(5, 4), PixelOf(WHITE)) << "the old picture's pixel is gone";
  EXPECT_EQ(w().Canvas().Get(6, 4), PixelOf(RED));
  w().UpdateBuffer();
  EXPECT_EQ(FirstDifference(display().Shown(), w().Canvas()), "none");
}

TEST_F(WindowTest, UpdateBufferWithNothingChangedShowsNothing) {
  w().SetBuffering(true);
  w().UpdateBuffer();
  const int shows = display().Shows();
  for (int i = 0; i < 20; ++i) w().UpdateBuffer();
  EXPECT_EQ(display().Shows(), shows);
}

TEST_F(WindowTest, ExposeRepaintsEverythingLastShown) {
  w().SetBuffering(true);
  w().SetPen(RED, 1);
  w().DrawPixel(5, 5);
  w().UpdateBuffer();
  const Picture shown = display().Shown();
  w().DrawPixel(6, 6);  // drawn but not yet shown
  display().QueueExpose();
  int x = 0;
  int y = 0;
  w().GetMouseClick(x, y);
  EXPECT_EQ(display().LastShownArea(), (Rect{0, 0, WIDTH, HEIGHT}));
  EXPECT_EQ(FirstDifference(display().Shown(), shown), "none");
}

TEST_F(WindowTest, UnbufferedDrawingIsShownAtOnce) {
  w().SetBuffering(true);
  w().SetBuffering(false);
  w().SetPen(RED, 1);
  w().SetBrush(GREEN);
  int shows = display().Shows();
  w().DrawRectangle(2, 3, 12, 8, FILLED, 0, 0);
  EXPECT_EQ(display().Shows(), ++shows);
  EXPECT_EQ(display().LastShownArea(), (Rect{2, 3, 10, 5}));
  w().DrawPixel(40, 15);
  EXPECT_EQ(display().Shows(), ++shows);
  EXPECT_EQ(display().LastShownArea(), (Rect{40, 15, 1, 1}));
  EXPECT_EQ(display().Shown().Get(40, 15), PixelOf(RED));
  EXPECT_EQ(display().Shown().Get(5, 5), PixelOf(GREEN));
}

// A display may still be reading a shown area after Show returns (the X server reads shared
// memory later): the kit must settle an area before it changes it, and never changes it otherwise.
TEST_F(WindowTest, TheScreenPictureNeverChangesWhereTheDisplayMayStillReadIt) {
  w().SetPen(RED, 1);
  w().SetBrush(GREEN);
  w().SetFont(12, 1, BY_NAME, "Arial");
  const auto drawEverything = [this](int shift) {
    w().DrawRectangle(2 + shift, 3, 30 + shift, 15, FILLED, 0, 0);
    w().DrawTriangle(5, 5 + shift, 40, 10, 20, 18, FILLED);
    w().DrawString(1 + shift, 1, "GO");
    for (int x = 0; x < WIDTH; ++x) w().DrawPixel(x, 7 + shift);
  };
  for (int shift = 0; shift < 3; ++shift) drawEverything(shift);  // unbuffered, over each other
  w().SetBuffering(true);
  w().UpdateBuffer();
  for (int shift = 0; shift < 3; ++shift) {
    w().SetPen(shift % 2 == 0 ? BLUE : YELLOW, 1);
    drawEverything(shift);
    w().UpdateBuffer();
    display().QueueExpose();
    int x = 0;
    int y = 0;
    w().GetMouseClick(x, y);
  }
  for (int row = 0; row < HEIGHT; ++row) {  // rows one below the other, as a run shows them
    for (int x = 0; x < WIDTH; ++x) w().DrawPixel(x, row);
    w().UpdateBuffer();
  }
  w().SetPen(BLACK, 1);
  w().DrawRectangle(0, 0, WIDTH, HEIGHT, FILLED, 0, 0);
  w().UpdateBuffer();
  display().Settle(w().Screen().Bounds());
  EXPECT_EQ(display().TornPixels(), 0);
  EXPECT_EQ(FirstDifference(display().Shown(), w().Screen()), "none");
}

TEST(HeadlessDisplayTest, CountsPixelsChangedWhereAShownAreaIsNotSettled) {
  HeadlessDisplay display(4, 4);
  Picture picture(4, 4, PixelOf(WHITE));
  display.Show(picture, {0, 0, 2, 4});
  picture.Set(1, 1, PixelOf(RED));  // still being read
  picture.Set(3, 3, PixelOf(RED));  // never shown: nobody reads it
  display.Show(picture, {1, 0, 3, 4});
  EXPECT_EQ(display.TornPixels(), 1);
  display.Settle({3, 0, 1, 1});  // meets the area still read
  picture.Set(0, 0, PixelOf(RED));
  display.Show(picture, picture.Bounds());
  EXPECT_EQ(display.TornPixels(), 1) << "settled before the change";
  picture.Set(2, 2, PixelOf(BLUE));
  display.Settle({0, 0, 1, 1});
  EXPECT_EQ(display.TornPixels(), 2) << "changed before the settle";
}

struct BufferingCase {
  bool from;
  bool to;
};

class SetBufferingTest : public WindowTest, public ::testing::WithParamInterface<BufferingCase> {};

TEST_P(SetBufferingTest, ReturnsThePreviousSetting) {
  w().SetBuffering(GetParam().from);
  EXPECT_EQ(w().SetBuffering(GetParam().to), GetParam().from);
  EXPECT_EQ(w().SetBuffering(GetParam().from), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Changes, SetBufferingTest,
                         ::testing::Values(BufferingCase{false, true}, BufferingCase{true, false},
                                           BufferingCase{true, true}, BufferingCase{false, false}));

TEST_F(WindowTest, BufferingStartsOff) { EXPECT_FALSE(w().SetBuffering(true)); }

TEST_F(WindowTest, SetPenAndSetBrushReturnThePreviousColour) {
  w().SetPen(ORANGE, 1);
  EXPECT_EQ(w().SetPen(GRAY, 1), ORANGE);
  EXPECT_EQ(w().SetPen(1.0, 0.0, 0.0, 1), GRAY);
  EXPECT_EQ(w().SetPen(YELLOW, 1), RED);
  w().SetBrush(GREEN);
  EXPECT_EQ(w().SetBrush(0.0, 0.0, 1.0), GREEN);
  EXPECT_EQ(w().SetBrush(WHITE), BLUE);
  EXPECT_EQ(w().SetPen(BLACK, 1), YELLOW) << "pen and brush are kept apart";
}

TEST_F(WindowTest, ChangeTitleReachesTheDisplay) {
  constexpr const char* TITLE = "Kit window :::: titled";
  w().ChangeTitle(TITLE);
  EXPECT_EQ(display().Title(), TITLE);
}

// ---- The close message ----

// A build without processes to fork (node runs the browser build's tests) has no death tests;
// the Linux builds run these.
#if GTEST_HAS_DEATH_TEST
class WindowDeathTest : public WindowTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(WindowDeathTest, CloseMessageEndsTheProcessWithStatusOne) {
  EXPECT_EXIT(
      {
        w().SetBuffering(true);
        display().QueueClose();
        GetParam().call(w());
      },
      ::testing::ExitedWithCode(1), "");
}

const CallCase CLOSING_CALLS[] = {
    {"GetMouseClick",
     [](window& w) {
       int x, y;
       w.GetMouseClick(x, y);
     }},
    {"UpdateBuffer", [](window& w) { w.UpdateBuffer(); }},
    {"FlushMouseQueue", [](window& w) { w.FlushMouseQueue(); }},
    {"ManyDrawingCalls",
     [](window& w) {
       for (int row = 0; row < 200; ++row) PlotRow(w, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Calls, WindowDeathTest, ::testing::ValuesIn(CLOSING_CALLS), CaseName());
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
