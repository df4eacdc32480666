// The frame composer: what the terminal is to show, cell by cell, for the
// PC's screen as it is now. The 80x25 text page sits centred in a terminal at
// least that large with black around it; the 320x200 picture is drawn with
// half blocks, two pixels a cell, at 4:3; a smaller terminal shows a one-line
// message instead. Comparing a frame with the last one presented gives each
// row's changed range, which is all the writer sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga.h"

struct Cell {
  char32_t glyph = U' ';  // one column wide
  Rgb fg{0xAA, 0xAA, 0xAA};  // the glyph's colour
  Rgb bg{0, 0, 0};           // the cell's colour
  bool blink = false;        // attribute bit 7: the glyph blinks
};

inline bool operator==(const Cell& a, const Cell& b) {
  return a.glyph == b.glyph && a.blink == b.blink && a.fg.r == b.fg.r && a.fg.g == b.fg.g &&
         a.fg.b == b.fg.b && a.bg.r == b.bg.r && a.bg.g == b.bg.g && a.bg.b == b.bg.b;
}

struct Frame {
  int width = 0;             // columns of the terminal, >= 0
  int height = 0;            // rows of the terminal, >= 0
  std::vector<Cell> cells;   // width * height, row after row
  Cell& At(int row, int col) { return cells[size_t(row) * width + col]; }
  const Cell& At(int row, int col) const { return cells[size_t(row) * width + col]; }
};

// A row's changed cells lie in first..last (columns, 0-based); first > last:
// none changed.
struct RowChange {
  int first = 0;  // the first changed column
  int last = -1;  // the last changed column; below first when none changed
};

// Every cell blank and black.
void ClearFrame(Frame* frame, int width, int height);

// Whether the terminal is large enough for the text page.
bool FitsTextPage(int width, int height);

// Pre: the frame has its size (ClearFrame). The text page's 80x25 cells,
// character and attribute each, centred.
void ComposeTextPage(const uint8_t* page, Frame* frame);
// Pre: as above. The 320x200 pixels (one palette index each) through the
// palette (768 bytes, 6-bit components), scaled to the largest 4:3 area.
void ComposeGraphics(const uint8_t* pixels, const uint8_t* palette, Frame* frame);
// The cells the picture's half blocks touch in a terminal of that size: the
// same centred 4:3 area, whole cells, for a picture shown by other means.
struct CellArea {
  int left = 0, top = 0;     // the first column and row, 0-based
  int columns = 1, rows = 1;  // its size in cells, >= 1 each, within the terminal
};
CellArea PictureCells(int columns, int rows);
// Pre: as above. One line of text in the middle row, centred and cut to fit.
void ComposeMessage(const std::string& text, Frame* frame);

// The changed range of each row of next against last; when their sizes
// differ every cell of next counts as changed.
void FindChanges(const Frame& last, const Frame& next, std::vector<RowChange>* rows);
