#include "frontends/web/webmirror.h"

#include "tables/cp437.h"

namespace {

// A glyph of the frames, lines, blocks and shades: drawing, not text.
bool Drawing(char32_t glyph) { return (glyph >= 0x2500 && glyph <= 0x259F) || glyph == 0x25A0; }

uint8_t Char(const uint8_t* cells, int row, int col) { return cells[(row * kTextColumns + col) * 2]; }
uint8_t Attr(const uint8_t* cells, int row, int col) { return cells[(row * kTextColumns + col) * 2 + 1]; }

bool Wordy(uint8_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80; }

// Whether the run of one attribute from first to last stands out as a bar:
// its background differs from that of the cells around it, which above it,
// below it and on its left are of one attribute (on its right may stand
// something else, a scroll bar).
bool Highlighted(const uint8_t* cells, int row, int first, int last) {
  if (row == 0 || row == kTextRows - 1 || first == 0 || last - first + 1 < kShortestMark) return false;
  uint8_t bar = Attr(cells, row, first), around = Attr(cells, row, first - 1);
  if ((bar >> 4) == (around >> 4)) return false;
  bool words = false;
  for (int col = first; col <= last; ++col) {
    if (Attr(cells, row - 1, col) != around || Attr(cells, row + 1, col) != around) return false;
    words = words || Wordy(Char(cells, row, col));
  }
  return words;
}

}  // namespace

ScreenMirror MirrorOfText(const uint8_t cells[kTextCells * 2]) {
  ScreenMirror m;
  for (int row = 0; row < kTextRows; ++row) {
    std::string& text = m.rows[row];
    size_t kept = 0;  // bytes up to the last glyph that is not blank
    for (int col = 0; col < kTextColumns; ++col) {
      uint8_t c = Char(cells, row, col);
      if (c == 0 || Drawing(kCp437[c])) c = ' ';
      char utf8[4];
      text.append(utf8, Cp437ToUtf8(c, utf8));
      if (c != ' ') kept = text.size();
    }
    text.resize(kept);
    for (int first = 0; first < kTextColumns;) {
      int last = first;
      while (last + 1 < kTextColumns && Attr(cells, row, last + 1) == Attr(cells, row, first)) ++last;
      if (Highlighted(cells, row, first, last)) m.marks.push_back({row, first, last});
      first = last + 1;
    }
  }
  return m;
}

std::string MirrorMessage(const ScreenMirror& mirror) {
  std::string s;
  for (int row = 0; row < kTextRows; ++row) s += (row ? "\n" : "") + mirror.rows[row];
  for (const MirrorMark& k : mirror.marks)
    s += "\n" + std::to_string(k.row) + " " + std::to_string(k.first) + " " + std::to_string(k.last);
  return s;
}
