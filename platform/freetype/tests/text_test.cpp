// Text on the headless display: the face "Arial" bold found through fontconfig, the cell as
// high as asked, the cell's top-left corner at the anchor, only glyph pixels painted and blended
// in the pen over what was there, DrawInteger as DrawString of the decimal text, and one
// "Fatal Error: " line, with everything else still drawn, when no font can be had. Then the
// masks themselves: sizes and kerning against the font file read here on its own, UTF-8 good and
// bad, and bold, slant and underline made for a face that has none of them.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <vector>

#include "freetype_text.h"
#include "scene.h"
#include "headless_window.h"
#include "child_process.h"

namespace {

using namespace kaptest;

constexpr int TEXT_PICTURE_WIDTH = 300;  // holds a label at the largest cell tried
constexpr int TEXT_PICTURE_HEIGHT = 90;
constexpr int ANCHOR_X = 23;
constexpr int ANCHOR_Y = 17;
constexpr int BOLD = 1;     // SetFont's style value for bold
constexpr int REGULAR = 0;  // neither bold, italic nor underlined
const char* const FACE = "Arial";
const Pixel BACKGROUND = PixelOf(WHITE);

// The metrics of the font the kit would select, opened on their own.
FontMetrics MetricsOf(int size, int style) {
  FreeTypeText fonts;
  std::string error;
  EXPECT_TRUE(fonts.Select(size, style, BY_NAME, FACE, error)) << error;
  return fonts.SelectedMetrics();
}

// The few tables of a TrueType file that the tests read on their own, to check FreeType's answers
// with a second reader: head (units per em), hhea (ascender, descender), cmap (format 4, the
// basic plane) and kern (the pairs of a format 0 subtable). Bytes are big-endian.
class FontTables {
 public:
  explicit FontTables(const std::string& file) : data_(ReadFile(file)) {
    constexpr std::size_t DIRECTORY = 12;  // bytes before the first table record
    constexpr std::size_t RECORD = 16;     // tag, checksum, offset, length
    for (unsigned i = 0; i < U16(4); ++i) {
      tables_[data_.substr(DIRECTORY + RECORD * i, 4)] = U32(DIRECTORY + RECORD * i + 8);
    }
  }
  int UnitsPerEm() const { return static_cast<int>(U16(Table("head") + 18)); }
  int Ascender() const { return S16(Table("hhea") + 4); }
  int Descender() const { return S16(Table("hhea") + 6); }  // below the baseline, negative

  // The glyph of `code` in the Windows Unicode map; 0 when the font has none.
  unsigned GlyphOf(char32_t code) const {
    const std::size_t cmap = Table("cmap");
    std::size_t map = 0;
    for (unsigned i = 0; i < U16(cmap + 2); ++i) {
      const std::size_t record = cmap + 4 + 8 * i;
      if (U16(record) == 3 && U16(record + 2) == 1) map = cmap + U32(record + 4);
    }
    if (map == 0 || U16(map) != 4) {
      ADD_FAILURE() << "no format 4 Unicode map";
      return 0;
    }
    if (code > 0xFFFF) return 0;  // beyond what a format 4 map holds
    const unsigned segments = U16(map + 6) / 2;
    const std::size_t ends = map + 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t offsets = deltas + 2 * segments;
    for (unsigned i = 0; i < segments; ++i) {
      if (code < U16(starts + 2 * i) || code > U16(ends + 2 * i)) continue;
      const unsigned delta = U16(deltas + 2 * i);
      const unsigned offset = U16(offsets + 2 * i);
      if (offset == 0) return (code + delta) & 0xFFFF;
      const unsigned glyph = U16(offsets + 2 * i + offset + 2 * (code - U16(starts + 2 * i)));
      return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
    }
    return 0;
  }

  // The kerning of the pair in font units; 0 when the pair is not listed.
  int Kerning(unsigned left, unsigned right) const {
    const std::size_t subtable = Table("kern") + 4;  // after version and count
    if (U16(subtable + 4) >> 8 != 0) {
      ADD_FAILURE() << "the first kerning subtable is not of format 0";
      return 0;
    }
    constexpr std::size_t PAIRS = 14;  // subtable header and search words
    for (unsigned i = 0; i < U16(subtable + 6); ++i) {
      const std::size_t pair = subtable + PAIRS + 6 * i;
      if (U16(pair) == left && U16(pair + 2) == right) return S16(pair + 4);
    }
    return 0;
  }

 private:
  std::size_t Table(const std::string& tag) const {
    const auto it = tables_.find(tag);
    if (it == tables_.end()) ADD_FAILURE() << "no " << tag << " table";
    return it == tables_.end() ? data_.size() : it->second;
  }
  unsigned Byte(std::size_t at) const { return static_cast<unsigned char>(data_.at(at)); }
  unsigned U16(std::size_t at) const { return Byte(at) << 8 | Byte(at + 1); }
  int S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::size_t U32(std::size_t at) const { return std::size_t{U16(at)} << 16 | U16(at + 2); }

  std::string data_;
  std::map<std::string, std::size_t> tables_;  // tag to offset
};

// A face's size in 64ths of a pixel per em, the unit FreeType is asked in.
constexpr long SIZE_UNITS_PER_PIXEL = 64;
constexpr long LARGEST_EMS_PER_CELL = 4;  // far beyond any face's cell

// The largest size whose cell fits: the ascent rounds up and the descent toward the baseline
// (rounding it away too would shrink every face).
long SizeOf(const FontTables& tables, int cellHeight) {
  const long perPixel = SIZE_UNITS_PER_PIXEL * tables.UnitsPerEm();
  long fits = 0;
  for (long size = 1; size <= LARGEST_EMS_PER_CELL * cellHeight * SIZE_UNITS_PER_PIXEL; ++size) {
    const long ascent = (tables.Ascender() * size + perPixel - 1) / perPixel;
    const long descent = -tables.Descender() * size / perPixel;
    if (ascent + descent <= cellHeight) fits = size;
  }
  return fits;
}

// Division rounded to the nearest integer, halves away from zero.
long RoundedQuotient(long numerator, long denominator) {
  const long half = denominator / 2;
  return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

TextMask MaskOf(FreeTypeText& fonts, const std::string& text) {
  TextMask mask;
  std::string error;
  EXPECT_TRUE(fonts.Render(text, mask, error)) << error;
  return mask;
}

// The leftmost column with any ink; the width for none.
int LeftInk(const TextMask& mask) {
  int left = mask.width;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < left; ++x) {
      if (mask.coverage[static_cast<std::size_t>(y) * mask.width + x] != 0) left = x;
    }
  }
  return left;
}

// One past the rightmost column with any ink; 0 for none.
int RightInk(const TextMask& mask) {
  int right = 0;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = right; x < mask.width; ++x) {
      if (mask.coverage[static_cast<std::size_t>(y) * mask.width + x] != 0) right = x + 1;
    }
  }
  return right;
}

// The first row with any ink; the height for none.
int TopInk(const TextMask& mask) {
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.coverage[static_cast<std::size_t>(y) * mask.width + x] != 0) return y;
    }
  }
  return mask.height;
}

// One past the last row with any ink; 0 for none.
int BottomInk(const TextMask& mask) {
  for (int y = mask.height - 1; y >= 0; --y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.coverage[static_cast<std::size_t>(y) * mask.width + x] != 0) return y + 1;
    }
  }
  return 0;
}

long TotalCoverage(const TextMask& mask) {
  return std::accumulate(mask.coverage.begin(), mask.coverage.end(), 0L);
}

// A headless window with buffering on, a white picture and a black pen in the face at `size`.
class TextTest : public ::testing::Test {
 protected:
  TextTest() : headless_(TEXT_PICTURE_WIDTH, TEXT_PICTURE_HEIGHT) {
    w().SetBuffering(true);
    w().SetPen(BLACK, 1);
  }
  window& w() { return headless_.w; }
  const Picture& Canvas() { return headless_.w.Canvas(); }
  void Fill(const color& c) {
    w().SetPen(c, 1);
    w().SetBrush(c);
    w().DrawRectangle(0, 0, TEXT_PICTURE_WIDTH, TEXT_PICTURE_HEIGHT, FILLED, 0, 0);
  }
  // The total darkness of the ink on the white picture: a measure of how heavy a text is.
  long Darkness() {
    long sum = 0;
    for (int y = 0; y < TEXT_PICTURE_HEIGHT; ++y) {
      for (int x = 0; x < TEXT_PICTURE_WIDTH; ++x) sum += 255 - RedOf(Canvas().Get(x, y));
    }
    return sum;
  }
  TestWindow headless_;
};

class CellSizeTest : public TextTest, public ::testing::WithParamInterface<int> {};

TEST_P(CellSizeTest, AscentPlusDescentIsTheAskedCell) {
  const int size = GetParam();
  for (int style : {BOLD, REGULAR}) {
    const FontMetrics metrics = MetricsOf(size, style);
    EXPECT_EQ(metrics.ascent + metrics.descent, size) << "style " << style;
    EXPECT_GT(metrics.descent, 0) << "style " << style;
  }
}

// Capitals stand on the baseline, `ascent` rows below the top of the cell; digits and capitals
// stay inside the cell.
TEST_P(CellSizeTest, CellTopLeftSitsAtTheAnchor) {
  const int size = GetParam();
  w().SetFont(size, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "HE");
  const Rect capitals = InkBox(Canvas(), BACKGROUND);
  const int ascent = MetricsOf(size, BOLD).ascent;
  EXPECT_EQ(capitals.Bottom() - 1, ANCHOR_Y + ascent - 1) << "the baseline";
  EXPECT_GE(capitals.y, ANCHOR_Y);
  EXPECT_GE(capitals.x, ANCHOR_X);
  EXPECT_LE(capitals.x, ANCHOR_X + size / 4) << "a capital's side bearing is small";
  EXPECT_GE(capitals.h, size / 2) << "capitals are at least half the cell";

  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "0123456789-");
  const Rect digits = InkBox(Canvas(), BACKGROUND);
  EXPECT_GE(digits.y, ANCHOR_Y);
  EXPECT_LE(digits.Bottom(), ANCHOR_Y + size);
}

// The face is as large as the cell allows: the split into ascent and descent is the font's own,
// read from the file here, at the largest size whose cell fits.
TEST_P(CellSizeTest, FaceIsTheLargestWhoseCellFits) {
  const int size = GetParam();
  for (int style : {BOLD, REGULAR}) {
    FreeTypeText fonts;
    std::string error;
    ASSERT_TRUE(fonts.Select(size, style, BY_NAME, FACE, error)) << error;
    const FontTables tables(fonts.SelectedFace());
    const long faceSize = SizeOf(tables, size);
    const long perPixel = SIZE_UNITS_PER_PIXEL * tables.UnitsPerEm();
    EXPECT_EQ(fonts.SelectedMetrics().ascent,
              (tables.Ascender() * faceSize + perPixel - 1) / perPixel)
        << "style " << style << ", " << faceSize << "/64 pixels per em";
    EXPECT_EQ(fonts.SelectedMetrics().descent, -tables.Descender() * faceSize / perPixel)
        << "style " << style << ", " << faceSize << "/64 pixels per em";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CellSizeTest, ::testing::Values(10, 12, 16, 20, 24, 30, 36, 48));

TEST_F(TextTest, BoldIsHeavierThanRegular) {
  w().SetFont(30, REGULAR, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "Formula:");
  const long regular = Darkness();
  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "Formula:");
  const long bold = Darkness();
  EXPECT_GT(bold * 100, regular * 115) << "bold " << bold << ", regular " << regular;
}

// The same text drawn anywhere is the same pixels moved, also when part of it is clipped.
TEST_F(TextTest, TextMovesWithItsAnchorAndClipsAtTheEdges) {
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "GO 7");
  const Picture reference = Canvas();
  const int shifts[][2] = {{5, 9}, {-40, -20}, {-ANCHOR_X, -ANCHOR_Y}, {250, 60}};
  for (const auto& shift : shifts) {
    Fill(WHITE);
    w().SetPen(BLACK, 1);
    w().DrawString(ANCHOR_X + shift[0], ANCHOR_Y + shift[1], "GO 7");
    for (int y = 0; y < TEXT_PICTURE_HEIGHT; ++y) {
      for (int x = 0; x < TEXT_PICTURE_WIDTH; ++x) {
        const int fromX = x - shift[0];
        const int fromY = y - shift[1];
        const Pixel expected =
            reference.Contains(fromX, fromY) ? reference.Get(fromX, fromY) : BACKGROUND;
        ASSERT_EQ(Canvas().Get(x, y), expected)
            << "at (" << x << ", " << y << ") shifted by " << shift[0] << ", " << shift[1];
      }
    }
  }
}

// Only glyph pixels change: which pixels those are is found by drawing on white and on black;
// on a striped background every other pixel must keep its stripe, full coverage takes the pen
// and partial coverage lies between the background and the pen.
TEST_F(TextTest, PaintsOnlyGlyphPixelsBlendedOverTheBackground) {
  const std::string text = "ReDraw 42";
  auto drawOn = [&](const color& background) {
    Fill(background);
    w().SetPen(BLUE, 1);
    w().SetFont(30, BOLD, BY_NAME, FACE);
    w().DrawString(ANCHOR_X, ANCHOR_Y, text);
    return Canvas();
  };
  const Picture onWhite = drawOn(WHITE);
  const Picture onBlack = drawOn(BLACK);
  Fill(WHITE);
  constexpr int STRIPE = 3;  // rows per stripe
  for (int y = 0; y < TEXT_PICTURE_HEIGHT; y += 2 * STRIPE) {
    w().SetPen(ORANGE, 1);
    w().SetBrush(ORANGE);
    w().DrawRectangle(0, y, TEXT_PICTURE_WIDTH, y + STRIPE, FILLED, 0, 0);
  }
  const Picture background = Canvas();
  w().SetPen(BLUE, 1);
  w().DrawString(ANCHOR_X, ANCHOR_Y, text);

  int glyphPixels = 0;
  int fullPixels = 0;
  for (int y = 0; y < TEXT_PICTURE_HEIGHT; ++y) {
    for (int x = 0; x < TEXT_PICTURE_WIDTH; ++x) {
      const bool glyph = onWhite.Get(x, y) != PixelOf(WHITE) || onBlack.Get(x, y) != PixelOf(BLACK);
      const Pixel before = background.Get(x, y);
      const Pixel after = Canvas().Get(x, y);
      if (!glyph) {
        ASSERT_EQ(after, before) << "not a glyph pixel at (" << x << ", " << y << ")";
        continue;
      }
      ++glyphPixels;
      if (onWhite.Get(x, y) == PixelOf(BLUE) && onBlack.Get(x, y) == PixelOf(BLUE)) {
        ++fullPixels;
        ASSERT_EQ(after, PixelOf(BLUE)) << "full coverage at (" << x << ", " << y << ")";
      }
      for (auto channel : {RedOf, GreenOf, BlueOf}) {
        const unsigned low = std::min(channel(before), channel(PixelOf(BLUE)));
        const unsigned high = std::max(channel(before), channel(PixelOf(BLUE)));
        ASSERT_GE(channel(after), low) << "at (" << x << ", " << y << ")";
        ASSERT_LE(channel(after), high) << "at (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_GT(fullPixels, 0);
  const Rect box = InkBox(onWhite, PixelOf(WHITE));
  EXPECT_LT(glyphPixels, box.w * box.h * 3 / 4) << "the glyphs, not their box, are painted";
}

struct IntegerCase {
  long number;
  const char* decimal;  // written out by hand
};

class IntegerTextTest : public TextTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerTextTest, DrawsTheDecimalText) {
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, GetParam().decimal);
  const Picture expected = Canvas();
  ASSERT_NE(InkBox(expected, BACKGROUND), Rect{});
  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().DrawInteger(ANCHOR_X, ANCHOR_Y, GetParam().number);
  EXPECT_EQ(FirstDifference(Canvas(), expected), "none");
}

const IntegerCase INTEGER_CASES[] = {
    {0, "0"},
    {7, "7"},
    {-1, "-1"},
    {-407, "-407"},
    {1000, "1000"},
    {INT_MAX, "2147483647"},
    {INT_MIN, "-2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Numbers, IntegerTextTest, ::testing::ValuesIn(INTEGER_CASES));

TEST_F(TextTest, NegativeNumberShowsItsMinusSign) {
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawInteger(ANCHOR_X, ANCHOR_Y, 7);
  const Rect positive = InkBox(Canvas(), BACKGROUND);
  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().DrawInteger(ANCHOR_X, ANCHOR_Y, -7);
  EXPECT_GT(InkBox(Canvas(), BACKGROUND).w, positive.w + 3);
}

TEST_F(TextTest, TextBeforeAnySetFontIsStillDrawn) {
  w().DrawString(ANCHOR_X, ANCHOR_Y, "GO");
  EXPECT_NE(InkBox(Canvas(), BACKGROUND), Rect{});
}

// A fresh process whose fontconfig knows no fonts draws the scene of scene.h: it must print one
// "Fatal Error: " line on standard output, nothing else there, end normally, and show the same
// picture as the scene drawn here without its text.
TEST(NoFontTest, OneFatalErrorLineAndEverythingElseDrawn) {
  constexpr std::chrono::seconds CHILD_TIMEOUT{30};
  const std::string stem = ::testing::TempDir() + "kaprenia-no-font-" + std::to_string(getpid());
  const std::string config = stem + ".conf";
  const std::string picture = stem + ".pixels";
  const std::string output = stem + ".out";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";

  ChildOptions options;
  options.setEnv = {"FONTCONFIG_FILE=" + config};
  options.stdoutPath = output;
  options.stderrPath = stem + ".err";
  const int child = StartChild({SelfPath(), "--draw-scene", picture}, options);
  ASSERT_GT(child, 0) << "cannot start: " << std::strerror(errno);
  EXPECT_EQ(WaitForChild(child, CHILD_TIMEOUT), 0) << ReadFile(stem + ".err");

  const std::string printed = ReadFile(output);
  EXPECT_EQ(printed.rfind("Fatal Error: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_EQ(printed.back(), '\n') << printed;

  TestWindow expected(SCENE_WIDTH, SCENE_HEIGHT);
  DrawScene(expected.w, false);
  const std::string pixels = ReadFile(picture);
  ASSERT_EQ(pixels.size(), sizeof(Pixel) * SCENE_WIDTH * SCENE_HEIGHT);
  Picture drawn(SCENE_WIDTH, SCENE_HEIGHT, 0);
  for (int y = 0; y < SCENE_HEIGHT; ++y) {
    std::memcpy(drawn.Row(y), pixels.data() + sizeof(Pixel) * SCENE_WIDTH * y,
                sizeof(Pixel) * SCENE_WIDTH);
  }
  EXPECT_EQ(FirstDifference(drawn, expected.display.Shown()), "none");
  EXPECT_NE(InkBox(drawn, BACKGROUND), Rect{}) << "the scene draws something";
  for (const std::string& file : {config, picture, output, stem + ".err"}) {
    std::remove(file.c_str());
  }
}

// Kerning moves the second glyph of a pair by the face's value: measured as the pair's right edge
// against the second glyph's own, less the first glyph's plain advance (measured before a bar,
// which the face does not kern). FreeType damps kerning below 25 pixels per em; this cell is above.
constexpr int KERNING_CELL = 48;
constexpr char BAR = '|';

struct KerningCase {
  const char* name;
  const char* pair;  // two ASCII letters that the face kerns, the second reaching further right
  int style;
};

void PrintTo(const KerningCase& c, std::ostream* out) { *out << c.pair; }

class KerningTest : public ::testing::TestWithParam<KerningCase> {};

TEST_P(KerningTest, SecondGlyphMovesByTheFacesValue) {
  const KerningCase& c = GetParam();
  FreeTypeText fonts;
  std::string error;
  ASSERT_TRUE(fonts.Select(KERNING_CELL, c.style, BY_NAME, FACE, error)) << error;
  const FontTables tables(fonts.SelectedFace());
  const unsigned first = tables.GlyphOf(static_cast<unsigned char>(c.pair[0]));
  const unsigned second = tables.GlyphOf(static_cast<unsigned char>(c.pair[1]));
  ASSERT_NE(tables.Kerning(first, second), 0) << "the face kerns " << c.pair;
  ASSERT_EQ(tables.Kerning(first, tables.GlyphOf(BAR)), 0) << "the bar is not kerned";
  const long faceSize = SizeOf(tables, KERNING_CELL);
  const long expected = RoundedQuotient(tables.Kerning(first, second) * faceSize,
                                        SIZE_UNITS_PER_PIXEL * tables.UnitsPerEm());

  const std::string firstAlone(1, c.pair[0]);
  const std::string secondAlone(1, c.pair[1]);
  const std::string bar(1, BAR);
  const int kernedAdvance = RightInk(MaskOf(fonts, c.pair)) - RightInk(MaskOf(fonts, secondAlone));
  const int plainAdvance = RightInk(MaskOf(fonts, firstAlone + bar)) - RightInk(MaskOf(fonts, bar));
  EXPECT_EQ(kernedAdvance - plainAdvance, expected)
      << tables.Kerning(first, second) << " units at " << faceSize << "/64 pixels per em";
}

const KerningCase KERNING_CASES[] = {
    {"AV", "AV", REGULAR}, {"To", "To", REGULAR},  {"Yo", "Yo", REGULAR},
    {"Ty", "Ty", REGULAR}, {"BoldAV", "AV", BOLD}, {"BoldTo", "To", BOLD},
};

INSTANTIATE_TEST_SUITE_P(Pairs, KerningTest, ::testing::ValuesIn(KERNING_CASES), CaseName());

constexpr int MASK_CELL = 30;  // large enough to show a mark, a box or a pixel's overhang

// The masks of two texts that a test compares, in the face bold.
struct TwoTexts {
  const char* name;
  std::string text;
  std::string other;
};

void PrintTo(const TwoTexts& c, std::ostream* out) { *out << c.name; }

class TwoTextsTest : public ::testing::TestWithParam<TwoTexts> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fonts_.Select(MASK_CELL, BOLD, BY_NAME, FACE, error)) << error;
    text_ = MaskOf(fonts_, GetParam().text);
    other_ = MaskOf(fonts_, GetParam().other);
    ASSERT_EQ(text_.width, other_.width);
    ASSERT_EQ(text_.height, other_.height);
  }
  FreeTypeText fonts_;
  TextMask text_;
  TextMask other_;
};

// UTF-8 that is not well formed shows U+FFFD for each maximal part that could have begun a
// character, as the Unicode Standard recommends (its chapter 3 example is the first case); a
// character of four bytes is one glyph. The two texts of a case must give the same mask.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD, the replacement character

class Utf8Test : public TwoTextsTest {};

TEST_P(Utf8Test, GivesTheSameMaskAs) {
  EXPECT_TRUE(text_.coverage == other_.coverage);
  EXPECT_GT(RightInk(other_), RightInk(MaskOf(fonts_, "xy"))) << "the replacement shows";
}

const TwoTexts UTF8_CASES[] = {
    {"UnicodeExample", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     "a" + R + R + R + "b" + R + "c" + R + R + "d"},
    {"Overlong", "x\xC0\xAFy", "x" + R + R + "y"},
    {"OverlongOfThree", "x\xE0\x80\xAFy", "x" + R + R + R + "y"},
    {"OverlongOfFour", "x\xF0\x80\x80\xAFy", "x" + R + R + R + R + "y"},
    {"Surrogate", "x\xED\xA0\x80y", "x" + R + R + R + "y"},
    {"BeyondUnicode", "x\xF4\x90\x80\x80y", "x" + R + R + R + R + "y"},
    {"NeverAByte", "x\xFFy", "x" + R + "y"},
    {"LeadBeyondUnicode", "x\xF5\x80\x80\x80y", "x" + R + R + R + R + "y"},
    {"CutAtTheEnd", "xy\xF0\x9F\x98", "xy" + R},
    {"CutBeforeAnother", "x\xE2\x82y", "x" + R + "y"},
    // Both lack a glyph in the face, so each is one missing-glyph box.
    {"FourBytesAreOneCharacter", "x\xF0\x9F\x98\x80y", "x\xEE\x80\x80y"},
};

INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Test, ::testing::ValuesIn(UTF8_CASES), CaseName());

// An accented letter of two or three bytes is its base letter with a mark above: the face builds
// it from the base glyph, so below the base's top the masks agree and above it there is the mark.
class AccentTest : public TwoTextsTest {};

TEST_P(AccentTest, IsTheBaseLetterWithAMarkAbove) {
  const int baseTop = TopInk(other_);
  const auto firstBaseRow = static_cast<std::ptrdiff_t>(baseTop) * other_.width;
  EXPECT_TRUE(std::equal(text_.coverage.begin() + firstBaseRow, text_.coverage.end(),
                         other_.coverage.begin() + firstBaseRow))
      << "below row " << baseTop;
  EXPECT_LT(TopInk(text_), baseTop) << "the mark";
}

const TwoTexts ACCENT_CASES[] = {
    {"TwoBytes", "x\xC3\xA9x", "xex"},         // U+00E9
    {"TwoBytesCapital", "H\xC5\xA0H", "HSH"},  // U+0160
    {"ThreeBytes", "x\xE1\xBA\xBDx", "xex"},   // U+1EBD
};

INSTANTIATE_TEST_SUITE_P(Letters, AccentTest, ::testing::ValuesIn(ACCENT_CASES), CaseName());

// Some glyphs reach left of their pen. At the start of a text the mask widens for them, so the
// ink is all there: the same as that of the text after spaces, where there is room.
struct OverhangCase {
  const char* name;
  const char* text;
  int style;
};

void PrintTo(const OverhangCase& c, std::ostream* out) { *out << c.name; }

// The mask cut to its ink box, to compare ink wherever it lies.
std::vector<std::vector<std::uint8_t>> InkRows(const TextMask& mask) {
  const int left = LeftInk(mask);
  std::vector<std::vector<std::uint8_t>> rows;
  for (int y = TopInk(mask); y < BottomInk(mask); ++y) {
    const auto row = mask.coverage.begin() + static_cast<std::ptrdiff_t>(y) * mask.width;
    rows.emplace_back(row + left, row + RightInk(mask));
  }
  return rows;
}

class OverhangTest : public ::testing::TestWithParam<OverhangCase> {};

TEST_P(OverhangTest, InkLeftOfTheFirstPenIsKept) {
  const std::string spaces = "  ";
  FreeTypeText fonts;
  std::string error;
  ASSERT_TRUE(fonts.Select(MASK_CELL, GetParam().style, BY_NAME, FACE, error)) << error;
  const TextMask alone = MaskOf(fonts, GetParam().text);
  const TextMask spaced = MaskOf(fonts, spaces + GetParam().text);
  ASSERT_LT(LeftInk(spaced), MaskOf(fonts, spaces).width) << "the text reaches left of its pen";
  EXPECT_EQ(LeftInk(alone), 0);
  EXPECT_TRUE(InkRows(alone) == InkRows(spaced));
}

const OverhangCase OVERHANG_CASES[] = {
    {"j", "j", REGULAR},
    {"A", "A", BOLD},
    {"jam", "jam", BOLD},
    {"ItalicJ", "j", FONT_ITALIC},
};

INSTANTIATE_TEST_SUITE_P(Texts, OverhangTest, ::testing::ValuesIn(OVERHANG_CASES), CaseName());

// Fontconfig knowing only the regular face that "Arial" resolves to: bold, italic and underline
// must then be made by the kit. The usual configuration comes back after each test.
class SynthesisedStyleTest : public ::testing::Test {
 protected:
  static constexpr int CELL = 48;  // large enough to measure a slant
  void SetUp() override {
    FreeTypeText fonts;
    std::string error;
    ASSERT_TRUE(fonts.Select(CELL, REGULAR, BY_NAME, FACE, error)) << error;
    file_ = fonts.SelectedFace();
    usual_ = FcConfigGetCurrent();
    FcConfigReference(usual_);
    FcConfig* only = FcConfigCreate();
    ASSERT_TRUE(FcConfigAppFontAddFile(only, reinterpret_cast<const FcChar8*>(file_.c_str())));
    ASSERT_TRUE(FcConfigSetCurrent(only));
    FcConfigDestroy(only);  // held by fontconfig while current
  }
  void TearDown() override {
    if (usual_ == nullptr) return;
    FcConfigSetCurrent(usual_);
    FcConfigDestroy(usual_);
  }
  // The mask of `text` in `style`, from the one face.
  TextMask Styled(int style, const std::string& text) {
    std::string error;
    EXPECT_TRUE(fonts_.Select(CELL, style, BY_NAME, FACE, error)) << error;
    EXPECT_EQ(fonts_.SelectedFace(), file_);
    return MaskOf(fonts_, text);
  }
  // How far the ink of a vertical stroke moves right per row upwards: the coverage-weighted mean
  // column of its top ink row against its bottom one.
  static double Lean(const TextMask& mask) {
    auto meanColumn = [&](int y) {
      double sum = 0;
      double weight = 0;
      for (int x = 0; x < mask.width; ++x) {
        const double c = mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
        sum += c * x;
        weight += c;
      }
      return sum / weight;
    };
    const int top = TopInk(mask);
    const int bottom = BottomInk(mask) - 1;
    return (meanColumn(top) - meanColumn(bottom)) / (bottom - top);
  }

  FreeTypeText fonts_;
  std::string file_;
  FcConfig* usual_ = nullptr;
};

TEST_F(SynthesisedStyleTest, BoldIsHeavierWiderAndOnTheSameBaseline) {
  const TextMask regular = Styled(REGULAR, "HEl");
  const TextMask bold = Styled(FONT_BOLD, "HEl");
  constexpr long HEAVIER_PERCENT = 115;  // as much as the real bold face is asked to be
  EXPECT_GT(TotalCoverage(bold) * 100, TotalCoverage(regular) * HEAVIER_PERCENT);
  EXPECT_GT(bold.width, regular.width) << "thicker strokes take room";
  EXPECT_EQ(BottomInk(bold), BottomInk(regular));
  EXPECT_EQ(BottomInk(regular), fonts_.SelectedMetrics().ascent);
}

// The slant shears by a fifth of the height; an upright stroke stays upright.
TEST_F(SynthesisedStyleTest, ItalicLeansByAFifth) {
  constexpr double SHEAR = 0.2;
  constexpr double TOLERANCE = 0.05;  // hinting and antialiasing move the mean columns a little
  EXPECT_NEAR(Lean(Styled(REGULAR, "l")), 0.0, TOLERANCE);
  EXPECT_NEAR(Lean(Styled(FONT_ITALIC, "l")), SHEAR, TOLERANCE);
  EXPECT_NEAR(Lean(Styled(FONT_ITALIC | FONT_BOLD, "l")), SHEAR, TOLERANCE);
}

// Underlining leaves the glyphs alone and draws, within the descent, a line under the whole text.
TEST_F(SynthesisedStyleTest, UnderlineRunsUnderTheWholeTextInTheDescent) {
  const TextMask plain = Styled(REGULAR, "HE HE");
  const TextMask underlined = Styled(FONT_UNDERLINED, "HE HE");
  const FontMetrics metrics = fonts_.SelectedMetrics();
  ASSERT_EQ(underlined.width, plain.width);
  ASSERT_EQ(underlined.height, plain.height);
  const auto baseline = static_cast<std::ptrdiff_t>(metrics.ascent) * plain.width;
  EXPECT_TRUE(std::equal(plain.coverage.begin(), plain.coverage.begin() + baseline,
                         underlined.coverage.begin()))
      << "above the baseline";
  EXPECT_EQ(BottomInk(plain), metrics.ascent) << "capitals end on the baseline";
  constexpr std::uint8_t DARK = 128;
  int lineRows = 0;
  for (int y = metrics.ascent; y < metrics.ascent + metrics.descent; ++y) {
    const auto row = underlined.coverage.begin() + static_cast<std::ptrdiff_t>(y) * plain.width;
    if (std::all_of(row, row + plain.width, [&](std::uint8_t c) { return c >= DARK; })) ++lineRows;
  }
  EXPECT_GE(lineRows, 1);
  EXPECT_LE(lineRows, metrics.descent / 2) << "a line, not a bar";
}

}  // namespace
