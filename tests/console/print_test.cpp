// The console's colour, view and printing: wrap at column 80, tabs, scrolling
// confined to the view, control bytes.
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/test_pc.h"

namespace {

class Print : public ::testing::Test {
 protected:
  void SetUp() override {
    fe = &StartPc();
    SetTextScreen();
  }
  TestFrontEnd* fe = nullptr;
};

std::string Padded(const std::string& s) { return s + std::string(kTextColumns - s.size(), ' '); }

TEST_F(Print, SetColourGivesTheAttribute) {
  struct Case {
    int16_t f, b;
    uint8_t attribute;
  } cases[] = {
      {1, 7, 113},        {0, 1, 16}, {14, 1, 30}, {6, 6, 102}, {15, 9, 31},  // background mod 8
      {17, 0, 129},                                                           // 16 and more blink
      {31, 7, 127 + 128},
  };
  for (const Case& c : cases) {
    SetColour(c.f, c.b);
    EXPECT_EQ(Console().colour, c.attribute) << c.f << "," << c.b;
  }
}

TEST_F(Print, TheTextScreenLeavesRow25OutOfTheViewUntilResetView) {
  SetColour(1, 7);
  ClearView();
  EXPECT_EQ(AttrAt(1, 1), 113);
  EXPECT_EQ(AttrAt(24, 80), 113);
  EXPECT_EQ(AttrAt(25, 1), 7);  // blank and black, as the switch left it
  EXPECT_EQ(Console().row, 1);
  ResetView();
  ClearView();
  EXPECT_EQ(AttrAt(25, 80), 113);
}

TEST_F(Print, WrapAtColumn80) {
  PrintLine(std::string(80, 'a'));
  PrintLine("next");
  EXPECT_EQ(RowText(1), std::string(80, 'a'));
  EXPECT_EQ(RowText(2), Padded("next"));  // no empty row after a full one
  EXPECT_EQ(Console().row, 3);

  PrintLine(std::string(100, 'b'));
  EXPECT_EQ(RowText(3), std::string(80, 'b'));
  EXPECT_EQ(RowText(4), Padded(std::string(20, 'b')));
  EXPECT_EQ(Console().row, 5);
  EXPECT_EQ(Console().column, 1);

  PrintLine("");
  EXPECT_EQ(Console().row, 6);  // an empty line takes a row
}

TEST_F(Print, TabsStopEveryEightColumns) {
  struct Case {
    int dots;                // printed before the tab
    int blankFrom, blankTo;  // the blanks the tab writes
    int xRow, xColumn;       // where the next character lands; row 1 is the tab's own
  } cases[] = {
      {0, 1, 8, 1, 9},
      {7, 8, 8, 1, 9},     // from column 8: one blank
      {8, 9, 16, 1, 17},   // from column 9: eight
      {79, 80, 80, 2, 1},  // from column 80: one blank, then the next row
  };
  for (const Case& c : cases) {
    int row = Console().row;
    PrintLine(std::string(size_t(c.dots), '.') + "\tx");
    if (c.dots > 0) {
      EXPECT_EQ(CharAt(row, c.dots), '.');
    }
    for (int col = c.blankFrom; col <= c.blankTo; ++col) EXPECT_EQ(CharAt(row, col), ' ') << c.dots;
    EXPECT_EQ(CharAt(row + c.xRow - 1, c.xColumn), 'x') << c.dots;
  }
}

TEST_F(Print, ScrollingStaysInsideTheView) {
  ResetView();
  for (int r = 1; r <= 25; ++r) PrintLine("row " + std::to_string(r));
  // The 25th line end scrolled the whole screen once.
  EXPECT_EQ(RowText(1), Padded("row 2"));
  EXPECT_EQ(RowText(24), Padded("row 25"));

  SetColour(1, 7);
  SetView(3, 5);
  for (int i = 1; i <= 5; ++i) PrintLine("in " + std::to_string(i));
  EXPECT_EQ(RowText(2), Padded("row 3"));  // above the view: unmoved
  EXPECT_EQ(RowText(3), Padded("in 4"));
  EXPECT_EQ(RowText(4), Padded("in 5"));
  EXPECT_EQ(RowText(5), Padded(""));  // blanked by the scroll, in the colour
  EXPECT_EQ(AttrAt(5, 80), 113);
  EXPECT_EQ(RowText(6), Padded("row 7"));  // below the view: unmoved
  EXPECT_EQ(Console().row, 5);
}

TEST_F(Print, ALongLineScrollsTheViewByEachRowItTakes) {
  SetView(3, 21);
  for (int i = 1; i <= 18; ++i) PrintLine(i == 1 ? std::string(100, 'w') : "line " + std::to_string(i));
  // 19 rows printed into a view of 19 rows: the cursor's empty row scrolled the first out.
  EXPECT_EQ(RowText(3), Padded(std::string(20, 'w')));
  EXPECT_EQ(RowText(4), Padded("line 2"));
  EXPECT_EQ(RowText(20), Padded("line 18"));
  EXPECT_EQ(RowText(21), Padded(""));
}

TEST_F(Print, ControlBytes) {
  SetView(2, 6);
  PrintLine(std::string("a\x07") + "b\rc\nd");
  EXPECT_EQ(fe->bells, 1);
  EXPECT_EQ(RowText(2), Padded("ab"));
  EXPECT_EQ(RowText(3), Padded("c"));
  EXPECT_EQ(RowText(4), Padded("d"));

  // 11 home, 28 right, 29 left, 30 up, 31 down.
  PrintLine(
      "\x0bX\x1c"
      "Y\x1f"
      "Z\x1e\x1dW");
  EXPECT_EQ(TextAt(2, 1, 5), "XbYW ");
  EXPECT_EQ(TextAt(3, 1, 5), "c  Z ");

  // Movements stop at the view's edges and never scroll: only the line end
  // below the bottom row scrolls, once.
  PrintLine(
      "\x0b\x1e\x1d"
      "A");
  EXPECT_EQ(TextAt(2, 1, 4), "AbYW");
  PrintLine(
      "\x1f\x1f\x1f\x1f\x1f\x1f"
      "B");
  EXPECT_EQ(TextAt(2, 1, 4), "c  Z");
  EXPECT_EQ(TextAt(3, 1, 1), "d");
  EXPECT_EQ(TextAt(5, 1, 1), "B");
  EXPECT_EQ(RowText(6), Padded(""));

  // 12 clears the view; other low bytes show their glyphs.
  PrintLine(std::string("\x0c") + "\x01\x08\x0e\x1b");
  EXPECT_EQ(TextAt(2, 1, 5), "\x01\x08\x0e\x1b ");
  EXPECT_EQ(RowText(3), Padded(""));
}

TEST_F(Print, WhatALinePrintsBeforeItsLastFormFeedIsClearedButItsBellsSound) {
  SetColour(1, 7);
  SetView(3, 8);
  PrintLine("kept");
  // Text that wraps and scrolls the view, cursor moves and bells, then clears.
  std::string line = std::string(700, 'x') + "\x07\x0b\x1f" + std::string(1000, '\x0c') + "\x07y\x0c\x1fz\tw";
  PrintLine(line);
  EXPECT_EQ(fe->bells, 2);
  EXPECT_EQ(RowText(3), Padded(""));
  EXPECT_EQ(RowText(4), Padded("z       w"));
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(RowText(row), Padded("")) << row;
  EXPECT_EQ(AttrAt(3, 1), 113);
  EXPECT_EQ(TextAt(2, 1, 4), std::string(4, ' '));  // outside the view: never written
  EXPECT_EQ(Console().row, 5);
  EXPECT_EQ(Console().column, 1);
}

TEST_F(Print, ViewArgumentsAreKeptOnTheScreen) {
  SetView(0, 40);
  EXPECT_EQ(Console().viewTop, 1);
  EXPECT_EQ(Console().viewBottom, 25);
  SetView(10, 4);  // ignored
  EXPECT_EQ(Console().viewTop, 1);
  EXPECT_EQ(Console().viewBottom, 25);
  FillScreenPattern();
  std::string above = RowText(6), below = RowText(8);
  SetView(7, 7);
  PrintLine("one");
  EXPECT_EQ(RowText(7), Padded(""));  // a one-row view: each line end blanks it
  EXPECT_EQ(RowText(6), above);
  EXPECT_EQ(RowText(8), below);
}

TEST_F(Print, TheMonochromeScreenIsWrittenAtB000) {
  StartPc(ProfileMonochrome());
  SetTextScreen();
  EXPECT_EQ(PcVideoMode(), 7);
  SetColour(7, 0);
  PrintLine("mono");
  EXPECT_EQ(TextAt(1, 1, 4), "mono");
}

TEST_F(Print, ScreenSwitches) {
  SetGraphicsScreen();
  EXPECT_TRUE(PcGraphicsMode());
  EXPECT_EQ(Console().screen, ConsoleScreen::Graphics);
  SetView(5, 9);
  SetTextScreen();
  EXPECT_FALSE(PcGraphicsMode());
  EXPECT_EQ(PcVideoMode(), 3);
  EXPECT_EQ(Console().viewTop, 1);
  EXPECT_EQ(Console().viewBottom, 24);
  EXPECT_EQ(RowText(25), Padded(""));
  EXPECT_EQ(AttrAt(25, 1), 7);
}

}  // namespace

// The rows of a line as PrintedRows lays them out are the rows PrintLine
// fills on the screen, printed from the top of a blank view.
TEST_F(Print, PrintedRowsAreTheRowsPrintLineFills) {
  const std::string cases[] = {
      "",
      "plain words",
      "\tone\ttab\t\tand two",
      std::string(79, '.') + "\tx",
      std::string(80, 'a'),
      std::string(81, 'b') + "\t" + std::string(90, 'c'),
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the literal is split to end its escape
      "a\x07"
      "b\rc\nd\n",
      "ab\x0b"
      "X\x1c\x1c"
      "Y\x1f\x1f"
      "Z\x1e\x1dW\x1d\x1d\x1d",
      "gone\x0c"
      "kept\x01\x08\x0e\x1b\x7f\xb3\xff",
      "\x1e\x1d\x1c\x1f",
  };
  for (const std::string& s : cases) {
    ResetView();
    SetColour(7, 0);
    ClearView();
    PrintLine(s);
    std::vector<std::string> rows = PrintedRows(s);
    ASSERT_LT(rows.size(), size_t(kTextRows)) << s;
    for (int r = 1; r <= kTextRows; ++r) {
      std::string want = size_t(r) <= rows.size() ? rows[size_t(r - 1)] : "";
      EXPECT_EQ(RowText(r), Padded(want)) << "row " << r << " of " << s;
    }
  }
}
