// The frame writer: the cells that changed since the last frame presented,
// turned into escape bytes in one buffer (the caller writes it with one
// write). The cursor moves only where the next changed cell is not the next
// one along, by the shortest of the moves; only the attributes that differ
// from the last cell written are set; the colours are given as the terminal's
// colour depth allows, each in a sequence of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/abilities.h"
#include "platform/terminal/frame.h"

// What the terminal's cursor and pen are after the bytes written so far.
struct WriterState {
  int row = -1;            // cursor row, 0-based; -1 unknown
  int col = -1;            // cursor column, 0-based; -1 unknown (after the last column, say)
  bool doubtful = false;   // a glyph a terminal may draw two columns wide came last
  bool penKnown = false;   // fg, bg and blink hold the terminal's current attributes
  int fg = 0, bg = 0;      // the colours as the depth encodes them (ColourCode)
  bool blink = false;      // SGR 5 is on
};

// A colour as the depth sends it: 0xRRGGBB, a 256-colour index 16..255, or a
// PC colour 0..15 for the sixteen ANSI colours.
int ColourCode(ColourDepth depth, Rgb colour);
// The SGR sequence that sets the colour code as foreground or background.
std::string ColourSequence(ColourDepth depth, int code, bool background);

// Appends the bytes that turn the terminal's picture of last into next;
// changes come from FindChanges(last, next). Nothing is appended when no cell
// changed. With synchronized update the bytes are wrapped in CSI ? 2026 h / l.
void WriteFrame(const Frame& last, const Frame& next, const std::vector<RowChange>& changes,
                const TerminalAbilities& abilities, WriterState* state, std::string* out);
