// The window manager: normalisation and refusal of the arguments, the save
// area's records and limit, borders and shadows, the growth and close
// animations, and that windows closed in reverse order leave the screen as it
// was.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "screen/delay.h"
#include "screen/textscreen.h"
#include "screen/windows.h"
#include "entry/run.h"
#include "tests/support/test_pc.h"

namespace {

TestFrontEnd& Start(const HardwareProfile& profile = HardwareProfile()) { return StartPc(profile); }

// The delay counts of the run's trace, in order.
std::vector<int> Delays(const TestFrontEnd& fe) {
  std::vector<int> counts;
  for (const std::string& line : fe.trace)
    if (line.rfind("delay ", 0) == 0) counts.push_back(std::stoi(line.substr(6)));
  return counts;
}

int Cell(const std::vector<uint8_t>& cells, int row, int col) {
  return cells[((row - 1) * 80 + col - 1) * 2] << 8 | cells[((row - 1) * 80 + col - 1) * 2 + 1];
}

// A window as it should stand on screen, 1-based.
struct Shape {
  int row, col, height, width, style;
};

// Checks the window's ring holds the style's pieces and its inside spaces, all in attr.
void ExpectWindow(const Shape& s, uint8_t attr) {
  const BorderPieces& b = BorderTable[s.style];
  int bottom = s.row + s.height - 1, right = s.col + s.width - 1;
  for (int r = s.row; r <= bottom; ++r) {
    for (int c = s.col; c <= right; ++c) {
      uint8_t want = ' ';
      if (s.style != 0) {
        bool top = r == s.row, low = r == bottom, lft = c == s.col, rgt = c == right;
        if (top && lft) want = b.topLeft;
        else if (top && rgt) want = b.topRight;
        else if (low && lft) want = b.bottomLeft;
        else if (low && rgt) want = b.bottomRight;
        else if (top || low) want = b.across;
        else if (lft || rgt) want = b.side;
      }
      ASSERT_EQ(CharAt(r, c), want) << r << "," << c;
      ASSERT_EQ(AttrAt(r, c), attr) << r << "," << c;
    }
  }
}

struct Header {
  int next, origin, saveWidth, saveHeight;
};

Header RecordAt(size_t at) {
  const uint8_t* a = SaveAreaBytes() + at;
  return {a[0] | a[1] << 8, a[2] | a[3] << 8, a[4], a[5]};
}

TEST(Windows, ArgumentsAreNormalised) {
  struct Case {
    int16_t row, col, height, width, border, shadow;
    Shape want;
    int saveWidth, saveHeight;
  } cases[] = {
      {5, 1, 5, 10, 1, 0, {5, 2, 5, 10, 1}, 10, 5},  // column 1 becomes 2
      {5, 5, 0, 0, 2, 0, {5, 5, 3, 3, 2}, 3, 3},     // sizes below 3 become 3
      {5, 5, 2, 1, 3, 0, {5, 5, 3, 3, 3}, 3, 3},
      {5, 5, 259, 4, 4, 0, {5, 5, 3, 4, 4}, 4, 3},  // the low byte of a size
      {5, 5, 4, 6, 9, 0, {5, 5, 4, 6, 1}, 6, 4},    // border 9 draws style 1
      {5, 5, 4, 6, -1, 0, {5, 5, 4, 6, 1}, 6, 4},
      {5, 5, 4, 6, 0, 0, {5, 5, 4, 6, 0}, 6, 4},  // style 0: no border
      {5, 5, 4, 6, 8, 5, {5, 5, 4, 6, 8}, 6, 4},  // shadow 5: none
      {5, 5, 4, 6, 5, 2, {5, 5, 4, 6, 5}, 7, 5},
      {5, 5, 4, 6, 6, 3, {5, 5, 4, 6, 6}, 7, 5},
      {5, 5, 4, 6, 7, 0, {5, 5, 4, 6, 7}, 6, 4},
  };
  for (const Case& k : cases) {
    Start();
    OpenWindow(k.row, k.col, k.height, k.width, 0x1E, k.border, k.shadow, 1);
    SCOPED_TRACE(testing::Message() << k.row << "," << k.col << " " << k.height << "x" << k.width << " border "
                                    << k.border << " shadow " << k.shadow);
    ExpectWindow(k.want, 0x1E);
    Header h = RecordAt(0);
    EXPECT_EQ(h.saveWidth, k.saveWidth);
    EXPECT_EQ(h.saveHeight, k.saveHeight);
    EXPECT_EQ(h.next, 6 + 2 * k.saveWidth * k.saveHeight);
    int leftOfSave = k.want.col - (k.shadow == 3 ? 1 : 0);
    EXPECT_EQ(h.origin, ((k.want.row - 1) * 80 + leftOfSave - 1) * 2);
    EXPECT_EQ(RecordAt(size_t(h.next)).next, 0);  // the end mark
  }
}

TEST(Windows, ANegativeDelayIsTwentyAndZeroIsOneUnitAStep) {
  TestFrontEnd& fe = Start();
  OpenWindow(3, 5, 3, 20, 113, 2, 2, -1);
  EXPECT_EQ(Delays(fe), (std::vector<int>{1, 20, 20, 20, 20}));
  fe.trace.clear();
  OpenWindow(10, 5, 3, 20, 113, 2, 2, 0);
  EXPECT_EQ(Delays(fe), (std::vector<int>{1, 1, 1, 1, 1}));
  fe.trace.clear();
  CloseWindow(0);  // no waits
  EXPECT_TRUE(Delays(fe).empty());
  CloseWindow(-1);  // 4 by 21 saved cells: rings of 20 units
  EXPECT_EQ(Delays(fe), (std::vector<int>{20}));
}

TEST(Windows, AWindowReachingTheLastRowOrColumnIsRefused) {
  struct Case {
    int16_t row, col, height, width;
    bool opens;
  } cases[] = {
      {21, 5, 4, 10, true},  {22, 5, 4, 10, false},  // last row 24, then 25
      {5, 70, 4, 10, true},  {5, 71, 4, 10, false},  // last column 79, then 80
      {1, 2, 24, 78, true},  {1, 1, 24, 79, false}, {0, 5, 4, 10, false}, {5, 0, 4, 10, false},  // a row or column of 0
      {-1, 5, 4, 10, false}, {30, 5, 4, 10, false},
  };
  for (const Case& k : cases) {
    TestFrontEnd& fe = Start();
    FillScreenPattern();
    std::vector<uint8_t> before = ScreenCells();
    OpenWindow(k.row, k.col, k.height, k.width, 0x1E, 1, 2, 1);
    EXPECT_EQ(RecordAt(0).next != 0, k.opens) << k.row << "," << k.col;
    if (!k.opens) {
      EXPECT_EQ(ScreenCells(), before) << k.row << "," << k.col;
      EXPECT_TRUE(fe.trace.empty());
    }
  }
}

TEST(Windows, ARefusedWindowLeavesTheMatchingCloseToTheWindowBeneath) {
  Start();
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenCells();
  OpenWindow(5, 5, 10, 30, 0x1E, 1, 2, 1);
  std::vector<uint8_t> withWindow = ScreenCells();
  OpenWindow(20, 5, 6, 30, 0x2F, 2, 2, 1);  // would end on row 25
  EXPECT_EQ(ScreenCells(), withWindow);
  EXPECT_EQ(CloseWindow(0), 0);  // closes the first window
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(CloseWindow(0), 1);  // none open: nothing happens
  EXPECT_EQ(ScreenCells(), before);
}

TEST(Windows, TheSaveAreaHoldsFourFullScreenWindowsWithShadows) {
  TestFrontEnd& fe = Start();
  FillScreenPattern();
  std::vector<std::vector<uint8_t>> screens{ScreenCells()};
  for (int i = 0; i < 4; ++i) {
    PutText(10, 40, std::string(1, char('0' + i)), 7);  // each window saves a different screen
    screens.back() = ScreenCells();
    OpenWindow(1, 2, 24, 78, int16_t(0x10 + i), 1, 2, 0);
    EXPECT_EQ(RecordAt(size_t(i) * 3956).next, int(i + 1) * 3956);
    screens.push_back(ScreenCells());
  }
  size_t traced = fe.trace.size();
  OpenWindow(1, 2, 24, 78, 0x50, 1, 2, 0);  // a fifth does not fit
  EXPECT_EQ(ScreenCells(), screens.back());
  EXPECT_EQ(RecordAt(4 * 3956).next, 0);
  EXPECT_EQ(fe.trace.size(), traced + 1);  // only the opening Delay(1)
  for (int i = 3; i >= 0; --i) {
    EXPECT_EQ(CloseWindow(0), 0);
    EXPECT_EQ(ScreenCells(), screens[size_t(i)]) << i;
  }
  EXPECT_EQ(CloseWindow(0), 1);
  for (size_t i = 0; i < kSaveAreaBytes; ++i) ASSERT_EQ(SaveAreaBytes()[i], 0) << i;
}

TEST(Windows, ShadowsFallAsideAndBelow) {
  const Shape window{5, 10, 6, 20, 1};
  for (int kind = 1; kind <= 4; ++kind) {
    Start();
    FillScreenPattern();
    std::vector<uint8_t> before = ScreenCells();
    OpenWindow(int16_t(window.row), int16_t(window.col), int16_t(window.height), int16_t(window.width), 0x1F, 1,
               int16_t(kind), 1);
    SCOPED_TRACE(kind);
    ExpectWindow(window, 0x1F);
    // The window's outline moved a row down and a column aside, less the window.
    int aside = (kind == 1 || kind == 3) ? -1 : 1;
    std::vector<uint8_t> after = ScreenCells();
    auto inWindow = [&](int r, int c) {
      return r >= window.row && r < window.row + window.height && c >= window.col && c < window.col + window.width;
    };
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        if (inWindow(r, c)) continue;
        int was = Cell(before, r, c), now = Cell(after, r, c);
        if (inWindow(r - 1, c - aside)) {
          int want = kind <= 2 ? (' ' << 8 | 7) : ((was & 0xFF00) | 8);
          ASSERT_EQ(now, want) << r << "," << c;
        } else {
          ASSERT_EQ(now, was) << r << "," << c;
        }
      }
    }
    CloseWindow(0);
    EXPECT_EQ(ScreenCells(), before);
  }
}

// A front-end that keeps, at every presented frame, the rectangle of blank
// cells on a patterned screen (which has no spaces of its own).
class FrameRecorder : public TestFrontEnd {
 public:
  struct Box {
    int top = 99, left = 99, bottom = 0, right = 0;
    bool operator==(const Box&) const = default;
  };
  void Present() override {
    TestFrontEnd::Present();
    std::vector<uint8_t> cells = ScreenCells();
    Box b;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (Cell(cells, r, c) == (' ' << 8 | 20))
          b = {std::min(b.top, r), std::min(b.left, c), std::max(b.bottom, r), std::max(b.right, c)};
    if (b.bottom && (frames.empty() || !(frames.back() == b))) frames.push_back(b);
    cornerRestored.push_back(Cell(cells, 5, 7) >> 8 != 0xD2);
    insideRestored.push_back(Cell(cells, 12, 40) >> 8 != ' ');
  }
  std::vector<Box> frames;                           // each distinct growth frame
  std::vector<bool> cornerRestored, insideRestored;  // per presented frame
};

TEST(Windows, AWindowGrowsFromItsMiddleAndClosesRingByRing) {
  FrameRecorder fe;
  PcAttachFrontEnd(&fe);
  struct Detach {
    ~Detach() { PcAttachFrontEnd(nullptr); }
  } detach;
  ResetAll();
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenCells();

  OpenWindow(5, 7, 15, 70, 20, 8, 2, 10);
  EXPECT_EQ(Delays(fe), (std::vector<int>{1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
  ASSERT_EQ(fe.frames.size(), 12u);
  EXPECT_EQ(fe.frames.front(), (FrameRecorder::Box{11, 38, 13, 44}));  // three rows by seven columns
  EXPECT_EQ(fe.frames.back(), (FrameRecorder::Box{5, 7, 19, 76}));
  ExpectWindow({5, 7, 15, 70, 8}, 20);
  EXPECT_EQ(RecordAt(0).saveWidth, 71);
  EXPECT_EQ(RecordAt(0).saveHeight, 16);

  fe.trace.clear();
  size_t presented = fe.cornerRestored.size();
  CloseWindow(20);
  EXPECT_EQ(Delays(fe), std::vector<int>(7, 20));  // 8 rings, 7 delays
  // After the first ring the corner is back and the middle is still the window.
  EXPECT_TRUE(fe.cornerRestored[presented]);
  EXPECT_FALSE(fe.insideRestored[presented]);
  EXPECT_EQ(ScreenCells(), before);
}

TEST(Windows, TheSmallPageWindowGrowsInFourSteps) {
  TestFrontEnd& fe = Start();
  OpenWindow(10, 30, 3, 20, 113, 2, 2, 5);
  EXPECT_EQ(Delays(fe), (std::vector<int>{1, 5, 5, 5, 5}));
}

// Random stacks of windows, every style and kind, overlapping and reaching
// the screen's limits, some refused: closing them all in reverse order puts
// every cell back and writes nothing past the visible page.
TEST(Windows, ClosingInReverseOrderRestoresTheScreen) {
  std::mt19937 random(1234);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  HardwareProfile paged;
  paged.pageStart = 0x0FA0;
  int opened = 0;
  for (const HardwareProfile& profile : {HardwareProfile(), paged, ProfileOldColour()}) {
    for (int round = 0; round < 40; ++round) {
      Start(profile);
      FillScreenPattern();
      uint16_t guard = uint16_t(profile.pageStart + kTextCells * 2);
      for (int i = 0; i < 16; ++i) PcPoke(0xB800, uint16_t(guard + i), 0x5A);
      std::vector<uint8_t> before = ScreenCells();
      int count = pick(1, 8);
      for (int i = 0; i < count; ++i) {
        int row = pick(1, 23), col = pick(1, 78);
        int height = pick(0, 24), width = pick(0, 79);
        if (pick(0, 2) == 0) height = 25 - row;              // just reaching row 24
        if (pick(0, 2) == 0) width = 80 - std::max(col, 2);  // just reaching column 79
        OpenWindow(int16_t(row), int16_t(col), int16_t(height), int16_t(width), int16_t(pick(0, 255)),
                   int16_t(pick(0, 10)), int16_t(pick(0, 6)), int16_t(pick(-1, 2)));
      }
      for (size_t at = 0; RecordAt(at).next != 0; at = size_t(RecordAt(at).next)) ++opened;
      for (int i = 0; i < count; ++i) CloseWindow(int16_t(pick(-1, 1)));
      ASSERT_EQ(CloseWindow(0), 1) << round;
      ASSERT_EQ(ScreenCells(), before) << round;
      for (int i = 0; i < 16; ++i) ASSERT_EQ(PcPeek(0xB800, uint16_t(guard + i)), 0x5A);
    }
  }
  EXPECT_GT(opened, 200);  // most of the random windows did open
}

}  // namespace
