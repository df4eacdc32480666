// The installed 9-dot VGA font's own drawing of a line of text, made here with
// the font renderer's monochrome mode, glyph after glyph at the font's own
// advance, for the font tests to compare the program's pictures with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/cp437.h"
#include "render/raster.h"
#include "tables/vga.h"

#if BCNEWS_TEST_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H

// The line's pixels, 16 rows of advance x length pixels, ink true.
struct OwnLine {
  int width = 0;
  std::vector<bool> ink;  // row by row
  bool At(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
};

// The bytes in code page 437 as the font at path draws them at 16 pixels; an
// empty line if it cannot.
inline OwnLine RenderOwnLine(const char* path, const std::string& bytes) {
  OwnLine line;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return line;
  FT_Face face;
  if (FT_New_Face(library, path, 0, &face) == 0) {
    if (FT_Set_Pixel_Sizes(face, 0, kGlyphHeight) == 0) {
      const int baseline = int(face->size->metrics.ascender >> 6);
      const int advance = int(face->size->metrics.max_advance >> 6);
      line.width = advance * int(bytes.size());
      line.ink.assign(size_t(line.width) * kGlyphHeight, false);
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (FT_Load_Char(face, FT_ULong(kCp437[uint8_t(bytes[i])]), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
          continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        for (int y = 0; y < int(b.rows); ++y)
          for (int x = 0; x < int(b.width); ++x) {
            int px = int(i) * advance + face->glyph->bitmap_left + x, py = baseline - face->glyph->bitmap_top + y;
            bool on = (b.buffer[y * b.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
            if (on && px >= 0 && px < line.width && py >= 0 && py < kGlyphHeight)
              line.ink[size_t(py) * size_t(line.width) + size_t(px)] = true;
          }
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return line;
}

// The text page as the font draws it: each cell the font's own glyph in the
// cell's colours, blink in its visible phase.
inline Picture OwnTextPage(const char* path, const uint8_t cells[kTextCells * 2]) {
  Picture p;
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[size_t(b)] = char(b);
  OwnLine glyphs = RenderOwnLine(path, all);
  if (glyphs.width != 256 * kCellWidth) return p;
  p.width = kTextWidth, p.height = kTextHeight;
  p.rgb.resize(size_t(kTextWidth) * kTextHeight * 3);
  for (int y = 0; y < kTextHeight; ++y)
    for (int x = 0; x < kTextWidth; ++x) {
      const uint8_t* cell = cells + ((y / kCellHeight) * kTextColumns + x / kCellWidth) * 2;
      bool ink = glyphs.At(cell[0] * kCellWidth + x % kCellWidth, y % kCellHeight);
      const Rgb& c = kTextColours[ink ? cell[1] & 15 : (cell[1] >> 4) & 7];
      uint8_t* at = &p.rgb[(size_t(y) * kTextWidth + x) * 3];
      at[0] = c.r, at[1] = c.g, at[2] = c.b;
    }
  return p;
}
#endif
