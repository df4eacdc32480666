#include "tables/vga.h"

#include <gtest/gtest.h>

namespace {

bool Same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The attribute's three fields, bit 3 bright in the foreground only, bit 7
// the blink and never a bright background.
TEST(AttributeColours, ForegroundBackgroundAndBlinkFromTheirBits) {
  struct Case {
    uint8_t attribute;
    int fg, bg;
    bool blink;
  } cases[] = {
      {0x07, 7, 0, false}, {0x1E, 14, 1, false}, {0x71, 1, 7, false},
      {0x8F, 15, 0, true}, {0xF0, 0, 7, true},   {0xFF, 15, 7, true},
  };
  for (const Case& c : cases) {
    AttributeColours got = ColoursOfAttribute(c.attribute);
    EXPECT_TRUE(Same(got.fg, kTextColours[c.fg])) << int(c.attribute);
    EXPECT_TRUE(Same(got.bg, kTextColours[c.bg])) << int(c.attribute);
    EXPECT_EQ(got.blink, c.blink) << int(c.attribute);
  }
}

}  // namespace
