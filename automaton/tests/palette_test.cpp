// The palette against the cell colours as bytes: each fraction, times 255, is the byte.
#include "palette.h"

#include <gtest/gtest.h>

#include "program_view.h"

namespace {

TEST(PaletteTest, EachCellsFractionsAreItsBytes) {
  for (int cell = 0; cell < 8; ++cell) {
    const CellColor* c = CellColorOf(cell);
    ASSERT_NE(c, nullptr) << "cell " << cell;
    const color& bytes = kaptest::PALETTE[static_cast<std::size_t>(cell)];
    EXPECT_EQ(c->red * 255, bytes.ucRed) << "cell " << cell;
    EXPECT_EQ(c->green * 255, bytes.ucGreen) << "cell " << cell;
    EXPECT_EQ(c->blue * 255, bytes.ucBlue) << "cell " << cell;
  }
}

TEST(PaletteTest, ValuesOutsideItHaveNoColour) {
  for (const int cell : {-1, 8, 1000}) EXPECT_EQ(CellColorOf(cell), nullptr) << cell;
}

}  // namespace
