// The loader's interface: the work area, the argument checks, the window,
// the file errors and the last error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "gif/gifreader.h"
#include "gif/gifwork.h"
#include "tests/gif/gif_testing.h"

namespace {

// A 4x2 picture whose pixels are 1 to 8.
std::string SmallPicture(uint16_t left = 0, uint16_t top = 0) {
  // No pixel is 0, so a drawn pixel always differs from the blank screen.
  GifPicture p = MakePicture(4, 2, [](int x, int y) { return 1 + x + 4 * y; });
  p.left = left;
  p.top = top;
  return WriteGif(p);
}

TEST(ShowGif, TheWorkAreaIs1972UnitsOf16Bytes) {
  // 1972 * 16 = 31,552 bytes, 26 more than the 31,526 the loader uses.
  EXPECT_EQ(GifWorkSize(), 1972);
  EXPECT_EQ(gif::kWorkUsed, 31526u);
  EXPECT_EQ(gif::kReadAt, 23014u);
  // The byte at kCarryAt must stay directly in front of the read area; moving one offset means
  // moving the other.
  EXPECT_EQ(gif::kCarryAt + 1, gif::kReadAt);
}

TEST(ShowGif, ShowsASmallPictureAndReturnsZero) {
  StartGraphicsPc();
  Shown s = ShowBytes(SmallPicture(10, 20));
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.error, 0);
  // The picture helper writes a full 256-colour table, however few colours the pixels use.
  EXPECT_EQ(s.count, 256);
  EXPECT_EQ(ScreenRect(10, 20, 4, 2), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Columns 9 and 14 are the neighbours of the image's columns 10 to 13.
  EXPECT_EQ(ScreenPixel(9, 20), 0);
  EXPECT_EQ(ScreenPixel(14, 21), 0);
}

// The loader clears and uses its 31,526 bytes, at any alignment, and never
// touches a byte of the caller's beyond them.
TEST(ShowGif, UsesOnlyItsPartOfTheWorkAreaAtAnyAlignment) {
  TempFolder folder;
  GifPicture p = MakePicture(300, 150, [](int x, int y) { return (x * 7 + y * 13) % 256; });
  folder.Write("big.gif", WriteGif(p));
  for (size_t misalign : {0, 1, 3}) {
    StartGraphicsPc();
    // The 0xA5 filling surrounds the work area: misalign bytes before it and 64 after it. An
    // overrun on either side changes a byte checked below.
    std::vector<uint8_t> block(misalign + gif::kWorkBytes + 64, 0xA5);
    uint8_t* work = block.data() + misalign;
    int16_t count = 0;
    std::string path = folder.path() + "/big.gif";
    EXPECT_EQ(ShowGif(work, path.c_str(), 1, 0, 320, 319, 199, 0, 0, 319, 199, 0, 0, 1, 0, nullptr, &count), 0);
    for (size_t i = 0; i < misalign; ++i) EXPECT_EQ(block[i], 0xA5);
    // Starts at kWorkUsed, not at the end of the area, so the spare bytes inside the area must
    // stay untouched too.
    for (size_t i = gif::kWorkUsed; i < gif::kWorkBytes + 64; ++i) ASSERT_EQ(work[i], 0xA5) << i;
    // The last pixel proves the whole picture was decoded: 2093 + 1937 = 4030, and 4030 % 256 =
    // 190.
    EXPECT_EQ(ScreenPixel(299, 149), (299 * 7 + 149 * 13) % 256);
  }
}

struct ArgumentCase {
  int16_t layout, paletteKind;
  int16_t error;
};

// Bad arguments fail before the file is opened: a missing file goes unnoticed.
TEST(ShowGif, RefusesBadLayoutsAndPaletteKindsWithoutOpeningTheFile) {
  // Layout 0 goes with palette kind 0, layouts 1 and 2 with kind 1; any other kind is refused.
  const ArgumentCase cases[] = {
      {3, 1, kGifBadLayout},       {-1, 1, kGifBadLayout},     {0, 2, kGifBadPaletteKind},
      {0, -1, kGifBadPaletteKind}, {1, 0, kGifBadPaletteKind}, {2, 0, kGifBadPaletteKind},
  };
  for (const ArgumentCase& c : cases) {
    StartGraphicsPc();
    ShowArgs a;
    a.layout = c.layout;
    a.paletteKind = c.paletteKind;
    // Opening this file would give error 102, so seeing the argument's own error proves that the
    // check comes first.
    Shown s = ShowFile("no-such-file.gif", a, 5);
    EXPECT_EQ(s.result, -1) << c.layout << " " << c.paletteKind;
    EXPECT_EQ(s.error, c.error) << c.layout << " " << c.paletteKind;
    EXPECT_EQ(s.count, 5);
  }
}

struct WindowCase {
  int16_t x1, y1, x2, y2;
};

TEST(ShowGif, AWindowWhollyOffTheScreenReturnsZeroWithoutOpeningTheFile) {
  const WindowCase cases[] = {
      {400, 0, 400, 199},   // both corners right of the screen
      {-10, 0, -1, 199},    // left of it
      {0, 200, 319, 300},   // below it
      {0, -50, 319, -1},    // above it
      {-1, 300, 500, 250},  // swapped corners, still below
  };
  for (const WindowCase& w : cases) {
    StartGraphicsPc();
    ShowFile("no-such-file.gif");  // leaves a last error behind: a new call starts from 0
    ASSERT_EQ(GifLastError(), 102);
    ShowArgs a;
    a.x1 = w.x1, a.y1 = w.y1, a.x2 = w.x2, a.y2 = w.y2;
    // Success with error 0 here means two things: the missing file was not opened, and the 102
    // left by the call above was cleared.
    Shown s = ShowFile("no-such-file.gif", a, 5);
    EXPECT_EQ(s.result, 0) << w.x1 << "," << w.y1 << " " << w.x2 << "," << w.y2;
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.count, 5);
  }
}

TEST(ShowGif, SwappedOrOversizedCornersActLikeTheNormalisedWindow) {
  GifPicture p = MakePicture(40, 30, [](int x, int y) { return 1 + x + y; });
  std::string bytes = WriteGif(p);
  // One window, columns 5 to 20 and rows 6 to 25, given by each of its two diagonals in both
  // directions.
  const WindowCase same[] = {{5, 6, 20, 25}, {20, 25, 5, 6}, {20, 6, 5, 25}, {5, 25, 20, 6}};
  std::vector<uint8_t> first;
  for (const WindowCase& w : same) {
    StartGraphicsPc();
    ShowArgs a;
    a.x1 = w.x1, a.y1 = w.y1, a.x2 = w.x2, a.y2 = w.y2;
    ASSERT_EQ(ShowBytes(bytes, a).result, 0);
    std::vector<uint8_t> screen = ScreenRect(0, 0, 50, 40);
    // The first round merely records the screen; the later three are compared with it, and the
    // fixed pixels after the loop guard against all four being wrong alike.
    if (first.empty()) first = screen;
    EXPECT_EQ(screen, first);
  }
  // The copy is 50 columns wide, so this is column 5 of row 6, the window's first corner. Corners
  // are inclusive: column 4 and row 26 lie just outside and stay 0.
  EXPECT_EQ(first[6 * 50 + 5], 1 + 5 + 6);
  EXPECT_EQ(first[6 * 50 + 4], 0);
  EXPECT_EQ(first[26 * 50 + 20], 0);
  // Corners beyond the screen are clamped to it.
  StartGraphicsPc();
  ShowArgs a;
  a.x1 = -100, a.y1 = -100, a.x2 = 30000, a.y2 = 30000;
  ASSERT_EQ(ShowBytes(bytes, a).result, 0);
  EXPECT_EQ(ScreenRect(0, 0, 40, 30), p.pixels);
}

TEST(ShowGif, FileFailuresGiveTheirLastErrors) {
  TempFolder folder;
  folder.Write("empty.gif", "");
  // Seven bytes: a complete signature and one byte of the screen descriptor, so the data ends
  // after the signature has passed.
  folder.Write("short.gif", "GIF89a\x10");
  // A directory with a file's name: the path exists but cannot be read as a file, which gives 105
  // instead of 102.
  mkdir((folder.path() + "/folder.gif").c_str(), 0755);
  struct Case {
    std::string name;
    int16_t error;
  } cases[] = {
      {"missing.gif", 102},         {"no-such-folder/news.gif", 103}, {"folder.gif", 105},
      {"empty.gif", kGifDataEnded}, {"short.gif", kGifDataEnded},
  };
  for (const Case& c : cases) {
    StartGraphicsPc();
    Shown s = ShowFile(folder.path() + "/" + c.name);
    EXPECT_EQ(s.result, -1) << c.name;
    EXPECT_EQ(s.error, c.error) << c.name;
  }
  StartGraphicsPc();
  Shown s = ShowFile("");
  EXPECT_EQ(s.error, 102);
}

TEST(ShowGif, ExtendedErrorCodesMapToLastErrors) {
  // Ordinary codes have 100 added, so 5 gives 105. Codes 19 to 31 are device errors and count from
  // 19: 31 gives 100 + (31 - 19) = 112. Last errors can therefore coincide, as 2 and 21 both give
  // 102.
  const int cases[][2] = {
      {2, 102},  {3, 103},  {4, 104},  {5, 105},  {6, 106},
      {32, 132}, {33, 133}, {19, 100}, {21, 102}, {31, 112},  // device errors 0, 2 and 12 (general failure, for EIO)
  };
  for (const auto& c : cases) EXPECT_EQ(gif::FileError(c[0]), c[1]) << c[0];
}

TEST(ShowGif, NullPointersAreRefusedOrIgnored) {
  StartGraphicsPc();
  // The work area is tested before the file is looked for; otherwise the absent x.gif would give
  // 102.
  EXPECT_EQ(ShowGif(nullptr, "x.gif", 1, 0, 320, 319, 199, 0, 0, 319, 199, 0, 0, 1, 0, nullptr, nullptr), -1);
  EXPECT_EQ(GifLastError(), kGifNoWorkArea);
  std::vector<uint8_t> work(gif::kWorkBytes);
  // A null path is reported with the same error as a missing file.
  EXPECT_EQ(ShowGif(work.data(), nullptr, 1, 0, 320, 319, 199, 0, 0, 319, 199, 0, 0, 1, 0, nullptr, nullptr), -1);
  EXPECT_EQ(GifLastError(), 102);
  TempFolder folder;
  folder.Write("p.gif", SmallPicture());
  std::string path = folder.path() + "/p.gif";
  // The colour copy and the count are both null here, and the picture is still drawn: its last
  // pixel is 1 + 3 + 4 = 8.
  EXPECT_EQ(ShowGif(work.data(), path.c_str(), 1, 0, 320, 319, 199, 0, 0, 319, 199, 0, 0, 1, 0, nullptr, nullptr), 0);
  EXPECT_EQ(ScreenPixel(3, 1), 8);
}

}  // namespace
