// The curses library and its modes for a full-screen program that draws
// frames: raw keys, no echo, no line-end translation, no cursor, colours.
#pragma once

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

inline void SetUpCurses() {
  raw();
  noecho();
  nonl();
  curs_set(0);
  leaveok(stdscr, TRUE);
  start_color();
}
