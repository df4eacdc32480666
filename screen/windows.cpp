// The window manager: a stack of saved rectangles in one static block, the
// growth animation, the borders and shadows, and the ring-by-ring close.
#include "screen/windows.h"

#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "screen/delay.h"
#include "screen/textscreen.h"

// Border pieces in code page 437. Styles 5 to 8 are 3, 2, 1 and 4 hanging
// from a line above: both top corners are tees opening downwards.
const BorderPieces BorderTable[9] = {
    //  top-left top-right bottom-left bottom-right side  across
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // 0: none, never drawn
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},  // 1: ┌ ┐ └ ┘ │ ─
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},  // 2: ╔ ╗ ╚ ╝ ║ ═
    {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD},  // 3: ╒ ╕ ╘ ╛ │ ═
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4},  // 4: ╓ ╖ ╙ ╜ ║ ─
    {0xD1, 0xD1, 0xD4, 0xBE, 0xB3, 0xCD},  // 5: ╤ ╤ ╘ ╛ │ ═
    {0xCB, 0xCB, 0xC8, 0xBC, 0xBA, 0xCD},  // 6: ╦ ╦ ╚ ╝ ║ ═
    {0xC2, 0xC2, 0xC0, 0xD9, 0xB3, 0xC4},  // 7: ┬ ┬ └ ┘ │ ─
    {0xD2, 0xD2, 0xD3, 0xBD, 0xBA, 0xC4},  // 8: ╥ ╥ ╙ ╜ ║ ─
};

namespace {

uint8_t SaveArea[kSaveAreaBytes];  // the open windows' records, then a next word of 0

constexpr int kSmallestSide = 3;  // rows or columns of the smallest window, border included
constexpr int kLastBorder = 8;
constexpr int kLastShadow = 4;
constexpr int16_t kDefaultDelay = 20;    // what a negative delay means
constexpr int kZoomColumns = 3;          // columns a growing window gains on each side per step
constexpr uint8_t kSolidShadowAttr = 7;  // kinds 1 and 2: a space, light grey on black
constexpr uint8_t kSeeThroughAttr = 8;   // kinds 3 and 4: the character stays, dark grey

// Shadow kinds 1 and 3 fall to the left, 2 and 4 to the right; 1 and 2 are
// solid, 3 and 4 let the characters beneath show.
bool ShadowLeft(int kind) { return kind == 1 || kind == 3; }
bool ShadowSolid(int kind) { return kind == 1 || kind == 2; }

uint16_t AreaWord(size_t at) { return uint16_t(SaveArea[at] | SaveArea[at + 1] << 8); }

void SetAreaWord(size_t at, uint16_t value) {
  SaveArea[at] = uint8_t(value);
  SaveArea[at + 1] = uint8_t(value >> 8);
}

// Pre: the records form a chain from 0 whose every next lies beyond its
// record's start and before the area's end. Returns the end mark's position;
// *last gets the last record's position, or -1 with none.
size_t FindEndMark(int* last) {
  size_t at = 0;
  *last = -1;
  while (AreaWord(at) != 0) {
    *last = int(at);
    at = AreaWord(at);
  }
  return at;
}

// The cell at (row, col) of the screen in attr, as the window's pieces are
// drawn.
void DrawCell(int row, int col, uint8_t character, uint8_t attr) {
  PutCell(CellOffset(uint8_t(row), uint8_t(col)), character, attr);
}

void DrawBorder(int top, int left, int height, int width, uint8_t attr, const BorderPieces& b) {
  int bottom = top + height - 1, right = left + width - 1;
  DrawCell(top, left, b.topLeft, attr);
  for (int x = left + 1; x < right; ++x) DrawCell(top, x, b.across, attr);
  DrawCell(top, right, b.topRight, attr);
  for (int y = top + 1; y < bottom; ++y) {
    DrawCell(y, left, b.side, attr);
    DrawCell(y, right, b.side, attr);
  }
  DrawCell(bottom, left, b.bottomLeft, attr);
  for (int x = left + 1; x < right; ++x) DrawCell(bottom, x, b.across, attr);
  DrawCell(bottom, right, b.bottomRight, attr);
}

void ShadowCell(int row, int col, int kind) {
  uint16_t at = CellOffset(uint8_t(row), uint8_t(col));
  if (ShadowSolid(kind)) PutCell(at, ' ', kSolidShadowAttr);
  else PutByte(uint16_t(at + 1), kSeeThroughAttr);
}

// The window's outline moved one row down and one column aside, less the
// window: the column top to bottom, then the row left to right.
void DrawShadow(int top, int left, int height, int width, int kind) {
  int column = ShadowLeft(kind) ? left - 1 : left + width;
  for (int y = top + 1; y <= top + height; ++y) ShadowCell(y, column, kind);
  int first = ShadowLeft(kind) ? left - 1 : left + 1;
  for (int x = first; x < first + width; ++x) ShadowCell(top + height, x, kind);
}

// A saved rectangle being restored from its record.
struct Restore {
  size_t cells;     // area position of the first saved cell
  uint16_t origin;  // display position of the top-left saved cell
  int saveWidth;    // saved columns
  int stride;       // bytes from one screen row to the next
};

// Puts one saved cell back, never outside the screen.
void RestoreCell(const Restore& r, int y, int x) {
  uint16_t at = uint16_t(r.origin + y * r.stride + x * 2);
  if (!CellOnScreen(at)) return;
  CopyCell(&SaveArea[r.cells + size_t(y * r.saveWidth + x) * 2], at);
}

}  // namespace

const uint8_t* SaveAreaBytes() { return SaveArea; }

void ResetWindows() { std::memset(SaveArea, 0, sizeof SaveArea); }

void ZoomClear(int top, int left, int bottom, int right, uint8_t attr, int16_t delay) {
  const ScreenState& screen = QueryScreen();
  bottom = std::min(bottom, screen.rows - 1);
  right = std::min(right, screen.columns - 1);
  if (top >= bottom || left >= right) return;
  int t = (top + bottom) / 2, b = t, l = (left + right) / 2, r = l;
  uint16_t d = uint16_t(delay < 1 ? 1 : delay);
  do {
    if (t > top) --t;
    if (b < bottom) ++b;
    l = std::max(left, l - kZoomColumns);
    r = std::min(right, r + kZoomColumns);
    ScrollRect(0, 0, attr, uint8_t(t), uint8_t(l), uint8_t(b), uint8_t(r));
    Delay(d);
  } while (t != top || b != bottom || l != left || r != right);
}

void OpenWindow(int16_t row, int16_t col, int16_t height, int16_t width, int16_t attr, int16_t border, int16_t shadow,
                int16_t delay) {
  const ScreenState& screen = QueryScreen();
  int stride = screen.columns * 2;
  // Low bytes throughout: a row or column of 0 lands at 255 and is refused below.
  int top = uint8_t(Low(uint16_t(row)) - 1);
  int left = uint8_t(Low(uint16_t(col)) - 1);
  if (left == 0) left = 1;
  int h = std::max<int>(Low(uint16_t(height)), kSmallestSide);
  int w = std::max<int>(Low(uint16_t(width)), kSmallestSide);
  if (top + h >= screen.rows) return;
  if (left + w >= screen.columns) return;
  int bottom = top + h - 1, right = left + w - 1;
  int style = Low(uint16_t(border)) > kLastBorder ? 1 : Low(uint16_t(border));
  int kind = Low(uint16_t(shadow)) > kLastShadow ? 0 : Low(uint16_t(shadow));
  if (delay < 0) delay = kDefaultDelay;
  uint8_t a = Low(uint16_t(attr));

  Delay(1);  // calibrates the delay before the first window is drawn

  int saveHeight = h + (kind ? 1 : 0), saveWidth = w + (kind ? 1 : 0);
  int last;
  size_t at = FindEndMark(&last);
  size_t end = at + kSaveRecordHeader + size_t(saveWidth * saveHeight) * 2;
  if (end >= kSaveAreaBytes) return;
  uint16_t origin = CellOffset(uint8_t(top), uint8_t(ShadowLeft(kind) ? left - 1 : left));
  SetAreaWord(at, uint16_t(end));
  SetAreaWord(at + 2, origin);
  SaveArea[at + 4] = uint8_t(saveWidth);
  SaveArea[at + 5] = uint8_t(saveHeight);
  uint8_t* cell = &SaveArea[at + kSaveRecordHeader];
  for (int y = 0; y < saveHeight; ++y)
    for (int x = 0; x < saveWidth; ++x, cell += 2) CopyCell(uint16_t(origin + y * stride + x * 2), cell);

  ZoomClear(top, left, bottom, right, a, delay);
  if (style != 0) DrawBorder(top, left, h, w, a, BorderTable[style]);
  if (kind != 0) DrawShadow(top, left, h, w, kind);
}

int16_t CloseWindow(int16_t delay) {
  const ScreenState& screen = QueryScreen();
  int last;
  FindEndMark(&last);
  if (last < 0) return 1;
  if (delay < 0) delay = kDefaultDelay;

  size_t at = size_t(last);
  Restore r{at + kSaveRecordHeader, AreaWord(at + 2), SaveArea[at + 4], screen.columns * 2};
  int height = SaveArea[at + 5], width = r.saveWidth;
  int t = 0, b = height - 1, l = 0, rr = width - 1;
  // Ring by ring from the outside in; each count reaching 0 ends the restore.
  for (;;) {
    for (int x = l; x <= rr; ++x) RestoreCell(r, t, x);
    if (--height == 0) break;
    for (int x = l; x <= rr; ++x) RestoreCell(r, b, x);
    if (--height == 0) break;
    ++t, --b;
    for (int y = t; y <= b; ++y) RestoreCell(r, y, l);
    if (--width == 0) break;
    for (int y = t; y <= b; ++y) RestoreCell(r, y, rr);
    if (--width == 0) break;
    ++l, --rr;
    Delay(uint16_t(delay));
  }

  size_t end = AreaWord(at);
  std::memset(&SaveArea[at], 0, end - at);
  return 0;
}
