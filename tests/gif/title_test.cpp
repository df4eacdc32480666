// The title picture screen, end to end: the real program run headless in a
// folder with a news.gif (or without one), its graphics snapshot compared
// with an independent decoder's reading of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tables/vga.h"
#include "tests/gif/gif_testing.h"
#if BCNEWS_HAVE_GIF_REFERENCE
#include "tests/gif/gifreference.h"
#endif

namespace {

// A graphics snapshot read back: 320x200 indices and 256 6-bit colours.
struct GraphicsSnap {
  bool ok = false;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // r, g, b per entry
};

GraphicsSnap ReadGraphicsSnap(const TempFolder& folder, const std::string& name) {
  GraphicsSnap s;
  std::string pgm = folder.Read(name + ".pgm"), pal = folder.Read(name + ".pal");
  const std::string header = "P5\n320 200\n255\n";
  if (pgm.compare(0, header.size(), header) != 0 || pgm.size() != header.size() + 64000) return s;
  s.pixels.assign(pgm.begin() + long(header.size()), pgm.end());
  std::istringstream in(pal);
  int v;
  while (in >> v) s.palette.push_back(uint8_t(v));
  s.ok = s.palette.size() == 768;
  return s;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> DefaultPalette() {
  return std::vector<uint8_t>(&kMode13Palette[0][0], &kMode13Palette[0][0] + 768);
}

// Runs the program with the title picture (none when bytes is empty), a
// snapshot on the title screen, Esc there and Esc in the menu.
GraphicsSnap RunTitle(const std::string& bytes, TempFolder& folder) {
  if (!bytes.empty()) folder.Write("news.gif", bytes);
  RunResult r = RunHeadless(folder, "snap:title Esc Esc", {folder.path()});  // named: it may hold no file
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadGraphicsSnap(folder, "title");
}

TEST(TitlePicture, WithoutAPictureTheScreenIsBlankAndTheMenuFollows) {
  TempFolder folder;
  GraphicsSnap s = RunTitle("", folder);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.pixels, std::vector<uint8_t>(64000, 0));
  EXPECT_EQ(s.palette, DefaultPalette());
}

TEST(TitlePicture, APictureWithALocalColourTableLeavesTheScreenBlank) {
  GifPicture p = MakePicture(50, 40, [](int x, int y) { return 1 + (x ^ y) % 4; });
  p.localColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  TempFolder folder;
  GraphicsSnap s = RunTitle(WriteGif(p), folder);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.pixels, std::vector<uint8_t>(64000, 0));
  EXPECT_EQ(s.palette, DefaultPalette());
}

#ifdef BCNEWS_MAKE_TITLE
TEST(TitlePicture, TheBundledPictureIsTheGeneratorsOutput) {
  TempFolder folder;
  std::string command = std::string(BCNEWS_MAKE_TITLE) + " '" + folder.path() + "/news.gif'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string made = folder.Read("news.gif");
  EXPECT_FALSE(made.empty());
  EXPECT_EQ(made, Slurp(IssueFolder() + "/news.gif"));
}
#endif

#if BCNEWS_HAVE_GIF_REFERENCE

// The screen the title should show for a file: the first image's pixels at
// its position, clipped to the screen; the file's colours in 6 bits, the mode's
// default palette for the entries beyond them.
GraphicsSnap ExpectedScreen(const std::string& path) {
  GraphicsSnap e;
  ReferenceImage ref;
  if (!ReadWithReference(path, &ref)) return e;
  e.ok = true;
  e.pixels.assign(64000, 0);
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      int sx = ref.left + x, sy = ref.top + y;
      if (sx < 320 && sy < 200) e.pixels[size_t(sy) * 320 + sx] = ref.pixels[size_t(y) * ref.width + x];
    }
  e.palette = DefaultPalette();
  for (size_t i = 0; i < ref.globalColours.size(); ++i) {
    e.palette[i * 3] = ref.globalColours[i].r >> 2;
    e.palette[i * 3 + 1] = ref.globalColours[i].g >> 2;
    e.palette[i * 3 + 2] = ref.globalColours[i].b >> 2;
  }
  return e;
}

TEST(TitlePicture, ShowsThePictureAsAnIndependentDecoderReadsIt) {
  GifPicture small = MakePicture(60, 40, [](int x, int y) { return (x + 2 * y) % 16; });
  small.globalColours.resize(16);
  small.globalColours[5] = Rgb{255, 128, 3};
  small.left = 20, small.top = 30;
  GifPicture large = MakePicture(400, 300, [](int x, int y) { return (x / 3 + y / 5) % 256; });
  large.interlaced = true;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the bundled issue's picture", Slurp(IssueFolder() + "/news.gif")},
      {"a small picture with 16 colours at 20,30", WriteGif(small)},
      {"an interlaced picture larger than the screen", WriteGif(large)},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    TempFolder folder;
    GraphicsSnap shown = RunTitle(c.bytes, folder);
    GraphicsSnap expected = ExpectedScreen(folder.path() + "/news.gif");
    ASSERT_TRUE(shown.ok) << c.what;
    ASSERT_TRUE(expected.ok) << c.what;
    EXPECT_EQ(shown.pixels, expected.pixels) << c.what;
    EXPECT_EQ(shown.palette, expected.palette) << c.what;
  }
}

#endif

}  // namespace
