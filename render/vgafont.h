// The VGA's glyphs as its 9-dot text modes draw them, 9x16 each, in code page
// 437 order, read from a font installed on this system: the TrueType
// conversion of the VGA's own 9-dot glyphs (Debian's fonts-pc), its alternate
// shapes for M, T, V, W, m, v, w, x and a few more included, or else the 8x16
// console font (Debian's console-data). No glyph is kept in the program itself.
//
// In every table the ninth column follows the VGA's line-drawing rule: it
// repeats the eighth for the characters C0h to DFh, so that lines join, and
// is background for all others.
#pragma once

#include <cstdint>
#include <string>

constexpr int kGlyphWidth = 9;    // pixels of a glyph row, the ninth column included
constexpr int kGlyphHeight = 16;  // rows of a glyph

struct VgaFont {
  // per byte of the code page, 16 rows top down; bit 8 the leftmost pixel, bit 0 the ninth column
  uint16_t rows[256][kGlyphHeight] = {};
};

// Where the installed fonts live, tried in this order.
constexpr const char* kVgaTrueTypePath = "/usr/share/fonts/pc/Px_IBM_VGA9.ttf";
constexpr const char* kConsoleFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

// The line-drawing rule: whether the ninth column repeats the eighth (C0h to DFh).
bool NinthColumnRepeats(uint8_t ch);

// A TrueType font of pixel squares, 8 or 9 pixels wide, rendered at 16 pixels
// and thresholded to bits; each byte's glyph is the font's glyph for the
// byte's code point, its ninth column as the line-drawing rule makes it (the
// 9-dot font's own agrees).
bool LoadTrueTypeFont(const std::string& path, VgaFont* font, std::string* error);
// A PSF1 console font of 8x16 glyphs whose first 256 are in code page 437
// order, gzipped or plain; the ninth column is added by the line-drawing rule.
bool LoadPsfFont(const std::string& path, VgaFont* font, std::string* error);

// The glyph table as a file of its own, for a build that cannot read the
// installed fonts (the web page embeds one): an 8-byte mark, the glyph width
// and height, then the rows of VgaFont, each two bytes, the low one first.
// Loading checks the mark, the size and the length.
bool WriteGlyphTable(const std::string& path, const VgaFont& font, std::string* error);
bool LoadGlyphTable(const std::string& path, VgaFont* font, std::string* error);

// The final glyph table: the installed font, loaded at the first call and
// kept; nullptr, with the reason and what to install, if none can be read.
// Later calls give the same answer without reading again.
const VgaFont* InstalledVgaFont(std::string* error);
// Forgets a failure to find the font; a font found is kept, and the pointer
// to it stays valid for the process's life.
void ResetVgaFont();
