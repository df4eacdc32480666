// A tiny terminal for the tests: a grid of cells that applies the bytes a
// terminal receives (UTF-8 text, cursor moves, erases, SGR colours, line
// ends, a scrolling region with line feed and reverse index) and records
// which cells were written or erased. It knows the sequences the front-end
// writes and those that tmux puts in a captured pane, and nothing more;
// strings (DCS, APC, OSC) it passes over whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/utf8.h"

namespace vt {

struct Colour {
  int kind = 0;   // 0 the terminal's default, 1 a 256-colour index, 2 24-bit
  int value = 0;  // the index 0..255, or 0xRRGGBB
  bool operator==(const Colour& o) const { return kind == o.kind && value == o.value; }
};

struct Cell {
  char32_t glyph = U' ';
  Colour fg, bg;
  bool blink = false;
  int writes = 0;  // glyphs written into this cell since ClearWrites
};

class Screen {
 public:
  Screen(int width, int height, bool wideAmbiguous = false)
      : width_(width), height_(height), wide_(wideAmbiguous), cells_(size_t(width) * height) {}

  const Cell& At(int row, int col) const { return cells_[size_t(row) * width_ + col]; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size: the cells that still fit stay.
  void Resize(int width, int height) {
    std::vector<Cell> cells(size_t(width) * height);
    for (int r = 0; r < height && r < height_; ++r)
      for (int c = 0; c < width && c < width_; ++c) cells[size_t(r) * width + c] = At(r, c);
    cells_.swap(cells);
    width_ = width;
    height_ = height;
    row_ = Clamp(row_, height);
    col_ = Clamp(col_, width);
    if (!region_) bottom_ = height - 1;
  }
  // The glyphs of a run of a row as UTF-32.
  std::u32string Text(int row, int col, int length) const {
    std::u32string t;
    for (int c = col; c < col + length && c < width_; ++c) t += At(row, c).glyph;
    return t;
  }
  // Whether a line feed also returns to column 0, as a tty's output
  // processing makes it (and as a captured pane's lines end); in raw mode,
  // as the front-end sets the tty, a line feed keeps the column.
  void LineFeedReturns(bool on) { lineFeedReturns_ = on; }
  // Whether a line feed on the last row scrolls the screen, as on a
  // terminal; not so for a captured pane, whose last line ends too.
  void LineFeedScrolls(bool on) { lineFeedScrolls_ = on; }
  void ClearWrites() {
    for (Cell& c : cells_) c.writes = 0;
  }
  // Whether private mode n was last set (n) or reset (-n).
  bool Mode(int mode) const {
    for (int m : modes_)
      if (m == mode) return true;
    return false;
  }

  void Apply(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = bytes[i];
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b == '\n') {  // scrolls at the region's bottom
        if (row_ == bottom_ && (region_ || lineFeedScrolls_)) Scroll(1);
        else row_ = row_ + 1 < height_ ? row_ + 1 : row_;
        if (lineFeedReturns_) col_ = 0;
        pending_ = false;
        ++i;
      } else if (b == '\r') {
        col_ = 0;
        pending_ = false;
        ++i;
      } else if (b < 0x20) {
        ++i;
      } else {
        Put(NextCodePoint(bytes, i));
      }
    }
  }

 private:
  void Put(char32_t glyph) {
    if (pending_) {  // the deferred wrap of a glyph in the last column
      col_ = 0;
      row_ = row_ + 1 < height_ ? row_ + 1 : row_;
      pending_ = false;
    }
    int span = (wide_ && glyph >= 0x80) ? 2 : 1;  // East Asian widths: ambiguous glyphs take two columns
    for (int k = 0; k < span && col_ + k < width_; ++k) {
      Cell& c = cells_[size_t(row_) * width_ + col_ + k];
      c.glyph = k == 0 ? glyph : U' ';
      c.fg = fg_;
      c.bg = bg_;
      c.blink = blink_;
      ++c.writes;
    }
    if (col_ + span >= width_) {
      col_ = width_ - 1;
      pending_ = !Mode(-7);  // with autowrap off the cursor stays in the last column
    } else {
      col_ += span;
    }
  }

  // Pre: s[i] is ESC. Returns the index after the sequence.
  size_t Escape(const std::string& s, size_t i) {
    if (i + 1 < s.size() && (s[i + 1] == 'P' || s[i + 1] == '_' || s[i + 1] == ']')) {
      // A string up to ST (an image, say): nothing the cells show.
      size_t end = s.find("\x1b\\", i + 2);
      return end == std::string::npos ? s.size() : end + 2;
    }
    if (i + 1 < s.size() && s[i + 1] == 'M') {  // reverse index: scrolls down at the region's top
      if (row_ == top_) Scroll(-1);
      else row_ = row_ > 0 ? row_ - 1 : 0;
      pending_ = false;
      return i + 2;
    }
    if (i + 1 < s.size() && s[i + 1] >= 0x20 && s[i + 1] <= 0x2F) return i + 3;  // a character set chosen (ESC ( 0)
    if (i + 1 >= s.size() || s[i + 1] != '[') return i + 2;
    size_t j = i + 2;
    char prefix = (j < s.size() && s[j] >= '<' && s[j] <= '?') ? s[j++] : '\0';
    bool priv = prefix == '?';
    std::vector<int> p;
    int v = -1;
    for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == ':'); ++j) {
      if (s[j] == ';' || s[j] == ':') {
        p.push_back(v);
        v = -1;
      } else {
        v = (v < 0 ? 0 : v) * 10 + (s[j] - '0');
      }
    }
    p.push_back(v);
    bool intermediates = false;
    for (; j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F; ++j) intermediates = true;
    if (j >= s.size()) return j;
    char final = s[j];
    if (intermediates || (prefix && !priv)) return j + 1;  // queries and the keyboard protocol: nothing shown
    auto at = [&](size_t k, int dflt) { return k < p.size() && p[k] >= 0 ? p[k] : dflt; };
    int count = at(0, 1) > 0 ? at(0, 1) : 1;  // a count of 0 means 1
    if (priv) {                               // modes set are kept as their number, modes reset as minus their number
      for (auto& m : modes_)
        if (m == at(0, 0) || m == -at(0, 0)) m = 0;
      if (final == 'h' || final == 'l') modes_.push_back(final == 'h' ? at(0, 0) : -at(0, 0));
      return j + 1;
    }
    switch (final) {
      case 'H':
        row_ = Clamp(at(0, 1) - 1, height_);
        col_ = Clamp(at(1, 1) - 1, width_);
        pending_ = false;
        break;
      case 'G':
        col_ = Clamp(at(0, 1) - 1, width_);
        pending_ = false;
        break;
      case 'C':
        col_ = Clamp(col_ + count, width_);
        pending_ = false;
        break;
      case 'B':
        row_ = Clamp(row_ + count, height_);
        pending_ = false;
        break;
      case 'd':
        row_ = Clamp(at(0, 1) - 1, height_);
        pending_ = false;
        break;
      case 'X': EraseCells(col_, col_ + count); break;
      case 'K': EraseCells(at(0, 0) == 0 ? col_ : 0, at(0, 0) == 1 ? col_ + 1 : width_); break;
      case 'J':
        for (Cell& c : cells_) c = Cell{U' ', Colour{}, bg_, false, c.writes};
        break;
      case 'm': Sgr(p); break;
      case 'r':  // the scrolling region; the cursor goes home
        top_ = Clamp(at(0, 1) - 1, height_);
        bottom_ = Clamp(at(1, height_) - 1, height_);
        region_ = !(top_ == 0 && bottom_ == height_ - 1);
        row_ = col_ = 0;
        pending_ = false;
        break;
      default: break;
    }
    return j + 1;
  }

  // ECH and EL: the cells from..end-1 of the cursor's row become blanks in
  // the current background, with no foreground colour and no blink; the
  // cursor stays (and no longer waits to wrap).
  void EraseCells(int from, int end) {
    for (int c = from; c < end && c < width_; ++c) {
      Cell& cell = cells_[size_t(row_) * width_ + c];
      cell = Cell{U' ', Colour{}, bg_, false, cell.writes + 1};
    }
    pending_ = false;
  }

  // The region's rows move up (lines > 0) or down by the lines; the rows
  // brought in are blanks in the current background, written by nobody.
  void Scroll(int lines) {
    for (int k = 0; k < (lines < 0 ? -lines : lines); ++k) {
      int step = lines > 0 ? 1 : -1;
      int from = lines > 0 ? top_ : bottom_, to = lines > 0 ? bottom_ : top_;
      for (int r = from; r != to; r += step)
        for (int c = 0; c < width_; ++c) cells_[size_t(r) * width_ + c] = At(r + step, c);
      for (int c = 0; c < width_; ++c) cells_[size_t(to) * width_ + c] = Cell{U' ', Colour{}, bg_, false, 0};
    }
  }

  static int Clamp(int v, int n) { return v < 0 ? 0 : v >= n ? n - 1 : v; }

  void Sgr(const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      int v = p[k] < 0 ? 0 : p[k];
      if (v == 0) fg_ = bg_ = Colour{}, blink_ = false;
      else if (v == 5) blink_ = true;
      else if (v == 25) blink_ = false;
      else if (v >= 30 && v <= 37) fg_ = Colour{1, v - 30};
      else if (v >= 90 && v <= 97) fg_ = Colour{1, v - 90 + 8};
      else if (v >= 40 && v <= 47) bg_ = Colour{1, v - 40};
      else if (v >= 100 && v <= 107) bg_ = Colour{1, v - 100 + 8};
      else if (v == 39) fg_ = Colour{};
      else if (v == 49) bg_ = Colour{};
      else if ((v == 38 || v == 48) && k + 1 < p.size()) {
        Colour c;
        if (p[k + 1] == 5 && k + 2 < p.size()) c = Colour{1, p[k + 2]}, k += 2;
        else if (p[k + 1] == 2 && k + 4 < p.size()) c = Colour{2, p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]}, k += 4;
        (v == 38 ? fg_ : bg_) = c;
      }
    }
  }

  int width_, height_;
  bool wide_;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0;
  int top_ = 0, bottom_ = height_ - 1;  // the scrolling region
  bool region_ = false;                 // one narrower than the screen is set
  bool pending_ = false;
  bool lineFeedReturns_ = true;
  bool lineFeedScrolls_ = true;
  Colour fg_, bg_;
  bool blink_ = false;
  std::vector<int> modes_;
};

}  // namespace vt
