// How a key and a control are written for a user: each kind of key once, and a control's keys
// and name from made-up controls, so that the real table's rows are not the expectation.
#include "key_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct KeyNameCase {
  const char* name;
  Key key;
  const char* written;
};

void PrintTo(const KeyNameCase& c, std::ostream* out) { *out << c.name; }

class KeyNameTest : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNameTest, IsWrittenAsOnTheKeysCap) {
  EXPECT_EQ(KeyName(GetParam().key), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNameTest,
    ::testing::Values(KeyNameCase{"first_letter", {'a'}, "A"},
                      KeyNameCase{"last_letter", {'z'}, "Z"}, KeyNameCase{"plus", {'+'}, "+"},
                      KeyNameCase{"minus", {'-'}, "-"}, KeyNameCase{"digit", {'7'}, "7"},
                      KeyNameCase{"return", {KEY_RETURN}, "Return"},
                      KeyNameCase{"escape", {KEY_ESCAPE}, "Escape"},
                      KeyNameCase{"up", {KEY_UP}, "Up"}, KeyNameCase{"down", {KEY_DOWN}, "Down"},
                      KeyNameCase{"control_letter", {'q', true}, "Ctrl+Q"},
                      KeyNameCase{"control_named", {KEY_ESCAPE, true}, "Ctrl+Escape"}),
    [](const ::testing::TestParamInfo<KeyNameCase>& p) { return std::string(p.param.name); });

constexpr Place SOMEWHERE{0, 0, 10, 10};

Control Made(Shape shape, const char* label, std::array<Key, 2> keys) {
  return {BTN_GO, shape, SOMEWHERE, {WHITE, GREEN, label, BLUE}, keys};
}

TEST(KeysOfTest, JoinsTheKeysInTheTablesOrderAndLeavesOutNone) {
  EXPECT_EQ(KeysOf(Made(Shape::BOX, "X", {{{'x'}, {KEY_RETURN}}})), "X or Return");
  EXPECT_EQ(KeysOf(Made(Shape::BOX, "X", {{{KEY_RETURN}, {'x'}}})), "Return or X");
  EXPECT_EQ(KeysOf(Made(Shape::BOX, "X", {{{'x'}, NO_KEY}})), "X");
  EXPECT_EQ(KeysOf(Made(Shape::BOX, "X", {{NO_KEY, {'x', true}}})), "Ctrl+X");
  EXPECT_EQ(KeysOf(Made(Shape::BOX, "X", {{NO_KEY, NO_KEY}})), "");
  EXPECT_EQ(KeyNamesOf(Made(Shape::BOX, "X", {{{'x'}, {'y'}}})),
            (std::vector<std::string>{"X", "Y"}));
}

// The key line's pieces, every word of it: keys as caps, the words between as text, a control
// without keys left out.
TEST(KeyLineOfTest, EachControlsKeysThenItsNameInTheTablesOrder) {
  const Control controls[] = {
      Made(Shape::BOX, "Go", {{{'g'}, {KEY_RETURN}}}),
      Made(Shape::BOX, "Quiet", {{NO_KEY, NO_KEY}}),
      Made(Shape::UP_ARROW, nullptr, {{{KEY_UP, true}, NO_KEY}}),
  };
  const KeyLegend expected{{"G", true}, {" or "},          {"Return", true}, {" Go"},
                           {", "},      {"Ctrl+Up", true}, {" the up arrow"}};
  EXPECT_EQ(KeyLineOf(controls), expected);
  EXPECT_EQ(KeyLineOf(std::span<const Control>{}), KeyLegend{});
}

TEST(NameOfTest, ABoxIsItsLabelAnArrowItsDirection) {
  EXPECT_EQ(NameOf(Made(Shape::BOX, "Some Label", {})), "Some Label");
  EXPECT_EQ(NameOf(Made(Shape::UP_ARROW, nullptr, {})), "the up arrow");
  EXPECT_EQ(NameOf(Made(Shape::DOWN_ARROW, nullptr, {})), "the down arrow");
}

}  // namespace
