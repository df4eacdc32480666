// The frame writer: cursor moves, attribute changes and glyphs, in one buffer.
#include "frontends/terminal/writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "frontends/terminal/charset.h"
#include "tables/cp437.h"
#include "tables/vga.h"

namespace {

constexpr int kLongestBridge = 8;     // unchanged cells at most written over between two changed ones
constexpr int kLongestLineFeeds = 3;  // rows at most gone down by line feeds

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

// The colour codes found last, by colour: a search of the sixteen or the
// 256 for every cell of every frame would cost more than all the rest of a
// frame. Each entry holds a colour (0xRRGGBB, with bit 24 set once filled)
// and its code.
struct CodeMemo {
  static constexpr int kEntries = 1024;
  uint32_t colour[kEntries] = {};
  int16_t code[kEntries] = {};
};

template <int (*Nearest)(Rgb)>
int Memoised(Rgb c) {
  static CodeMemo memo;
  uint32_t key = 1u << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  size_t at = (key * 2654435761u) >> 22;  // the top 10 bits: 0..1023
  if (memo.colour[at] != key) {
    memo.colour[at] = key;
    memo.code[at] = int16_t(Nearest(c));
  }
  return memo.code[at];
}

void Append(std::string* out, const char* format, int a, int b = 0, int c = 0) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, format, a, b, c);
  out->append(buf, size_t(n));
}

// A short run of bytes (an escape sequence, a cursor move) built without
// the heap, so that the writer can weigh one against another cheaply.
struct Seq {
  char bytes[48];  // the first size used
  int size = 0;    // 0..48: no move or sequence the writer builds is longer
  Seq() = default;
  explicit Seq(const char* text) { Put(text); }
  Seq& Put(char c) {
    bytes[size++] = c;
    return *this;
  }
  Seq& Put(const char* text) {
    while (*text) bytes[size++] = *text++;
    return *this;
  }
  Seq& Put(const Seq& o) {
    for (int i = 0; i < o.size; ++i) bytes[size++] = o.bytes[i];
    return *this;
  }
  // Pre: v >= 0.
  Seq& Number(int v) {
    char digits[12];
    int n = 0;
    do digits[n++] = char('0' + v % 10);
    while ((v /= 10) > 0);
    while (n > 0) bytes[size++] = digits[--n];
    return *this;
  }
};

void Append(std::string* out, const Seq& seq) { out->append(seq.bytes, size_t(seq.size)); }

// Pre: n >= 1. CSI n final, the count left out where it is 1 (the default).
Seq Csi(int n, char final) {
  Seq s("\x1b[");
  if (n != 1) s.Number(n);
  return s.Put(final);
}

const Seq& Shorter(const Seq& a, const Seq& b) { return b.size < a.size ? b : a; }

bool Blank(const Cell& c) { return c.glyph == U' ' && !c.underline; }
bool SameRgb(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Whether the terminal shows the two cells alike: a blank shows its
// background only, whatever its foreground and blink.
bool ShowsAlike(const Cell& a, const Cell& b) {
  if (a.glyph != b.glyph || !SameRgb(a.bg, b.bg) || a.underline != b.underline) return false;
  return Blank(a) || (SameRgb(a.fg, b.fg) && a.blink == b.blink);
}

// The bytes that take the cursor along its row from column from (-1:
// unknown) to column to, in a frame whose column 0 is the terminal's column left.
Seq Across(int from, int to, int left) {
  if (from == to) return Seq();
  Seq best = to == 0 && left == 0 ? Seq("\r") : Csi(to + left + 1, 'G');
  if (from >= 0 && to > from) best = Shorter(best, Csi(to - from, 'C'));
  return best;
}

// Pre: row, col within the frame, whose cell 0,0 is the terminal's
// column left, row top; the cursor's row is right whenever it is known
// (autowrap is off). The shortest of: the absolute move; a row move (CSI n B,
// CSI n d) and a column move (carriage return, CSI n C, CSI n G); a carriage
// return and line feeds, which reach column 0 whether the tty turns a line
// feed into a new line or not.
Seq MoveBytes(int row, int col, const Frame& frame, const WriterState& s) {
  bool colKnown = s.col >= 0 && !s.doubtful;
  if (s.row == row && colKnown && s.col == col) return Seq();
  int left = frame.left, top = frame.top;
  Seq best;
  if (col + left > 0) best.Put("\x1b[").Number(row + top + 1).Put(';').Number(col + left + 1).Put('H');
  else best = row + top > 0 ? Csi(row + top + 1, 'H') : Seq("\x1b[H");
  if (s.row < 0) return best;
  Seq vertical;
  if (row != s.row)
    vertical = row > s.row ? Shorter(Csi(row - s.row, 'B'), Csi(row + top + 1, 'd')) : Csi(row + top + 1, 'd');
  best = Shorter(best, vertical.Put(Across(colKnown ? s.col : -1, col, left)));
  if (row > s.row && row - s.row <= kLongestLineFeeds && left == 0) {
    Seq feeds("\r");
    for (int i = s.row; i < row; ++i) feeds.Put('\n');
    best = Shorter(best, feeds.Put(Across(0, col, left)));
  }
  return best;
}

void MoveTo(int row, int col, const Frame& frame, WriterState* s, std::string* out) {
  Append(out, MoveBytes(row, col, frame, *s));
  s->row = row;
  s->col = col;
  s->doubtful = false;
}

constexpr double kLeastContrast = 2.0;  // between a glyph's colour and its background

// The sixteen colours as xterm shows them unless told otherwise, in the PC's
// order: what a terminal whose palette was not set most likely shows. Each as
// its relative luminance (sRGB, 0 black to 1 white), worked out here from
// its red, green and blue so that the program needs no maths library:
//   000000 0000EE 00CD00 00CDCD CD0000 CD00CD CDCD00 E5E5E5
//   7F7F7F 5C5CFF 00FF00 00FFFF FF0000 FF00FF FFFF00 FFFFFF
constexpr double kUsualLuminance[16] = {
    0.0,       0.0617305, 0.4366264, 0.4807042, 0.1297914, 0.1738691, 0.5664178, 0.7835378,
    0.2122308, 0.1714960, 0.7152,    0.7874,    0.2126,    0.2848,    0.9278,    1.0,
};

double Contrast(int a, int b) {
  double x = kUsualLuminance[a] + 0.05, y = kUsualLuminance[b] + 0.05;
  return x > y ? x / y : y / x;
}

// Pre: fg, bg are PC colours 0..15. The glyph's colour as the terminal's own
// sixteen show it legibly on bg: fg itself where the pair keeps its
// contrast, else the PC colour nearest to fg's that does.
int ChooseLegibleForeground(int fg, int bg) {
  if (Contrast(fg, bg) >= kLeastContrast) return fg;
  int best = fg, bestDistance = -1;
  for (int c = 0; c < 16; ++c) {
    if (Contrast(c, bg) < kLeastContrast) continue;
    int d = Distance(kTextColours[fg], kTextColours[c].r, kTextColours[c].g, kTextColours[c].b);
    if (bestDistance < 0 || d < bestDistance) best = c, bestDistance = d;
  }
  return best;
}

// ChooseLegibleForeground for every pair, worked out once: the writer asks
// for each cell of every frame.
int LegibleForeground(int fg, int bg) {
  static const auto table = [] {
    std::array<std::array<uint8_t, 16>, 16> t{};
    for (int b = 0; b < 16; ++b)
      for (int f = 0; f < 16; ++f) t[size_t(b)][size_t(f)] = uint8_t(ChooseLegibleForeground(f, b));
    return t;
  }();
  return table[size_t(bg)][size_t(fg)];
}

// The SGR parameter of a sixteen-colour code.
int SixteenParameter(int code, bool background) {
  // The PC's colour bits are blue 1, green 2, red 4; the terminal's red 1,
  // green 2, blue 4. Bright colours are 90-97 and 100-107.
  int ansi = (code & 2) | (code & 1) << 2 | (code & 4) >> 2;
  int first = (code & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
  return first + ansi;
}

void AddParameter(Seq* parameters, int value) {
  if (parameters->size > 2) parameters->Put(';');
  parameters->Number(value);
}

// The SGR sequence that sets the colour code as foreground or background.
void AppendColour(ColourDepth depth, int code, bool background, std::string* out) {
  Seq s("\x1b[");
  switch (depth) {
    case ColourDepth::TrueColour:
      s.Put(background ? "48;2;" : "38;2;").Number(code >> 16).Put(';').Number((code >> 8) & 0xFF).Put(';');
      s.Number(code & 0xFF);
      break;
    case ColourDepth::Cube256: s.Put(background ? "48;5;" : "38;5;").Number(code); break;
    case ColourDepth::Sixteen: s.Number(SixteenParameter(code, background)); break;
    case ColourDepth::Mono: return;  // no colours
  }
  Append(out, s.Put('m'));
}

// Without colours: the pen is bold (fg bit 2), underline (fg bit 4), blink
// and reverse video (bg 1), set afresh after SGR 0 whenever it changes.
void SetMonoPen(const Cell& cell, WriterState* s, std::string* out) {
  int fg = ColourCode(ColourDepth::Mono, cell.fg) | (cell.underline ? 4 : 0);
  int bg = ColourCode(ColourDepth::Mono, cell.bg) != 0 ? 1 : 0;
  bool blink = cell.blink;
  if (Blank(cell)) {  // only reverse video shows: the rest stays as it is, but for the underline
    fg = s->penKnown ? s->fg & 3 : 1;
    blink = s->penKnown && s->blink;
  }
  if (s->penKnown && fg == s->fg && bg == s->bg && blink == s->blink) return;
  out->append("\x1b[0");
  if (fg & 2) out->append(";1");
  if (fg & 4) out->append(";4");
  if (blink) out->append(";5");
  if (bg) out->append(";7");
  out->append("m");
  s->penKnown = true;
  s->fg = fg;
  s->bg = bg;
  s->blink = blink;
}

// Sets what the cell needs of the pen: a blank only its background.
void SetPen(const Cell& cell, ColourDepth depth, bool legible, WriterState* s, std::string* out) {
  if (depth == ColourDepth::Mono) return SetMonoPen(cell, s, out);
  bool blank = Blank(cell);
  int fg = ColourCode(depth, cell.fg), bg = ColourCode(depth, cell.bg);
  // A half block is two pixels of the picture, not a glyph on its background.
  if (legible && depth == ColourDepth::Sixteen && cell.glyph != U'\u2580') fg = LegibleForeground(fg, bg);
  Seq modes("\x1b[");  // CSI, then SGR 0, 5 and 25
  if (!s->penKnown) {
    modes.Put('0');
    s->fg = s->bg = -1;
    s->blink = false;
    s->penKnown = true;
  }
  bool blink = blank ? s->blink : cell.blink;
  if (blink != s->blink) AddParameter(&modes, blink ? 5 : 25);
  bool setFg = !blank && fg != s->fg, setBg = bg != s->bg;
  if (depth == ColourDepth::Sixteen) {  // all in one sequence
    if (setFg) AddParameter(&modes, SixteenParameter(fg, false));
    if (setBg) AddParameter(&modes, SixteenParameter(bg, true));
    if (modes.size > 2) Append(out, modes.Put('m'));
  } else {  // some terminals misparse two extended colours in one sequence
    if (modes.size > 2) Append(out, modes.Put('m'));
    if (setFg) AppendColour(depth, fg, false, out);
    if (setBg) AppendColour(depth, bg, true, out);
  }
  if (setFg) s->fg = fg;
  s->bg = bg;
  s->blink = blink;
}

void PutCell(const Cell& cell, int width, bool utf8, WriterState* s, std::string* out) {
  if (utf8) {
    char bytes[4];
    out->append(bytes, Utf8OfCodePoint(cell.glyph, bytes));
  } else {  // one byte, from the line-drawing set or ASCII
    bool lineDrawing = false;
    char narrow = NarrowGlyph(cell.glyph, &lineDrawing);
    if (s->charset != int(lineDrawing)) out->append(lineDrawing ? "\x1b(0" : "\x1b(B");
    s->charset = int(lineDrawing);
    out->push_back(narrow);
  }
  // None of the glyphs is wide, but a terminal set to East Asian widths draws
  // the ambiguous ones (box drawing, blocks, Greek) two columns wide; the next
  // plain character is then placed explicitly so the grid holds.
  if (cell.glyph >= 0x80 && utf8) s->doubtful = true;
  // After the last column the cursor waits to wrap: its place is unknown.
  s->col = (s->col + 1 < width) ? s->col + 1 : -1;
}

// One frame's work: the two frames and each row's first and last cell that
// the terminal shows otherwise in next than in last.
struct Job {
  const Frame& last;
  const Frame& next;
  bool sameSize;                // else every cell of next is written
  ColourDepth depth;            // the terminal's
  bool utf8;                    // the terminal's character set is UTF-8
  bool legible;                 // sixteen colours in a palette not set: glyphs kept legible (LegibleForeground)
  std::vector<int> firstDirty;  // per row: the first column to write; -1 none
  std::vector<int> lastDirty;   // per row: the last column to write; -1 none
};

bool Dirty(const Job& job, int row, int col) {
  return !job.sameSize || !ShowsAlike(job.next.At(row, col), job.last.At(row, col));
}

// The first column from..to of the row to write; -1 none.
int NextDirty(const Job& job, int row, int from, int to) {
  for (int col = from; col <= to; ++col)
    if (Dirty(job, row, col)) return col;
  return -1;
}

void WriteCell(const Job& job, int row, int col, WriterState* s, std::string* out) {
  const Cell& cell = job.next.At(row, col);
  // A plain character after a doubtful glyph is placed explicitly; a run of
  // such glyphs is written as one.
  if (s->doubtful && cell.glyph >= 0x80 && s->row == row && s->col == col) s->doubtful = false;
  MoveTo(row, col, job.next, s, out);
  SetPen(cell, job.depth, job.legible, s, out);
  PutCell(cell, job.next.width, job.utf8, s, out);
}

// Writes the cell that comes after column col of the row: the next one to
// write in the row or in a row below; nothing when none is left.
void WriteFollowing(const Job& job, int row, int col, WriterState* s, std::string* out) {
  int c = col < job.next.width ? NextDirty(job, row, col, job.lastDirty[size_t(row)]) : -1;
  for (int r = row + 1; c < 0 && r < job.next.height; ++r)
    if (job.firstDirty[size_t(r)] >= 0) row = r, c = job.firstDirty[size_t(r)];
  if (c >= 0) WriteCell(job, row, c, s, out);
}

// Erases columns col..last of the row in the cell's background (ECH); to the
// row's end (EL) when last is the last column, and the terminal's. The cursor
// stays at col.
void Erase(const Job& job, int row, int col, int last, WriterState* s, std::string* out) {
  MoveTo(row, col, job.next, s, out);
  SetPen(job.next.At(row, col), job.depth, job.legible, s, out);
  Append(out, last == job.next.width - 1 && job.next.rightEdge ? Seq("\x1b[K") : Csi(last - col + 1, 'X'));
}

void WriteRun(const Job& job, int row, int from, int to, bool mayErase, WriterState* s, std::string* out);

// Pre: the cell at col is blank and to be written. Erases the blanks from
// col on, or writes them, whichever is shorter with the cell that follows;
// returns the last column done.
int WriteBlanks(const Job& job, int row, int col, int to, WriterState* s, std::string* out) {
  const Cell& blank = job.next.At(row, col);
  int end = col;  // the run of blanks in this background, written or not
  while (end + 1 < job.next.width && Blank(job.next.At(row, end + 1)) &&
         SameRgb(job.next.At(row, end + 1).bg, blank.bg))
    ++end;
  int last = col;  // the run's last cell to write
  for (int c = col + 1; c <= end && c <= to; ++c)
    if (Dirty(job, row, c)) last = c;
  int erased = end == job.next.width - 1 ? end : last;
  WriterState byErase = *s, byWrite = *s;
  std::string a, b;
  Erase(job, row, col, erased, &byErase, &a);
  WriteFollowing(job, row, erased + 1, &byErase, &a);
  WriteRun(job, row, col, last, false, &byWrite, &b);
  WriteFollowing(job, row, last + 1, &byWrite, &b);
  if (a.size() <= b.size()) {
    Erase(job, row, col, erased, s, out);
    return erased;
  }
  WriteRun(job, row, col, last, false, s, out);
  return last;
}

// Writes the cells of the row from..to that are to be written; a short gap
// of unchanged cells between two is written over where that is shorter than
// moving across it.
void WriteRun(const Job& job, int row, int from, int to, bool mayErase, WriterState* s, std::string* out) {
  for (int col = NextDirty(job, row, from, to); col >= 0;) {
    if (mayErase && Blank(job.next.At(row, col))) {
      col = NextDirty(job, row, WriteBlanks(job, row, col, to, s, out) + 1, to);
      continue;
    }
    WriteCell(job, row, col, s, out);
    int next = NextDirty(job, row, col + 1, to);
    if (next > col + 1 && next - col - 1 <= kLongestBridge) {
      WriterState bridged = *s, moved = *s;
      std::string a, b;
      for (int c = col + 1; c <= next; ++c) WriteCell(job, row, c, &bridged, &a);
      WriteCell(job, row, next, &moved, &b);
      if (a.size() < b.size())
        for (int c = col + 1; c < next; ++c) WriteCell(job, row, c, s, out);
    }
    col = next;
  }
}

// Writes the cells of next that the terminal shows otherwise than last.
void WriteCells(const Frame& last, const Frame& next, const std::vector<RowChange>& changes,
                const TerminalAbilities& abilities, WriterState* state, std::string* out) {
  Job job{last,
          next,
          last.width == next.width && last.height == next.height,
          abilities.colours,
          abilities.utf8,
          !abilities.paletteSet,
          std::vector<int>(size_t(next.height), -1),
          std::vector<int>(size_t(next.height), -1)};
  for (int row = 0; row < next.height && row < int(changes.size()); ++row) {
    int to = changes[size_t(row)].last < next.width ? changes[size_t(row)].last : next.width - 1;
    job.firstDirty[size_t(row)] = NextDirty(job, row, changes[size_t(row)].first, to);
    for (int col = to; job.firstDirty[size_t(row)] >= 0 && job.lastDirty[size_t(row)] < 0; --col)
      if (Dirty(job, row, col)) job.lastDirty[size_t(row)] = col;
  }
  for (int row = 0; row < next.height; ++row)
    if (job.firstDirty[size_t(row)] >= 0)
      WriteRun(job, row, job.firstDirty[size_t(row)], job.lastDirty[size_t(row)], abilities.eraseKeepsBackground, state,
               out);
}

// ---------------------------------------------------------------------------
// Scrolling: where rows of the next frame are rows of the last one moved up
// or down, the terminal moves them itself inside a scrolling region (line
// feeds at its bottom, reverse indexes at its top) and only the rest is
// written.

// A region of rows top..bottom moved by lines: up (> 0) or down (< 0).
struct Scroll {
  int top = 0, bottom = -1;
  int lines = 0;  // 0: none
};

// A cell no frame holds: what the rows a scroll brings in show is not
// known, so each of their cells is written.
constexpr char32_t kUnknownGlyph = 0xFFFF;

bool SameRow(const Frame& a, int ra, const Frame& b, int rb) {
  for (int c = 0; c < a.width; ++c)
    if (!(a.At(ra, c) == b.At(rb, c))) return false;
  return true;
}

// A digest of each row's cells, so that rows are compared cell by cell only
// where their digests agree.
std::vector<uint64_t> RowDigests(const Frame& f) {
  std::vector<uint64_t> digests(size_t(f.height));
  for (int r = 0; r < f.height; ++r) {
    uint64_t h = 14695981039346656037ull;
    for (int c = 0; c < f.width; ++c) {
      const Cell& cell = f.At(r, c);
      uint64_t v = uint64_t(cell.glyph) << 32 ^ uint64_t(cell.fg.r << 16 | cell.fg.g << 8 | cell.fg.b) << 8 ^
                   uint64_t(cell.bg.r << 16 | cell.bg.g << 8 | cell.bg.b) << 1 ^ uint64_t(cell.blink);
      h = (h ^ v) * 1099511628211ull;
    }
    digests[size_t(r)] = h;
  }
  return digests;
}

// The shift that moves the most rows of last, unchanged, to rows of next
// that differ from what they show; the region spans the first of those rows
// to the last and the rows they came from (rows between that match no row
// are written over the moved ones). None when no shift moves two rows.
Scroll FindScroll(const Frame& last, const Frame& next) {
  Scroll best;
  int bestGain = 1;
  const int height = next.height;
  const std::vector<uint64_t> was = RowDigests(last), is = RowDigests(next);
  auto same = [&](int r, int from) { return is[size_t(r)] == was[size_t(from)] && SameRow(next, r, last, from); };
  std::vector<bool> changed = std::vector<bool>(size_t(height));
  for (int r = 0; r < height; ++r) changed[size_t(r)] = !same(r, r);
  for (int d = 1 - height; d < height; ++d) {
    if (d == 0) continue;
    int first = -1, lastGained = -1, gain = 0;
    for (int r = std::max(0, -d); r < height && r + d < height; ++r)
      if (changed[size_t(r)] && same(r, r + d)) {
        if (first < 0) first = r;
        lastGained = r;
        ++gain;
      }
    if (gain <= bestGain) continue;
    bestGain = gain;
    // Up: rows first..lastGained came from d rows below, which the region
    // takes in; down: from -d rows above.
    best = d > 0 ? Scroll{first, lastGained + d, d} : Scroll{first + d, lastGained, d};
  }
  return best;
}

// The cells of next, within each row's changed range, that show a glyph
// other than a blank and look different in last: each takes a byte.
size_t GlyphsToWrite(const Frame& last, const Frame& next, const std::vector<RowChange>& changes) {
  size_t n = 0;
  for (int row = 0; row < next.height && row < int(changes.size()); ++row)
    for (int col = changes[size_t(row)].first; col <= changes[size_t(row)].last && col < next.width; ++col)
      n += !Blank(next.At(row, col)) && !ShowsAlike(next.At(row, col), last.At(row, col));
  return n;
}

// The rows a scroll brings in are blanks in the pen's background where the
// terminal erases in it, and not known where it does not.
Cell BroughtIn(const Scroll& scroll, const Frame& next, const TerminalAbilities& abilities) {
  Cell cell;
  if (!abilities.eraseKeepsBackground) {
    cell.glyph = kUnknownGlyph;
    return cell;
  }
  // Black where the frame leaves a surround that must stay black; else the
  // background that the first row brought in ends in.
  if (next.left == 0 && next.rightEdge)
    cell.bg = next.At(scroll.lines > 0 ? scroll.bottom : scroll.top, next.width - 1).bg;
  else cell.bg = Rgb{0, 0, 0};
  return cell;
}

// What the terminal shows of last once the region has moved.
Frame Scrolled(const Frame& last, const Scroll& scroll, const Cell& broughtIn) {
  Frame f = last;
  for (int r = scroll.top; r <= scroll.bottom; ++r) {
    int from = r + scroll.lines;
    for (int c = 0; c < f.width; ++c)
      f.At(r, c) = from >= scroll.top && from <= scroll.bottom ? last.At(from, c) : broughtIn;
  }
  return f;
}

// The scroll's bytes: line feeds at the region's bottom or reverse indexes
// at its top, in the pen's background for the rows they bring in. A region
// short of the whole screen is set first (which homes the cursor) and the
// whole screen's set again after.
void AppendScroll(const Scroll& scroll, const Frame& next, const TerminalAbilities& abilities, const Cell& broughtIn,
                  WriterState* s, std::string* out) {
  if (broughtIn.glyph != kUnknownGlyph) SetPen(broughtIn, abilities.colours, !abilities.paletteSet, s, out);
  bool wholeScreen = scroll.top + next.top == 0 && scroll.bottom == next.height - 1 && next.bottomEdge;
  if (!wholeScreen) {
    Append(out, "\x1b[%d;%dr", scroll.top + next.top + 1, scroll.bottom + next.top + 1);
    s->row = s->col = -1;
  }
  if (scroll.lines > 0) {
    if (s->row != scroll.bottom) MoveTo(scroll.bottom, 0, next, s, out);
    out->append(size_t(scroll.lines), '\n');
    if (s->col != 0) s->col = -1;  // a line feed may return to column 0 or keep the column
  } else {
    if (s->row != scroll.top) MoveTo(scroll.top, 0, next, s, out);
    for (int i = 0; i < -scroll.lines; ++i) out->append("\x1bM");
  }
  if (!wholeScreen) {
    out->append("\x1b[r");
    s->row = s->col = -1;
  }
}

}  // namespace

int ColourCode(ColourDepth depth, Rgb colour) {
  switch (depth) {
    case ColourDepth::TrueColour: return colour.r << 16 | colour.g << 8 | colour.b;
    case ColourDepth::Cube256: return Memoised<NearestCubeEntry>(colour);
    case ColourDepth::Sixteen: return Memoised<NearestTextColour>(colour);
    case ColourDepth::Mono: {  // black, lit, or bright
      int light = colour.r * 299 + colour.g * 587 + colour.b * 114;
      return light == 0 ? 0 : light >= 240 * 1000 ? 2 : 1;
    }
  }
  return 0;
}

Rgb CodeColour(ColourDepth depth, int code) {
  switch (depth) {
    case ColourDepth::TrueColour: return Rgb{uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)};
    case ColourDepth::Cube256: {
      if (code >= 232) {
        uint8_t grey = uint8_t(8 + 10 * (code - 232));
        return Rgb{grey, grey, grey};
      }
      int i = code - 16;
      return Rgb{uint8_t(kCubeLevels[i / 36]), uint8_t(kCubeLevels[i / 6 % 6]), uint8_t(kCubeLevels[i % 6])};
    }
    case ColourDepth::Sixteen: return kTextColours[code & 15];
    case ColourDepth::Mono: break;
  }
  return Rgb{0, 0, 0};
}

std::string ColourSequence(ColourDepth depth, int code, bool background) {
  std::string s;
  AppendColour(depth, code, background, &s);
  return s;
}

void WriteFrame(const Frame& last, const Frame& next, const std::vector<RowChange>& changes,
                const TerminalAbilities& abilities, WriterState* state, std::string* out) {
  size_t start = out->size();
  bool sameSize = last.width == next.width && last.height == next.height;
  // A scroll's rows come in blank in the pen's background or in the
  // terminal's own colours; outside the frame only black will do.
  bool surroundKept = (next.left == 0 && next.rightEdge) || abilities.eraseKeepsBackground;
  Scroll scroll = sameSize && abilities.scrollRegions && surroundKept && next.width > 0 ? FindScroll(last, next)
                                                                                        : Scroll();
  if (scroll.lines == 0) {
    WriteCells(last, next, changes, abilities, state, out);
  } else {  // the shorter of the bytes with the scroll and without
    std::string plain, scrolled;
    WriterState plainState = *state, scrolledState = *state;
    Cell broughtIn = BroughtIn(scroll, next, abilities);
    Frame moved = Scrolled(last, scroll, broughtIn);
    std::vector<RowChange> movedChanges;
    FindChanges(moved, next, &movedChanges);
    AppendScroll(scroll, next, abilities, broughtIn, &scrolledState, &scrolled);
    WriteCells(moved, next, movedChanges, abilities, &scrolledState, &scrolled);
    // Without the scroll every glyph that looks different takes a byte at
    // the least: where the scroll's bytes are fewer than those, they win
    // unweighed.
    bool useScroll = scrolled.size() < GlyphsToWrite(last, next, changes);
    if (!useScroll) {
      WriteCells(last, next, changes, abilities, &plainState, &plain);
      useScroll = scrolled.size() < plain.size();
    }
    out->append(useScroll ? scrolled : plain);
    *state = useScroll ? scrolledState : plainState;
  }
  if (out->size() == start || !abilities.synchronizedUpdate) return;
  out->insert(start, "\x1b[?2026h");
  out->append("\x1b[?2026l");
}
