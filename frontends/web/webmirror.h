// The web page's text mirror of the PC's screen: the text page's 25 rows as
// plain text for screen readers, the line-drawing and block glyphs of the
// frames and scroll bars left out, and the bars the program highlights (the
// list's highlight bar, the focused button) found by their colours alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

// A run of cells of one row, columns first to last.
struct MirrorMark {
  int row = 0, first = 0, last = 0;
};

struct ScreenMirror {
  std::string rows[kTextRows];    // each row's text in UTF-8, spaces at its end left off
  std::vector<MirrorMark> marks;  // the highlighted runs, top to bottom
};

// The text page (character and attribute of each cell) as text. A run of at
// least kShortestMark cells of one attribute that holds a letter or digit is
// highlighted when its background differs from that of the cells on its left,
// above it and below it, which are all of one attribute.
constexpr int kShortestMark = 3;
ScreenMirror MirrorOfText(const uint8_t cells[kTextCells * 2]);

// The mirror in one line for the page: the rows separated by '\n', then for
// each mark '\n' and "row first last".
std::string MirrorMessage(const ScreenMirror& mirror);
