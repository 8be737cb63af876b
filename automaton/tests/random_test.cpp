// The generator against the published sequence of this generator and against a reference in
// 64-bit arithmetic; RandInt at the boundaries of its scaling, with seeds solved for the draw.
#include "random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "reference_figure.h"

namespace {

// The seed whose next draw is r: the state after the step is r << 16, so the seed is
// (r << 16 - 12345) times the inverse of the multiplier modulo 2^32.
unsigned SeedForDraw(int r) {
  const std::uint32_t multiplier = 1103515245u;
  std::uint32_t inverse = multiplier;  // Newton's iteration doubles the correct low bits
  for (int i = 0; i < 5; ++i) inverse *= 2u - multiplier * inverse;
  const std::uint32_t next = static_cast<std::uint32_t>(r) << 16;
  return (next - 12345u) * inverse;
}

TEST(RandomTest, SeedOneGivesThePublishedSequence) {
  SeedRandom(1);
  for (const int expected : {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}) {
    EXPECT_EQ(NextRandom(), expected);
  }
}

TEST(RandomTest, MatchesTheReferenceForManySeedsAndRanges) {
  for (const unsigned seed : {0u, 1u, 42u, 1700000000u, 0xFFFFFFFFu}) {
    SeedRandom(seed);
    ReferenceGenerator reference(seed);
    for (int i = 0; i < 3000; ++i) {
      const int high = i % 7 + 1;  // the ranges of 2 to 8 colours
      if (i % 3 == 0) {
        ASSERT_EQ(NextRandom(), reference.Next()) << "seed " << seed << ", draw " << i;
      } else if (i % 3 == 1) {
        ASSERT_EQ(RandInt(0, high), reference.Between(0, high))
            << "seed " << seed << ", draw " << i;
      } else {
        ASSERT_EQ(RandInt(-5, 1000), reference.Between(-5, 1000)) << "seed " << seed << ", " << i;
      }
    }
  }
}

TEST(RandomTest, RandIntTakesExactlyOneDraw) {
  SeedRandom(1);
  EXPECT_EQ(RandInt(0, 7), 4);  // 16838 is in the fifth eighth, 16384 .. 20479
  EXPECT_EQ(RandInt(3, 3), 3);
  EXPECT_EQ(NextRandom(), 10113);  // the third value: each RandInt took one
}

struct Scaling {
  int r;
  int low;
  int high;
  int expected;  // low + floor(r * (high - low + 1) / 32768), worked out by hand
};

void PrintTo(const Scaling& c, std::ostream* out) {
  *out << "draw " << c.r << " into " << c.low << ".." << c.high;
}

class RandIntScalingTest : public ::testing::TestWithParam<Scaling> {};

TEST_P(RandIntScalingTest, ScalesTheDrawNotItsRemainder) {
  const Scaling& c = GetParam();
  SeedRandom(SeedForDraw(c.r));
  ASSERT_EQ(NextRandom(), c.r) << "the solved seed does not give the draw";
  SeedRandom(SeedForDraw(c.r));
  EXPECT_EQ(RandInt(c.low, c.high), c.expected)
      << "RandInt(" << c.low << ", " << c.high << ") with draw " << c.r;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, RandIntScalingTest,
                         ::testing::Values(Scaling{0, 0, 7, 0}, Scaling{4095, 0, 7, 0},
                                           Scaling{4096, 0, 7, 1}, Scaling{28671, 0, 7, 6},
                                           Scaling{28672, 0, 7, 7}, Scaling{32767, 0, 7, 7},
                                           Scaling{10922, 0, 2, 0}, Scaling{10923, 0, 2, 1},
                                           Scaling{21845, 0, 2, 1}, Scaling{21846, 0, 2, 2},
                                           Scaling{16383, 0, 1, 0}, Scaling{16384, 0, 1, 1},
                                           Scaling{16384, 1, 8, 5}, Scaling{0, 5, 5, 5},
                                           Scaling{32767, 5, 5, 5}, Scaling{32767, -3, -3, -3}));

// In a process of its own, so that no earlier test has seeded the generator.
// A build without processes to fork (node runs the browser build's tests) has no death tests;
// the Linux builds run these.
#if GTEST_HAS_DEATH_TEST
TEST(RandomDeathTest, UnseededGeneratorRunsAsIfSeededWithOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(NextRandom() == 16838 && NextRandom() == 5758 ? 7 : 8),
              ::testing::ExitedWithCode(7), "");
}
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
