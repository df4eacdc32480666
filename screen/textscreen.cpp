// Text screen services: the display query, the cell primitives with their
// retrace timing, and the three operations built on them.
#include "screen/textscreen.h"

#include "platform/pc.h"

namespace {

// The text screen's state for the run.
struct TextScreenState {
  ScreenState screen;         // the display as last asked
  uint32_t retraceWaits = 0;  // retrace waits since the last reset
};
TextScreenState gText;

constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kPageStartWord = 0x4E;  // 0040:004E, visible page offset in bytes
constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kRowsPreset = 24;          // left unchanged by displays without the row service
constexpr uint8_t kNoEnhancedAnswer = 0x10;  // left unchanged by adapters older than the EGA class
// A status register that never changes could otherwise hold the program for
// ever; no display takes this many reads to start a retrace.
constexpr uint32_t kRetracePatience = 65536;

uint16_t PageStart() { return PcPeekWord(kBiosData, kPageStartWord); }

// The number of cells on the screen as last asked.
int ScreenCellCount() { return gText.screen.rows * gText.screen.columns; }

}  // namespace

// ---------------------------------------------------------------------------
// The display query.

const ScreenState& QueryScreen() {
  Registers r;
  r.ax = 0x0F00;
  PcVideoService(r);
  uint8_t mode = Low(r.ax), columns = High(r.ax), page = High(r.bx);
  if (mode == kMonochromeMode) return gText.screen;

  gText.screen.memorySegment = 0xB800;
  gText.screen.statusPort = 0x3DA;
  gText.screen.mode = mode;
  gText.screen.columns = columns;

  Registers rows;
  rows.ax = 0x1130;
  rows.bx = 0x0000;  // font selector 0
  rows.dx = kRowsPreset;
  PcVideoService(rows);
  gText.screen.rows = uint8_t(Low(rows.dx) + 1);
  gText.screen.page = page;

  Registers adapter;
  adapter.ax = 0x1200;
  adapter.bx = kNoEnhancedAnswer;
  PcVideoService(adapter);
  if (Low(adapter.bx) == kNoEnhancedAnswer) gText.screen.retraceWait = true;
  return gText.screen;
}

// ---------------------------------------------------------------------------
// Cell primitives.

uint16_t CellOffset(uint8_t row, uint8_t col) { return uint16_t(PageStart() + (row * gText.screen.columns + col) * 2); }

bool CellOnScreen(uint16_t position) {
  uint16_t fromPage = uint16_t(position - PageStart());
  return fromPage < ScreenCellCount() * 2;
}

void WaitRetrace() {
  if (!gText.screen.retraceWait) return;
  ++gText.retraceWaits;
  uint32_t reads = 0;
  while ((PcIn(gText.screen.statusPort) & 1) && ++reads < kRetracePatience) {
  }
  reads = 0;
  while (!(PcIn(gText.screen.statusPort) & 1) && ++reads < kRetracePatience) {
  }
}

void PutCell(uint16_t position, uint8_t character, uint8_t attribute) {
  WaitRetrace();
  PcPoke(gText.screen.memorySegment, position, character);
  PcPoke(gText.screen.memorySegment, uint16_t(position + 1), attribute);
}

void PutByte(uint16_t position, uint8_t value) {
  WaitRetrace();
  PcPoke(gText.screen.memorySegment, position, value);
}

void CopyCell(uint16_t from, uint8_t* to) {
  WaitRetrace();
  to[0] = PcPeek(gText.screen.memorySegment, from);
  to[1] = PcPeek(gText.screen.memorySegment, uint16_t(from + 1));
}

void CopyCell(const uint8_t* from, uint16_t to) {
  WaitRetrace();
  PcPoke(gText.screen.memorySegment, to, from[0]);
  PcPoke(gText.screen.memorySegment, uint16_t(to + 1), from[1]);
}

void ScrollRect(int direction, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  if (direction != 0 && direction != 1) return;
  Registers r;
  r.ax = Word(uint8_t(0x06 + direction), lines);  // 06h up, 07h down
  r.bx = Word(attr, 0);
  r.cx = Word(top, left);
  r.dx = Word(bottom, right);
  PcVideoService(r);
}

uint32_t RetraceWaitCount() { return gText.retraceWaits; }

void ResetScreenState() { gText = TextScreenState(); }

// ---------------------------------------------------------------------------
// The operations.

void PutText(int16_t row, int16_t col, const std::string& text, int16_t attr) {
  QueryScreen();
  if (gText.screen.rows == 0 || gText.screen.columns == 0) return;
  uint8_t r = uint8_t(Low(uint16_t(row)) - 1);
  if (r >= gText.screen.rows) r = uint8_t(gText.screen.rows - 1);
  uint8_t c = uint8_t(Low(uint16_t(col)) - 1);
  if (c >= gText.screen.columns) c = uint8_t(gText.screen.columns - 1);
  if (text.empty()) return;

  int cell = r * gText.screen.columns + c;
  int room = ScreenCellCount() - cell;  // the rest of the text would fall past the last cell
  int count = int(text.size()) < room ? int(text.size()) : room;
  uint16_t position = CellOffset(r, c);
  for (int i = 0; i < count; ++i, position = uint16_t(position + 2)) {
    uint8_t ch = uint8_t(text[size_t(i)]);
    if (attr >= 0) PutCell(position, ch, Low(uint16_t(attr)));
    else PutByte(position, ch);
  }
}

void FillAttr(int16_t row, int16_t col, int16_t height, int16_t width, int16_t attr) {
  QueryScreen();
  int r = uint8_t(Low(uint16_t(row)) - 1);
  int c = uint8_t(Low(uint16_t(col)) - 1);
  if (r >= gText.screen.rows || c >= gText.screen.columns) return;  // a top-left off the screen
  int h = Low(uint16_t(height)), w = Low(uint16_t(width));
  if (h == 0) h = 1;
  if (w == 0) w = 1;
  if (r + h > gText.screen.rows) h = gText.screen.rows - r;
  if (c + w > gText.screen.columns) w = gText.screen.columns - c;
  uint8_t a = Low(uint16_t(attr));
  for (int y = r; y < r + h; ++y)
    for (int x = c; x < c + w; ++x) PutByte(uint16_t(CellOffset(uint8_t(y), uint8_t(x)) + 1), a);
}

void ScrollBox(int16_t direction, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines,
               int16_t attr) {
  QueryScreen();
  int t = Low(uint16_t(top)), l = Low(uint16_t(left)), b = Low(uint16_t(bottom)), r = Low(uint16_t(right)),
      n = Low(uint16_t(lines));
  bool onScreen = t >= 1 && t <= gText.screen.rows && b >= 1 && b <= gText.screen.rows && l >= 1 &&
                  l <= gText.screen.columns && r >= 1 && r <= gText.screen.columns;
  if (!onScreen || l >= r || t >= b || n > gText.screen.rows) return;
  ScrollRect(direction & 3, uint8_t(n), Low(uint16_t(attr)), uint8_t(t - 1), uint8_t(l - 1), uint8_t(b - 1),
             uint8_t(r - 1));
}
