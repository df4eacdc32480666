// The minimal curses program the interactive measures compare with: what a
// user's own curses program showing the same screens would be. It links the
// curses library and the C library alone (no C++ library), reads the screens
// already composed as cells (written by `bench_terminal record`), shows the
// first, then the next one for each key typed (from the second on, round and
// round), hands the library only the cells that changed, and marks the end
// of each frame as the project's front-end does with synchronized update.
//   bench_curses_peer CELLS
// The file holds 80x25 cells a screen, each as its glyph (4 bytes, little
// endian), its 256-colour foreground and background and its blink (1 byte
// each).
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/curses_modes.h"

namespace {

constexpr int kColumns = 80, kRows = 25, kCellBytes = 7;
constexpr size_t kScreenBytes = size_t(kColumns) * kRows * kCellBytes;

uint8_t shown[kScreenBytes], next[kScreenBytes];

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
  bool first = true;
  for (;;) {
    if (std::fread(next, sizeof next, 1, in) != 1) {  // round again, from the second screen
      std::fseek(in, long(kScreenBytes), SEEK_SET);
      if (std::fread(next, sizeof next, 1, in) != 1) break;
    }
    for (int i = 0; i < kColumns * kRows; ++i) {
      const uint8_t* b = next + size_t(i) * kCellBytes;
      if (!first && std::memcmp(b, shown + size_t(i) * kCellBytes, kCellBytes) == 0) continue;
      int pair = alloc_pair(b[4], b[5]);
      wchar_t text[2] = {wchar_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24), 0};
      cchar_t cell;
      setcchar(&cell, text, b[6] ? A_BLINK : A_NORMAL, 0, &pair);
      mvwadd_wch(stdscr, i / kColumns, i % kColumns, &cell);
    }
    std::memcpy(shown, next, sizeof shown);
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
