// The code page's glyph table read both ways.
#include <gtest/gtest.h>

#include "tables/cp437.h"

namespace {

TEST(Cp437, EachGlyphGivesBackItsByteAndOtherCodePointsNone) {
  for (int b = 0; b < 256; ++b) {
    int expected = b == 0x20 ? 0x00 : b;  // 00h and 20h are both a space: the lower is given
    EXPECT_EQ(Cp437ByteOf(kCp437[b]), expected) << "byte " << b;
  }
  for (char32_t none : {char32_t(0x00), char32_t(0x7F), char32_t(0x80), char32_t(0x2501), char32_t(0x10FFFF)})
    EXPECT_EQ(Cp437ByteOf(none), -1) << std::hex << uint32_t(none);
}

}  // namespace
