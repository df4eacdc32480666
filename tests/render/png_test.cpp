// PNG pictures: written files decode to the very pixels of the picture, and
// snapshots of the text page and of the graphics screen carry the picture
// that the window shows.
#include <gtest/gtest.h>

#include <string>

#include "render/png.h"
#include "render/raster.h"
#include "render/snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/test_pc.h"
#include "tests/render/own_rendering.h"

#if BCNEWS_HAVE_PNG
#include <png.h>

#include <unistd.h>

#include <cstring>

namespace {

// Decodes a PNG file to 8-bit RGB with libpng; an empty picture if it cannot.
Picture ReadPng(const std::string& path) {
  png_image image;
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // Chosen between the two reads: it sets the conversion, and PNG_IMAGE_SIZE depends on it, at
  // three bytes a pixel: 3x2 pixels take 18 bytes.
  image.format = PNG_FORMAT_RGB;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps. A decode that fails midway drops the
  // half-filled pixels.
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p = Picture();
  png_image_free(&image);
  return p;
}

bool SamePicture(const Picture& a, const Picture& b) {
  // The sizes count too: 3x2 and 2x3 pictures both hold 18 bytes and could match in those alone.
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

TEST(Png, AWrittenPictureDecodesToTheSamePixels) {
  TempFolder folder;
  Picture p;
  p.width = 3, p.height = 2;
  // Six different pixels in an oblong, so swapped channels, rows or sides would show.
  p.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 170, 85, 0, 1, 2, 3, 255, 255, 255};
  std::string error, path = folder.path() + "/p.png";
  ASSERT_TRUE(WritePng(path, p, &error)) << error;
  EXPECT_TRUE(SamePicture(ReadPng(path), p));
}

TEST(Png, FailuresAreReportedWithThePath) {
  TempFolder folder;
  Picture p;
  p.width = 1, p.height = 1, p.rgb = {0, 0, 0};
  std::string error, path = folder.path() + "/no/such/folder/p.png";
  EXPECT_FALSE(WritePng(path, p, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  Picture empty;
  EXPECT_FALSE(WritePng(folder.path() + "/e.png", empty, &error));
  EXPECT_FALSE(folder.Exists("e.png"));
}

TEST(PngSnapshot, TheTextPageIsSavedAsTheWindowShowsIt) {
  std::string why;
  const VgaFont* font = InstalledVgaFont(&why);
  if (!font) GTEST_SKIP() << why;
  StartPc();
  const char text[] = "\xC9\xCD\xCD\xBB Menu \xB3\xDB";
  for (int i = 0; text[i]; ++i) {
    // Two bytes a cell, character then attribute: i = 5, the M, goes to offsets 10 and 11, and its
    // 9Eh is 1Eh with the blink bit set.
    PcPoke(0xB800, uint16_t(i * 2), uint8_t(text[i]));
    PcPoke(0xB800, uint16_t(i * 2 + 1), uint8_t(i == 5 ? 0x9E : 0x1E));  // one cell blinks
  }
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(WriteSnapshot(folder.path(), "menu", &error)) << error;
  EXPECT_TRUE(folder.Exists("menu.txt"));
  uint8_t cells[kTextCells * 2];
  PcCopyTextPage(cells);
  Picture expected;
  // Drawn in the visible phase: in the other one the blinking M would be bare background and the
  // pictures would differ.
  RasterText(cells, *font, true, &expected);
  EXPECT_TRUE(SamePicture(ReadPng(folder.path() + "/menu.png"), expected));
}

#if BCNEWS_TEST_FREETYPE
// The menu's picture is the 9-dot font's own drawing of the menu's cells: its
// M, T, V, W, m, v, w and x in the VGA's 9-dot shapes, its frames joined.
TEST(PngSnapshot, TheMenuIsSavedAsTheNineDotFontDrawsIt) {
  if (access(kVgaTrueTypePath, R_OK) != 0) GTEST_SKIP() << "fonts-pc is not installed";
  TempFolder folder;
  RunResult run = RunHeadless(folder, "x snap:menu Esc");
  ASSERT_EQ(run.status, 0) << run.err;
  Snapshot menu = ReadSnapshot(folder, "menu");
  ASSERT_TRUE(menu.ok);
  // The expected picture comes from this same snapshot, so the comparison alone would pass on a
  // wrong screen; this text proves it is the menu.
  ASSERT_NE(menu.Text(3, 5, 71).find("arrow to scroll thru PickList <Tab>"), std::string::npos);
  uint8_t cells[kTextCells * 2];
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) {
      // rows counts from 0 but Attr from 1, hence the added ones below.
      cells[(r * kTextColumns + c) * 2] = uint8_t(menu.rows[size_t(r)][size_t(c)]);
      cells[(r * kTextColumns + c) * 2 + 1] = uint8_t(menu.Attr(r + 1, c + 1));
    }
  Picture expected = OwnTextPage(kVgaTrueTypePath, cells);
  // OwnTextPage gives an empty picture when the font cannot be drawn, and that would equal an
  // unreadable PNG.
  ASSERT_EQ(expected.width, kTextWidth);
  EXPECT_TRUE(SamePicture(ReadPng(folder.path() + "/menu.png"), expected));
}
#endif

TEST(PngSnapshot, TheGraphicsScreenIsSavedAsItsRaster) {
  StartPc();
  Registers r;
  r.ax = 0x0013;
  PcVideoService(r);
  ASSERT_TRUE(PcGraphicsMode());
  // 251 does not divide the row length of 320, so row 1 starts at 69, not 0, and a picture with
  // shifted or repeated rows cannot match.
  for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i) PcGraphicsMemory()[i] = uint8_t(i % 251);
  uint8_t grey[3] = {40, 41, 42};
  // Set after the pixels are in place: the snapshot has to use the palette as it stands when
  // taken.
  PcSetDacBlock(7, 1, grey);
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(WriteSnapshot(folder.path(), "title", &error)) << error;
  EXPECT_TRUE(folder.Exists("title.pgm"));
  Picture expected;
  RasterGraphics(PcGraphicsMemory(), PcPalette(), &expected);
  Picture got = ReadPng(folder.path() + "/title.png");
  // Plain numbers, 320x200 doubled each way, so that two empty pictures cannot pass as equal.
  EXPECT_EQ(got.width, 640);
  EXPECT_EQ(got.height, 400);
  EXPECT_TRUE(SamePicture(got, expected));
}

TEST(PngSnapshot, TheProgramWritesAPictureBesideEachSnapshot) {
  std::string why;
  if (!InstalledVgaFont(&why)) GTEST_SKIP() << why;
  TempFolder folder;
  RunResult run = RunHeadless(folder, "snap:first");
  // Unlike the menu's script this one sends no Esc, and the run ends with 3 instead of 0.
  EXPECT_EQ(run.status, 3) << run.err;
  for (const char* name : {"first", "exit"}) {
    Picture got = ReadPng(folder.path() + "/" + name + ".png");
    // The text file tells which kind of screen was saved, and so which size the picture must have.
    if (folder.Exists(std::string(name) + ".txt")) {
      EXPECT_EQ(got.width, kTextWidth) << name;
      EXPECT_EQ(got.height, kTextHeight) << name;
    } else {
      EXPECT_EQ(got.width, kPictureWidth) << name;
      EXPECT_EQ(got.height, kPictureHeight) << name;
    }
  }
}

}  // namespace

#endif
