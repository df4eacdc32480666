// Box frames: line styles, the shade pass and its bright attribute, sizes
// too small to draw, and a negative attribute that keeps the colours.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialogs/frame.h"
#include "tables/cp437.h"
#include "screen/textscreen.h"
#include "tests/support/test_pc.h"

namespace {

// A case draws one frame over a patterned screen. Its pictures cover the
// frame's rectangle: glyphs as text, attributes as letters ('a' the call's
// attribute, 'B' the bright one, '.' left as it was). Every cell outside the
// rectangle must stay as it was.
struct FrameCase {
  const char* name;
  int16_t row, col, height, width, style, attr;
  int bright;                       // what 'B' stands for
  std::vector<std::string> glyphs;  // UTF-8, one line per frame row; none: nothing drawn
  std::vector<std::string> attrs;   // one letter per cell
};

// clang-format off
// A case prints as its name, so that the test's listing (and ctest's) stays one short line.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

const FrameCase kFrameCases[] = {
    {"SingleBoxAtTheCorner", 1, 1, 3, 3, 1, 7, 7,
     {"┌─┐",
      "│ │",
      "└─┘"},
     {"aaa",
      "aaa",
      "aaa"}},
    {"WidthTwoDrawsNothing", 2, 3, 4, 2, 5, 126, 127, {}, {}},
    {"HeightOneDrawsNothing", 2, 3, 1, 5, 5, 126, 127, {}, {}},
    {"HeightTwoHasNoMiddleRows", 2, 3, 2, 5, 5, 126, 127,
     {"┌───┐",
      "└───┘"},
     {"BBBBa",
      "Baaaa"}},
    {"Style5RaisesTopAndLeft", 2, 3, 4, 5, 5, 126, 127,
     {"┌───┐",
      "│   │",
      "│   │",
      "└───┘"},
     {"BBBBa",
      "Baaaa",
      "Baaaa",
      "Baaaa"}},
    {"Style9SinksRightAndBottom", 2, 3, 4, 5, 9, 126, 127,
     {"┌───┐",
      "│   │",
      "│   │",
      "└───┘"},
     {"aaaaB",
      "aaaaB",
      "aaaaB",
      "aBBBB"}},
    {"Style13TopAndRight", 2, 3, 4, 5, 13, 30, 31,
     {"┌───┐",
      "│   │",
      "│   │",
      "└───┘"},
     {"aBBBB",
      "aaaaB",
      "aaaaB",
      "aaaaB"}},
    {"Style18DoubleLeftAndBottom", 2, 3, 4, 5, 18, 20, 23,
     {"╔═══╗",
      "║   ║",
      "║   ║",
      "╚═══╝"},
     {"Baaaa",
      "Baaaa",
      "Baaaa",
      "BBBBa"}},
    {"Style3DoubleSides", 2, 3, 3, 4, 3, 7, 7,
     {"╓──╖",
      "║  ║",
      "╙──╜"},
     {"aaaa",
      "aaaa",
      "aaaa"}},
    {"Style8DoubleTopAndBottomRaised", 2, 3, 3, 4, 8, 112, 127,
     {"╒══╕",
      "│  │",
      "╘══╛"},
     {"BBBa",
      "Baaa",
      "Baaa"}},
    {"Style21IsPlain", 2, 3, 3, 4, 21, 126, 127,
     {"┌──┐",
      "│  │",
      "└──┘"},
     {"aaaa",
      "aaaa",
      "aaaa"}},
    {"Style0IsSpacesOnly", 2, 3, 3, 4, 0, 126, 127,
     {"    ",
      "    ",
      "    "},
     {"aaaa",
      "aaaa",
      "aaaa"}},
    {"StyleMinus1IsSpacesOnly", 2, 3, 3, 4, -1, 126, 127,
     {"    ",
      "    ",
      "    "},
     {"aaaa",
      "aaaa",
      "aaaa"}},
    {"StyleMinus3IsSingleWithoutShade", 2, 3, 3, 4, -3, 126, 127,
     {"┌──┐",
      "│  │",
      "└──┘"},
     {"aaaa",
      "aaaa",
      "aaaa"}},
    {"Attr113BrightensTo119", 2, 3, 3, 4, 5, 113, 119,
     {"┌──┐",
      "│  │",
      "└──┘"},
     {"BBBa",
      "Baaa",
      "Baaa"}},
    {"NegativeAttrKeepsColours", 2, 3, 3, 4, 9, -1, -1,
     {"┌──┐",
      "│  │",
      "└──┘"},
     {"....",
      "....",
      "...."}},
};
// clang-format on

std::string Glyph(uint8_t byte) {
  char utf8[4];
  size_t n = Cp437ToUtf8(byte, utf8);
  return std::string(utf8, n);
}

class FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, DrawsExactlyItsCells) {
  const FrameCase& k = GetParam();
  StartPc();
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenCells();
  DrawFrame(k.row, k.col, k.height, k.width, k.style, k.attr);
  std::vector<uint8_t> after = ScreenCells();

  for (int r = 1; r <= kTextRows; ++r) {
    for (int c = 1; c <= kTextColumns; ++c) {
      size_t at = size_t((r - 1) * kTextColumns + c - 1) * 2;
      int fr = r - k.row, fc = c - k.col;
      bool inside = fr >= 0 && fr < int(k.glyphs.size()) && fc >= 0 && fc < k.width;
      if (!inside) {
        EXPECT_EQ(after[at], before[at]) << "char changed at " << r << "," << c;
        EXPECT_EQ(after[at + 1], before[at + 1]) << "attr changed at " << r << "," << c;
        continue;
      }
      char letter = k.attrs[size_t(fr)][size_t(fc)];
      int want = letter == 'a' ? k.attr : letter == 'B' ? k.bright : before[at + 1];
      EXPECT_EQ(after[at + 1], want) << "attr at " << r << "," << c;
    }
  }
  for (size_t fr = 0; fr < k.glyphs.size(); ++fr) {
    std::string line;
    for (int fc = 0; fc < k.width; ++fc) line += Glyph(CharAt(k.row + int(fr), k.col + fc));
    EXPECT_EQ(line, k.glyphs[fr]) << "row " << k.row + int(fr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
