// Text screen services: where PutText starts and stops, FillAttr's clipping,
// ScrollBox's refusals and forms, and when display accesses wait for a retrace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/textscreen.h"
#include "tests/support/test_pc.h"

namespace {

class TextScreen : public ::testing::Test {
 protected:
  void Start(const HardwareProfile& profile = HardwareProfile()) { StartPc(profile); }
  void SetUp() override { Start(); }
};

// The byte just past the visible 25x80 page, which no operation may touch.
constexpr uint16_t kPastPage = kTextCells * 2;

TEST_F(TextScreen, PutTextPullsItsStartOntoTheScreen) {
  // clang-format off
  struct Case {
    int16_t row, col;
    int wantRow, wantCol;
  } cases[] = {
      {0, 1, 25, 1},  {30, 1, 25, 1},  {1, 0, 1, 80},   {1, 90, 1, 80},
      {0, 0, 25, 80}, {259, 3, 3, 3},  {25, 80, 25, 80}, {12, 40, 12, 40},
  };
  // clang-format on
  for (const Case& k : cases) {
    Start();
    PutText(k.row, k.col, "X", 30);
    EXPECT_EQ(CharAt(k.wantRow, k.wantCol), 'X') << k.row << "," << k.col;
    EXPECT_EQ(AttrAt(k.wantRow, k.wantCol), 30) << k.row << "," << k.col;
  }
}

TEST_F(TextScreen, PutTextRunsOnIntoTheNextRowAndStopsAtTheLastCell) {
  PutText(1, 75, "0123456789", 30);
  EXPECT_EQ(TextAt(1, 75, 6), "012345");
  EXPECT_EQ(TextAt(2, 1, 5), "6789 ");
  EXPECT_EQ(AttrAt(2, 4), 30);
  EXPECT_EQ(AttrAt(2, 5), 7);

  PcPoke(0xB800, kPastPage, 0x55);
  PutText(25, 78, "abcdefgh", 31);
  EXPECT_EQ(TextAt(25, 78, 3), "abc");
  EXPECT_EQ(PcPeek(0xB800, kPastPage), 0x55);
  EXPECT_EQ(PcPeek(0xB800, kPastPage + 1), 7);
}

TEST_F(TextScreen, PutTextWithANegativeAttributeKeepsTheColours) {
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenCells();
  PutText(3, 10, "keep", -1);
  EXPECT_EQ(TextAt(3, 10, 4), "keep");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(AttrAt(3, 10 + i), before[((2 * 80) + 9 + i) * 2 + 1]);
  // Only the low byte of a non-negative attribute counts.
  PutText(4, 1, "z", 0x11E);
  EXPECT_EQ(AttrAt(4, 1), 0x1E);
}

TEST_F(TextScreen, PutTextWithAnEmptyTextChangesNothing) {
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenCells();
  PutText(5, 5, "", 30);
  EXPECT_EQ(ScreenCells(), before);
}

TEST_F(TextScreen, PutTextWritesOnTheVisiblePage) {
  HardwareProfile p;
  p.pageStart = 0x1000;
  Start(p);
  PutText(1, 1, "pg", 30);
  EXPECT_EQ(TextAt(1, 1, 2), "pg");
  EXPECT_EQ(PcPeek(0xB800, 0x1000), 'p');
  EXPECT_EQ(PcPeek(0xB800, 0), ' ');
}

// The cells FillAttr recolours, as a set of (row, col) pairs.
std::vector<std::pair<int, int>> Recoloured(const std::vector<uint8_t>& before) {
  std::vector<uint8_t> after = ScreenCells();
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < kTextCells; ++i) {
    EXPECT_EQ(after[i * 2], before[i * 2]) << "a character changed";
    if (after[i * 2 + 1] != before[i * 2 + 1]) cells.push_back({i / 80 + 1, i % 80 + 1});
  }
  return cells;
}

TEST_F(TextScreen, FillAttrClipsAtTheBottomAndRight) {
  // clang-format off
  struct Case {
    int16_t row, col, height, width;
    int firstRow, lastRow, firstCol, lastCol;  // the recoloured rectangle; 0 rows = none
  } cases[] = {
      {24, 1, 5, 1, 24, 25, 1, 1},      // rows 24 and 25 only
      {1, 78, 1, 10, 1, 1, 78, 80},     // columns 78 to 80
      {7, 7, 0, 0, 7, 7, 7, 7},         // height and width 0 count as 1
      {3, 4, 2, 3, 3, 4, 4, 6},
      {25, 80, 255, 255, 25, 25, 80, 80},
      {26, 1, 1, 1, 0, 0, 0, 0},        // top-left off the screen: nothing
      {0, 1, 3, 3, 0, 0, 0, 0},
      {1, 81, 3, 3, 0, 0, 0, 0},
      {1, 0, 3, 3, 0, 0, 0, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    Start();
    PcPoke(0xB800, kPastPage + 1, 0x55);
    std::vector<uint8_t> before = ScreenCells();
    FillAttr(k.row, k.col, k.height, k.width, 0x4F);
    std::vector<std::pair<int, int>> want;
    for (int r = k.firstRow; k.firstRow && r <= k.lastRow; ++r)
      for (int c = k.firstCol; c <= k.lastCol; ++c) want.push_back({r, c});
    EXPECT_EQ(Recoloured(before), want) << k.row << "," << k.col << " " << k.height << "x" << k.width;
    EXPECT_EQ(PcPeek(0xB800, kPastPage + 1), 0x55);
  }
}

TEST_F(TextScreen, ScrollBoxRefusesBoxesOffTheScreenOrTooSmall) {
  // clang-format off
  struct Case {
    int16_t top, left, bottom, right, lines;
  } cases[] = {
      {5, 5, 5, 20, 1},    // top equal to bottom
      {5, 5, 10, 5, 1},    // left equal to right
      {10, 5, 5, 20, 1},   // top below bottom
      {0, 5, 10, 20, 1},   // a coordinate of 0
      {5, 0, 10, 20, 1},
      {5, 5, 26, 20, 1},   // one beyond the screen
      {5, 5, 10, 81, 1},
      {26, 5, 27, 20, 1},
      {5, 5, 10, 20, 26},  // more lines than screen rows
      {5, 5, 10, 20, 256 + 26},
  };
  // clang-format on
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenCells();
  for (const Case& k : cases) {
    ScrollBox(0, k.top, k.left, k.bottom, k.right, k.lines, 0x70);
    ScrollBox(1, k.top, k.left, k.bottom, k.right, k.lines, 0x70);
    EXPECT_EQ(ScreenCells(), before) << k.top << "," << k.left << "," << k.bottom << "," << k.right;
  }
}

TEST_F(TextScreen, ScrollBoxBlanksAndScrollsTheDialogListByOneLine) {
  const int16_t left = 20, right = 60, attr = 0x1F;
  FillScreenPattern();
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r) rows.push_back(RowText(r));
  auto inside = [&](int row) { return TextAt(row, left, right - left + 1); };
  auto was = [&](int row) { return rows[row - 1].substr(left - 1, right - left + 1); };
  std::string blank(right - left + 1, ' ');

  ScrollBox(0, 10, left, 18, right, 1, attr);  // up one line
  for (int r = 10; r <= 17; ++r) EXPECT_EQ(inside(r), was(r + 1)) << r;
  EXPECT_EQ(inside(18), blank);
  EXPECT_EQ(AttrAt(18, left), attr);
  EXPECT_EQ(RowText(9), rows[8]);
  EXPECT_EQ(RowText(19), rows[18]);
  EXPECT_EQ(TextAt(12, left - 1, 1), rows[11].substr(left - 2, 1));  // columns outside stay
  EXPECT_EQ(TextAt(12, right + 1, 1), rows[11].substr(right, 1));

  FillScreenPattern();
  ScrollBox(1, 10, left, 18, right, 1, attr);  // down one line
  EXPECT_EQ(inside(10), blank);
  for (int r = 11; r <= 18; ++r) EXPECT_EQ(inside(r), was(r - 1)) << r;

  FillScreenPattern();
  ScrollBox(1, 10, left, 18, right, 0, attr);  // blank
  for (int r = 10; r <= 18; ++r) {
    EXPECT_EQ(inside(r), blank) << r;
    EXPECT_EQ(AttrAt(r, right), attr);
  }
  EXPECT_EQ(RowText(19), rows[18]);
}

TEST_F(TextScreen, RetraceWaitsOnlyOnAnOldColourAdapter) {
  PutText(1, 1, "vga", 7);
  EXPECT_EQ(RetraceWaitCount(), 0u);
  EXPECT_FALSE(QueryScreen().retraceWait);

  Start(ProfileMonochrome());
  PutText(1, 1, "mono", 7);
  FillAttr(1, 1, 2, 2, 0x70);
  EXPECT_EQ(RetraceWaitCount(), 0u);
  EXPECT_EQ(TextAt(1, 1, 4), "mono");
  EXPECT_EQ(PcPeek(0xB000, 0), 'm');
  const ScreenState& mono = QueryScreen();
  EXPECT_EQ(mono.memorySegment, 0xB000);
  EXPECT_EQ(mono.statusPort, 0x3BA);
  EXPECT_EQ(mono.mode, 7);

  Start(ProfileOldColour());
  PutText(1, 1, "old", 7);  // from the first operation on: one wait per cell
  EXPECT_EQ(RetraceWaitCount(), 3u);
  FillAttr(2, 1, 1, 4, 0x70);
  EXPECT_EQ(RetraceWaitCount(), 7u);
  const ScreenState& old = QueryScreen();
  EXPECT_TRUE(old.retraceWait);
  EXPECT_EQ(old.rows, 25);  // no row service: the preset 24 stands
  EXPECT_EQ(old.memorySegment, 0xB800);
  EXPECT_EQ(old.statusPort, 0x3DA);
  EXPECT_EQ(TextAt(1, 1, 3), "old");
}

TEST_F(TextScreen, QueryScreenFollowsTheRowService) {
  HardwareProfile p;
  p.textRows = 43;
  Start(p);
  EXPECT_EQ(QueryScreen().rows, 43);
  PutText(90, 1, "x", 7);  // pulled onto row 43, off the visible 25
  EXPECT_EQ(PcPeek(0xB800, 42 * 160), 'x');
}

}  // namespace
