// The rasteriser: cells of 9x16 pixels, the glyph's nine columns, the
// sixteen text colours, attribute blink in both phases, and the graphics
// screen through its palette, each pixel 2x2.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "render/raster.h"
#include "tables/vga.h"

namespace {

struct Pixel {
  uint8_t r, g, b;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << ")";
}

Pixel At(const Picture& p, int x, int y) {
  const uint8_t* v = &p.rgb[(size_t(y) * p.width + x) * 3];
  return Pixel{v[0], v[1], v[2]};
}

Pixel Colour(int index) { return Pixel{kTextColours[index].r, kTextColours[index].g, kTextColours[index].b}; }

// A page of blanks in attribute 07h with one cell set (1-based row and column).
struct Page {
  uint8_t cells[kTextCells * 2];
  Page() {
    for (int i = 0; i < kTextCells; ++i) cells[i * 2] = ' ', cells[i * 2 + 1] = 0x07;
  }
  void Set(int row, int col, uint8_t ch, uint8_t attr) {
    cells[((row - 1) * kTextColumns + col - 1) * 2] = ch;
    cells[((row - 1) * kTextColumns + col - 1) * 2 + 1] = attr;
  }
};

// A font in which every glyph but the blank is solid ink in all nine columns,
// so each pixel of a cell shows plainly whether it is foreground or background.
VgaFont SolidFont() {
  VgaFont f;
  for (auto& glyph : f.rows)
    for (uint16_t& row : glyph) row = 0x1FF;
  std::memset(f.rows[' '], 0, sizeof f.rows[' ']);
  return f;
}

// The cell's ninth column is the glyph's: the font's table carries the
// line-drawing rule.
TEST(RasterText, TheNinthColumnIsTheGlyphsOwn) {
  VgaFont font = SolidFont();
  for (uint16_t& row : font.rows['A']) row = 0x1FE;
  for (uint8_t ch : {uint8_t('A'), uint8_t(0xC4)}) {
    Page page;
    page.Set(3, 5, ch, 0x1E);  // yellow on blue
    Picture p;
    RasterText(page.cells, font, true, &p);
    int x0 = 4 * kCellWidth, y0 = 2 * kCellHeight;
    for (int y = 0; y < kCellHeight; ++y) {
      EXPECT_EQ(At(p, x0 + 7, y0 + y), Colour(14)) << std::hex << int(ch);
      EXPECT_EQ(At(p, x0 + 8, y0 + y), Colour(ch == 'A' ? 1 : 14)) << std::hex << int(ch) << " row " << y;
      EXPECT_EQ(At(p, x0 + 9, y0 + y), Colour(0)) << "the next cell: a blank on black";
    }
  }
}

TEST(RasterText, GlyphRowsLandInTheirCellAtTheirColours) {
  VgaFont font;
  font.rows['x'][0] = 0x100;   // top left pixel
  font.rows['x'][15] = 0x002;  // bottom right pixel of the eight
  Page page;
  page.Set(25, 80, 'x', 0x06);  // brown on black, the last cell
  page.Set(1, 1, 'x', 0x4F);    // white on red, the first
  Picture p;
  RasterText(page.cells, font, true, &p);
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  EXPECT_EQ(At(p, 711, 384), (Pixel{0xAA, 0x55, 0x00}));  // brown is AA5500, not dark yellow
  EXPECT_EQ(At(p, 712, 384), (Pixel{0, 0, 0}));
  EXPECT_EQ(At(p, 718, 399), (Pixel{0xAA, 0x55, 0x00}));
  EXPECT_EQ(At(p, 719, 399), (Pixel{0, 0, 0}));  // the ninth column: the glyph leaves it blank
  EXPECT_EQ(At(p, 0, 0), (Pixel{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(At(p, 1, 0), (Pixel{0xAA, 0, 0}));
  EXPECT_EQ(At(p, 9, 0), (Pixel{0, 0, 0}));  // the next cell: a blank on black
}

TEST(RasterText, BlinkingCellsShowOnlyTheirBackgroundInTheOffPhase) {
  VgaFont font = SolidFont();
  Page page;
  page.Set(1, 1, 'B', 0x9E);  // blinking yellow on blue
  page.Set(1, 2, 'S', 0x1E);  // steady yellow on blue
  page.Set(1, 3, ' ', 0xF0);  // blink bit with background 7: light grey, never white
  Picture on, off;
  RasterText(page.cells, font, true, &on);
  RasterText(page.cells, font, false, &off);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(on, x, y), Colour(14));
      EXPECT_EQ(At(off, x, y), Colour(1));
      EXPECT_EQ(At(off, 9 + x, y), Colour(14));
      EXPECT_EQ(At(on, 18 + x, y), Colour(7));
    }
  }
  EXPECT_TRUE(TextBlinks(page.cells));
  Page steady;
  EXPECT_FALSE(TextBlinks(steady.cells));
}

TEST(RasterText, TheBlinkTurnsEverySixteenFramesOfTheRefresh) {
  EXPECT_GT(kBlinkPhase, 228'000'000);
  EXPECT_LT(kBlinkPhase, 229'000'000);
  EXPECT_TRUE(BlinkVisibleAt(0));
  EXPECT_TRUE(BlinkVisibleAt(kBlinkPhase - 1));
  EXPECT_FALSE(BlinkVisibleAt(kBlinkPhase));
  EXPECT_FALSE(BlinkVisibleAt(2 * kBlinkPhase - 1));
  EXPECT_TRUE(BlinkVisibleAt(2 * kBlinkPhase));
}

TEST(RasterGraphics, EachPixelIsTwoByTwoInItsPaletteEntryWidenedFromSixBits) {
  std::vector<uint8_t> pixels(kGraphicsWidth * kGraphicsHeight, 0);
  uint8_t palette[768] = {};
  palette[5 * 3] = 63, palette[5 * 3 + 1] = 0, palette[5 * 3 + 2] = 32;
  palette[255 * 3] = 1, palette[255 * 3 + 1] = 21, palette[255 * 3 + 2] = 42;
  pixels[199 * 320 + 319] = 5;
  pixels[1] = 255;
  Picture p;
  RasterGraphics(pixels.data(), palette, &p);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      EXPECT_EQ(At(p, 638 + dx, 398 + dy), (Pixel{255, 0, 130}));
      EXPECT_EQ(At(p, 2 + dx, dy), (Pixel{4, 85, 170}));
      EXPECT_EQ(At(p, dx, dy), (Pixel{0, 0, 0}));
    }
  EXPECT_EQ(At(p, 4, 0), (Pixel{0, 0, 0}));
  EXPECT_EQ(At(p, 2, 2), (Pixel{0, 0, 0}));
}

TEST(RasterChangedScreen, OnlyTheGraphicsRowsThatChangedAreRasteredAgain) {
  PcReset();
  Registers r;
  r.ax = 0x0013;
  PcVideoService(r);
  VgaFont font{};
  ShownFrame last;
  Picture picture;
  ASSERT_TRUE(RasterChangedScreen(&last, font, true, &picture));
  EXPECT_EQ(last.firstLine, 0);
  EXPECT_EQ(last.lastLine, 399);
  EXPECT_FALSE(RasterChangedScreen(&last, font, true, &picture));
  PcGraphicsMemory()[10 * kGraphicsWidth + 3] = 15;
  PcGraphicsMemory()[12 * kGraphicsWidth + 300] = 15;
  ASSERT_TRUE(RasterChangedScreen(&last, font, true, &picture));
  EXPECT_EQ(last.firstRow, 10);
  EXPECT_EQ(last.lastRow, 12);
  EXPECT_EQ(last.firstLine, 20);
  EXPECT_EQ(last.lastLine, 25);
  Picture whole;
  RasterGraphics(PcGraphicsMemory(), PcPalette(), &whole);
  EXPECT_EQ(picture.rgb, whole.rgb);
  uint8_t grey[3] = {30, 30, 30};  // a palette change redraws every row
  PcSetDacBlock(0, 1, grey);
  ASSERT_TRUE(RasterChangedScreen(&last, font, true, &picture));
  EXPECT_EQ(last.firstLine, 0);
  EXPECT_EQ(last.lastLine, 399);
}

}  // namespace
