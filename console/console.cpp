// The console's colour, text view, cursor and printing, and the screen
// switches. Cells are written straight into the visible text page; the view
// is scrolled and blanked with the display's scroll service.
#include "console/console.h"

#include "console/internal.h"
#include "platform/pc.h"

namespace {

ConsoleState gConsole;

constexpr int16_t kLastRow = kTextRows;        // 25
constexpr int16_t kLastColumn = kTextColumns;  // 80
constexpr int kTabWidth = 8;                   // tab stops at columns 9, 17, 25, ...
constexpr int kKeepAttribute = -1;             // a write that leaves the cell's attribute

// The rows that a print may scroll and the attribute it writes in.
struct Band {
  int16_t top;     // first row, 1..bottom
  int16_t bottom;  // last row, top..25
  int attribute;   // 0..255, or kKeepAttribute
};

Band ViewBand() { return Band{gConsole.viewTop, gConsole.viewBottom, gConsole.colour}; }

// ---------------------------------------------------------------------------
// Display memory and the scroll service.

uint16_t TextSegment() { return PcVideoMode() == 7 ? 0xB000 : 0xB800; }

// The console counts rows and columns from 1 (the screen's cell primitives,
// screen/textscreen.h, from 0). The display-memory position of the console
// cell (row, column) on the visible page.
uint16_t ConsoleCellOffset(int row, int column) {
  return uint16_t(PcPeekWord(0x40, 0x4E) + ((row - 1) * kTextColumns + column - 1) * 2);
}

// Writes the character, and the attribute unless kKeepAttribute, into the
// console cell (row, column), counted from 1.
void PutConsoleCell(int row, int column, uint8_t ch, int attribute) {
  uint16_t at = ConsoleCellOffset(row, column);
  PcPoke(TextSegment(), at, ch);
  if (attribute != kKeepAttribute) PcPoke(TextSegment(), uint16_t(at + 1), uint8_t(attribute));
}

uint8_t AttributeAt(int row, int column) { return PcPeek(TextSegment(), uint16_t(ConsoleCellOffset(row, column) + 1)); }

// Scrolls rows top..bottom up by lines (0 blanks them), across all 80 columns,
// filling with blanks in attribute.
void ScrollRows(int top, int bottom, int lines, uint8_t attribute) {
  Registers r;
  r.ax = Word(0x06, uint8_t(lines));
  r.bx = Word(attribute, 0);
  r.cx = Word(uint8_t(top - 1), 0);
  r.dx = Word(uint8_t(bottom - 1), uint8_t(kLastColumn - 1));
  PcVideoService(r);
}

void SetVideoMode(uint8_t mode) {
  Registers r;
  r.ax = Word(0x00, mode);
  PcVideoService(r);
}

// ---------------------------------------------------------------------------
// The cursor.

void MoveTo(int16_t row, int16_t column) {
  gConsole.row = row;
  gConsole.column = column;
  gConsole.wrapPending = false;
}

// A line end: column 1 of the next row; below the band's bottom row the band
// scrolls up by one row.
void NextRow(const Band& band) {
  if (gConsole.row < band.bottom) {
    MoveTo(int16_t(gConsole.row + 1), 1);
    return;
  }
  int blank = band.attribute == kKeepAttribute ? AttributeAt(band.bottom, 1) : band.attribute;
  ScrollRows(band.top, band.bottom, 1, uint8_t(blank));
  MoveTo(band.bottom, 1);
}

// One character at the cursor. Column 80 sets wrap pending: the next
// character goes to column 1 of the next row.
void WriteChar(uint8_t ch, const Band& band) {
  if (gConsole.wrapPending) NextRow(band);
  PutConsoleCell(gConsole.row, gConsole.column, ch, band.attribute);
  if (gConsole.column == kLastColumn) gConsole.wrapPending = true;
  else ++gConsole.column;
}

// Blanks up to the next tab stop, at least one.
void WriteTab(const Band& band) {
  do {
    WriteChar(' ', band);
  } while (!gConsole.wrapPending && (gConsole.column - 1) % kTabWidth != 0);
}

// Pre: ch is one of the control bytes of PrintLine. Returns false for others.
bool ControlByte(uint8_t ch, const Band& band) {
  switch (ch) {
    case 7: PcBell(); return true;
    case 9: WriteTab(band); return true;
    case 10:
    case 13: NextRow(band); return true;
    case 11: MoveTo(gConsole.viewTop, 1); return true;
    case 12: ClearView(); return true;
    case 28:
      if (gConsole.column < kLastColumn) MoveTo(gConsole.row, int16_t(gConsole.column + 1));
      return true;
    case 29:
      if (gConsole.column > 1) MoveTo(gConsole.row, int16_t(gConsole.column - 1));
      return true;
    case 30:
      if (gConsole.row > gConsole.viewTop) MoveTo(int16_t(gConsole.row - 1), gConsole.column);
      return true;
    case 31:
      if (gConsole.row < gConsole.viewBottom) MoveTo(int16_t(gConsole.row + 1), gConsole.column);
      return true;
    default: return false;
  }
}

// PrintLine's rules on rows of their own: a view that starts at row 0 and
// grows downwards as far as the line needs, so that nothing scrolls.
struct RowsModel {
  std::vector<std::string> rows{std::string(kLastColumn, ' ')};  // the view's rows, 80 cells each
  size_t row = 0;                                                // cursor row, 0..rows.size() - 1
  int column = 1;                                                // cursor column, 1..80
  bool wrapPending = false;                                      // as ConsoleState's

  void MoveTo(size_t r, int c) {
    while (rows.size() <= r) rows.emplace_back(kLastColumn, ' ');
    row = r;
    column = c;
    wrapPending = false;
  }
  void Write(uint8_t ch) {
    if (wrapPending) MoveTo(row + 1, 1);
    rows[row][size_t(column - 1)] = char(ch);
    if (column == kLastColumn) wrapPending = true;
    else ++column;
  }
  // Pre: as ControlByte's.
  bool Control(uint8_t ch) {
    switch (ch) {
      case 7: return true;
      case 9:
        do Write(' ');
        while (!wrapPending && (column - 1) % kTabWidth != 0);
        return true;
      case 10:
      case 13: MoveTo(row + 1, 1); return true;
      case 11: MoveTo(0, 1); return true;
      case 12:
        rows.assign(1, std::string(kLastColumn, ' '));
        MoveTo(0, 1);
        return true;
      case 28:
        if (column < kLastColumn) MoveTo(row, column + 1);
        return true;
      case 29:
        if (column > 1) MoveTo(row, column - 1);
        return true;
      case 30:
        if (row > 0) MoveTo(row - 1, column);
        return true;
      case 31: MoveTo(row + 1, column); return true;
      default: return false;
    }
  }
};

int16_t RowWithin(int16_t row) { return int16_t(row < 1 ? 1 : row > kLastRow ? kLastRow : row); }

}  // namespace

const ConsoleState& Console() { return gConsole; }

void ResetConsole() {
  CloseText();
  gConsole = ConsoleState();
}

void SetColour(int16_t foreground, int16_t background) {
  int f = foreground & 0xFF, b = background & 0xFF;  // the low bytes only
  gConsole.colour = uint8_t(16 * (b % 8) + f % 16 + (f >= 16 ? 128 : 0));
}

void ClearView() {
  ScrollRows(gConsole.viewTop, gConsole.viewBottom, 0, gConsole.colour);
  MoveTo(gConsole.viewTop, 1);
}

void SetView(int16_t top, int16_t bottom) {
  top = RowWithin(top);
  bottom = RowWithin(bottom);
  if (top > bottom) return;
  gConsole.viewTop = top;
  gConsole.viewBottom = bottom;
  MoveTo(top, 1);
}

void ResetView() {
  gConsole.viewTop = 1;
  gConsole.viewBottom = kLastRow;
}

// Whatever a line prints before its last form feed stays inside the view,
// which that form feed blanks: only the bells before it are left to sound, so
// a line of many form feeds costs one clear of the view.
void PrintLine(const std::string& s) {
  const Band band = ViewBand();
  size_t from = 0, lastClear = s.rfind('\x0c');
  if (lastClear != std::string::npos) {
    for (size_t i = 0; i < lastClear; ++i)
      if (s[i] == '\x07') PcBell();
    ClearView();
    from = lastClear + 1;
  }
  for (size_t i = from; i < s.size(); ++i)
    if (!ControlByte(uint8_t(s[i]), band)) WriteChar(uint8_t(s[i]), band);
  NextRow(band);
}

std::vector<std::string> PrintedRows(const std::string& s) {
  RowsModel model;
  for (char c : s)
    if (!model.Control(uint8_t(c))) model.Write(uint8_t(c));
  for (std::string& row : model.rows) row.erase(row.find_last_not_of(' ') + 1);
  return model.rows;
}

void SetGraphicsScreen() {
  SetVideoMode(0x13);
  gConsole.screen = ConsoleScreen::Graphics;
}

void SetTextScreen() {
  SetVideoMode(PcProfile().videoMode == 7 ? 7 : 3);
  gConsole.screen = ConsoleScreen::Text;
  gConsole.viewTop = 1;
  gConsole.viewBottom = kLastRow - 1;
  MoveTo(1, 1);
}

void WriteKeepingColours(const std::string& s) {
  Band whole{1, kLastRow, kKeepAttribute};
  for (char c : s) WriteChar(uint8_t(c), whole);
}

void LineEndWholeScreen() { NextRow(Band{1, kLastRow, kKeepAttribute}); }
