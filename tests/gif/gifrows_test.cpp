// The image's rows: interlaced passes, the window's bottom, clipping and
// offsets, and the three row writers.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gif/gif_testing.h"

namespace {

// An interlaced picture whose row y is all y + 1, at the given top, whose
// image data holds only the first storedRows rows in stored order (or all).
std::string InterlacedRows(int top, int height, int storedRows = -1) {
  GifPicture p = MakePicture(4, height, [](int, int y) { return y + 1; });
  p.top = uint16_t(top);
  p.interlaced = true;
  std::vector<uint8_t> stored = InterlaceRows(p.pixels, 4, height);
  if (storedRows >= 0) stored.resize(size_t(storedRows) * 4);
  for (const LzwCode& c : EncodeLzw(stored, 8)) p.rawCodes.push_back(c.value);
  return WriteGif(p);
}

// The screen rows (column 0) that hold a pixel, in order, each as its value - 1.
std::vector<int> RowsShown(int from, int to) {
  std::vector<int> rows;
  for (int y = from; y < to; ++y)
    if (ScreenPixel(0, y)) rows.push_back(ScreenPixel(0, y) - 1);
  return rows;
}

TEST(GifRows, InterlacedPassesFillTheirRowsFromTheImagesTop) {
  // Top 10, 20 rows: the passes start at rows 10, 14, 12 and 11 of the
  // logical screen. The first five stored rows are 10, 18, 26, 14, 22.
  StartGraphicsPc();
  ASSERT_EQ(ShowBytes(InterlacedRows(10, 20, 5)).result, 0);
  EXPECT_EQ(RowsShown(0, 40), (std::vector<int>{0, 4, 8, 12, 16}));
  for (int y = 0; y < 40; ++y) {
    if (ScreenPixel(0, y)) {
      EXPECT_EQ(ScreenPixel(0, y), y - 10 + 1) << y;
    }
  }
  // All of them: every row in its place.
  StartGraphicsPc();
  ASSERT_EQ(ShowBytes(InterlacedRows(10, 20)).result, 0);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(ScreenPixel(3, y), (y >= 10 && y < 30) ? y - 10 + 1 : 0) << y;
}

TEST(GifRows, AnInterlacedImageThreeRowsHighSkipsTheEmptyPass) {
  // Its data rows go to rows 0, 2 and 1; a fourth and fifth row of data are dropped.
  GifPicture p = MakePicture(4, 3, [](int, int) { return 0; });
  p.interlaced = true;
  for (const LzwCode& c : EncodeLzw({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}, 8))
    p.rawCodes.push_back(c.value);
  StartGraphicsPc();
  Shown s = ShowBytes(WriteGif(p));
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(ScreenRect(0, 0, 1, 6), (std::vector<uint8_t>{1, 3, 2, 0, 0, 0}));
}

TEST(GifRows, AnImageInOrderStopsAtTheWindowsBottomWithoutReadingTheRest) {
  // 320 x 400: the first 200 rows are plain, the rest noise; the file is cut
  // well inside the noise, which is never read.
  GifPicture p = MakePicture(320, 400, [](int x, int y) { return y < 200 ? (x / 32 + y / 20) : 0; });
  std::vector<uint8_t> noise = NoisePixels(320 * 200, 9);
  std::copy(noise.begin(), noise.end(), p.pixels.begin() + 320 * 200);
  std::string bytes = WriteGif(p);
  std::string cut = bytes.substr(0, bytes.size() - 40000);
  StartGraphicsPc();
  Shown s = ShowBytes(cut);
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(ScreenRect(0, 0, 320, 200), std::vector<uint8_t>(p.pixels.begin(), p.pixels.begin() + 64000));
  // A window 100 rows high stops at its own bottom.
  StartGraphicsPc();
  ShowArgs a;
  a.y2 = 99;
  EXPECT_EQ(ShowBytes(cut, a).result, 0);
  EXPECT_EQ(ScreenPixel(319, 99), p.pixels[99 * 320 + 319]);
  EXPECT_EQ(ScreenPixel(319, 100), 0);
}

TEST(GifRows, RowsBeyondTheImagesHeightArePlacedBelowIt) {
  // An image in order has no test against its height: a third row of data
  // for an image two rows high lands below it.
  GifPicture p = MakePicture(2, 2, [](int, int) { return 0; });
  for (const LzwCode& c : EncodeLzw({1, 2, 3, 4, 5, 6}, 8)) p.rawCodes.push_back(c.value);
  StartGraphicsPc();
  EXPECT_EQ(ShowBytes(WriteGif(p)).result, 0);
  EXPECT_EQ(ScreenRect(0, 0, 2, 3), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

struct ClipCase {
  const char* what;
  int16_t x1, y1, x2, y2, xOffset, yOffset;
  uint16_t left, top;
};

// An 8 x 6 picture whose pixels are all distinct, placed with each window and
// offset: every pixel lands at its own column and row plus the offsets when
// that lies inside the window, and nothing else changes.
TEST(GifRows, RowsAreClippedToTheWindowOnEverySide) {
  const ClipCase cases[] = {
      {"inside", 0, 0, 319, 199, 0, 0, 20, 30},
      {"left edge", 23, 0, 319, 199, 0, 0, 20, 30},
      {"right edge", 0, 0, 24, 199, 0, 0, 20, 30},
      {"top edge", 0, 32, 319, 199, 0, 0, 20, 30},
      {"bottom edge", 0, 0, 319, 33, 0, 0, 20, 30},
      {"a small window inside", 22, 31, 25, 33, 0, 0, 20, 30},
      {"negative offsets past the screen's corner", 0, 0, 319, 199, -23, -32, 20, 30},
      {"positive offsets past the screen's corner", 0, 0, 319, 199, 295, 165, 20, 30},
      {"wholly right of the window", 0, 0, 100, 199, 100, 0, 20, 30},
      {"wholly below the window", 0, 0, 319, 50, 0, 100, 20, 30},
      {"wholly above the screen", 0, 0, 319, 199, 0, -40, 20, 30},
      {"a far position pulled back", 0, 0, 319, 199, -1000, -900, 1010, 910},
  };
  GifPicture base = MakePicture(8, 6, [](int x, int y) { return 1 + x + 8 * y; });
  for (const ClipCase& c : cases) {
    GifPicture p = base;
    p.left = c.left, p.top = c.top;
    StartGraphicsPc();
    ShowArgs a;
    a.x1 = c.x1, a.y1 = c.y1, a.x2 = c.x2, a.y2 = c.y2, a.xOffset = c.xOffset, a.yOffset = c.yOffset;
    Shown s = ShowBytes(WriteGif(p), a);
    EXPECT_EQ(s.result, 0) << c.what;
    std::vector<uint8_t> expected(320 * 200, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        int sx = c.left + x + c.xOffset, sy = c.top + y + c.yOffset;
        if (sx >= c.x1 && sx <= c.x2 && sy >= c.y1 && sy <= c.y2)
          expected[size_t(sy) * 320 + sx] = uint8_t(1 + x + 8 * y);
      }
    EXPECT_EQ(std::memcmp(PcGraphicsMemory(), expected.data(), expected.size()), 0) << c.what;
  }
}

TEST(GifRows, Layout2PutsPixelXInPlaneXMod4) {
  StartGraphicsPc();
  GifPicture p = MakePicture(10, 2, [](int x, int y) { return 1 + x + 10 * y; });
  p.left = 3;
  ShowArgs a;
  a.layout = 2, a.base = 100, a.pitch = 80;
  ASSERT_EQ(ShowBytes(WriteGif(p), a).result, 0);
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 10; ++i) {
      int x = 3 + i;
      EXPECT_EQ(PcGraphicsPlane(x % 4)[100 + y * 80 + x / 4], 1 + i + 10 * y) << x << "," << y;
    }
  EXPECT_EQ(PcGraphicsPlane(2)[100], 0);  // column 2, left of the image
  EXPECT_EQ(PcGraphicsMemory()[0], 0);
}

TEST(GifRows, Layout0SetsOneBitPerPlaneAndKeepsTheBitsAround) {
  StartGraphicsPc();
  for (int k = 0; k < 4; ++k) std::memset(PcGraphicsPlane(k), 0xFF, kGraphicsBytes);
  // Columns 5 to 14 of row 1: pixel values 0..9, bits 4 to 7 of 0xF0 | v dropped.
  GifPicture p = MakePicture(10, 1, [](int x, int) { return 0xF0 | x; });
  p.globalColours.resize(16);  // layout 0 holds 16 colours
  p.minCodeSize = 8;
  p.left = 5, p.top = 1;
  ShowArgs a;
  a.layout = 0, a.paletteKind = 0, a.base = 0, a.pitch = 40, a.maxX = 319;
  ASSERT_EQ(ShowBytes(WriteGif(p), a).result, 0);
  for (int k = 0; k < 4; ++k) {
    uint8_t* plane = PcGraphicsPlane(k);
    uint8_t b0 = 0xF8, b1 = 0;  // columns 0-4 untouched, 5-7 are values 0..2
    for (int x = 5; x < 8; ++x) b0 |= ((x - 5) >> k & 1) << (7 - x % 8);
    for (int x = 8; x < 15; ++x) b1 |= ((x - 5) >> k & 1) << (7 - x % 8);
    b1 |= 0x01;  // column 15 untouched
    EXPECT_EQ(plane[40], b0) << "plane " << k;
    EXPECT_EQ(plane[41], b1) << "plane " << k;
    EXPECT_EQ(plane[42], 0xFF) << "plane " << k;
    EXPECT_EQ(plane[0], 0xFF) << "plane " << k;
  }
}

// Whatever the base, pitch and screen size, no byte outside the 64 KB
// memory is written and nothing wraps round to its start.
TEST(GifRows, NothingIsWrittenOutsideTheScreenMemory) {
  GifPicture p = MakePicture(700, 30, [](int x, int y) { return 1 + (x + y) % 15; });
  p.globalColours.resize(16);  // layout 0 holds 16 colours
  for (int layout : {0, 1, 2}) {
    StartGraphicsPc();
    ShowArgs a;
    a.layout = int16_t(layout), a.paletteKind = layout == 0 ? 0 : 1;
    a.base = 65000, a.pitch = 700, a.maxX = 32767, a.maxY = 32767;
    a.x2 = 32767, a.y2 = 32767;
    Shown s = ShowBytes(WriteGif(p), a);
    EXPECT_EQ(s.result, 0) << layout;
    uint8_t* memory = layout == 1 ? PcGraphicsMemory() : PcGraphicsPlane(0);
    for (size_t i = 0; i < 64000; ++i) ASSERT_EQ(memory[i], 0) << "layout " << layout << " byte " << i;
    if (layout == 1) {
      EXPECT_EQ(memory[65535], p.pixels[535]);
    } else if (layout == 2) {
      EXPECT_EQ(PcGraphicsPlane(699 % 4)[65000 + 699 / 4], p.pixels[699]);
    }
  }
  // Layout 0 serves screens up to 640 pixels wide: columns beyond are not placed.
  StartGraphicsPc();
  ShowArgs a;
  a.layout = 0, a.paletteKind = 0, a.pitch = 100, a.maxX = 32767, a.x2 = 32767;
  EXPECT_EQ(ShowBytes(WriteGif(p), a).result, 0);
  EXPECT_NE(PcGraphicsPlane(0)[79], 0);
  EXPECT_EQ(PcGraphicsPlane(0)[80], 0);
}

}  // namespace
