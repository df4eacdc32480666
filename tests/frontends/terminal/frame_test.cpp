/*
 * Composes hand-built text pages, pictures and messages into Frames in memory and checks the
 * resulting cells, with no terminal involved. Most tests size and blank a Frame with ClearFrame,
 * fill it with one of the Compose functions and read cells back through At(row, column), row
 * first. Expected positions follow from centring, with the odd cell going to the right or the
 * bottom. The remaining tests cover the decisions around composing: which text row comes first,
 * how large a frame may grow, and which columns of each row differ between two frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/writer.h"

namespace {

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// In a 100x30 frame the 80x25 page begins at column (100 - 80) / 2 = 10 and row (30 - 25) / 2 = 2,
// so its last cell lands on row 26, column 89. The attribute's top bit is blink, which leaves
// three bits for the background: 0x9E is blink, background 1 and foreground 14.
TEST(FrameComposer, TheTextPageSitsCentredWithBlackAroundAndBlinkLimitsTheBackground) {
  std::vector<uint8_t> page(kTextCells * 2, 0);
  page[0] = 0xC9, page[1] = 0x9E;  // ╔ blinking yellow on blue
  page[2] = 0x00, page[3] = 0xF6;  // byte 0 as a blank, blinking brown on light grey
  page[(kTextCells - 1) * 2] = 'z', page[(kTextCells - 1) * 2 + 1] = 0x1F;
  Frame f;
  ClearFrame(&f, 100, 30);
  ComposeTextPage(page.data(), &f);
  const Cell& first = f.At(2, 10);
  EXPECT_EQ(first.glyph, U'\u2554');
  EXPECT_TRUE(Same(first.fg, kTextColours[14]) && Same(first.bg, kTextColours[1]) && first.blink);
  const Cell& second = f.At(2, 11);
  EXPECT_EQ(second.glyph, U' ');
  EXPECT_TRUE(Same(second.fg, Rgb{0xAA, 0x55, 0x00}) && Same(second.bg, kTextColours[7]) && second.blink);
  EXPECT_EQ(f.At(26, 89).glyph, U'z');
  // The first four places touch the page's corners from outside, one step above, left, below and
  // right, so a page shifted by one cell in either direction fails here. The last two are the
  // frame's own corners.
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{1, 10}, {2, 9}, {27, 89}, {26, 90}, {0, 0}, {29, 99}})
    EXPECT_TRUE(Same(f.At(row, col).bg, Rgb{0, 0, 0}) && f.At(row, col).glyph == U' ') << row << "," << col;
}

// The character is 'A' in each case, so a blank glyph can come only from the attribute: 0x00 and
// 0x88 hide it. A low digit of 1 or 9 underlines, 8 or above brightens to colour 15, and 0x70 and
// 0xF0 turn the cell to black on light grey.
TEST(FrameComposer, WithoutColoursTheAttributesAreTheMonochromeDisplays) {
  struct Case {
    uint8_t attr;
    char32_t glyph;
    int fg, bg;
    bool blink, underline;
  };
  const Case cases[] = {
      {0x07, U'A', 7, 0, false, false},  {0x0F, U'A', 15, 0, false, false}, {0x01, U'A', 7, 0, false, true},
      {0x09, U'A', 15, 0, false, true},  {0x70, U'A', 0, 7, false, false},  {0xF0, U'A', 0, 7, true, false},
      {0x00, U' ', 7, 0, false, false},  {0x88, U' ', 7, 0, false, false},  {0x87, U'A', 7, 0, true, false},
      {0x1E, U'A', 15, 0, false, false},  // a colour attribute: bright, on black
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> page(kTextCells * 2, 0);
    page[0] = 'A', page[1] = c.attr;
    Frame f;
    ClearFrame(&f, 80, 25);
    // The 0 is the page row shown first, and true asks for the attributes without colours.
    ComposeTextPage(page.data(), &f, 0, true);
    const Cell& got = f.At(0, 0);
    EXPECT_EQ(got.glyph, c.glyph) << int(c.attr);
    EXPECT_TRUE(Same(got.fg, kTextColours[c.fg]) && Same(got.bg, kTextColours[c.bg])) << int(c.attr);
    EXPECT_EQ(got.blink, c.blink) << int(c.attr);
    EXPECT_EQ(got.underline, c.underline) << int(c.attr);
  }
}

TEST(FrameComposer, ThePictureFillsTheLargest43AreaInHalfBlocks) {
  std::vector<uint8_t> pixels(kGraphicsBytes, 0);
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) pixels[y * kGraphicsWidth + x] = x < 160 ? 4 : (y < 100 ? 1 : 2);
  // Palette components run from 0 to 63 and are widened to 8 bits: 42 becomes 42 * 255 / 63 = 170,
  // or 0xAA, and 63 becomes 0xFF.
  std::vector<uint8_t> palette(768, 0);
  palette[4 * 3] = 42;      // red
  palette[1 * 3 + 2] = 63;  // blue
  palette[2 * 3 + 1] = 63;  // green
  Frame f;
  ClearFrame(&f, 80, 25);
  ComposeGraphics(pixels.data(), palette.data(), &f, CellShape{8, 16});
  // Cells twice as high as wide, 50 half-block rows: a 67x50 area from column 6.
  EXPECT_EQ(f.At(12, 40).glyph, U'\u2580');
  // 50 half rows of 8 pixels are 400 high, so 4:3 needs 533 pixels, or 67 columns of 8. (80 - 67)
  // / 2 = 6 puts the picture on columns 6 to 72, with 5 and 73 as the first blanks beside it.
  EXPECT_TRUE(Same(f.At(5, 6).fg, Rgb{0xAA, 0, 0}) && Same(f.At(5, 6).bg, Rgb{0xAA, 0, 0}));
  EXPECT_TRUE(Same(f.At(5, 72).fg, Rgb{0, 0, 0xFF}));
  EXPECT_TRUE(Same(f.At(24, 72).bg, Rgb{0, 0xFF, 0}));
  EXPECT_TRUE(f.At(5, 5).glyph == U' ' && Same(f.At(5, 5).bg, Rgb{0, 0, 0}));  // beside it: blank
  EXPECT_TRUE(f.At(5, 73).glyph == U' ' && Same(f.At(5, 73).bg, Rgb{0, 0, 0}));
  // Cells of 6x13, a narrower shape: 72 columns from column 4.
  ComposeGraphics(pixels.data(), palette.data(), &f, CellShape{6, 13});
  // Here the 50 half rows are 6.5 pixels each, 325 in all; 4:3 gives 433, or 72 columns of 6, on
  // columns 4 to 75.
  EXPECT_TRUE(f.At(5, 3).glyph == U' ' && f.At(5, 4).glyph == U'\u2580');
  EXPECT_TRUE(f.At(5, 75).glyph == U'\u2580' && f.At(5, 76).glyph == U' ');
  // A pixel across the edge between blue and green averages them: in 4x3
  // cells of 8x16 the area is 4x3 pixels from pixel row 1, each over 80x66
  // of the picture's, and the second row's straddles the edge.
  Frame small;
  ClearFrame(&small, 4, 3);
  ComposeGraphics(pixels.data(), palette.data(), &small, CellShape{8, 16});
  Rgb mixed = small.At(1, 3).fg;
  EXPECT_EQ(mixed.r, 0);
  EXPECT_NEAR(mixed.g, 126, 2);
  EXPECT_NEAR(mixed.b, 129, 2);
  // The upper half of cell row 0 lies above the picture and stays black, while its lower half is
  // the first picture row, wholly blue.
  EXPECT_TRUE(Same(small.At(0, 3).fg, Rgb{0, 0, 0}) && Same(small.At(0, 3).bg, Rgb{0, 0, 0xFF}));
  // Far larger and far smaller terminals.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{500, 200}, {1, 1}, {3, 40}}) {
    Frame any;
    ClearFrame(&any, w, h);
    ComposeGraphics(pixels.data(), palette.data(), &any);
    // The middle cell belongs to the picture at any of these sizes, even when the frame is a
    // single cell.
    EXPECT_EQ(any.At(h / 2, w / 2).glyph, U'\u2580');
  }
}

// Light as the eye adds it up from a step back: an sRGB component in linear light.
double LinearLight(int v) {
  // Dithered colours have to be averaged in linear light: an even mix of black and white has a
  // mean of 0.5, which matches a flat component of about 188, whereas 128 is only about 0.22.
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TEST(FrameComposer, InSixteenAnd256ColoursThePictureIsDitheredOverTheDepthsOwnColours) {
  // A flat orange and a grey ramp, neither of them among the sixteen.
  std::vector<uint8_t> pixels(kGraphicsBytes), palette(768, 0);
  // The right half's index grows by one every four lines, from 2 at the top to 51 at the bottom,
  // which is the range of grey entries filled below.
  for (size_t i = 0; i < kGraphicsBytes; ++i)
    pixels[i] = (i % kGraphicsWidth) < 160 ? 1 : uint8_t(2 + (i / kGraphicsWidth) / 4);
  palette[3] = 48, palette[4] = 24, palette[5] = 8;  // entry 1: orange
  for (int k = 2; k < 52; ++k) palette[k * 3] = palette[k * 3 + 1] = palette[k * 3 + 2] = uint8_t(k);
  for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Cube256}) {
    SCOPED_TRACE(depth == ColourDepth::Sixteen ? "sixteen" : "256");
    Frame plain, f;
    ClearFrame(&plain, 80, 25);
    ClearFrame(&f, 80, 25);
    ComposeGraphics(pixels.data(), palette.data(), &plain, CellShape{8, 16});
    ComposeGraphics(pixels.data(), palette.data(), &f, CellShape{8, 16}, depth);
    double want[3] = {}, got[3] = {};
    // 25 rows of 32 columns with two halves each make 1600 samples. The orange reaches to about
    // column 39, so stopping at 37 keeps the edge with the greys out of the mean.
    int distinct = 0, cells = 25 * 32 * 2;
    Rgb first = f.At(0, 10).fg;
    for (int r = 0; r < 25; ++r)
      for (int c = 6; c < 38; ++c) {  // the orange half
        for (Rgb colour : {f.At(r, c).fg, f.At(r, c).bg}) {
          // Turning a colour into its code and back changes it unless the depth already has
          // exactly that colour, so this fails for a colour left unconverted.
          EXPECT_TRUE(Same(CodeColour(depth, ColourCode(depth, colour)), colour)) << "a colour of the depth";
          distinct += !Same(colour, first);
          got[0] += LinearLight(colour.r), got[1] += LinearLight(colour.g), got[2] += LinearLight(colour.b);
        }
        // The undithered half is one flat orange, so the upper half stands for both and is added
        // twice to match the two samples taken from the dithered cell.
        Rgb o = plain.At(r, c).fg;
        for (int k = 0; k < 2; ++k)
          want[0] += LinearLight(o.r), want[1] += LinearLight(o.g), want[2] += LinearLight(o.b);
      }
    EXPECT_GT(distinct, 0) << "mixed, not one nearest colour";
    // The mean light of each component within 2% of the full scale.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k] / cells, want[k] / cells, 0.02) << "component " << k;
  }
  // 24-bit colour and no colours are not dithered.
  Frame plain, deep;
  ClearFrame(&plain, 80, 25);
  ClearFrame(&deep, 80, 25);
  ComposeGraphics(pixels.data(), palette.data(), &plain);
  ComposeGraphics(pixels.data(), palette.data(), &deep, CellShape{}, ColourDepth::TrueColour);
  EXPECT_TRUE(plain.cells == deep.cells);
}

// The frame's rows as text, each without its leading and trailing blanks,
// the non-empty ones joined by single spaces.
std::string ShownText(const Frame& f) {
  // Glyphs are narrowed to char, so this suits ASCII messages alone. A word broken over two rows
  // comes back with a space inside it.
  std::string all;
  for (int r = 0; r < f.height; ++r) {
    std::string row;
    for (int c = 0; c < f.width; ++c) row += char(f.At(r, c).glyph);
    size_t a = row.find_first_not_of(' '), b = row.find_last_not_of(' ');
    if (a == std::string::npos) continue;
    all += (all.empty() ? "" : " ") + row.substr(a, b - a + 1);
  }
  return all;
}

TEST(FrameComposer, TheSizeMessageFitsAnyTerminalDownToOneColumn) {
  Frame f;
  ClearFrame(&f, 20, 7);
  ComposeMessage("abc", &f);
  // (20 - 3) / 2 = 8 and (7 - 1) / 2 = 3.
  EXPECT_EQ(f.At(3, 8).glyph, U'a');
  EXPECT_EQ(f.At(3, 7).glyph, U' ');
  ClearFrame(&f, 60, 20);
  ComposeSizeMessage(60, 20, 25, &f);
  const std::string whole = "bcnews needs 80x25 for this screen; this terminal is 60x20. Esc goes back, Ctrl+C quits";
  EXPECT_EQ(ShownText(f), whole);
  // The text is 87 characters long. Its first line ends after "60x20." and is 59 wide, so it
  // starts at column 0, and two lines in 20 rows start at row 9.
  EXPECT_EQ(f.At(9, 0).glyph, U'b');  // two lines, in the middle
  ClearFrame(&f, 70, 20);
  ComposeSizeMessage(70, 20, 24, &f);  // a screen with a row that holds nothing
  EXPECT_EQ(ShownText(f).substr(0, 18), "bcnews needs 80x24");
  // What must survive shrinks with the terminal: the full text where its longest word and all its
  // lines fit, then "80x25" in one piece from five columns up, then its characters in order over
  // several rows. With fewer than five of both columns and rows nothing is asked, since one column
  // could not hold the five characters.
  for (int width = 1; width <= 79; ++width) {
    for (int height : {1, 3, 5, 12, 24}) {
      ClearFrame(&f, width, height);
      ComposeSizeMessage(width, height, 25, &f);
      std::string size = std::to_string(width) + "x" + std::to_string(height), shown = ShownText(f);
      std::string what = "at " + size + ": " + shown;
      std::string full = "bcnews needs 80x25 for this screen; this terminal is " + size +
                         ". Esc goes back, Ctrl+C quits";
      if (width >= 8 && MessageLines(full, width) <= height) {  // "terminal": 8 columns
        EXPECT_EQ(shown, full) << what;
      } else if (width >= 5) {
        EXPECT_NE(shown.find("80x25"), std::string::npos) << what;  // at the least the size needed, unbroken
      } else if (height >= 5) {
        std::string joined = shown;
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_NE(joined.find("80x25"), std::string::npos) << what;  // broken over lines, whole
      }
    }
  }
  EXPECT_TRUE(MessageLines(whole, 80) <= 2) << "a terminal a row short holds it";
  EXPECT_FALSE(FitsTextPage(79, 25));
  EXPECT_FALSE(FitsTextPage(80, 24));
  EXPECT_TRUE(FitsTextPage(80, 25));
}

TEST(FrameComposer, ATerminalOneRowShortShowsThePageWithoutARowThatHoldsNothing) {
  // A page of blanks in blue, with marks on the rows given.
  auto page = [](const std::vector<int>& marked, int bottomAttr = 0x1E) {
    // Bytes 0x00 and 0x20 are mixed because both show as blanks, so a row made of them must still
    // count as empty.
    std::vector<uint8_t> p(kTextCells * 2);
    for (int i = 0; i < kTextCells; ++i) p[i * 2] = i % 3 == 0 ? 0x00 : 0x20, p[i * 2 + 1] = 0x1E;
    for (int col = 0; col < kTextColumns; ++col)
      p[((kTextRows - 1) * kTextColumns + col) * 2 + 1] = uint8_t(bottomAttr);
    for (int row : marked) p[(row * kTextColumns + 5) * 2] = 'M';
    return p;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> page;
    int width, height, first;
  };
  // The last number is the page row to show first, or -1 when the page cannot be shown. One
  // missing row can be made up by dropping an empty last row (0) or else an empty first row (1);
  // rows in between are never dropped.
  const Case cases[] = {
      {"a terminal of 25 rows shows them all", page({0, 24}), 80, 25, 0},
      {"the last row empty: it is left out", page({0, 23}), 80, 24, 0},
      {"the last row empty in another background and blink", page({0, 23}, 0x9E), 80, 24, 0},
      {"the first row empty: it is left out", page({1, 24}), 100, 24, 1},
      {"both empty: the last one goes", page({5}), 80, 24, 0},
      {"every row holds something", page({0, 24}), 80, 24, -1},
      {"two rows short", page({5}), 80, 23, -1},
      {"too narrow", page({5}), 79, 30, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstTextRow(c.page.data(), c.width, c.height), c.first) << c.what;
  std::vector<uint8_t> split = page({0, 23});
  split[(24 * kTextColumns + 40) * 2 + 1] = 0x2E;  // blanks in two backgrounds hold something
  EXPECT_EQ(FirstTextRow(split.data(), 80, 24), -1);
  Frame f;
  ClearFrame(&f, 82, 24);
  std::vector<uint8_t> p = page({1, 24});
  // Starting at page row 1 leaves out the empty row 0. The mark in page column 5 shows in column 6
  // because (82 - 80) / 2 = 1.
  ComposeTextPage(p.data(), &f, 1);
  EXPECT_EQ(f.At(0, 6).glyph, U'M');   // the page's second row on the terminal's first
  EXPECT_EQ(f.At(23, 6).glyph, U'M');  // and its last on the last
}

TEST(FrameComposer, AFrameNeverOutgrowsThePictureAtItsFullDetail) {
  struct Case {
    int columns, rows;
    CellArea frame;
  };
  // A frame stops at 320x120 cells: one column per picture pixel and 240 half rows, which is 4:3.
  // The rest of the terminal is split around it, as in (5000 - 320) / 2 = 2340 and (65535 - 120) /
  // 2 = 32707, rounded down.
  const Case cases[] = {
      {80, 25, {0, 0, 80, 25}},
      {320, 120, {0, 0, 320, 120}},
      {5000, 5000, {2340, 2440, 320, 120}},
      {65535, 65535, {32607, 32707, 320, 120}},
      {400, 30, {40, 0, 320, 30}},
  };
  for (const Case& c : cases) {
    Frame f;
    PlaceFrame(&f, c.columns, c.rows);
    EXPECT_EQ(f.width, c.frame.columns);
    EXPECT_EQ(f.height, c.frame.rows);
    EXPECT_EQ(f.left, c.frame.left);
    EXPECT_EQ(f.top, c.frame.top);
    // The flag holds when the frame ends on the terminal's last column: true for 320 columns,
    // false for 400, where the frame ends at 40 + 320 = 360.
    EXPECT_EQ(f.rightEdge, c.frame.left + c.frame.columns == c.columns);
    EXPECT_EQ(f.cells.size(), size_t(c.frame.columns) * c.frame.rows);
    CellArea picture = PictureCells(c.columns, c.rows);
    EXPECT_GE(picture.left, f.left);
    EXPECT_GE(picture.top, f.top);
    EXPECT_LE(picture.left + picture.columns, f.left + f.width);
    EXPECT_LE(picture.top + picture.rows, f.top + f.height);
  }
}

TEST(FrameComposer, EachRowsChangedRangeSpansItsFirstAndLastChange) {
  Frame a, b;
  ClearFrame(&a, 10, 3);
  b = a;
  // A glyph, a blink and a background are changed in turn, so a comparison that overlooks one of
  // these fields gives a wrong range. Row 0's range also takes in the unchanged columns 3 to 6.
  b.At(0, 2).glyph = U'x';
  b.At(0, 7).blink = true;
  b.At(2, 9).bg = Rgb{1, 2, 3};
  std::vector<RowChange> rows;
  FindChanges(a, b, &rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].first, 2);
  EXPECT_EQ(rows[0].last, 7);
  // An unchanged row is marked by a first column greater than its last, so a loop from first to
  // last does nothing.
  EXPECT_GT(rows[1].first, rows[1].last);
  EXPECT_EQ(rows[2].first, 9);
  EXPECT_EQ(rows[2].last, 9);
  Frame wider;
  ClearFrame(&wider, 11, 3);
  // Frames of different sizes cannot be matched cell by cell, so even a blank row counts as
  // changed over its full new width, 0 to 10.
  FindChanges(a, wider, &rows);
  EXPECT_EQ(rows[1].first, 0);
  EXPECT_EQ(rows[1].last, 10);
}

}  // namespace
