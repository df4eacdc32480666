// The minimal curses program the interactive measures compare with: what a
// user's own curses program showing the same screens would be. It links the
// curses library alone, reads the screens already composed as cells (written
// by `bench_terminal record`), shows the first, then the next one for each
// key typed (from the second on, round and round), hands the library only
// the cells that changed, and marks the end of each frame as the project's
// front-end does with synchronized update.
//   bench_curses_peer CELLS
// The file holds 80x25 cells a screen, each as its glyph (4 bytes, little
// endian), its 256-colour foreground and background and its blink (1 byte
// each).
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/curses_modes.h"

namespace {

constexpr int kColumns = 80, kRows = 25, kCellBytes = 7;

struct PeerCell {
  uint32_t glyph = 0;
  uint8_t fg = 0, bg = 0, blink = 0;
  bool operator!=(const PeerCell& o) const { return glyph != o.glyph || fg != o.fg || bg != o.bg || blink != o.blink; }
};

bool ReadScreen(FILE* in, std::vector<PeerCell>* cells) {
  uint8_t bytes[kColumns * kRows * kCellBytes];
  if (std::fread(bytes, sizeof bytes, 1, in) != 1) return false;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const uint8_t* b = bytes + i * kCellBytes;
    (*cells)[size_t(i)] = PeerCell{uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24), b[4], b[5], b[6]};
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_curses_peer CELLS\n");
    return 2;
  }
  std::setlocale(LC_ALL, "C.UTF-8");
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 1;
  initscr();
  SetUpCurses();
  std::vector<PeerCell> shown(kColumns * kRows), next(kColumns * kRows);
  bool first = true;
  for (;;) {
    if (!ReadScreen(in, &next)) {  // round again, from the second screen
      std::fseek(in, kColumns * kRows * kCellBytes, SEEK_SET);
      if (!ReadScreen(in, &next)) break;
    }
    for (int i = 0; i < kColumns * kRows; ++i) {
      const PeerCell& c = next[size_t(i)];
      if (!first && !(c != shown[size_t(i)])) continue;
      int pair = alloc_pair(c.fg, c.bg);
      wchar_t text[2] = {wchar_t(c.glyph), 0};
      cchar_t cell;
      setcchar(&cell, text, c.blink ? A_BLINK : A_NORMAL, 0, &pair);
      mvwadd_wch(stdscr, i / kColumns, i % kColumns, &cell);
    }
    shown.swap(next);
    first = false;
    wnoutrefresh(stdscr);
    doupdate();
    std::fputs("\x1b[?2026l", stdout);
    std::fflush(stdout);
    if (getch() == ERR) break;
  }
  endwin();
  std::fclose(in);
  return 0;
}
