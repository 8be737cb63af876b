// The checked vector: its constructors, copies that own their elements, length, spans over a
// range, and the index check that writes its message on standard error and ends the process
// with status 1.
#include "checked_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "headless_window.h"

namespace {

using namespace kaptest;

TEST(CheckedVectorTest, DefaultIsEmpty) { EXPECT_EQ(checkedvector<int>().length(), 0); }

// Five slots get 1, 11, 21, 31 and 41, all different and none zero, so an untouched slot or two
// indexes sharing one slot would show. A length of 0 given to the constructor is valid as well.
TEST(CheckedVectorTest, SizedVectorHasThatLengthAndEveryIndexWorks) {
  checkedvector<int> v(5);
  ASSERT_EQ(v.length(), 5);
  for (int i = 0; i < 5; ++i) v[i] = 10 * i + 1;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], 10 * i + 1);
  EXPECT_EQ(checkedvector<int>(0).length(), 0);
}

TEST(CheckedVectorTest, FilledVectorHoldsTheValueEverywhere) {
  // Being const, the vector is read here through const indexing. ASSERT in the loop stops at the
  // first wrong element instead of reporting up to 1003 of them.
  const checkedvector<int> v(1003, 1);
  ASSERT_EQ(v.length(), 1003);
  for (int i = 0; i < v.length(); ++i) ASSERT_EQ(v[i], 1) << "index " << i;
}

TEST(CheckedVectorTest, CopyOwnsItsElements) {
  checkedvector<int> original(4, 7);
  checkedvector<int> copy(original);
  // One write goes to each side, at different indexes: with shared storage copy[0] would read -3
  // and original[2] would read 99.
  copy[2] = 99;
  original[0] = -3;
  EXPECT_EQ(copy.length(), 4);
  EXPECT_EQ(copy[0], 7);
  EXPECT_EQ(copy[2], 99);
  EXPECT_EQ(original[2], 7);
}

TEST(CheckedVectorTest, AssignmentTakesLengthAndElements) {
  checkedvector<int> shorter(3);
  for (int i = 0; i < 3; ++i) shorter[i] = i + 4;
  // The target starts longer and filled with zeros, so neither its old length of 22 nor its old
  // elements can pass for the assigned 4, 5, 6.
  checkedvector<int> target(22, 0);
  target = shorter;
  ASSERT_EQ(target.length(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(target[i], i + 4);
  shorter[1] = 0;
  EXPECT_EQ(target[1], 5) << "the assigned vector is a copy";

  checkedvector<int> empty;
  target = empty;
  EXPECT_EQ(target.length(), 0);
}

TEST(CheckedVectorTest, SelfAssignmentChangesNothing) {
  checkedvector<int> v(3);
  for (int i = 0; i < 3; ++i) v[i] = 2 * i + 1;
  // The reference makes this a self-assignment without spelling it v = v, which some compilers
  // warn about. An assignment that dropped its old elements before copying would lose 1, 3, 5
  // here.
  checkedvector<int>& alias = v;
  v = alias;
  ASSERT_EQ(v.length(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], 2 * i + 1);
}

// A span over a range: exactly the elements first to last, and writes through it reach the vector.
struct SpanCase {
  const char* name;
  int length;
  int first;
  // Inclusive, so a span holds last - first + 1 elements.
  int last;
};

class CheckedVectorSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(CheckedVectorSpanTest, HoldsTheElementsFirstToLast) {
  const SpanCase& c = GetParam();
  checkedvector<int> v(c.length);
  for (int i = 0; i < c.length; ++i) v[i] = 100 + i;
  const std::span<int> span = v.Span(c.first, c.last);
  // For first 2 and last 1 the count is 1 - 2 + 1 = 0; for 1 to 1001 it is 1001. ASSERT is needed
  // because the loop below takes its bound from this size.
  ASSERT_EQ(span.size(), static_cast<std::size_t>(std::max(0, c.last - c.first + 1)));
  for (std::size_t i = 0; i < span.size(); ++i) {
    EXPECT_EQ(span[i], 100 + c.first + static_cast<int>(i)) << "element " << i;
    span[i] = -1;
  }
  // The whole vector is scanned, since -1 is no starting value: in the case of 1003 elements,
  // indexes 0 and 1002 must still hold 100 and 1102.
  for (int i = 0; i < c.length; ++i) {
    EXPECT_EQ(v[i], i >= c.first && i <= c.last ? -1 : 100 + i) << "index " << i;
  }
  const checkedvector<int>& readOnly = v;
  // The const overload must give a view of the same storage, not of a copy, and this holds for the
  // empty span too.
  EXPECT_EQ(readOnly.Span(c.first, c.last).data(), span.data());
  EXPECT_EQ(readOnly.Span(c.first, c.last).size(), span.size());
}

const SpanCase SPAN_CASES[] = {
    {"Whole", 6, 0, 5},
    {"Inside", 1003, 1, 1001},
    {"OneElement", 4, 3, 3},
    {"EmptyWhenLastIsBeforeFirst", 4, 2, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckedVectorSpanTest, ::testing::ValuesIn(SPAN_CASES),
                         CaseName());

struct BadIndexCase {
  const char* name;
  int length;
  int index;
  const char* message;  // written out by hand
};

// A build without processes to fork (node runs the browser build's tests) has no death tests;
// the Linux builds run these.
#if GTEST_HAS_DEATH_TEST
class CheckedVectorDeathTest : public ::testing::TestWithParam<BadIndexCase> {};

TEST_P(CheckedVectorDeathTest, BadIndexWritesTheMessageAndEndsWithStatusOne) {
  const BadIndexCase& c = GetParam();
  checkedvector<int> v(c.length, 0);
  // The statement runs in a child process, so the exit does not end the test run. Eq compares
  // everything the child wrote to standard error, so extra output or a missing newline fails.
  EXPECT_EXIT(v[c.index] = 1, ::testing::ExitedWithCode(1), ::testing::Eq(c.message));
}

TEST_P(CheckedVectorDeathTest, ConstVectorChecksReadsToo) {
  const BadIndexCase& c = GetParam();
  const checkedvector<int> v(c.length, 0);
  EXPECT_EXIT((void)v[c.index], ::testing::ExitedWithCode(1), ::testing::Eq(c.message));
}

// The maximum index is length - 1, hence -1 for an empty vector, where even index 0 is refused.
const BadIndexCase BAD_INDEX_CASES[] = {
    {"OnePastTheEnd", 5, 5, "Illegal vector index: 5 max index = 4\n"},
    {"MinusOne", 5, -1, "Illegal vector index: -1 max index = 4\n"},
    {"FarBeyond", 22, 1000, "Illegal vector index: 1000 max index = 21\n"},
    {"EmptyVector", 0, 0, "Illegal vector index: 0 max index = -1\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckedVectorDeathTest, ::testing::ValuesIn(BAD_INDEX_CASES),
                         CaseName());

// A span's ends are indexes: a bad one gives the index message before anything is read.
struct BadSpanCase {
  const char* name;
  int length;
  int first;
  int last;
  const char* message;  // written out by hand
};

class CheckedVectorSpanDeathTest : public ::testing::TestWithParam<BadSpanCase> {};

TEST_P(CheckedVectorSpanDeathTest, BadEndWritesTheIndexMessage) {
  const BadSpanCase& c = GetParam();
  checkedvector<int> v(c.length, 0);
  const checkedvector<int>& readOnly = v;
  // Both overloads are run with the same ends, as either could lack the check on its own.
  EXPECT_EXIT((void)v.Span(c.first, c.last), ::testing::ExitedWithCode(1),
              ::testing::Eq(c.message));
  EXPECT_EXIT((void)readOnly.Span(c.first, c.last), ::testing::ExitedWithCode(1),
              ::testing::Eq(c.message));
}

// The first two cases have one bad end each, so each end's check is proved separately. With 0 to 0
// on an empty vector both ends are bad, and the message is the same whichever is checked first.
const BadSpanCase BAD_SPAN_CASES[] = {
    {"LastOnePastTheEnd", 1003, 1, 1003, "Illegal vector index: 1003 max index = 1002\n"},
    {"FirstMinusOne", 1003, -1, 1001, "Illegal vector index: -1 max index = 1002\n"},
    {"EmptyVector", 0, 0, 0, "Illegal vector index: 0 max index = -1\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckedVectorSpanDeathTest, ::testing::ValuesIn(BAD_SPAN_CASES),
                         CaseName());
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
