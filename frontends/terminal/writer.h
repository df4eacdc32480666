// The frame writer: the cells that look different since the last frame
// presented, turned into escape bytes in one buffer (the caller writes it
// with one write). A blank shows its background only, so a blank that
// changes only its foreground or blink is left as it is, and a blank sets
// only the background. A run of blanks in one background is erased (CSI n X,
// or CSI K when it reaches the row's end) where that is shorter than writing
// it. The cursor moves only where the next cell is not the next one along, by
// the shortest of the moves (absolute, row and column, carriage return and
// line feeds), or writes over a short gap of unchanged cells where that is
// shorter; only the attributes that differ from the pen's are set. The
// colours are given as the terminal's colour depth allows: the sixteen with
// the blink in one sequence, the 256 and 24-bit ones each in a sequence of
// its own (some terminals misparse two in one). Erasing relies on the
// terminal erasing in the current background, as xterm and its kin do; where
// the abilities say it does not, blanks are written.
#pragma once

#include <string>
#include <vector>

#include "frontends/terminal/abilities.h"
#include "frontends/terminal/frame.h"

// What the terminal's cursor and pen are after the bytes written so far.
struct WriterState {
  int row = -1;           // cursor row, 0-based; -1 unknown
  int col = -1;           // cursor column, 0-based; -1 unknown (after the last column, say)
  bool doubtful = false;  // a glyph a terminal may draw two columns wide came last
  bool penKnown = false;  // fg, bg and blink hold the terminal's current attributes
  int fg = 0, bg = 0;     // the colours as the depth encodes them (ColourCode); -1 the terminal's default
  bool blink = false;     // SGR 5 is on
  int charset = -1;       // without UTF-8, what G0 holds: -1 unknown, 0 ASCII, 1 the line-drawing set
};

// A colour as the depth sends it: 0xRRGGBB, a 256-colour index 16..255, or a
// PC colour 0..15 for the sixteen ANSI colours.
int ColourCode(ColourDepth depth, Rgb colour);
// The colour a code shows: the 256-colour cube's or grey ramp's entry
// (16..255), or the PC colour (0..15) for the sixteen; 24-bit codes as they
// are. Pre: the code is one that ColourCode gives at that depth.
Rgb CodeColour(ColourDepth depth, int code);
// The SGR sequence that sets the colour code as foreground or background.
std::string ColourSequence(ColourDepth depth, int code, bool background);

// Appends the bytes that turn the terminal's picture of last into next;
// changes come from FindChanges(last, next). Nothing is appended when no cell
// looks different. With synchronized update the bytes are wrapped in CSI ? 2026 h / l.
void WriteFrame(const Frame& last, const Frame& next, const std::vector<RowChange>& changes,
                const TerminalAbilities& abilities, WriterState* state, std::string* out);
