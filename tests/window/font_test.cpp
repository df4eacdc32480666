// The VGA font: read from the installed TrueType font, or from a PSF1 console
// font, gzipped or plain; clear reasons when neither can be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/vgafont.h"
#include "tests/support/run_program.h"
#if BCNEWS_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

bool Installed(const char* path) { return access(path, R_OK) == 0; }

TEST(VgaFont, TheInstalledTrueTypeFontGivesTheVgaGlyphsInCodePageOrder) {
  // The font is an optional package, so its absence skips the test instead of failing it.
  if (!Installed(kVgaTrueTypePath)) GTEST_SKIP() << "fonts-pc is not installed";
  VgaFont f;
  std::string error;
  ASSERT_TRUE(LoadTrueTypeFont(kVgaTrueTypePath, &f, &error)) << error;
  const uint8_t letterA[16] = {0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0};
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(f.rows['A'][y], letterA[y]) << "row " << y;
    // In Unicode C4h and B3h are letters and signs, not lines, so these rows are right only if the
    // glyphs were looked up through the code page.
    EXPECT_EQ(f.rows[0xC4][y], y == 7 ? 0xFF : 0) << "row " << y;  // horizontal line
    EXPECT_EQ(f.rows[0xB3][y], 0x18) << "row " << y;                // vertical line
    EXPECT_EQ(f.rows[0xDB][y], 0xFF) << "row " << y;                // full block
    EXPECT_EQ(f.rows[0x00][y], 0) << "row " << y;
    EXPECT_EQ(f.rows[0x20][y], 0) << "row " << y;
    EXPECT_EQ(f.rows[0xFF][y], 0) << "row " << y;
  }
  EXPECT_EQ(f.rows['_'][13], 0xFF);  // the underscore sits below the baseline
}

// A PSF1 font whose glyph b has rows b ^ r, with a header as given.
std::string PsfBytes(uint8_t rows, size_t glyphs) {
  // The header is four bytes: the two PSF1 magic bytes, a mode of 0 and the number of rows in each
  // glyph. The glyphs follow at once, one byte for each row.
  std::string s = {char(0x36), char(0x04), char(0), char(rows)};
  for (size_t b = 0; b < glyphs; ++b)
    for (int r = 0; r < rows; ++r) s += char(uint8_t(b ^ r));
  return s;
}

// Neighbouring rows and neighbouring glyphs differ in this pattern, so data read from a wrong
// offset, such as with the header taken as glyph rows, does not match.
void ExpectPatternFont(const VgaFont& f) {
  for (int b = 0; b < 256; ++b)
    for (int r = 0; r < 16; ++r) ASSERT_EQ(f.rows[b][r], uint8_t(b ^ r)) << b << " " << r;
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
  // Closing writes out what zlib still holds back, so it must come before the font is loaded.
  gzclose(out);
  VgaFont g;
  // The same call as for the plain file: the caller does not say whether the font is gzipped.
  ASSERT_TRUE(LoadPsfFont(gz, &g, &error)) << error;
  ExpectPatternFont(g);
#endif
}

TEST(VgaFont, FontsThatCannotServeAreRefusedWithTheirReason) {
  TempFolder folder;
  folder.Write("eight.psf", PsfBytes(8, 256));
  // The header is valid and the rows are right, but one glyph of the 256 needed is lacking.
  folder.Write("short.psf", PsfBytes(16, 255));
  folder.Write("text.psf", "not a font at all");
  struct Case {
    const char* file;
    bool trueType;
    const char* reason;
  } cases[] = {
      {"missing.psf", false, "No such file"},  {"eight.psf", false, "8 rows, not 16"},
      {"short.psf", false, "cut short"},       {"text.psf", false, "not a PSF1 console font"},
      {"missing.ttf", true, "No such file"},   {"text.psf", true, "not a font"},
  };
  for (const Case& c : cases) {
    VgaFont f;
    // A mark left in the font beforehand shows whether a refusal clears it: the check at the end
    // of the loop expects 0 here even when the file could not be opened.
    f.rows['A'][0] = 1;
    std::string error, path = folder.path() + "/" + c.file;
    bool ok = c.trueType ? LoadTrueTypeFont(path, &f, &error) : LoadPsfFont(path, &f, &error);
    EXPECT_FALSE(ok) << c.file;
    // The message must name the file as well as the reason, so that a user with several fonts can
    // tell which one was refused.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(f.rows['A'][0], 0) << "a refused font leaves no glyphs behind";
  }
}

TEST(VgaFont, TheInstalledFontIsReadOnceAndTheSameAnswerKept) {
  // Without the reset, an answer kept from an earlier call in the same process could be the one
  // tested.
  ResetVgaFont();
  std::string error;
  const VgaFont* first = InstalledVgaFont(&error);
  const VgaFont* second = InstalledVgaFont(&error);
  // The same address means that the second call did not hand out another font; with no font
  // installed both are null, which also counts as the same answer.
  EXPECT_EQ(first, second);
  if (!first) {
    EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
  } else if (Installed(kVgaTrueTypePath)) {
    // The full block is checked only when the TrueType font is there, since otherwise the glyphs
    // come from some console font.
    EXPECT_EQ(first->rows[0xDB][0], 0xFF);
  }
}

}  // namespace
