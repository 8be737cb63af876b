// Pixel semantics of the kit's shapes on the headless display: rectangles (coverage, ring,
// FRAME, reversed corners, clipping), triangles (both windings, the panel's arrows, clipping),
// single pixels and the fraction-to-byte conversion of the fractional pen and brush. Each case is
// compared with a reference written pixel by pixel in the test, not with the kit's own area fills.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "headless_window.h"

namespace {

using namespace kaptest;

constexpr int PICTURE_WIDTH = 40;  // small enough to check every pixel, big enough to clip
constexpr int PICTURE_HEIGHT = 30;
const Pixel BACKGROUND = PixelOf(WHITE);  // the off-screen picture starts white
constexpr color PEN = RED;
constexpr color BRUSH = BLUE;

// A window with buffering on and the test's pen and brush set; the first update is done, so
// the display shows the white picture.
class DrawingTest : public ::testing::Test {
 protected:
  explicit DrawingTest(int width = PICTURE_WIDTH, int height = PICTURE_HEIGHT)
      : headless_(width, height) {
    w().SetBuffering(true);
    w().UpdateBuffer();
    w().SetPen(PEN, 1);
    w().SetBrush(BRUSH);
  }
  window& w() { return headless_.w; }
  const Picture& Canvas() { return headless_.w.Canvas(); }
  TestWindow headless_;
};

// ---- Rectangles ----

struct RectCase {
  const char* name;
  int x1, y1, x2, y2;
  drawstyle style;
};

// What one pixel of the rectangle case should be: the half-open box between the corners, its
// outermost ring in the pen, the rest in the brush when FILLED.
Pixel ExpectedRectPixel(const RectCase& c, int x, int y) {
  const long long left = std::min(c.x1, c.x2);
  const long long right = std::max(c.x1, c.x2);  // one past the last column
  const long long top = std::min(c.y1, c.y2);
  const long long bottom = std::max(c.y1, c.y2);
  if (x < left || x >= right || y < top || y >= bottom) return BACKGROUND;
  if (x == left || x == right - 1 || y == top || y == bottom - 1) return PixelOf(PEN);
  return c.style == FILLED ? PixelOf(BRUSH) : BACKGROUND;
}

class RectangleTest : public DrawingTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectangleTest, PaintsHalfOpenBoxWithRingAndInsideAndShowsIt) {
  const RectCase& c = GetParam();
  w().DrawRectangle(c.x1, c.y1, c.x2, c.y2, c.style, 0, 0);
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
      ASSERT_EQ(Canvas().Get(x, y), ExpectedRectPixel(c, x, y)) << "at (" << x << ", " << y << ")";
    }
  }
  // The changed region that the kit keeps must hold every changed pixel.
  w().UpdateBuffer();
  EXPECT_EQ(FirstDifference(headless_.display.Shown(), Canvas()), "none");
}

const RectCase RECT_CASES[] = {
    {"Plain", 5, 4, 15, 12, FILLED},
    {"FrameLeavesInside", 5, 4, 15, 12, FRAME},
    {"OnePixel", 7, 7, 8, 8, FILLED},
    {"TwoByTwoIsAllRing", 7, 7, 9, 9, FILLED},
    {"ThreeByThreeHasOneInsidePixel", 7, 7, 10, 10, FILLED},
    {"OneColumn", 7, 3, 8, 20, FILLED},
    {"OneRow", 3, 7, 30, 8, FILLED},
    {"ReversedCorners", 15, 12, 5, 4, FILLED},
    {"ReversedX", 15, 4, 5, 12, FILLED},
    {"ReversedY", 5, 12, 15, 4, FILLED},
    {"ReversedFrame", 15, 12, 5, 4, FRAME},
    {"NoWidth", 5, 4, 5, 12, FILLED},
    {"NoHeight", 5, 4, 15, 4, FILLED},
    {"ClippedLeft", -5, 4, 6, 12, FILLED},
    {"ClippedRight", 35, 4, 46, 12, FILLED},
    {"ClippedTop", 5, -6, 15, 3, FILLED},
    {"ClippedBottom", 5, 25, 15, 40, FILLED},
    {"EndsAtRightEdge", 30, 4, PICTURE_WIDTH, 12, FILLED},
    {"EndsAtBottomEdge", 5, 20, 15, PICTURE_HEIGHT, FILLED},
    {"WholePicture", 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, FILLED},
    {"RingJustOutside", -1, -1, PICTURE_WIDTH + 1, PICTURE_HEIGHT + 1, FILLED},
    {"CoversPicture", -3, -3, PICTURE_WIDTH + 3, PICTURE_HEIGHT + 3, FILLED},
    {"OffLeft", -20, 4, -1, 12, FILLED},
    {"EndsAtLeftEdge", -20, 4, 0, 12, FILLED},
    {"OffRight", PICTURE_WIDTH, 4, PICTURE_WIDTH + 20, 12, FILLED},
    {"OffTop", 5, -20, 15, 0, FILLED},
    {"OffBottom", 5, PICTURE_HEIGHT, 15, PICTURE_HEIGHT + 20, FILLED},
    {"ExtremeCorners", INT_MIN, INT_MIN, INT_MAX, INT_MAX, FILLED},
    {"ExtremeReversed", INT_MAX, 10, INT_MIN, 20, FILLED},
    {"ExtremeFarAway", INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX, FILLED},
};

INSTANTIATE_TEST_SUITE_P(Cases, RectangleTest, ::testing::ValuesIn(RECT_CASES), CaseName());

TEST_F(DrawingTest, RectangleStyleNoneDrawsNothing) {
  w().DrawRectangle(5, 4, 15, 12, NONE, 0, 0);
  EXPECT_EQ(InkBox(Canvas(), BACKGROUND), Rect{});
}

// ---- Triangles ----

struct Point {
  int x;
  int y;
};

// The panel's arrows: apex at (280, apexY), base from x 260 to 300 on row baseY; the half width
// at row y is 2 * |y - apexY|.
struct ArrowCase {
  const char* name;
  Point corners[3];
  int apexY;
  int baseY;
};

const ArrowCase ARROW_CASES[] = {
    {"UpAsDrawn", {{260, 520}, {280, 510}, {300, 520}}, 510, 520},
    {"UpOtherWinding", {{300, 520}, {280, 510}, {260, 520}}, 510, 520},
    {"UpFromApex", {{280, 510}, {260, 520}, {300, 520}}, 510, 520},
    {"DownAsDrawn", {{260, 530}, {280, 540}, {300, 530}}, 540, 530},
    {"DownOtherWinding", {{300, 530}, {280, 540}, {260, 530}}, 540, 530},
    {"DownFromApex", {{280, 540}, {300, 530}, {260, 530}}, 540, 530},
};

constexpr int ARROW_PICTURE_WIDTH = 320;  // holds the arrows at their panel coordinates
constexpr int ARROW_PICTURE_HEIGHT = 560;
constexpr int ARROW_APEX_X = 280;
constexpr int ARROW_LEFT = 260;
constexpr int ARROW_RIGHT = 300;

class ArrowTest : public DrawingTest, public ::testing::WithParamInterface<ArrowCase> {
 protected:
  ArrowTest() : DrawingTest(ARROW_PICTURE_WIDTH, ARROW_PICTURE_HEIGHT) {}
  void Draw(const ArrowCase& c) {
    w().DrawTriangle(c.corners[0].x, c.corners[0].y, c.corners[1].x, c.corners[1].y, c.corners[2].x,
                     c.corners[2].y, FILLED);
  }
};

TEST_P(ArrowTest, FillsItsTriangleAndNothingOutside) {
  const ArrowCase& c = GetParam();
  Draw(c);
  const int firstRow = std::min(c.apexY, c.baseY);
  const int lastRow = std::max(c.apexY, c.baseY);
  for (int y = 0; y < ARROW_PICTURE_HEIGHT; ++y) {
    for (int x = 0; x < ARROW_PICTURE_WIDTH; ++x) {
      const Pixel p = Canvas().Get(x, y);
      const bool inRows = y >= firstRow && y <= lastRow;
      const int halfWidth = 2 * std::abs(y - c.apexY);
      const int offset = std::abs(x - ARROW_APEX_X);
      // An edge pixel may stand half a pixel off the exact edge: one column at this slope.
      if (!inRows || offset > halfWidth + 1) {
        ASSERT_EQ(p, BACKGROUND) << "outside the arrow at (" << x << ", " << y << ")";
      } else if (offset <= halfWidth) {
        ASSERT_TRUE(p == PixelOf(PEN) || p == PixelOf(BRUSH))
            << "hole at (" << x << ", " << y << ")";
      }
      if (inRows && y != c.baseY && offset + 3 <= halfWidth) {
        ASSERT_EQ(p, PixelOf(BRUSH)) << "inside not in the brush at (" << x << ", " << y << ")";
      }
    }
  }
  for (int x = ARROW_LEFT; x <= ARROW_RIGHT; ++x) {
    EXPECT_EQ(Canvas().Get(x, c.baseY), PixelOf(PEN)) << "base edge at x " << x;
  }
  EXPECT_EQ(Canvas().Get(ARROW_APEX_X, c.apexY), PixelOf(PEN)) << "apex";
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrowTest, ::testing::ValuesIn(ARROW_CASES), CaseName());

TEST_F(DrawingTest, TriangleWindingAndStartingCornerDoNotMatter) {
  const Point a{3, 2};
  const Point b{34, 9};
  const Point c{12, 27};
  const Point orders[][3] = {{a, b, c}, {a, c, b}, {b, c, a}, {b, a, c}, {c, a, b}, {c, b, a}};
  TestWindow reference(PICTURE_WIDTH, PICTURE_HEIGHT);
  reference.w.SetBuffering(true);
  reference.w.SetPen(PEN, 1);
  reference.w.SetBrush(BRUSH);
  reference.w.DrawTriangle(a.x, a.y, b.x, b.y, c.x, c.y, FILLED);
  for (const auto& order : orders) {
    w().SetPen(WHITE, 1);
    w().SetBrush(WHITE);
    w().DrawRectangle(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, FILLED, 0, 0);
    w().SetPen(PEN, 1);
    w().SetBrush(BRUSH);
    w().DrawTriangle(order[0].x, order[0].y, order[1].x, order[1].y, order[2].x, order[2].y,
                     FILLED);
    EXPECT_EQ(FirstDifference(Canvas(), reference.w.Canvas()), "none")
        << "corners from (" << order[0].x << ", " << order[0].y << ")";
  }
}

// Signed distance of (x, y) from the line through p and q, positive on the side of `inside`.
double SideDistance(Point p, Point q, Point inside, double x, double y) {
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  const double length = std::hypot(dx, dy);
  const double side = (dx * (inside.y - p.y) - dy * (inside.x - p.x)) > 0 ? 1.0 : -1.0;
  return side * (dx * (y - p.y) - dy * (x - p.x)) / length;
}

TEST_F(DrawingTest, TriangleInsideInBrushEdgesInPenNothingBeyond) {
  const Point a{3, 2};
  const Point b{34, 9};
  const Point c{12, 27};
  w().DrawTriangle(a.x, a.y, b.x, b.y, c.x, c.y, FILLED);
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
      const double nearest = std::min(
          {SideDistance(a, b, c, x, y), SideDistance(b, c, a, x, y), SideDistance(c, a, b, x, y)});
      const Pixel p = Canvas().Get(x, y);
      if (nearest >= 1.0) {
        ASSERT_EQ(p, PixelOf(BRUSH)) << "inside at (" << x << ", " << y << ")";
      } else if (nearest < -1.0) {
        ASSERT_EQ(p, BACKGROUND) << "outside at (" << x << ", " << y << ")";
      } else if (nearest >= 0.0) {
        ASSERT_NE(p, BACKGROUND) << "hole on the edge at (" << x << ", " << y << ")";
      }
    }
  }
  for (Point corner : {a, b, c}) EXPECT_EQ(Canvas().Get(corner.x, corner.y), PixelOf(PEN));
}

TEST_F(DrawingTest, TriangleFrameLeavesInside) {
  w().DrawTriangle(5, 20, 20, 10, 35, 20, FRAME);
  EXPECT_EQ(Canvas().Get(20, 17), BACKGROUND);  // well inside
  EXPECT_EQ(Canvas().Get(20, 10), PixelOf(PEN));
  EXPECT_EQ(Canvas().Get(12, 20), PixelOf(PEN));
  EXPECT_EQ(InkBox(Canvas(), BACKGROUND), (Rect{5, 10, 31, 11}));
}

TEST_F(DrawingTest, CollinearTriangleIsALineInThePen) {
  w().DrawTriangle(2, 5, 20, 5, 11, 5, FILLED);
  EXPECT_EQ(InkBox(Canvas(), BACKGROUND), (Rect{2, 5, 19, 1}));
  for (int x = 2; x <= 20; ++x) EXPECT_EQ(Canvas().Get(x, 5), PixelOf(PEN));
}

// Clipping: the part of a triangle that lies on a small picture equals the same triangle drawn
// whole on a larger picture, shifted, at those pixels.
TEST_F(DrawingTest, TriangleClippedAtEveryEdgeMatchesUnclippedDrawing) {
  constexpr int SHIFT = 40;  // moves the triangle wholly onto the larger picture
  const Point corners[] = {{-10, -5}, {52, 12}, {5, 45}};
  TestWindow whole(PICTURE_WIDTH + 2 * SHIFT, PICTURE_HEIGHT + 2 * SHIFT);
  whole.w.SetBuffering(true);
  whole.w.SetPen(PEN, 1);
  whole.w.SetBrush(BRUSH);
  whole.w.DrawTriangle(corners[0].x + SHIFT, corners[0].y + SHIFT, corners[1].x + SHIFT,
                         corners[1].y + SHIFT, corners[2].x + SHIFT, corners[2].y + SHIFT, FILLED);
  w().DrawTriangle(corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x,
                   corners[2].y, FILLED);
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
      ASSERT_EQ(Canvas().Get(x, y), whole.w.Canvas().Get(x + SHIFT, y + SHIFT))
          << "at (" << x << ", " << y << ")";
    }
  }
  EXPECT_NE(InkBox(Canvas(), BACKGROUND), Rect{});
}

struct OffCase {
  const char* name;
  int x1, y1, x2, y2, x3, y3;
};

class TriangleOffPictureTest : public DrawingTest, public ::testing::WithParamInterface<OffCase> {};

TEST_P(TriangleOffPictureTest, ChangesNothing) {
  const OffCase& c = GetParam();
  w().DrawTriangle(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, FILLED);
  EXPECT_EQ(InkBox(Canvas(), BACKGROUND), Rect{});
  w().UpdateBuffer();
  EXPECT_EQ(FirstDifference(headless_.display.Shown(), Canvas()), "none");
}

const OffCase OFF_CASES[] = {
    {"Left", -30, 5, -2, 10, -15, 25},
    {"Right", 41, 5, 80, 10, 50, 25},
    {"Above", 5, -30, 30, -2, 15, -10},
    {"Below", 5, 31, 30, 50, 15, 40},
    {"AroundCornerOutside", -50, -1, -1, -50, -60, -60},
    {"FarAway", 1000000, 1000000, 1000100, 1000000, 1000050, 1000080},
    {"ExtremeCorners", INT_MIN, INT_MIN, INT_MAX, INT_MIN, 0, INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(Cases, TriangleOffPictureTest, ::testing::ValuesIn(OFF_CASES), CaseName());

// ---- Pixels ----

struct PixelCase {
  const char* name;
  int x, y;
  bool onPicture;
};

class PixelTest : public DrawingTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PixelTest, SetsOnePixelInThePenOrNothing) {
  const PixelCase& c = GetParam();
  w().DrawPixel(c.x, c.y);
  if (c.onPicture) {
    EXPECT_EQ(InkBox(Canvas(), BACKGROUND), (Rect{c.x, c.y, 1, 1}));
    EXPECT_EQ(Canvas().Get(c.x, c.y), PixelOf(PEN));  // the brush plays no part
  } else {
    EXPECT_EQ(InkBox(Canvas(), BACKGROUND), Rect{});
  }
  w().UpdateBuffer();
  EXPECT_EQ(FirstDifference(headless_.display.Shown(), Canvas()), "none");
}

const PixelCase PIXEL_CASES[] = {
    {"Middle", 17, 11, true},
    {"TopLeft", 0, 0, true},
    {"TopRight", PICTURE_WIDTH - 1, 0, true},
    {"BottomLeft", 0, PICTURE_HEIGHT - 1, true},
    {"BottomRight", PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1, true},
    {"LeftOfPicture", -1, 0, false},
    {"RightOfPicture", PICTURE_WIDTH, 0, false},
    {"AbovePicture", 0, -1, false},
    {"BelowPicture", 0, PICTURE_HEIGHT, false},
    {"ExtremeNegative", INT_MIN, INT_MIN, false},
    {"ExtremePositive", INT_MAX, 5, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PixelTest, ::testing::ValuesIn(PIXEL_CASES), CaseName());

// ---- Fractions to bytes ----

struct FractionCase {
  const char* name;
  double fraction;
  unsigned char byte;  // fraction x 255, the fraction dropped, clamped to 0..255
};

class FractionTest : public ::testing::TestWithParam<FractionCase> {};

TEST_P(FractionTest, ConvertsByTruncation) {
  EXPECT_EQ(kit_detail::FractionToByte(GetParam().fraction), GetParam().byte);
}

// The pen and the brush take the same conversion, channel by channel.
TEST_P(FractionTest, PenAndBrushConvertEachChannel) {
  const FractionCase& c = GetParam();
  TestWindow headless(1, 1);
  window& w = headless.w;
  w.SetPen(c.fraction, 0.0, 1.0, 1);
  EXPECT_EQ(w.SetPen(BLACK, 1), (color{c.byte, 0, 255}));
  w.SetPen(1.0, c.fraction, 0.0, 1);
  EXPECT_EQ(w.SetPen(BLACK, 1), (color{255, c.byte, 0}));
  w.SetBrush(0.0, 1.0, c.fraction);
  EXPECT_EQ(w.SetBrush(BLACK), (color{0, 255, c.byte}));
}

const FractionCase FRACTION_CASES[] = {
    {"Zero", 0.0, 0},          {"Half", 0.5, 127},
    {"Quarter", 0.25, 63},     {"ThreeQuarters", 0.75, 191},
    {"Tenth", 0.1, 25},        {"AlmostOne", 0.999, 254},
    {"One", 1.0, 255},         {"AboveOne", 1.5, 255},
    {"Large", 1e300, 255},     {"Negative", -0.5, 0},
    {"NegativeZero", -0.0, 0}, {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0},
    // Beyond the int range either way, where a truncation to int has no answer of its own.
    {"Infinity", std::numeric_limits<double>::infinity(), 255},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), 0},
    {"LargeNegative", -1e300, 0},
    {"JustBelowTwoBytes", 1.0039, 255},  // 255.99 truncates to 255, not 256 wrapped to 0
};

INSTANTIATE_TEST_SUITE_P(Cases, FractionTest, ::testing::ValuesIn(FRACTION_CASES), CaseName());

TEST_F(DrawingTest, FractionalPenPaintsTheConvertedColour) {
  w().SetPen(0.5, 0.25, 1.0, 1);
  w().DrawPixel(3, 4);
  EXPECT_EQ(Canvas().Get(3, 4), MakePixel(127, 63, 255));
}

}  // namespace
