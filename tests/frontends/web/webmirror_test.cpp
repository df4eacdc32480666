// The web page's text mirror: the rows' text without the frames' glyphs, and
// the highlighted bars found by their colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontends/web/webmirror.h"

namespace {

struct Page {
  uint8_t cells[kTextCells * 2] = {};
  explicit Page(uint8_t attr) {
    for (int i = 0; i < kTextCells; ++i) cells[i * 2] = ' ', cells[i * 2 + 1] = attr;
  }
  void Put(int row, int col, const char* text, uint8_t attr) {
    for (size_t i = 0; i < std::strlen(text); ++i) {
      cells[(row * kTextColumns + col + int(i)) * 2] = uint8_t(text[i]);
      cells[(row * kTextColumns + col + int(i)) * 2 + 1] = attr;
    }
  }
};

TEST(WebMirror, RowsAreTheirTextWithoutTheFramesGlyphs) {
  Page page(0x1E);
  page.Put(3, 2, "\xC9\xCD\xCD\xBB Topic \xB3\xDB", 0x1E);  // a frame's corner and lines, a bar and a block
  page.Put(24, 79, "\x01", 0x1E);                           // the smiling face is text
  ScreenMirror m = MirrorOfText(page.cells);
  EXPECT_EQ(m.rows[3], "       Topic");
  EXPECT_EQ(m.rows[24], std::string(79, ' ') + "\u263A");
  EXPECT_EQ(m.rows[0], "");
  EXPECT_TRUE(m.marks.empty());
}

TEST(WebMirror, HighlightedBarsAreTheRunsWhoseBackgroundStandsOut) {
  struct Case {
    const char* what;
    int row, col;
    const char* text;
    uint8_t attr;
    bool marked;
  } cases[] = {
      {"a bar of another background in a list", 10, 20, " Arrays ", 0x0E, true},
      {"the same background, another colour of text", 10, 20, " Arrays ", 0x7F, false},
      {"blanks alone", 10, 20, "        ", 0x0E, false},
      {"two cells", 10, 20, "Ok", 0x0E, false},
      {"on the screen's top row", 0, 20, " Arrays ", 0x0E, false},
      {"on the screen's left edge", 10, 0, " Arrays ", 0x0E, false},
  };
  for (const Case& c : cases) {
    Page page(0x7E);
    page.Put(c.row, c.col, c.text, c.attr);
    page.Put(c.row, c.col + int(std::strlen(c.text)), "\x18", 0x0F);  // a scroll bar's arrow on its right
    ScreenMirror m = MirrorOfText(page.cells);
    ASSERT_EQ(m.marks.size(), c.marked ? 1u : 0u) << c.what;
    if (c.marked) {
      EXPECT_EQ(m.marks[0].row, c.row) << c.what;
      EXPECT_EQ(m.marks[0].first, c.col) << c.what;
      EXPECT_EQ(m.marks[0].last, c.col + int(std::strlen(c.text)) - 1) << c.what;
    }
  }
  Page boxed(0x7E);  // a bar whose row below is of another colour is no highlight: a window's edge
  boxed.Put(10, 20, " Arrays ", 0x0E);
  boxed.Put(11, 18, "            ", 0x10);
  EXPECT_TRUE(MirrorOfText(boxed.cells).marks.empty());
  EXPECT_EQ(MirrorMessage(MirrorOfText(Page(0x7E).cells)), std::string(24, '\n'));
}

}  // namespace
