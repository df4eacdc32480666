#include "render/vgafont.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tables/cp437.h"

#if BCNEWS_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif
#if BCNEWS_HAVE_ZLIB
#include <zlib.h>
#endif
#if BCNEWS_HAVE_FREETYPE || BCNEWS_HAVE_ZLIB
#include "platform/latelib.h"
#endif

namespace {

constexpr uint16_t kEighthColumn = 0x002;
constexpr uint16_t kNinthColumn = 0x001;

// Makes the ninth column of every glyph what the line-drawing rule says.
void ApplyLineDrawingRule(VgaFont* font) {
  for (int b = 0; b < 256; ++b)
    for (uint16_t& row : font->rows[b]) {
      row &= uint16_t(~kNinthColumn);
      if (NinthColumnRepeats(uint8_t(b)) && (row & kEighthColumn)) row |= kNinthColumn;
    }
}

// ---------------------------------------------------------------------------
// TrueType: the outlines are squares of 100 units on a 1600-unit em, so at 16
// pixels every square covers one pixel exactly; the threshold only guards
// against a font whose squares are not on the grid.

#if BCNEWS_HAVE_FREETYPE
constexpr int kPixelSize = 16;  // pixels per em, the glyph's height
constexpr int kInkLevel = 128;  // a grey pixel at or above this is ink

// The calls of the font renderer, whose library is opened at the first font.
struct FreeTypeCalls {
  decltype(&FT_Init_FreeType) initFreeType = nullptr;
  decltype(&FT_Done_FreeType) doneFreeType = nullptr;
  decltype(&FT_New_Face) newFace = nullptr;
  decltype(&FT_Done_Face) doneFace = nullptr;
  decltype(&FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
  decltype(&FT_Get_Char_Index) getCharIndex = nullptr;
  decltype(&FT_Load_Glyph) loadGlyph = nullptr;
};

bool BindFreeType(FreeTypeCalls* ft, std::string* error) {
  static LateLibrary library{BCNEWS_FREETYPE_LIBRARY, false, nullptr, ""};
  return LateBind(&library, "FT_Init_FreeType", &ft->initFreeType, error) &&
         LateBind(&library, "FT_Done_FreeType", &ft->doneFreeType, error) &&
         LateBind(&library, "FT_New_Face", &ft->newFace, error) &&
         LateBind(&library, "FT_Done_Face", &ft->doneFace, error) &&
         LateBind(&library, "FT_Set_Pixel_Sizes", &ft->setPixelSizes, error) &&
         LateBind(&library, "FT_Get_Char_Index", &ft->getCharIndex, error) &&
         LateBind(&library, "FT_Load_Glyph", &ft->loadGlyph, error);
}

// Copies the rendered glyph into its 9x16 rows; the baseline lies `ascender`
// rows below the top.
void PlaceGlyph(const FT_Bitmap& bitmap, int left, int top, int ascender, uint16_t rows[kGlyphHeight]) {
  for (unsigned by = 0; by < bitmap.rows; ++by) {
    int y = ascender - top + int(by);
    if (y < 0 || y >= kGlyphHeight) continue;
    const unsigned char* line = bitmap.buffer + int(by) * bitmap.pitch;
    for (unsigned bx = 0; bx < bitmap.width; ++bx) {
      int x = left + int(bx);
      if (x < 0 || x >= kGlyphWidth) continue;
      bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[bx >> 3] >> (7 - (bx & 7))) & 1
                                                         : line[bx] >= kInkLevel;
      if (ink) rows[y] |= uint16_t(0x100 >> x);
    }
  }
}

bool RenderFace(const FreeTypeCalls& ft, FT_Face face, VgaFont* font, std::string* why) {
  if (ft.setPixelSizes(face, 0, kPixelSize) != 0) {
    *why = "cannot be rendered at 16 pixels";
    return false;
  }
  int ascender = int((face->size->metrics.ascender + 32) >> 6);
  if (ft.getCharIndex(face, 'A') == 0) {
    *why = "has no glyphs of the code page";
    return false;
  }
  for (int b = 0; b < 256; ++b) {
    FT_UInt index = ft.getCharIndex(face, FT_ULong(kCp437[b]));
    if (index == 0) continue;  // the font has no glyph for it: blank
    if (ft.loadGlyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
      *why = "cannot render the glyph of byte " + std::to_string(b);
      return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    PlaceGlyph(slot->bitmap, slot->bitmap_left, slot->bitmap_top, ascender, font->rows[b]);
  }
  ApplyLineDrawingRule(font);
  return true;
}
#endif

// ---------------------------------------------------------------------------
// PSF1: a 4-byte header (36h 04h, mode, bytes per glyph) and the glyphs, one
// byte per row; mode bit 0 means 512 glyphs instead of 256, bit 1 a Unicode
// table after them (neither matters here: the first 256 are the code page).

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr size_t kPsf1Header = 4;
constexpr size_t kMostFontBytes = 1 << 20;  // no console font comes near a megabyte

#if BCNEWS_HAVE_ZLIB
// The compression library's three calls, opened at the first font read: only
// the window and the pictures read fonts.
struct GzCalls {
  decltype(&gzopen) open = nullptr;
  decltype(&gzread) read = nullptr;
  decltype(&gzclose) close = nullptr;
};

bool BindGz(GzCalls* calls, std::string* error) {
  static LateLibrary library{BCNEWS_ZLIB_LIBRARY, false, nullptr, ""};
  return LateBind(&library, "gzopen", &calls->open, error) && LateBind(&library, "gzread", &calls->read, error) &&
         LateBind(&library, "gzclose", &calls->close, error);
}
#endif

bool ReadFontFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
  uint8_t chunk[16384];
#if BCNEWS_HAVE_ZLIB
  GzCalls gz;
  if (!BindGz(&gz, why)) return false;
  errno = 0;
  gzFile f = gz.open(path.c_str(), "rb");  // reads a plain file as it is
  if (!f) {
    *why = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  int got;
  while ((got = gz.read(f, chunk, sizeof chunk)) > 0 && bytes->size() <= kMostFontBytes)
    bytes->insert(bytes->end(), chunk, chunk + got);
  bool ok = got >= 0;
  gz.close(f);
  if (!ok) *why = "is damaged (cannot be decompressed)";
#else
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *why = std::strerror(errno);
    return false;
  }
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes->size() <= kMostFontBytes)
    bytes->insert(bytes->end(), chunk, chunk + got);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) *why = "cannot be read";
  if (ok && bytes->size() >= 2 && (*bytes)[0] == 0x1F && (*bytes)[1] == 0x8B) {
    *why = "is gzipped and this bcnews was built without zlib";
    ok = false;
  }
#endif
  if (ok && bytes->size() > kMostFontBytes) {
    *why = "is too large for a console font";
    ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// The glyph table file: kGlyphTableMark, width, height, the rows.

constexpr char kGlyphTableMark[8] = {'B', 'C', 'G', 'L', 'Y', 'P', 'H', 'S'};
constexpr size_t kGlyphTableHeader = sizeof kGlyphTableMark + 2;
constexpr size_t kGlyphTableRows = 256 * kGlyphHeight;  // each two bytes, the low one first

// ---------------------------------------------------------------------------
// The installed font, read once.
struct InstalledFont {
  bool tried = false;  // the first call has looked
  bool found = false;  // font holds a font
  VgaFont font;        // the glyphs, when found
  std::string error;   // why none was found
};
InstalledFont gInstalled;

}  // namespace

bool LoadTrueTypeFont(const std::string& path, VgaFont* font, std::string* error) {
  *font = VgaFont();
  std::string why;
#if BCNEWS_HAVE_FREETYPE
  FreeTypeCalls ft;
  if (!BindFreeType(&ft, &why)) {
    *error = path + ": cannot be read: " + why;
    return false;
  }
  FT_Library library;
  if (ft.initFreeType(&library) != 0) {
    *error = "cannot start the font renderer";
    return false;
  }
  FT_Face face;
  bool ok = false;
  if (ft.newFace(library, path.c_str(), 0, &face) != 0) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    why = f ? "is not a font" : std::strerror(errno);
    if (f) std::fclose(f);
  } else {
    ok = RenderFace(ft, face, font, &why);
    ft.doneFace(face);
  }
  ft.doneFreeType(library);
  if (ok) return true;
#else
  why = "cannot be read: this bcnews was built without FreeType";
#endif
  *font = VgaFont();
  *error = path + ": " + why;
  return false;
}

bool LoadPsfFont(const std::string& path, VgaFont* font, std::string* error) {
  *font = VgaFont();
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadFontFile(path, &bytes, &why)) {
    *error = path + ": " + why;
    return false;
  }
  if (bytes.size() < kPsf1Header || bytes[0] != kPsf1Magic[0] || bytes[1] != kPsf1Magic[1]) {
    *error = path + ": is not a PSF1 console font";
    return false;
  }
  if (bytes[3] != kGlyphHeight) {
    *error = path + ": has glyphs of " + std::to_string(bytes[3]) + " rows, not 16";
    return false;
  }
  if (bytes.size() < kPsf1Header + 256 * kGlyphHeight) {
    *error = path + ": is cut short";
    return false;
  }
  const uint8_t* glyphs = bytes.data() + kPsf1Header;
  for (int b = 0; b < 256; ++b)
    for (int y = 0; y < kGlyphHeight; ++y) font->rows[b][y] = uint16_t(glyphs[b * kGlyphHeight + y] << 1);
  ApplyLineDrawingRule(font);
  return true;
}

bool NinthColumnRepeats(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

bool WriteGlyphTable(const std::string& path, const VgaFont& font, std::string* error) {
  std::string bytes(kGlyphTableMark, sizeof kGlyphTableMark);
  bytes += char(kGlyphWidth);
  bytes += char(kGlyphHeight);
  for (const auto& glyph : font.rows)
    for (uint16_t row : glyph) bytes += {char(row & 0xFF), char(row >> 8)};
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) *error = path + ": cannot be written: " + std::strerror(errno);
  return ok;
}

bool LoadGlyphTable(const std::string& path, VgaFont* font, std::string* error) {
  *font = VgaFont();
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadFontFile(path, &bytes, &why)) {
    *error = path + ": " + why;
    return false;
  }
  if (bytes.size() < kGlyphTableHeader || std::memcmp(bytes.data(), kGlyphTableMark, sizeof kGlyphTableMark) != 0) {
    *error = path + ": is not a glyph table";
    return false;
  }
  if (bytes[8] != kGlyphWidth || bytes[9] != kGlyphHeight || bytes.size() != kGlyphTableHeader + kGlyphTableRows * 2) {
    *error = path + ": holds glyphs of another size";
    return false;
  }
  const uint8_t* rows = bytes.data() + kGlyphTableHeader;
  for (int b = 0; b < 256; ++b)
    for (int y = 0; y < kGlyphHeight; ++y, rows += 2) font->rows[b][y] = uint16_t(rows[0] | rows[1] << 8);
  return true;
}

const VgaFont* InstalledVgaFont(std::string* error) {
  InstalledFont& s = gInstalled;
  if (!s.tried) {
    s.tried = true;
    std::string trueTypeWhy, psfWhy;
    s.found = LoadTrueTypeFont(kVgaTrueTypePath, &s.font, &trueTypeWhy) ||
              LoadPsfFont(kConsoleFontPath, &s.font, &psfWhy);
    if (!s.found)
      s.error = "no VGA font could be read (install Debian's fonts-pc, or console-data): " + trueTypeWhy + "; " +
                psfWhy;
  }
  if (!s.found) *error = s.error;
  return s.found ? &s.font : nullptr;
}

// A font found stays, at the same place: the installed files do not change
// under a run, and a front-end opened before the run's reset keeps drawing
// with it. A failure is forgotten, so that a font installed since is found.
void ResetVgaFont() {
  if (!gInstalled.found) gInstalled = InstalledFont();
}
