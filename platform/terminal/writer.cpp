// The frame writer: cursor moves, attribute changes and glyphs, in one buffer.
#include "platform/terminal/writer.h"

#include <cstdio>

#include "platform/vga.h"

namespace {

// The levels of each component in the 256-colour cube (entries 16..231),
// and the grey ramp (232..255: 8, 18, ... 238).
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Square(int v) { return v * v; }
int Distance(Rgb a, int r, int g, int b) { return Square(a.r - r) + Square(a.g - g) + Square(a.b - b); }

int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (Square(v - kCubeLevels[i]) < Square(v - kCubeLevels[best])) best = i;
  return best;
}

int NearestCubeEntry(Rgb c) {
  int r = NearestLevel(c.r), g = NearestLevel(c.g), b = NearestLevel(c.b);
  int cube = 16 + 36 * r + 6 * g + b;
  int cubeDistance = Distance(c, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
  int grey = ((c.r + c.g + c.b) / 3 - 8 + 5) / 10;
  grey = grey < 0 ? 0 : grey > 23 ? 23 : grey;
  int level = 8 + 10 * grey;
  return Distance(c, level, level, level) < cubeDistance ? 232 + grey : cube;
}

int NearestTextColour(Rgb c) {
  int best = 0, bestDistance = Distance(c, kTextColours[0].r, kTextColours[0].g, kTextColours[0].b);
  for (int i = 1; i < 16; ++i) {
    int d = Distance(c, kTextColours[i].r, kTextColours[i].g, kTextColours[i].b);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

void Append(std::string* out, const char* format, int a, int b = 0, int c = 0) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, format, a, b, c);
  out->append(buf, size_t(n));
}

size_t Utf8(char32_t cp, char out[4]) {
  if (cp < 0x80) return out[0] = char(cp), 1;
  if (cp < 0x800) return out[0] = char(0xC0 | (cp >> 6)), out[1] = char(0x80 | (cp & 0x3F)), 2;
  out[0] = char(0xE0 | (cp >> 12));
  out[1] = char(0x80 | ((cp >> 6) & 0x3F));
  out[2] = char(0x80 | (cp & 0x3F));
  return 3;
}

int Digits(int v) { return v >= 100 ? 3 : v >= 10 ? 2 : 1; }

// Pre: row, col within the frame. Puts the cursor there by the shortest move.
void MoveTo(int row, int col, WriterState* s, std::string* out) {
  if (s->row == row && s->col == col && !s->doubtful) return;
  if (s->row == row && s->col >= 0 && !s->doubtful && col > s->col) {
    int forward = col - s->col;  // CSI n C or CSI n G, whichever is shorter
    if (forward == 1) out->append("\x1b[C");
    else if (Digits(forward) < Digits(col + 1)) Append(out, "\x1b[%dC", forward);
    else Append(out, "\x1b[%dG", col + 1);
  } else if (s->row == row) {
    Append(out, "\x1b[%dG", col + 1);
  } else if (row == 0 && col == 0) {
    out->append("\x1b[H");
  } else {
    Append(out, "\x1b[%d;%dH", row + 1, col + 1);
  }
  s->row = row;
  s->col = col;
  s->doubtful = false;
}

void SetPen(const Cell& cell, ColourDepth depth, WriterState* s, std::string* out) {
  int fg = ColourCode(depth, cell.fg), bg = ColourCode(depth, cell.bg);
  if (!s->penKnown) {
    out->append("\x1b[0m");
    s->blink = false;
  }
  if (cell.blink != s->blink) out->append(cell.blink ? "\x1b[5m" : "\x1b[25m");
  if (!s->penKnown || fg != s->fg) out->append(ColourSequence(depth, fg, false));
  if (!s->penKnown || bg != s->bg) out->append(ColourSequence(depth, bg, true));
  s->penKnown = true;
  s->fg = fg;
  s->bg = bg;
  s->blink = cell.blink;
}

void PutCell(const Cell& cell, int width, WriterState* s, std::string* out) {
  char bytes[4];
  out->append(bytes, Utf8(cell.glyph, bytes));
  // None of the glyphs is wide, but a terminal set to East Asian widths draws
  // the ambiguous ones (box drawing, blocks, Greek) two columns wide; the next
  // plain character is then placed explicitly so the grid holds.
  if (cell.glyph >= 0x80) s->doubtful = true;
  // After the last column the cursor waits to wrap: its place is unknown.
  s->col = (s->col + 1 < width) ? s->col + 1 : -1;
}

}  // namespace

int ColourCode(ColourDepth depth, Rgb colour) {
  switch (depth) {
    case ColourDepth::TrueColour: return colour.r << 16 | colour.g << 8 | colour.b;
    case ColourDepth::Cube256: return NearestCubeEntry(colour);
    case ColourDepth::Sixteen: return NearestTextColour(colour);
  }
  return 0;
}

std::string ColourSequence(ColourDepth depth, int code, bool background) {
  std::string s;
  int base = background ? 48 : 38;
  switch (depth) {
    case ColourDepth::TrueColour:
      Append(&s, background ? "\x1b[48;2;%d;%d;%dm" : "\x1b[38;2;%d;%d;%dm", code >> 16, (code >> 8) & 0xFF, code & 0xFF);
      break;
    case ColourDepth::Cube256: Append(&s, "\x1b[%d;5;%dm", base, code); break;
    case ColourDepth::Sixteen: {
      // The PC's colour bits are blue 1, green 2, red 4; the terminal's red 1,
      // green 2, blue 4. Bright colours are 90-97 and 100-107.
      int ansi = (code & 2) | (code & 1) << 2 | (code & 4) >> 2;
      int first = (code & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
      Append(&s, "\x1b[%dm", first + ansi);
      break;
    }
  }
  return s;
}

void WriteFrame(const Frame& last, const Frame& next, const std::vector<RowChange>& changes,
                const TerminalAbilities& abilities, WriterState* state, std::string* out) {
  bool sameSize = last.width == next.width && last.height == next.height;
  size_t start = out->size();
  for (int row = 0; row < next.height && row < int(changes.size()); ++row) {
    for (int col = changes[row].first; col <= changes[row].last && col < next.width; ++col) {
      const Cell& cell = next.At(row, col);
      if (sameSize && cell == last.At(row, col)) continue;
      // A plain character after a doubtful glyph is placed explicitly; a run
      // of such glyphs is written as one.
      if (state->doubtful && cell.glyph >= 0x80 && state->row == row && state->col == col) state->doubtful = false;
      MoveTo(row, col, state, out);
      SetPen(cell, abilities.colours, state, out);
      PutCell(cell, next.width, state, out);
    }
  }
  if (out->size() == start || !abilities.synchronizedUpdate) return;
  out->insert(start, "\x1b[?2026h");
  out->append("\x1b[?2026l");
}
