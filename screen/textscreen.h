// Text screen services: direct writes into the text display's cells, beside
// the console. Rows and columns count from 1 at the calling level; the
// primitives below count from 0.
//
// Every argument is a 16-bit integer of which only the low byte counts for
// coordinates, sizes, line counts and attributes (row 0 becomes 255 once 1 is
// taken off); the sign tests look at the whole 16-bit value.
#pragma once

#include <cstdint>
#include <string>

// Writes text from (row, col) on, row-major with no clipping at the right
// edge; attr >= 0 sets each written cell's attribute, attr < 0 keeps them.
// A start below the screen or past its right edge starts on the last row or
// column; characters past the last cell of the screen are dropped.
void PutText(int16_t row, int16_t col, const std::string& text, int16_t attr);
// Sets the attribute of every cell of the rectangle, clipped at the bottom and
// right; a height or width of 0 counts as 1. A top-left cell outside the
// screen recolours nothing.
void FillAttr(int16_t row, int16_t col, int16_t height, int16_t width, int16_t attr);
// Scrolls the rectangle up (direction 0) or down (1) by lines; lines 0 blanks it.
// Does nothing unless the box lies on the screen, is at least two rows high and
// two columns wide, and lines is at most the screen's rows.
void ScrollBox(int16_t direction, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines,
               int16_t attr);

// ---------------------------------------------------------------------------
// The services' record of the display, brought up to date by QueryScreen at
// the start of every operation. In monochrome mode 7 it keeps what it held.
struct ScreenState {
  bool retraceWait = false;         // time each display-memory access to a retrace; only ever turns on
  uint16_t memorySegment = 0xB000;  // display memory: B000h monochrome mode 7, B800h every other mode
  uint16_t statusPort = 0x3BA;      // display status register: 3BAh monochrome, 3DAh colour
  uint8_t mode = 7;                 // current video mode (7 = monochrome text)
  uint8_t columns = 80;             // characters per row
  uint8_t rows = 25;                // rows on the screen
  uint8_t page = 0;                 // active page as reported; kept, never used for addressing
};

// Asks the display for its mode and size and returns the updated record.
const ScreenState& QueryScreen();
// The display-memory position of the 0-based cell (row, col): the visible
// page's offset plus (row * columns + col) * 2, in 16 bits. The accesses that
// follow go to the record's memorySegment and are timed on its statusPort.
uint16_t CellOffset(uint8_t row, uint8_t col);
// Whether a display-memory position lies on a cell of the visible page.
bool CellOnScreen(uint16_t position);
// Waits for the start of a retrace when the record asks for it.
void WaitRetrace();
// Writes both bytes of the cell at position (one retrace wait).
void PutCell(uint16_t position, uint8_t character, uint8_t attribute);
// Writes one byte: position is the character byte, position + 1 the attribute.
void PutByte(uint16_t position, uint8_t value);
// Copies one whole cell (character, attribute) from display memory into a
// save buffer, or from a save buffer into display memory (one retrace wait).
void CopyCell(uint16_t from, uint8_t* to);
void CopyCell(const uint8_t* from, uint16_t to);
// The display's scroll service on the visible page, 0-based inclusive
// rectangle: direction 0 up, 1 down (any other does nothing); lines 0 blanks
// it with spaces in attr.
void ScrollRect(int direction, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);

// How many retrace waits have run since the last reset.
uint32_t RetraceWaitCount();
// Puts the record back as at the start of a run.
void ResetScreenState();
