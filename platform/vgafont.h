// The VGA's 8x16 glyphs, in code page 437 order, read from a font installed on
// this system: the TrueType conversion of the VGA's own glyphs (Debian's
// fonts-pc), or else the 8x16 console font (Debian's console-data). No glyph
// is kept in the program itself.
#pragma once

#include <cstdint>
#include <string>

constexpr int kGlyphWidth = 8;    // pixels of a glyph row; the cell's ninth column is added when drawing
constexpr int kGlyphHeight = 16;  // rows of a glyph

struct VgaFont {
  uint8_t rows[256][kGlyphHeight] = {};  // per byte of the code page, 16 rows top down; bit 7 the leftmost pixel
};

// Where the installed fonts live, tried in this order.
constexpr const char* kVgaTrueTypePath = "/usr/share/fonts/pc/Px_IBM_VGA8.ttf";
constexpr const char* kConsoleFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

// A TrueType font of pixel squares, rendered at 16 pixels and thresholded to
// bits; each byte's glyph is the font's glyph for the byte's code point.
bool LoadTrueTypeFont(const std::string& path, VgaFont* font, std::string* error);
// A PSF1 console font of 8x16 glyphs whose first 256 are in code page 437
// order, gzipped or plain.
bool LoadPsfFont(const std::string& path, VgaFont* font, std::string* error);

// The installed font, loaded at the first call and kept: nullptr, with the
// reason and what to install, if none can be read. Later calls give the same
// answer without reading again.
const VgaFont* InstalledVgaFont(std::string* error);
void ResetVgaFont();
