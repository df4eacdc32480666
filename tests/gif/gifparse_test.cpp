// The stream up to the first image: signature, logical screen descriptor,
// global colour table, extensions, image descriptor; and the palette load.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/vga.h"
#include "tests/gif/gif_testing.h"

namespace {

// A 2x2 picture with a 4-entry table whose colours test the 8-to-6-bit shift.
GifPicture FourColours() {
  GifPicture p;
  p.width = 2, p.height = 2;
  // The values sit on both sides of multiples of four: 3 becomes 0, 4 and 7 both become 1, and 252
  // and 255 both become 63. A conversion that rounded instead of dropping the low two bits would
  // turn 3 into 1.
  p.globalColours = {{255, 3, 0}, {2, 128, 1}, {4, 7, 252}, {64, 65, 66}};
  p.pixels = {0, 1, 2, 3};
  return p;
}

// The bytes up to and including the global colour table of FourColours.
std::string HeaderOf(const std::string& gif) { return gif.substr(0, 13 + 12); }

TEST(GifParse, TheVersionIsNotCheckedButTheSignatureIs) {
  std::string good = WriteGif(FourColours());
  // The accepted GIFxyz shows that the last three letters are free. GIT89a differs only in the
  // third letter and gif89a only in case, and both must fail.
  struct Case {
    std::string start;
    int16_t error;
  } cases[] = {{"GIF87a", 0}, {"GIF89a", 0}, {"GIFxyz", 0}, {"GIT89a", kGifNotGif}, {"gif89a", kGifNotGif}};
  for (const Case& c : cases) {
    StartGraphicsPc();
    // Replaces just the six signature bytes, so the rest of the stream stays valid and the outcome
    // depends on them alone.
    std::string bytes = c.start + good.substr(6);
    Shown s = ShowBytes(bytes, {}, 77);
    EXPECT_EQ(s.error, c.error) << c.start;
    // The 77 passed to ShowBytes is a marker that differs from the true count of 4, so a count
    // written before the failure would show.
    EXPECT_EQ(s.count, c.error ? 77 : 4) << "the colour count is untouched after -3";
  }
}

TEST(GifParse, TheColourCountMustFitTheLayout) {
  // Layout 0 holds 16 colours: 32 entries fail, even without a global table.
  for (bool table : {true, false}) {
    StartGraphicsPc();
    GifPicture p = FourColours();
    // A size field of n stands for 2^(n+1) entries, so 4 gives 32, twice what the layout holds.
    p.sizeBits = 4;  // 32 entries
    // Only the table goes; the size field still says 32 entries, and that field is what gets
    // tested.
    if (!table) p.globalColours.clear();
    ShowArgs a;
    a.layout = 0, a.paletteKind = 0, a.pitch = 40;
    Shown s = ShowBytes(WriteGif(p), a, 77);
    EXPECT_EQ(s.error, kGifTooManyColours);
    EXPECT_EQ(s.count, 77);
  }
  StartGraphicsPc();
  GifPicture p = FourColours();
  // 2^(3+1) is 16, exactly the limit, so the test must be "more than 16" and not "16 or more".
  p.sizeBits = 3;  // 16 entries: accepted
  ShowArgs a;
  a.layout = 0, a.paletteKind = 0, a.pitch = 40;
  EXPECT_EQ(ShowBytes(WriteGif(p), a).error, 0);
}

TEST(GifParse, WithoutAGlobalTableTheCountIsNegatedAndThePaletteKept) {
  StartGraphicsPc();
  GifPicture p = FourColours();
  p.globalColours.clear();
  p.sizeBits = 0;
  // The pixels run to 3 and need two bits, more than the two-entry size field suggests, so the
  // code size is set by hand.
  p.minCodeSize = 2;
  uint8_t copy[768];
  std::memset(copy, 0xEE, sizeof copy);
  ShowArgs a;
  a.colourCopy = copy;
  Shown s = ShowBytes(WriteGif(p), a);
  EXPECT_EQ(s.result, 0);
  // Size field 0 means 2^(0+1) = 2 entries; the minus sign tells the caller that no table came
  // with them.
  EXPECT_EQ(s.count, -2);
  EXPECT_EQ(std::memcmp(PcPalette(), kMode13Palette, sizeof kMode13Palette), 0);
  EXPECT_EQ(copy[0], 0xEE);
  EXPECT_EQ(ScreenRect(0, 0, 2, 2), (std::vector<uint8_t>{0, 1, 2, 3}));
}

// Each of these fails with -5 after the colour count is stored, before the
// palette is loaded and before any pixel.
TEST(GifParse, UnsupportedContentFailsWithMinus5) {
  std::string good = WriteGif(FourColours());
  GifPicture local = FourColours();
  local.localColours = {{1, 2, 3}, {4, 5, 6}};
  GifPicture wide = FourColours();
  // 1000 + 537 is 1537, one more than the limit; the height of 1 keeps the picture small.
  wide.left = 1000, wide.width = 537, wide.height = 1;
  wide.pixels.assign(537, 1);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"trailer after the header", HeaderOf(good) + ";"},
      {"an unknown block", HeaderOf(good) + "\x01" + good.substr(25)},
      {"a local colour table", WriteGif(local)},
      {"left + width above 1536", WriteGif(wide)},
  };
  for (const Case& c : cases) {
    StartGraphicsPc();
    Shown s = ShowBytes(c.bytes, {}, 77);
    EXPECT_EQ(s.result, -1) << c.what;
    EXPECT_EQ(s.error, kGifUnsupported) << c.what;
    EXPECT_EQ(s.count, 4) << c.what;
    EXPECT_EQ(std::memcmp(PcPalette(), kMode13Palette, sizeof kMode13Palette), 0) << c.what;
    EXPECT_EQ(ScreenPixel(0, 0), 0) << c.what;
  }
  // The widest image that fits the line buffer: left 1000, width 536.
  StartGraphicsPc();
  wide.width = 536;
  wide.pixels.assign(536, 1);
  ShowArgs a;
  // Moves logical column 1000 to screen column 0; without it the whole image would lie to the
  // right of the window.
  a.xOffset = -1000;
  EXPECT_EQ(ShowBytes(WriteGif(wide), a).result, 0);
  EXPECT_EQ(ScreenRect(0, 0, 3, 1), (std::vector<uint8_t>{1, 1, 1}));
}

TEST(GifParse, ExtensionsOfEveryKindAreSkipped) {
  GifPicture p = FourColours();
  // The explicit length 4 is needed because the string holds a zero byte, which would otherwise
  // end it after two bytes. The last byte names colour 2 as transparent.
  p.blocksBefore = Extension(0xF9, {std::string("\x01\x10\x00\x02", 4)}) +  // graphic control, transparency
                   Extension(0xFE, {"a comment", std::string(255, 'x')}) +  // comment
                   Extension(0xFF, {"NETSCAPE2.0", std::string("\x01\x00\x00", 3)}) +
                   Extension(0x01, {std::string(12, '\0'), "text"}) +  // plain text
                   Extension(0x99, {});                                // no sub-blocks
  StartGraphicsPc();
  Shown s = ShowBytes(WriteGif(p));
  EXPECT_EQ(s.result, 0);
  // Pixel value 2 is still drawn at the lower left, so the transparency asked for above has no
  // effect.
  EXPECT_EQ(ScreenRect(0, 0, 2, 2), (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST(GifParse, TheFileEndingInsideTheHeaderOrTableGivesMinus1) {
  std::string good = WriteGif(FourColours());
  // The signature fills bytes 0 to 5, the screen descriptor 6 to 12, the table 13 to 24, and the
  // image introducer is byte 25. Keeping 26 bytes therefore leaves the introducer with nothing
  // behind it, and 30 cuts the descriptor after four of its nine bytes.
  for (size_t keep : {5, 12, 20, 26, 30}) {  // signature, screen, table, introducer, descriptor
    StartGraphicsPc();
    Shown s = ShowBytes(good.substr(0, keep));
    EXPECT_EQ(s.result, -1) << keep;
    EXPECT_EQ(s.error, kGifDataEnded) << keep;
  }
}

TEST(GifParse, PaletteKind1ShiftsToSixBitsAndKeepsTheOtherEntries) {
  StartGraphicsPc();
  uint8_t copy[768];
  std::memset(copy, 0xEE, sizeof copy);
  ShowArgs a;
  a.colourCopy = copy;
  ASSERT_EQ(ShowBytes(WriteGif(FourColours()), a).result, 0);
  const uint8_t expected[12] = {63, 0, 0, 0, 32, 0, 1, 1, 63, 16, 16, 16};
  EXPECT_EQ(std::memcmp(PcPalette(), expected, 12), 0);
  // Four entries of three bytes take offsets 0 to 11; from entry 4 on, the mode's default colours
  // must survive.
  EXPECT_EQ(std::memcmp(PcPalette() + 12, &kMode13Palette[4][0], 768 - 12), 0);
  const uint8_t file[12] = {255, 3, 0, 2, 128, 1, 4, 7, 252, 64, 65, 66};
  EXPECT_EQ(std::memcmp(copy, file, 12), 0) << "the copy keeps the file's values";
  EXPECT_EQ(copy[12], 0xEE);
}

TEST(GifParse, KeepPaletteLeavesThePaletteAlone) {
  StartGraphicsPc();
  ShowArgs a;
  a.keepPalette = 0x0100;  // only the low byte counts: 0
  ASSERT_EQ(ShowBytes(WriteGif(FourColours()), a).result, 0);
  EXPECT_EQ(PcPalette()[0], 63);
  // A fresh start brings back the default palette, which the first half of the test has
  // overwritten.
  StartGraphicsPc();
  a.keepPalette = 1;
  ASSERT_EQ(ShowBytes(WriteGif(FourColours()), a).result, 0);
  EXPECT_EQ(std::memcmp(PcPalette(), kMode13Palette, sizeof kMode13Palette), 0);
  EXPECT_EQ(ScreenPixel(1, 1), 3);
}

TEST(GifParse, PaletteKind0SetsThePaletteRegistersInRgbRGBForm) {
  StartGraphicsPc();
  // Fills every register with 077 first, so that those the picture does not set can be told from
  // those set to black.
  for (int i = 0; i < 16; ++i) PcSetPaletteRegister(i, 0x3F);
  GifPicture p = FourColours();
  p.globalColours = {{0, 0, 0}, {0x80, 0, 0}, {0x40, 0, 0}, {0, 0xC0, 0}, {0, 0, 0x7F}, {0xFF, 0xFF, 0xFF}};
  p.sizeBits = 2;  // 8 entries; the last two are black
  ShowArgs a;
  a.layout = 0, a.paletteKind = 0, a.pitch = 40;
  ASSERT_EQ(ShowBytes(WriteGif(p), a).result, 0);
  // In octal, the top bit of each 8-bit component goes to the low digit (R 4, G 2, B 1) and the
  // next bit to the high digit. So 0x80 red gives 004, 0x40 red 040, 0xC0 green 022, and 0x7F
  // blue, whose top bit is clear, 010. Registers 8 to 15 have no table entry and keep 077.
  const uint8_t expected[16] = {0, 004, 040, 022, 010, 077, 0, 0, 077, 077, 077, 077, 077, 077, 077, 077};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PcPaletteRegister(i), expected[i]) << i;
}

}  // namespace
