// Test support for the terminal tests: a model terminal's screen compared
// cell by cell with a headless run's snapshot.
#pragma once

#include <string>

#include "tables/cp437.h"
#include "frontends/terminal/writer.h"
#include "tables/vga.h"
#include "tests/support/run_program.h"
#include "tests/frontends/terminal/vt_model.h"

// What the model terminal holds for a colour sent at this depth.
inline vt::Colour Expected(ColourDepth depth, Rgb rgb, bool background) {
  vt::Screen one(1, 1);
  one.Apply(ColourSequence(depth, ColourCode(depth, rgb), background) + " ");
  return background ? one.At(0, 0).bg : one.At(0, 0).fg;
}

// "" when the screen shows the snapshot, else the first difference (a screen
// of 24 rows: the snapshot's first 24). A row of the screen that begins with
// extra is left out (a line the terminal shows and a headless run does not).
inline std::string Difference(const vt::Screen& pane, const Snapshot& snap, ColourDepth depth,
                              const std::u32string& extra = U"") {
  if (!snap.ok) return "no snapshot";
  for (int r = 0; r < 25 && r < pane.Height(); ++r) {
    if (!extra.empty() && pane.Text(r, 0, int(extra.size())) == extra) continue;
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = uint8_t(snap.rows[r][c]);
      int attr = snap.attrs[r][c];
      const vt::Cell& cell = pane.At(r, c);
      std::string at = " at row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1);
      if (cell.glyph != kCp437[ch]) return "glyph" + at;
      // A captured pane leaves out the cells that an erase cleared after a
      // line's last character: the pane shows them blank in the erase's background.
      if (cell.writes == 0) continue;
      if (!(cell.bg == Expected(depth, kTextColours[(attr >> 4) & 7], true))) return "background" + at;
      if (cell.glyph == U' ') continue;  // a blank shows its background only
      if (!(cell.fg == Expected(depth, kTextColours[attr & 15], false))) return "foreground" + at;
      if (cell.blink != ((attr & 0x80) != 0)) return "blink" + at;
    }
  }
  return "";
}
