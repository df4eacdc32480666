/*
 * Checks the steps that turn the emulated screen into terminal cells and find what changed between
 * two frames. Each test clears a frame to a chosen terminal size, composes a text page, a picture
 * or a message into it and looks at single cells. Frame rows and columns count from 0. A picture
 * cell is an upper half block, so it carries two pixels: the foreground is the upper one and the
 * background the lower one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "platform/terminal/frame.h"

namespace {

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(FrameComposer, TheTextPageSitsCentredWithBlackAroundAndBlinkLimitsTheBackground) {
  std::vector<uint8_t> page(kTextCells * 2, 0);
  page[0] = 0xC9, page[1] = 0x9E;  // ╔ blinking yellow on blue
  page[2] = 0x00, page[3] = 0xF6;  // byte 0 as a blank, blinking brown on light grey
  page[(kTextCells - 1) * 2] = 'z', page[(kTextCells - 1) * 2 + 1] = 0x1F;
  Frame f;
  // 100x30 leaves 20 columns and 5 rows over, so the page starts at row 2, column 10, and its last
  // cell lands at row 2 + 24 = 26, column 10 + 79 = 89.
  ClearFrame(&f, 100, 30);
  ComposeTextPage(page.data(), &f);
  const Cell& first = f.At(2, 10);
  EXPECT_EQ(first.glyph, U'\u2554');
  EXPECT_TRUE(Same(first.fg, kTextColours[14]) && Same(first.bg, kTextColours[1]) && first.blink);
  const Cell& second = f.At(2, 11);
  EXPECT_EQ(second.glyph, U' ');
  EXPECT_TRUE(Same(second.fg, Rgb{0xAA, 0x55, 0x00}) && Same(second.bg, kTextColours[7]) && second.blink);
  EXPECT_EQ(f.At(26, 89).glyph, U'z');
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{1, 10}, {2, 9}, {27, 89}, {26, 90}, {0, 0}, {29, 99}})
    EXPECT_TRUE(Same(f.At(row, col).bg, Rgb{0, 0, 0}) && f.At(row, col).glyph == U' ') << row << "," << col;
}

TEST(FrameComposer, ThePictureFillsTheLargest43AreaInHalfBlocks) {
  std::vector<uint8_t> pixels(kGraphicsBytes, 0);
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) pixels[y * kGraphicsWidth + x] = x < 160 ? 4 : (y < 100 ? 1 : 2);
  std::vector<uint8_t> palette(768, 0);
  // Palette levels run from 0 to 63 and are scaled to 255: 42 becomes 170 (AAh) and 63 becomes
  // 255.
  palette[4 * 3] = 42;      // red
  palette[1 * 3 + 2] = 63;  // blue
  palette[2 * 3 + 1] = 63;  // green
  Frame f;
  ClearFrame(&f, 80, 25);
  ComposeGraphics(pixels.data(), palette.data(), &f);
  // 50 half-block rows: a 66x49 area from column 7.
  EXPECT_EQ(f.At(12, 40).glyph, U'\u2580');
  EXPECT_TRUE(Same(f.At(5, 7).fg, Rgb{0xAA, 0, 0}) && Same(f.At(5, 7).bg, Rgb{0xAA, 0, 0}));
  EXPECT_TRUE(Same(f.At(5, 72).fg, Rgb{0, 0, 0xFF}));
  EXPECT_TRUE(Same(f.At(20, 72).fg, Rgb{0, 0xFF, 0}));
  EXPECT_TRUE(f.At(5, 6).glyph == U' ' && Same(f.At(5, 6).bg, Rgb{0, 0, 0}));  // beside it: blank
  EXPECT_TRUE(f.At(5, 73).glyph == U' ' && Same(f.At(5, 73).bg, Rgb{0, 0, 0}));
  // The area's 49 pixel rows end in the upper half of cell row 24 (pixel row 48), so the lower
  // half stays black.
  EXPECT_TRUE(Same(f.At(24, 20).fg, Rgb{0xAA, 0, 0}) && Same(f.At(24, 20).bg, Rgb{0, 0, 0}));
  // A pixel across the edge between blue and green averages them: in 4x3
  // cells the area is 4x3 pixels from pixel row 1, each over 80x66 of the
  // picture's, and the second row's straddles the edge.
  Frame small;
  ClearFrame(&small, 4, 3);
  ComposeGraphics(pixels.data(), palette.data(), &small);
  // The averaged pixel covers picture rows 66 to 132, of which 34 are blue and 33 green: 255 * 34
  // / 67 is about 129 and 255 * 33 / 67 about 126.
  Rgb mixed = small.At(1, 3).fg;
  EXPECT_EQ(mixed.r, 0);
  EXPECT_NEAR(mixed.g, 126, 2);
  EXPECT_NEAR(mixed.b, 129, 2);
  EXPECT_TRUE(Same(small.At(0, 3).fg, Rgb{0, 0, 0}) && Same(small.At(0, 3).bg, Rgb{0, 0, 0xFF}));
  // Far larger and far smaller terminals.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{500, 200}, {1, 1}, {3, 40}}) {
    // In a 1x1 terminal three quarters of one column is less than a pixel, yet the middle cell
    // must still show the picture.
    Frame any;
    ClearFrame(&any, w, h);
    ComposeGraphics(pixels.data(), palette.data(), &any);
    EXPECT_EQ(any.At(h / 2, w / 2).glyph, U'\u2580');
  }
}

TEST(FrameComposer, ASmallTerminalGetsOneCentredLineCutToFit) {
  Frame f;
  ClearFrame(&f, 20, 7);
  ComposeMessage("0123456789abcdefghijKLMN", &f);
  std::u32string row;
  for (int c = 0; c < 20; ++c) row += f.At(3, c).glyph;
  EXPECT_EQ(row, U"0123456789abcdefghij");
  ClearFrame(&f, 20, 7);
  ComposeMessage("abc", &f);
  // Three characters in 20 columns leave 17, and half of that rounded down puts the first one in
  // column 8.
  EXPECT_EQ(f.At(3, 8).glyph, U'a');
  EXPECT_EQ(f.At(3, 7).glyph, U' ');
  EXPECT_FALSE(FitsTextPage(79, 25));
  EXPECT_FALSE(FitsTextPage(80, 24));
  EXPECT_TRUE(FitsTextPage(80, 25));
}

TEST(FrameComposer, EachRowsChangedRangeSpansItsFirstAndLastChange) {
  Frame a, b;
  ClearFrame(&a, 10, 3);
  b = a;
  b.At(0, 2).glyph = U'x';
  b.At(0, 7).blink = true;
  b.At(2, 9).bg = Rgb{1, 2, 3};
  std::vector<RowChange> rows;
  FindChanges(a, b, &rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].first, 2);
  EXPECT_EQ(rows[0].last, 7);
  // An unchanged row keeps its place in the list and is marked by a first that lies after its
  // last.
  EXPECT_GT(rows[1].first, rows[1].last);
  EXPECT_EQ(rows[2].first, 9);
  EXPECT_EQ(rows[2].last, 9);
  Frame wider;
  ClearFrame(&wider, 11, 3);
  // Frames of different sizes cannot be compared cell by cell, so every row counts as changed over
  // the new width, here 0 to 10.
  FindChanges(a, wider, &rows);
  EXPECT_EQ(rows[1].first, 0);
  EXPECT_EQ(rows[1].last, 10);
}

}  // namespace
