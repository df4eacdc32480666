// The window manager: pop-up windows that save what lies beneath, grow open,
// and close ring by ring.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens a window of height rows and width columns at (row, col), border
// included, in attr, with a border style 0..8, a shadow kind 0..4 and delay
// units after each step of its growth. Column 1 becomes 2; sizes below 3
// become 3; a border above 8 draws style 1, a shadow above 4 none, a negative
// delay is 20. A window reaching the screen's last row or column, or one whose
// record does not fit the save area, is not opened.
void OpenWindow(int16_t row, int16_t col, int16_t height, int16_t width, int16_t attr, int16_t border, int16_t shadow,
                int16_t delay);
// Closes the most recent open window; 1 if none was open, else 0.
int16_t CloseWindow(int16_t delay);

// ---------------------------------------------------------------------------
// Blanks the 0-based inclusive rectangle in attr, growing it from its middle
// by one row up and down and three columns left and right a step, with
// Delay(delay, at least 1) after each step. A rectangle one row high or one
// column wide is not drawn.
void ZoomClear(int top, int left, int bottom, int right, uint8_t attr, int16_t delay);

// The save area: the open windows' records back to back, oldest first, each
//   next        16 bits  area position of the byte after the record (0: end mark)
//   origin      16 bits  display-memory position of the top-left saved cell
//   saveWidth    8 bits  saved columns: the width, plus 1 with a shadow
//   saveHeight   8 bits  saved rows: the height, plus 1 with a shadow
//   cells       saveWidth * saveHeight * 2 bytes, character then attribute,
//               row by row from the top
// Words are stored low byte first.
constexpr size_t kSaveAreaBytes = 16384;
constexpr size_t kSaveRecordHeader = 6;
const uint8_t* SaveAreaBytes();

// The border pieces of each style 0..8 (style 0: spaces, never drawn).
struct BorderPieces {
  uint8_t topLeft, topRight, bottomLeft, bottomRight;  // corners, code page 437
  uint8_t side;                                        // both sides
  uint8_t across;                                      // top and bottom edges
};
extern const BorderPieces BorderTable[9];

// Empties the stack of windows, as at the start of a run.
void ResetWindows();
