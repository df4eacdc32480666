// The frame composer: what the terminal is to show, cell by cell, for the
// PC's screen as it is now. The 80x25 text page sits centred in a terminal at
// least that large with black around it; in a terminal one row short it shows
// without a row that holds nothing (its last, else its first); the 320x200
// picture is drawn with half blocks, two pixels a cell, at 4:3 for the
// cell's own shape in pixels; a smaller
// terminal shows a message instead. A frame covers at most
// kLargestFrameColumns x kLargestFrameRows cells, centred in a larger
// terminal, so that its cost does not grow with the terminal's size.
// Comparing a frame with the last one presented gives each row's changed
// range, which is all the writer sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/abilities.h"
#include "tables/vga.h"

struct Cell {
  char32_t glyph = U' ';     // one column wide
  Rgb fg{0xAA, 0xAA, 0xAA};  // the glyph's colour
  Rgb bg{0, 0, 0};           // the cell's colour
  bool blink = false;        // attribute bit 7: the glyph blinks
  bool underline = false;    // monochrome: the glyph is underlined (foreground 1)
};

inline bool operator==(const Cell& a, const Cell& b) {
  return a.glyph == b.glyph && a.blink == b.blink && a.underline == b.underline && a.fg.r == b.fg.r &&
         a.fg.g == b.fg.g && a.fg.b == b.fg.b && a.bg.r == b.bg.r && a.bg.g == b.bg.g && a.bg.b == b.bg.b;
}

// The picture at its full detail: 320 columns of half blocks at 4:3 take 120 rows.
constexpr int kLargestFrameColumns = 320;
constexpr int kLargestFrameRows = 120;

// A terminal cell's size in pixels, for the picture's shape: what the
// terminal says (abilities.h), else the usual cell, 9x20, the middle of the
// cells of common terminals (6x13 to 10x22, 0.45 to 0.5 as wide as high).
constexpr int kUsualCellWidth = 9, kUsualCellHeight = 20;
struct CellShape {
  int width = kUsualCellWidth;    // pixels across, >= 1
  int height = kUsualCellHeight;  // pixels down, >= 1
};

struct Frame {
  int width = 0;            // columns composed, 0..kLargestFrameColumns when placed on a terminal
  int height = 0;           // rows composed, 0..kLargestFrameRows when placed on a terminal
  int left = 0, top = 0;    // the terminal's column and row of cell 0,0 (0-based); outside lies black
  bool rightEdge = true;    // the frame's last column is the terminal's last
  bool bottomEdge = true;   // the frame's last row is the terminal's last
  std::vector<Cell> cells;  // width * height, row after row
  Cell& At(int row, int col) { return cells[size_t(row) * width + col]; }
  const Cell& At(int row, int col) const { return cells[size_t(row) * width + col]; }
};

// A row's changed cells lie in first..last (columns, 0-based); first > last:
// none changed.
struct RowChange {
  int first = 0;  // the first changed column
  int last = -1;  // the last changed column; below first when none changed
};

// Every cell blank and black; the frame at the terminal's top left.
void ClearFrame(Frame* frame, int width, int height);
// Every cell blank and black; the frame as large as a terminal of columns x
// rows needs, at most kLargestFrameColumns x kLargestFrameRows, centred on it.
void PlaceFrame(Frame* frame, int columns, int rows);

// Whether the terminal is large enough for the whole text page.
bool FitsTextPage(int width, int height);
// The first of the text page's rows (0-based) to show in a frame of that
// size: 0 when all 25 fit; in a frame one row short, 0 when the last row
// holds nothing (blanks in one background), else 1 when the first row holds
// nothing; -1 when the page cannot be shown.
int FirstTextRow(const uint8_t* page, int width, int height);

// Pre: the frame has its size (ClearFrame); firstRow from FirstTextRow, >= 0.
// The text page's cells from row firstRow on, character and attribute each,
// centred. With mono, the attributes as the monochrome display shows them:
// light grey on black, bright (white), underlined (foreground 1), reverse
// (70h: black on light grey) or invisible (00h, 08h, 80h, 88h), and blink.
void ComposeTextPage(const uint8_t* page, Frame* frame, int firstRow = 0, bool mono = false);
// Pre: as above. The 320x200 pixels (one palette index each) through the
// palette (768 bytes, 6-bit components), scaled to the largest area that
// shows 4:3 in cells of that shape (half a cell's height a pixel row). In
// sixteen or 256 colours the pixels are dithered over the depth's own
// colours (dither.h). Without colours, each half cell is lit or not by its
// brightness: blank, upper, lower or full block in light grey.
void ComposeGraphics(const uint8_t* pixels, const uint8_t* palette, Frame* frame, CellShape cell = {},
                     ColourDepth depth = ColourDepth::TrueColour);
// The half-block pixels of the picture in a frame of columns x rows cells
// of that shape: a 4:3 area, as large as fits, centred.
struct PictureArea {
  int width, height;  // half-block pixels (a column, half a row), >= 1 each
  int left, top;      // where pixel 0, 0 lies in the frame's grid of half-block pixels
};
PictureArea FitPicture(int columns, int rows, CellShape cell);
// The whole cells of the largest 4:3 area in cells of that shape on a
// terminal of that size, centred in its frame, for a picture shown as an
// image.
struct CellArea {
  int left = 0, top = 0;      // the first column and row on the terminal, 0-based
  int columns = 1, rows = 1;  // its size in cells, within the terminal
};
CellArea PictureCells(int columns, int rows, CellShape cell = {});
// The cells a placed frame covers on a terminal of that size (PlaceFrame).
CellArea FrameCells(int columns, int rows);
// The rows a terminal of 80 columns needs to show the text page: 24 where
// its last or first row holds nothing (FirstTextRow), else 25.
int RowsNeeded(const uint8_t* page);
// Pre: as above. The message of a terminal too small for the screen, in the
// middle, its words wrapped to the width: the size that would show it
// (80 x rowsNeeded), the terminal's, and the keys that leave; where the
// whole of it cannot fit, a shorter form that does (at the least the size
// needed), cut only when not even that fits.
void ComposeSizeMessage(int columns, int rows, int rowsNeeded, Frame* frame);
// Pre: as above. The text centred, its words wrapped to the frame's width
// (a word longer than that broken); the lines that do not fit are cut.
void ComposeMessage(const std::string& text, Frame* frame);
// The number of lines ComposeMessage takes for text in that width (>= 1).
int MessageLines(const std::string& text, int width);

// The changed range of each row of next against last; when their sizes
// differ every cell of next counts as changed.
void FindChanges(const Frame& last, const Frame& next, std::vector<RowChange>* rows);
