// Conformance: GIF pictures made by others, with the outputs their authors
// expect, and an independent decoder. Every picture the loader accepts must
// give the expected indices and colours of its first image; every picture it
// refuses must be refused for the reason this table names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tables/vga.h"
#include "tests/gif/gif_testing.h"
#if BCNEWS_HAVE_GIF_REFERENCE
#include "tests/gif/gifreference.h"
#endif

namespace fs = std::filesystem;

namespace {

const std::string kPictures = BCNEWS_SOURCE_DIR "/../shared/testdata/gif";

// The pictures the loader refuses, by path under the folder, and why.
const std::map<std::string, int16_t> kRefused = {
    {"wuffs/animated-red-blue.gif", kGifUnsupported},                       // a local colour table
    {"wuffs/artificial-gif/empty-palette.gif", kGifUnsupported},            // a local colour table
    {"wuffs/artificial-gif/no-frames.gif", kGifUnsupported},                // the trailer before any image
    {"wuffs/artificial-gif/pixel-data-too-much-bad-lzw.gif", kGifBadData},  // a code above the next free code
    {"wuffs/artificial-gif/zero-width-frame.gif", kGifBadData},             // an image of width 0
    {"wuffs/hippopotamus.interlaced.truncated.gif", kGifDataEnded},         // the file ends inside the image data
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> Pictures() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(kPictures))
    if (e.is_regular_file() && e.path().extension() == ".gif") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The first image's size and position, and how many images the file holds,
// from a walk over its blocks.
struct Descriptor {
  int left = 0, top = 0, width = 0, height = 0;
  int images = 0;
};

Descriptor WalkBlocks(const std::string& gif) {
  Descriptor d;
  auto byte = [&](size_t i) { return i < gif.size() ? uint8_t(gif[i]) : 0; };
  auto word = [&](size_t i) { return byte(i) | byte(i + 1) << 8; };
  auto skipSubBlocks = [&](size_t i) {
    while (i < gif.size() && byte(i)) i += byte(i) + 1;
    return i + 1;
  };
  size_t i = 13;
  if (byte(10) & 0x80) i += size_t(3) << ((byte(10) & 7) + 1);
  while (i < gif.size()) {
    if (byte(i) == 0x21) {
      i = skipSubBlocks(i + 2);
    } else if (byte(i) == 0x2C) {
      if (d.images++ == 0) d = Descriptor{word(i + 1), word(i + 3), word(i + 5), word(i + 7), 1};
      size_t at = i + 10;
      if (byte(i + 9) & 0x80) at += size_t(3) << ((byte(i + 9) & 7) + 1);
      i = skipSubBlocks(at + 1);
    } else {
      break;
    }
  }
  return d;
}

// What the pictures' authors expect of the first image: indices, colours.
// The RGB dumps show every image of the file drawn in turn, so they are the
// first image's only when it is the file's one image.
struct Expected {
  std::vector<uint8_t> indices;  // width * height, or empty
  std::vector<uint8_t> rgb;      // width * height * 3, or empty
  std::vector<uint8_t> palette;  // r, g, b per entry (8 bits), or empty
};

Expected ExpectedOutputs(const fs::path& gif, int images) {
  Expected e;
  fs::path stem = gif;
  stem.replace_extension();
  if (images == 1 && fs::exists(stem.string() + ".rgb")) {
    std::string s = Slurp(stem.string() + ".rgb");
    e.rgb.assign(s.begin(), s.end());
  }
  for (const std::string& name : {stem.string() + ".indexes", stem.string() + "-frame-000.indexes"})
    if (e.indices.empty() && fs::exists(name)) {
      std::string s = Slurp(name);
      e.indices.assign(s.begin(), s.end());
    }
  if (fs::exists(stem.string() + ".palette")) {
    std::string s = Slurp(stem.string() + ".palette");  // b, g, r, a per entry
    for (size_t i = 0; i + 3 < s.size(); i += 4) {
      e.palette.push_back(uint8_t(s[i + 2]));
      e.palette.push_back(uint8_t(s[i + 1]));
      e.palette.push_back(uint8_t(s[i]));
    }
  }
  return e;
}

// Shows the picture with its first image moved to the screen's top-left.
Shown ShowAtCorner(const fs::path& path, const Descriptor& d) {
  StartGraphicsPc();
  ShowArgs a;
  a.xOffset = int16_t(-d.left);
  a.yOffset = int16_t(-d.top);
  return ShowFile(path.string(), a);
}

TEST(GifConformance, PicturesByOthersGiveTheirExpectedPixelsOrAreRefusedForTheirReason) {
  if (!fs::is_directory(kPictures)) GTEST_SKIP() << "no shared test pictures here";
  int accepted = 0, checked = 0;
  for (const fs::path& path : Pictures()) {
    std::string name = fs::relative(path, kPictures).generic_string();
    std::string bytes = Slurp(path);
    Descriptor d = WalkBlocks(bytes);
    Shown s = ShowAtCorner(path, d);
    auto refused = kRefused.find(name);
    if (refused != kRefused.end()) {
      EXPECT_EQ(s.result, -1) << name;
      EXPECT_EQ(s.error, refused->second) << name;
      if (s.error == kGifUnsupported) {
        EXPECT_EQ(std::memcmp(PcPalette(), kMode13Palette, sizeof kMode13Palette), 0) << name << ": palette untouched";
        EXPECT_EQ(ScreenRect(0, 0, 320, 200), std::vector<uint8_t>(64000, 0)) << name << ": nothing drawn";
      }
      continue;
    }
    EXPECT_EQ(s.result, 0) << name << " error " << s.error;
    if (s.result != 0) continue;
    ++accepted;
    Expected e = ExpectedOutputs(path, d.images);
    int w = std::min(d.width, 320), h = std::min(d.height, 200);
    const uint8_t* palette = PcPalette();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t at = size_t(y) * d.width + x;
        uint8_t index = ScreenPixel(x, y);
        if (!e.indices.empty()) {
          ASSERT_EQ(index, e.indices[at]) << name << " at " << x << "," << y;
        }
        for (size_t c = 0; c < 3 && !e.rgb.empty(); ++c) {
          ASSERT_EQ(palette[index * 3 + c], e.rgb[at * 3 + c] >> 2) << name << " at " << x << "," << y;
        }
      }
    for (size_t i = 0; i < std::min<size_t>(e.palette.size(), 768); ++i)
      ASSERT_EQ(palette[i], e.palette[i] >> 2) << name << " palette byte " << i;
    if (!e.indices.empty() || !e.rgb.empty()) ++checked;
  }
  EXPECT_GT(accepted, 20);
  EXPECT_GE(checked, 10);  // the expected outputs were found
}

#if BCNEWS_HAVE_GIF_REFERENCE

// Every accepted picture's visible part agrees with the independent decoder,
// index for index, and its palette with the file's colours in 6 bits.
TEST(GifConformance, AcceptedPicturesAgreeWithTheReferenceDecoder) {
  if (!fs::is_directory(kPictures)) GTEST_SKIP() << "no shared test pictures here";
  for (const fs::path& path : Pictures()) {
    std::string name = fs::relative(path, kPictures).generic_string();
    ReferenceImage ref;
    if (kRefused.count(name) || !ReadWithReference(path.string(), &ref)) continue;
    Descriptor d{ref.left, ref.top, ref.width, ref.height};
    Shown s = ShowAtCorner(path, d);
    ASSERT_EQ(s.result, 0) << name;
    for (int y = 0; y < std::min(ref.height, 200); ++y) {
      if (!ref.rowDone[size_t(y)]) continue;
      for (int x = 0; x < std::min(ref.width, 320); ++x)
        ASSERT_EQ(ScreenPixel(x, y), ref.pixels[size_t(y) * ref.width + x]) << name << " at " << x << "," << y;
    }
    for (size_t i = 0; i < ref.globalColours.size(); ++i) {
      const Rgb& c = ref.globalColours[i];
      const uint8_t* p = PcPalette() + i * 3;
      ASSERT_EQ(p[0], c.r >> 2) << name << " entry " << i;
      ASSERT_EQ(p[1], c.g >> 2) << name << " entry " << i;
      ASSERT_EQ(p[2], c.b >> 2) << name << " entry " << i;
    }
  }
}

// The writer's streams read by the independent decoder give back their
// pixels: the odd streams that the decoder tests use are valid GIF.
TEST(GifConformance, TheWritersStreamsAreReadByTheReferenceDecoder) {
  LzwOptions noClear;
  noClear.clearFirst = false;
  LzwOptions full;
  full.clearWhenFull = false;
  LzwOptions clears;
  clears.clearBefore = {1, 2, 700, 701, 9000};
  struct Case {
    const char* what;
    int minCodeSize;
    LzwOptions lzw;
    bool interlaced;
    size_t blockSize;
  } cases[] = {
      {"plain", 8, {}, false, 255},          {"no clear code first", 8, noClear, false, 255},
      {"a full table", 8, full, false, 255}, {"clear codes mid-stream", 8, clears, false, 255},
      {"interlaced", 8, {}, true, 100},      {"m = 2, one-byte blocks", 2, full, false, 1},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    GifPicture p = MakePicture(160, 90, [](int, int) { return 0; });
    p.pixels = NoisePixels(160 * 90, 21, 1 << c.minCodeSize);
    for (size_t i = 0; i < 2000; ++i) p.pixels[i * 5] = 1;
    p.minCodeSize = c.minCodeSize;
    p.lzw = c.lzw;
    p.interlaced = c.interlaced;
    p.blockSize = c.blockSize;
    folder.Write("w.gif", WriteGif(p));
    ReferenceImage ref;
    ASSERT_TRUE(ReadWithReference(folder.path() + "/w.gif", &ref)) << c.what << ": " << ref.error;
    EXPECT_TRUE(ref.complete) << c.what << ": " << ref.error;
    EXPECT_EQ(ref.pixels, p.pixels) << c.what;
  }
}

// Clear codes in a row, as some encoders send them: each resets the table,
// and the end code right after one ends the image. The loader places what
// the independent decoder decodes, row for row, and nothing else.
TEST(GifConformance, ClearCodesInARowDecodeAsTheReferenceDecoderReadsThem) {
  struct Case {
    const char* what;
    int width, height, values;
    size_t pixels;  // how many of the picture's pixels the stream carries
    LzwOptions lzw;
  };
  auto clearsAt = [](std::vector<size_t> at, int repeats = 1) {
    LzwOptions o;
    o.clearBefore = std::move(at);
    o.clearRepeats = repeats;
    return o;
  };
  std::vector<size_t> everyPixel(60 * 20);
  for (size_t i = 0; i < everyPixel.size(); ++i) everyPixel[i] = i;
  const Case cases[] = {
      {"two clear codes first", 60, 20, 8, 1200, clearsAt({}, 2)},
      {"a clear code before every code", 60, 20, 8, 1200, clearsAt(everyPixel)},
      {"three clear codes before every code", 60, 20, 256, 1200, clearsAt(everyPixel, 3)},
      {"a clear code then the end code, after the last pixel", 60, 20, 8, 1200, clearsAt({1200})},
      {"a clear code then the end code, in mid-image", 60, 20, 8, 60 * 7 + 13, clearsAt({60 * 7 + 13})},
      {"clear codes at the 4096-entry boundary", 320, 200, 256, 64000, {}},
      {"two clear codes at the 4096-entry boundary", 320, 200, 256, 64000, clearsAt({}, 2)},
      {"two clear codes at the boundary, m = 2", 320, 200, 4, 64000, clearsAt({}, 2)},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    GifPicture p = MakePicture(c.width, c.height, [](int, int) { return 0; });
    p.pixels = NoisePixels(c.pixels, 17, c.values);
    p.minCodeSize = c.values == 4 ? 2 : 8;
    p.lzw = c.lzw;
    folder.Write("w.gif", WriteGif(p));
    ReferenceImage ref;
    ASSERT_TRUE(ReadWithReference(folder.path() + "/w.gif", &ref)) << c.what << ": " << ref.error;
    EXPECT_EQ(ref.complete, c.pixels == size_t(c.width) * c.height) << c.what;
    StartGraphicsPc();
    Shown s = ShowFile(folder.path() + "/w.gif");
    EXPECT_EQ(s.result, 0) << c.what << " error " << s.error;
    for (int y = 0; y < c.height; ++y) {
      std::vector<uint8_t> row(size_t(c.width), 0);
      if (ref.rowDone[size_t(y)]) row.assign(ref.pixels.begin() + y * c.width, ref.pixels.begin() + (y + 1) * c.width);
      ASSERT_EQ(ScreenRect(0, y, c.width, 1), row) << c.what << " row " << y;
    }
    EXPECT_TRUE(ref.rowDone[size_t(c.pixels / c.width) - 1]) << c.what << ": the reference decoded the rows";
  }
}

#endif

}  // namespace
