// The VGA font: read from the installed TrueType font, or from a PSF1 console
// font, gzipped or plain; clear reasons when neither can be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "render/vgafont.h"
#include "tests/support/run_program.h"
#include "tests/render/own_rendering.h"
#if BCNEWS_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

bool Installed(const char* path) { return access(path, R_OK) == 0; }

constexpr const char* kVga8TrueTypePath = "/usr/share/fonts/pc/Px_IBM_VGA8.ttf";  // the 8-dot shapes

TEST(VgaFont, TheInstalledTrueTypeFontGivesTheVgaGlyphsInCodePageOrder) {
  if (!Installed(kVgaTrueTypePath)) GTEST_SKIP() << "fonts-pc is not installed";
#if !BCNEWS_HAVE_FREETYPE
  GTEST_SKIP() << "built without FreeType (Debian: libfreetype-dev)";
#endif
  VgaFont f;
  std::string error;
  ASSERT_TRUE(LoadTrueTypeFont(kVgaTrueTypePath, &f, &error)) << error;
  // Nine columns, bit 8 the leftmost: A's 8x16 shape and a blank ninth column.
  const uint16_t letterA[16] = {0, 0, 0x20, 0x70, 0xD8, 0x18C, 0x18C, 0x1FC, 0x18C, 0x18C, 0x18C, 0x18C, 0, 0, 0, 0};
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(f.rows['A'][y], letterA[y]) << "row " << y;
    EXPECT_EQ(f.rows[0xC4][y], y == 7 ? 0x1FF : 0) << "row " << y;  // horizontal line, through the ninth column
    EXPECT_EQ(f.rows[0xB3][y], 0x30) << "row " << y;                // vertical line
    EXPECT_EQ(f.rows[0xDB][y], 0x1FF) << "row " << y;               // full block
    EXPECT_EQ(f.rows[0x00][y], 0) << "row " << y;
    EXPECT_EQ(f.rows[0x20][y], 0) << "row " << y;
    EXPECT_EQ(f.rows[0xFF][y], 0) << "row " << y;
  }
  EXPECT_EQ(f.rows['_'][13], 0x1FE);  // the underscore sits below the baseline
}

#if BCNEWS_TEST_FREETYPE
// The VGA draws M, T, V, W, m, v, w and x in its 9-dot modes with alternate
// shapes of its own; the cells show them as the 9-dot font draws them, and
// the line-drawing characters run through the ninth column into the next cell.
TEST(VgaFont, NineDotCellsAreDrawnAsTheNineDotFontDrawsThem) {
  if (!Installed(kVgaTrueTypePath)) GTEST_SKIP() << "fonts-pc is not installed";
  VgaFont f;
  std::string error;
  ASSERT_TRUE(LoadTrueTypeFont(kVgaTrueTypePath, &f, &error)) << error;
  const std::string text =
      "MTVWmvwx\xC4\xDA\xC2"
      "A";
  OwnLine own = RenderOwnLine(kVgaTrueTypePath, text);
  ASSERT_EQ(own.width, int(text.size()) * kCellWidth) << "the font's glyphs are nine pixels apart";
  uint8_t cells[kTextCells * 2] = {};
  for (size_t i = 0; i < text.size(); ++i) {
    cells[(kTextColumns + i) * 2] = uint8_t(text[i]);  // on row 2, white on black
    cells[(kTextColumns + i) * 2 + 1] = 0x0F;
  }
  Picture p;
  RasterText(cells, f, true, &p);
  for (size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x) {
        const uint8_t* px = &p.rgb[(size_t(kCellHeight + y) * kTextWidth + i * kCellWidth + x) * 3];
        ASSERT_EQ(px[0] == 0xFF, own.At(int(i) * kCellWidth + x, y)) << text[i] << " row " << y << " column " << x;
      }
  // These are not the 8-dot shapes.
  if (Installed(kVga8TrueTypePath)) {
    VgaFont eight;
    ASSERT_TRUE(LoadTrueTypeFont(kVga8TrueTypePath, &eight, &error)) << error;
    for (char c : std::string("MTVWmvwx"))
      EXPECT_NE(std::memcmp(eight.rows[uint8_t(c)], f.rows[uint8_t(c)], sizeof f.rows[0]), 0) << c;
    EXPECT_EQ(std::memcmp(eight.rows['A'], f.rows['A'], sizeof f.rows[0]), 0);
    EXPECT_EQ(std::memcmp(eight.rows[0xC4], f.rows[0xC4], sizeof f.rows[0]), 0);
  }
}
#endif

// A PSF1 font whose glyph b has rows b ^ r, with a header as given.
std::string PsfBytes(uint8_t rows, size_t glyphs) {
  std::string s = {char(0x36), char(0x04), char(0), char(rows)};
  for (size_t b = 0; b < glyphs; ++b)
    for (int r = 0; r < rows; ++r) s += char(uint8_t(b ^ r));
  return s;
}

// The 8-dot rows in the first eight of nine columns; the ninth repeats the
// eighth for C0h to DFh only.
void ExpectPatternFont(const VgaFont& f) {
  for (int b = 0; b < 256; ++b)
    for (int r = 0; r < 16; ++r) {
      unsigned eight = uint8_t(b ^ r), ninth = b >= 0xC0 && b <= 0xDF ? eight & 1 : 0;
      ASSERT_EQ(f.rows[b][r], eight << 1 | ninth) << b << " " << r;
    }
}

TEST(VgaFont, APsfFontIsReadPlainOrGzipped) {
  TempFolder folder;
  folder.Write("plain.psf", PsfBytes(16, 512));
  VgaFont f;
  std::string error;
  ASSERT_TRUE(LoadPsfFont(folder.path() + "/plain.psf", &f, &error)) << error;
  ExpectPatternFont(f);
#if BCNEWS_HAVE_ZLIB
  std::string gz = folder.path() + "/font.psf.gz";
  gzFile out = gzopen(gz.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::string bytes = PsfBytes(16, 256);
  gzwrite(out, bytes.data(), unsigned(bytes.size()));
  gzclose(out);
  VgaFont g;
  ASSERT_TRUE(LoadPsfFont(gz, &g, &error)) << error;
  ExpectPatternFont(g);
#endif
}

TEST(VgaFont, FontsThatCannotServeAreRefusedWithTheirReason) {
  TempFolder folder;
  folder.Write("eight.psf", PsfBytes(8, 256));
  folder.Write("short.psf", PsfBytes(16, 255));
  folder.Write("text.psf", "not a font at all");
  struct Case {
    const char* file;
    bool trueType;
    const char* reason;
  } cases[] = {
      {"missing.psf", false, "No such file"}, {"eight.psf", false, "8 rows, not 16"},
      {"short.psf", false, "cut short"},      {"text.psf", false, "not a PSF1 console font"},
      {"missing.ttf", true, "No such file"},  {"text.psf", true, "not a font"},
  };
  for (const Case& c : cases) {
    VgaFont f;
    f.rows['A'][0] = 1;
    std::string error, path = folder.path() + "/" + c.file;
    bool ok = c.trueType ? LoadTrueTypeFont(path, &f, &error) : LoadPsfFont(path, &f, &error);
    EXPECT_FALSE(ok) << c.file;
    EXPECT_NE(error.find(path), std::string::npos) << error;
#if BCNEWS_HAVE_FREETYPE
    const char* reason = c.reason;
#else
    const char* reason = c.trueType ? "built without FreeType" : c.reason;
#endif
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_EQ(f.rows['A'][0], 0) << "a refused font leaves no glyphs behind";
  }
}

TEST(VgaFont, TheGlyphTableFileGivesBackTheGlyphsAndRefusesOtherFiles) {
  TempFolder folder;
  VgaFont f;
  for (int b = 0; b < 256; ++b)
    for (int r = 0; r < 16; ++r) f.rows[b][r] = uint16_t((b << 1 ^ r * 37) & 0x1FF);  // all nine columns
  std::string error, path = folder.path() + "/vga.glyphs";
  ASSERT_TRUE(WriteGlyphTable(path, f, &error)) << error;
  VgaFont g;
  ASSERT_TRUE(LoadGlyphTable(path, &g, &error)) << error;
  for (int b = 0; b < 256; ++b)
    for (int r = 0; r < 16; ++r) ASSERT_EQ(g.rows[b][r], f.rows[b][r]) << b << " " << r;

  std::string good = folder.Read("vga.glyphs");
  std::string otherSize = good;
  otherSize[9] = 14;
  folder.Write("short.glyphs", good.substr(0, good.size() - 1));
  folder.Write("size.glyphs", otherSize);
  folder.Write("psf.glyphs", PsfBytes(16, 256));
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"missing.glyphs", "No such file"},
      {"short.glyphs", "another size"},
      {"size.glyphs", "another size"},
      {"psf.glyphs", "not a glyph table"},
  };
  for (const Case& c : cases) {
    VgaFont h;
    h.rows['A'][0] = 1;
    EXPECT_FALSE(LoadGlyphTable(folder.path() + "/" + c.file, &h, &error)) << c.file;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(h.rows['A'][0], 0) << "a refused table leaves no glyphs behind";
  }
  EXPECT_FALSE(WriteGlyphTable(folder.path() + "/no/such/folder", f, &error));
}

TEST(VgaFont, TheInstalledFontIsReadOnceAndTheSameAnswerKept) {
  ResetVgaFont();
  std::string error;
  const VgaFont* first = InstalledVgaFont(&error);
  const VgaFont* second = InstalledVgaFont(&error);
  EXPECT_EQ(first, second);
  if (!first) {
    EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
  } else if (Installed(kVgaTrueTypePath)) {
    EXPECT_EQ(first->rows[0xDB][0], 0x1FF);
  }
}

// The window holds the font from before the run's reset of every module.
TEST(VgaFont, AFontFoundOutlivesTheReset) {
  std::string why;
  const VgaFont* before = InstalledVgaFont(&why);
  if (!before) GTEST_SKIP() << why;
  VgaFont copy = *before;
  ResetVgaFont();
  EXPECT_EQ(std::memcmp(before->rows, copy.rows, sizeof copy.rows), 0) << "the glyphs stay where they were";
  EXPECT_EQ(InstalledVgaFont(&why), before);
}

}  // namespace
