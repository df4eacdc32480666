// The screen's glyphs for a terminal whose character set is not UTF-8: the
// box drawing through the terminal's own line-drawing set (DEC special
// graphics, selected with ESC ( 0 and left with ESC ( B), the rest as the
// nearest ASCII character.
#pragma once

// The byte that shows the glyph: a letter of the line-drawing set
// (*lineDrawing true) or an ASCII character. A glyph outside code page 437
// shows as '?'.
char NarrowGlyph(char32_t glyph, bool* lineDrawing);
