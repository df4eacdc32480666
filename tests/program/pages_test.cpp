// The built-in pages as the real program shows them, run headless in a folder
// with no article files at all: every window, border, shadow and line where
// the page layout puts it, one snapshot at each key wait.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/page_layout.h"
#include "tests/support/run_program.h"

namespace {

// The key script that picks menu topic n from the first one.
std::string Choose(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "Down ";
  return s + "Enter";
}

// Runs topic n's page in the folder, a snapshot "p" at its first key wait and
// "menu" back at the menu after one key; *p is the page's, read back.
void ShowPage(const TempFolder& folder, int n, Snapshot* p) {
  RunResult r = RunHeadless(folder, "x " + Choose(n) + " snap:p a snap:menu Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  *p = ReadSnapshot(folder, "p");
  ASSERT_TRUE(p->ok);
}

unsigned char Char(const Snapshot& s, int row, int col) { return s.rows[row - 1][col - 1]; }

struct Border {
  unsigned char topLeft, topRight, bottomLeft, bottomRight, side, edge;  // code page 437
};
Border BorderOf(int style) {
  switch (style) {
    case 1: return {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4};   // single
    case 2: return {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD};   // double
    default: return {0xD2, 0xD2, 0xD3, 0xBD, 0xBA, 0xC4};  // 8: hanging from a line above
  }
}

// A window seen whole: its border in its attribute, its inside in its
// attribute except where text was written, and a shadow of kind 2 (blanks in
// attribute 7 to the right and below) or none. A textAttr equal to attr lets
// text stand inside in the window's own attribute.
void ExpectWindow(const Snapshot& s, int row, int col, int height, int width, int attr, int style, bool shadow,
                  int textAttr = -1) {
  SCOPED_TRACE("window at " + std::to_string(row) + "," + std::to_string(col));
  int bottom = row + height - 1, right = col + width - 1;
  Border b = BorderOf(style);
  EXPECT_EQ(Char(s, row, col), b.topLeft);
  EXPECT_EQ(Char(s, row, right), b.topRight);
  EXPECT_EQ(Char(s, bottom, col), b.bottomLeft);
  EXPECT_EQ(Char(s, bottom, right), b.bottomRight);
  for (int c = col + 1; c < right; ++c) {
    EXPECT_EQ(Char(s, row, c), b.edge) << "top, column " << c;
    EXPECT_EQ(Char(s, bottom, c), b.edge) << "bottom, column " << c;
  }
  for (int r = row + 1; r < bottom; ++r) {
    EXPECT_EQ(Char(s, r, col), b.side) << "left, row " << r;
    EXPECT_EQ(Char(s, r, right), b.side) << "right, row " << r;
  }
  for (int r = row; r <= bottom; ++r)
    for (int c = col; c <= right; ++c) {
      bool inside = r > row && r < bottom && c > col && c < right;
      int a = s.Attr(r, c);
      EXPECT_TRUE(a == attr || (inside && a == textAttr)) << "attribute at " << r << "," << c;
      if (inside && a == attr && textAttr != attr) {
        EXPECT_EQ(Char(s, r, c), ' ') << "inside at " << r << "," << c;
      }
    }
  if (!shadow) return;
  for (int r = row + 1; r <= bottom + 1; ++r)
    EXPECT_TRUE(Char(s, r, right + 1) == ' ' && s.Attr(r, right + 1) == 7) << "shadow, row " << r;
  for (int c = col + 1; c <= right + 1; ++c)
    EXPECT_TRUE(Char(s, bottom + 1, c) == ' ' && s.Attr(bottom + 1, c) == 7) << "shadow, column " << c;
}

// Each line is a run of the block's attribute, exactly as long as the line,
// starting with a character, between cells of other attributes.
void ExpectBlock(const Snapshot& s, const ExpectedBlock& block) {
  SCOPED_TRACE(block.name);
  for (int i = 0; i < block.count; ++i) {
    const ExpectedLine& l = block.lines[i];
    EXPECT_NE(Char(s, l.row, l.col), ' ') << "line " << i + 1;
    EXPECT_NE(s.Attr(l.row, l.col - 1), block.attr) << "line " << i + 1;
    for (int c = l.col; c < l.col + l.length; ++c)
      EXPECT_EQ(s.Attr(l.row, c), block.attr) << "line " << i + 1 << ", column " << c;
    EXPECT_NE(s.Attr(l.row, l.col + l.length), block.attr) << "line " << i + 1;
  }
}

// Every cell outside the given rectangles is a blank in attr.
struct Rect {
  int top, left, bottom, right;
  bool Holds(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};
void ExpectBackground(const Snapshot& s, int attr, std::initializer_list<Rect> covered) {
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      bool skip = false;
      for (const Rect& k : covered) skip = skip || k.Holds(r, c);
      if (!skip) {
        EXPECT_TRUE(Char(s, r, c) == ' ' && s.Attr(r, c) == attr) << "at " << r << "," << c;
      }
    }
}

bool SameCells(const Snapshot& a, const Snapshot& b) { return a.rows == b.rows && a.attrs == b.attrs; }

// The menu is back, its highlight on the first topic.
void ExpectMenuOnFirstTopic(const Snapshot& s) {
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.Text(3, 5, 21), "Use Up or Down arrow ");
  EXPECT_EQ(s.Text(10, 15, 26), "Arrays ()  What are they ?");
  EXPECT_EQ(s.Attr(10, 14), 14);
  EXPECT_EQ(s.Attr(11, 14), 126);
}

const char kWindowsPageKeys[] = "x Down Down Down Down Down Down Down Down Down Down Down Enter ";

TEST(WindowsPage, FourWaitsShowTheWindowsGrowOverlapAndLiftOff) {
  TempFolder folder;  // no article files: the page opens none
  RunResult r = RunHeadless(folder,
                            std::string(kWindowsPageKeys) + "snap:w1 a snap:w2 a snap:w3 a snap:w4 a snap:menu Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  Snapshot w1 = ReadSnapshot(folder, "w1"), w2 = ReadSnapshot(folder, "w2"), w3 = ReadSnapshot(folder, "w3"),
           w4 = ReadSnapshot(folder, "w4");
  ASSERT_TRUE(w1.ok && w2.ok && w3.ok && w4.ok);

  // Light grey, one red-on-blue window hanging from a line, its ten lines and prompt.
  ExpectBackground(w1, 119, {{5, 7, 20, 77}});
  ExpectWindow(w1, 5, 7, 15, 70, 20, 8, true, 30);
  ExpectBlock(w1, kExpectedWindowsFirst);
  EXPECT_EQ(w1.Text(18, 27, 29), "< Press any key to Continue >");
  EXPECT_EQ(w1.Attr(18, 27), 30);

  // The second window over the first; the first shows around it unchanged.
  ExpectWindow(w2, 10, 17, 12, 52, 107, 2, true, 96);
  ExpectBlock(w2, kExpectedWindowsSecond);
  Rect second{10, 17, 22, 69};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (!second.Holds(r, c)) {
        EXPECT_TRUE(Char(w1, r, c) == Char(w2, r, c) && w1.Attr(r, c) == w2.Attr(r, c)) << r << "," << c;
      }

  // Lifted off: the first window's text and prompt are back, cell for cell.
  EXPECT_TRUE(SameCells(w1, w3));

  // The third window, and its prompt for Enter.
  ExpectWindow(w4, 10, 17, 12, 55, 33, 1, true, 36);
  ExpectBlock(w4, kExpectedWindowsThird);
  EXPECT_EQ(w4.Text(20, 32, 27), "< Press Enter to Continue >");
  EXPECT_EQ(w4.Attr(20, 32), 36);

  ExpectMenuOnFirstTopic(ReadSnapshot(folder, "menu"));
}

TEST(WindowsPage, EveryWaitNeedsANewPressAndTheMenuIgnoresTheKeys) {
  TempFolder one, typed;
  ASSERT_EQ(RunHeadless(one, std::string(kWindowsPageKeys) + "snap:w1 a snap:w2 a snap:w3 a snap:w4 a Esc").status, 0);
  // Three keys at the first wait: the first ends it, the other two are
  // already waiting when the second wait begins and do not end it. A Shift
  // alone is a press too. The keys left over do not move the menu.
  RunResult r = RunHeadless(typed, std::string(kWindowsPageKeys) +
                                       "{ Down Down Enter } snap:t2 Shift snap:t3 a snap:t4 "
                                       "{ Enter Down Enter } snap:menu Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameCells(ReadSnapshot(typed, "t2"), ReadSnapshot(one, "w2")));
  EXPECT_TRUE(SameCells(ReadSnapshot(typed, "t3"), ReadSnapshot(one, "w3")));
  EXPECT_TRUE(SameCells(ReadSnapshot(typed, "t4"), ReadSnapshot(one, "w4")));
  ExpectMenuOnFirstTopic(ReadSnapshot(typed, "menu"));
}

TEST(WantedPage, TwoStaircasesOfLabelledWindowsUnderTheBigOne) {
  TempFolder folder;
  Snapshot p;
  ASSERT_NO_FATAL_FAILURE(ShowPage(folder, 12, &p));

  ExpectBackground(p, 85, {{2, 5, 13, 75}, {12, 9, 23, 37}, {12, 41, 23, 69}});
  // The big window: its corners, its shadow's column, its heading and prose.
  EXPECT_EQ(Char(p, 2, 5), 0xC9);
  EXPECT_EQ(Char(p, 2, 74), 0xBB);
  EXPECT_EQ(Char(p, 12, 5), 0xC8);
  EXPECT_EQ(Char(p, 12, 74), 0xBC);
  for (int row = 3; row <= 13; ++row) EXPECT_EQ(p.Attr(row, 75), 7) << row;
  EXPECT_EQ(p.Text(3, 23, 37), "Wanted ! Wanted !  Wanted !  Wanted !");
  EXPECT_EQ(p.Attr(3, 23), 33);
  ExpectBlock(p, kExpectedWanted);

  // Each small window shows its top row, its middle row with its label, and
  // the start of its bottom row; the next step stands on that bottom row.
  const char* labels[2][5] = {{"Graphics", "Animation", "Debugging", "Palettes", "Binary Files"},
                              {"Tutorials", "Trapping", "Scan Codes", "Include Files", "Sorting Routines"}};
  const int labelCols[2][5] = {{14, 16, 18, 20, 21}, {47, 49, 51, 50, 51}};
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 5; ++k) {
      int top = 12 + 2 * k, left = (side ? 41 : 9) + 2 * k, right = left + 19;
      SCOPED_TRACE(labels[side][k]);
      EXPECT_EQ(Char(p, top, left), 0xC9);
      EXPECT_EQ(Char(p, top, right), 0xBB);
      EXPECT_EQ(Char(p, top + 1, left), 0xBA);
      EXPECT_EQ(Char(p, top + 1, right), 0xBA);
      EXPECT_EQ(Char(p, top + 2, left), 0xC8);
      std::string label = labels[side][k];
      EXPECT_EQ(p.Text(top + 1, labelCols[side][k], int(label.size())), label);
      for (int c = left; c <= right; ++c) EXPECT_EQ(p.Attr(top + 1, c), 113) << c;
      EXPECT_EQ(p.Attr(top + 1, right + 1), 7);  // the shadow's column
    }
  ExpectWindow(p, 20, 17, 3, 20, 113, 2, true, 113);
  ExpectWindow(p, 20, 49, 3, 20, 113, 2, true, 113);

  ExpectMenuOnFirstTopic(ReadSnapshot(folder, "menu"));
}

TEST(AboutPage, FourWindowsAndOnlyTheBottomOneCastsNoShadow) {
  TempFolder folder;
  Snapshot p;
  ASSERT_NO_FATAL_FAILURE(ShowPage(folder, 14, &p));

  ExpectBackground(p, 34, {{3, 3, 19, 43}, {8, 45, 19, 77}, {21, 5, 23, 74}, {3, 45, 7, 77}});
  ExpectWindow(p, 3, 3, 16, 40, 31, 1, true, 30);     // A
  ExpectWindow(p, 8, 45, 11, 32, 126, 1, true, 113);  // B
  ExpectWindow(p, 21, 5, 3, 70, 111, 1, false, 110);  // C: the background shows at its side and below
  ExpectWindow(p, 3, 45, 4, 32, 80, 1, true, 94);     // D
  ExpectBlock(p, kExpectedAboutA);
  ExpectBlock(p, kExpectedAboutB);
  ExpectBlock(p, kExpectedAboutC);
  ExpectBlock(p, kExpectedAboutD);
  EXPECT_EQ(p.Text(14, 49, 18), "You may write to :");
  EXPECT_EQ(p.Text(15, 50, 11), "The Editors");
  EXPECT_EQ(p.Text(4, 47, 25), "For next months issue see");
  EXPECT_EQ(p.Text(5, 47, 26), "Next Month from main menu.");

  ExpectMenuOnFirstTopic(ReadSnapshot(folder, "menu"));
}

}  // namespace
