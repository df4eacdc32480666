// The LZW decoder: codes and their widths, clear and end codes, the full
// table, refused streams, the image data's sub-blocks and refills.
#include <gtest/gtest.h>

#include "gif/giflzw.h"
#include "tests/gif/gif_testing.h"

namespace {

// A picture of width x height pixels at the screen's top-left corner, with a
// 4-entry table (minimum code size 2) and its data given as raw codes.
GifPicture RawPicture(int width, int height, std::vector<uint16_t> codes, int minCodeSize = 2) {
  GifPicture p;
  p.width = uint16_t(width), p.height = uint16_t(height);
  p.globalColours.assign(4, Rgb{10, 20, 30});
  p.minCodeSize = minCodeSize;
  p.rawCodes = std::move(codes);
  return p;
}

constexpr uint16_t kClear = 4, kEnd = 5;  // with minimum code size 2; the first free code is 6

struct CodeCase {
  const char* what;
  int width, height;
  std::vector<uint16_t> codes;
  int16_t result, error;
  std::vector<uint8_t> screen;  // the picture's rectangle afterwards
};

TEST(GifLzw, DecodesCodeListsAsTheFormatDefines) {
  const CodeCase cases[] = {
      {"roots", 4, 1, {kClear, 0, 1, 2, 3, kEnd}, 0, 0, {0, 1, 2, 3}},
      {"a table entry", 4, 1, {kClear, 1, 2, 6, kEnd}, 0, 0, {1, 2, 1, 2}},
      {"a code equal to the next free code", 3, 1, {kClear, 1, 6, kEnd}, 0, 0, {1, 1, 1}},
      {"a chain of them", 6, 1, {kClear, 2, 6, 7, kEnd}, 0, 0, {2, 2, 2, 2, 2, 2}},
      // After a clear code the next code is one pixel and makes no entry; the
      // one after it makes the entry at the first free code: 6 = 3 0.
      {"a clear code mid-stream", 6, 1, {kClear, 1, 2, kClear, 3, 0, 6, kEnd}, 0, 0, {1, 2, 3, 0, 3, 0}},
      // Clear codes in a row each reset the table; the end code right after
      // a clear code ends the image, its partly filled row not placed.
      {"clear codes in a row first", 4, 1, {kClear, kClear, 1, 2, 6, kEnd}, 0, 0, {1, 2, 1, 2}},
      {"clear codes in a row mid-stream",
       6,
       1,
       {kClear, 1, 2, kClear, kClear, kClear, 3, 0, 6, kEnd},
       0,
       0,
       {1, 2, 3, 0, 3, 0}},
      {"entries after clear codes in a row", 6, 1, {kClear, kClear, kClear, 1, 6, 7, kEnd}, 0, 0, {1, 1, 1, 1, 1, 1}},
      {"a clear code then the end code", 2, 2, {kClear, 1, 2, 3, kClear, kEnd, 0, 0}, 0, 0, {1, 2, 0, 0}},
      {"clear codes then no root", 2, 1, {kClear, kClear, 6, kEnd}, -1, kGifBadData, {0, 0}},
      // Without a clear code first, the first code starts the table as after one.
      {"no clear code first", 4, 1, {1, 2, 6, kEnd}, 0, 0, {1, 2, 1, 2}},
      {"an end code first", 2, 1, {kEnd}, 0, 0, {0, 0}},
      {"a code above the next free code", 4, 1, {kClear, 1, 7, kEnd}, -1, kGifBadData, {0, 0, 0, 0}},
      {"no root after a clear code", 2, 1, {kClear, 6, kEnd}, -1, kGifBadData, {0, 0}},
      {"no root first", 2, 1, {6, kEnd}, -1, kGifBadData, {0, 0}},
      // A row that is only partly filled at the end code is not placed; rows
      // placed before a failure stay.
      {"a partial last row", 2, 2, {kClear, 1, 2, 3, kEnd}, 0, 0, {1, 2, 0, 0}},
      {"a failure after a row", 2, 2, {kClear, 1, 2, 3, 9}, -1, kGifBadData, {1, 2, 0, 0}},  // 4 bits from entry 7 on
  };
  for (const CodeCase& c : cases) {
    StartGraphicsPc();
    Shown s = ShowBytes(WriteGif(RawPicture(c.width, c.height, c.codes)));
    EXPECT_EQ(s.result, c.result) << c.what;
    EXPECT_EQ(s.error, c.error) << c.what;
    EXPECT_EQ(ScreenRect(0, 0, c.width, c.height), c.screen) << c.what;
  }
}

// With minimum code sizes of 8 and more, root codes stand for their low 8
// bits, in every string they begin.
TEST(GifLzw, RootCodesAbove255StandForTheirLow8Bits) {
  struct Case {
    int minCodeSize;
    std::vector<uint16_t> codes;
    std::vector<uint8_t> screen;
  } cases[] = {
      {8, {256, 256, 0xAB, 258, 259, 260, 261, 257}, std::vector<uint8_t>(15, 0xAB)},
      {9, {512, 0x1F0, 514, 515, 516, 517, 513}, std::vector<uint8_t>(15, 0xF0)},
      {11, {2048, 0x7AB, 2050, 2051, 2049}, std::vector<uint8_t>(6, 0xAB)},
  };
  for (const Case& c : cases) {
    StartGraphicsPc();
    int width = int(c.screen.size());
    Shown s = ShowBytes(WriteGif(RawPicture(width, 1, c.codes, c.minCodeSize)));
    EXPECT_EQ(s.result, 0) << c.minCodeSize;
    EXPECT_EQ(ScreenRect(0, 0, width, 1), c.screen) << c.minCodeSize << " " << c.codes[1];
  }
}

// A plain model of the decoder, strings as vectors: the pixels a code list
// stands for, up to the end code.
std::vector<uint8_t> ModelDecode(const std::vector<uint16_t>& codes, int m) {
  const unsigned clear = 1u << m, end = clear + 1, firstFree = clear + 2;
  std::vector<std::vector<uint8_t>> table(4096);
  for (unsigned r = 0; r < firstFree; ++r) table[r] = {uint8_t(r)};
  unsigned nextFree = firstFree, previous = 0;
  bool afresh = true;
  std::vector<uint8_t> out;
  for (unsigned c : codes) {
    if (c == clear) {
      nextFree = firstFree;
      afresh = true;
      continue;
    }
    if (c == end) break;
    if (afresh) {
      out.push_back(uint8_t(c));
      previous = c;
      afresh = false;
      continue;
    }
    std::vector<uint8_t> string = c < nextFree ? table[c] : table[previous];
    if (c == nextFree) string.push_back(table[previous][0]);
    out.insert(out.end(), string.begin(), string.end());
    if (nextFree < 4096) {
      table[nextFree] = table[previous];
      table[nextFree++].push_back(string[0]);
    }
    previous = c;
  }
  return out;
}

// A random valid code list of at least pixels pixels: roots, table entries,
// the next free code, clear codes (now and then several in a row) when
// clears is set (else the table fills and stays full); then the end code.
std::vector<uint16_t> RandomCodes(int m, size_t pixels, bool clears, unsigned seed) {
  const unsigned clear = 1u << m, firstFree = clear + 2;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  std::vector<size_t> length(4096, 1);  // each code's string length
  std::vector<uint16_t> codes;
  unsigned nextFree = firstFree, previous = 0;
  bool afresh = true;
  if (next(2) == 0) codes.push_back(uint16_t(clear));
  for (size_t produced = 0; produced < pixels;) {
    unsigned c;
    if (afresh) {
      if (clears && next(8) == 0) {
        codes.push_back(uint16_t(clear));
        continue;
      }
      c = next(clear);
      afresh = false;
    } else {
      unsigned pick = next(100);
      if (clears && pick < 2) {
        codes.push_back(uint16_t(clear));
        nextFree = firstFree;
        afresh = true;
        continue;
      }
      if (pick < 40) c = next(clear);
      else if (pick < 50 && nextFree < 4096) c = nextFree;
      else c = nextFree > firstFree ? firstFree + next(nextFree - firstFree) : next(clear);
      if (nextFree < 4096) length[nextFree++] = length[previous] + 1;
    }
    codes.push_back(uint16_t(c));
    produced += length[c];
    previous = c;
  }
  codes.push_back(uint16_t(clear + 1));
  return codes;
}

TEST(GifLzw, AgreesWithAPlainModelOnRandomCodeLists) {
  unsigned seed = 1;
  for (int m : {2, 3, 5, 7, 8, 9, 11}) {
    for (int round = 0; round < 4; ++round, ++seed) {
      const bool clears = round % 2 == 0;
      std::vector<uint16_t> codes = RandomCodes(m, clears ? 3000 + 2000 * round : 40000, clears, seed);
      if (!clears) {
        ASSERT_GT(codes.size(), 4200u) << "the table fills and stays full";
      }
      std::vector<uint8_t> pixels = ModelDecode(codes, m);
      const int width = 37 + 50 * round;
      const int rows = std::min<int>(int(pixels.size()) / width, 199);
      GifPicture p = RawPicture(width, rows + 1, codes, m);
      p.blockSize = 1 + seed * 37 % 255;
      StartGraphicsPc();
      Shown s = ShowBytes(WriteGif(p));
      EXPECT_EQ(s.result, 0) << "m " << m << " round " << round;
      pixels.resize(size_t(rows) * width);
      ASSERT_EQ(ScreenRect(0, 0, width, rows), pixels) << "m " << m << " round " << round;
    }
  }
}

TEST(GifLzw, RefusesMinimumCodeSizesOutside2To11BeforeAnyPixel) {
  for (int m : {0, 1, 12, 255}) {
    StartGraphicsPc();
    GifPicture p = RawPicture(2, 1, {1, 1, 3}, 2);
    std::string bytes = WriteGif(p);
    bytes[13 + 12 + 10] = char(m);  // the minimum code size after the 4-entry table and the descriptor
    Shown s = ShowBytes(bytes);
    EXPECT_EQ(s.error, kGifBadData) << m;
    EXPECT_EQ(ScreenPixel(0, 0), 0) << m;
  }
  // 11 is the largest: clear code 2048, roots up to 2047 give their low 8 bits.
  StartGraphicsPc();
  Shown s = ShowBytes(WriteGif(RawPicture(3, 1, {2048, 0x123, 7, 2050, 2049}, 11)));
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(ScreenRect(0, 0, 3, 1), (std::vector<uint8_t>{0x23, 7, 0x23}));
}

TEST(GifLzw, RefusesAnImageOfWidthZero) {
  StartGraphicsPc();
  GifPicture p = RawPicture(0, 5, {kClear, 1, kEnd});
  Shown s = ShowBytes(WriteGif(p));
  EXPECT_EQ(s.result, -1);
  EXPECT_EQ(s.error, kGifBadData);
}

// Round trips of pictures through the writer's encoder, with streams of
// every odd kind the encoder can make.
struct StreamCase {
  const char* what;
  int minCodeSize, values;
  LzwOptions lzw;
  size_t blockSize;
};

TEST(GifLzw, DecodesEveryKindOfStreamTheEncoderMakes) {
  LzwOptions noClear;
  noClear.clearFirst = false;
  LzwOptions full;
  full.clearWhenFull = false;
  LzwOptions midClears;
  midClears.clearBefore = {1, 2, 3, 500, 501, 20000, 63999};
  const StreamCase cases[] = {
      {"plain, m = 8", 8, 256, {}, 255},
      {"no clear code first", 8, 256, noClear, 255},
      {"a full table kept to the end", 8, 256, full, 255},
      {"clear codes mid-stream", 8, 256, midClears, 255},
      {"one-byte sub-blocks", 8, 256, {}, 1},
      {"odd sub-blocks", 5, 32, full, 7},
      {"m = 2", 2, 4, {}, 254},
      {"m = 3 with a full table", 3, 8, full, 255},
  };
  for (const StreamCase& c : cases) {
    StartGraphicsPc();
    GifPicture p = MakePicture(320, 200, [](int, int) { return 0; });
    p.pixels = NoisePixels(320 * 200, 7, c.values);
    for (size_t i = 0; i < 3000; ++i) p.pixels[i * 7 % p.pixels.size()] = 1;  // some runs too
    p.minCodeSize = c.minCodeSize;
    p.lzw = c.lzw;
    p.blockSize = c.blockSize;
    Shown s = ShowBytes(WriteGif(p));
    EXPECT_EQ(s.result, 0) << c.what;
    EXPECT_EQ(ScreenRect(0, 0, 320, 200), p.pixels) << c.what;
  }
}

// With m = 8 the width is 9 bits up to the code that makes entry 511, then
// 10, 11 and 12 bits; the table stops at 4096 entries and stays at 12 bits.
TEST(GifLzw, TheCodeWidthGrowsAt512And2048AndStaysAt12WhenTheTableIsFull) {
  std::vector<uint8_t> pixels = NoisePixels(20000, 3);
  LzwOptions full;
  full.clearWhenFull = false;
  std::vector<LzwCode> codes = EncodeLzw(pixels, 8, full);
  // Codes 0 (clear) and 1 (first root) make no entry; code k >= 2 makes entry 256 + k.
  ASSERT_GT(codes.size(), 4000u);
  EXPECT_EQ(codes[255].width, 9);  // makes entry 511: the next free code is 512
  EXPECT_EQ(codes[256].width, 10);
  EXPECT_EQ(codes[767].width, 10);  // makes entry 1023
  EXPECT_EQ(codes[768].width, 11);
  EXPECT_EQ(codes[1791].width, 11);  // makes entry 2047
  EXPECT_EQ(codes[1792].width, 12);
  EXPECT_EQ(codes.back().width, 12);
  StartGraphicsPc();
  GifPicture p = MakePicture(200, 100, [](int, int) { return 0; });
  p.pixels = pixels;
  p.minCodeSize = 8;
  p.lzw = full;
  ASSERT_EQ(ShowBytes(WriteGif(p)).result, 0);
  EXPECT_EQ(ScreenRect(0, 0, 200, 100), pixels);
}

TEST(GifLzw, DataThatEndsEarlyFails) {
  GifPicture p = MakePicture(100, 50, [](int x, int y) { return (x * y) % 7; });
  p.pixels = NoisePixels(5000, 11, 16);
  std::string whole = WriteGif(p);
  // Cut inside the image data: the rows decoded before stay on the screen.
  StartGraphicsPc();
  Shown s = ShowBytes(whole.substr(0, whole.size() / 2));
  EXPECT_EQ(s.result, -1);
  EXPECT_EQ(s.error, kGifDataEnded);
  EXPECT_EQ(ScreenRect(0, 0, 100, 5), std::vector<uint8_t>(p.pixels.begin(), p.pixels.begin() + 500));
  // The file ends right after the last data byte, before the end code's
  // sub-block terminator: the end code is still found.
  StartGraphicsPc();
  std::string noTerminator = whole.substr(0, whole.size() - 2);
  EXPECT_EQ(ShowBytes(noTerminator).result, 0);
}

TEST(GifLzw, TheTerminatorWithoutAnEndCodeEndsTheImageData) {
  for (bool complete : {true, false}) {
    StartGraphicsPc();
    GifPicture p = MakePicture(20, 10, [](int x, int y) { return x + y; });
    if (!complete) p.pixels.resize(150);
    p.height = 10;
    p.lzw.endCode = false;
    std::string bytes = WriteGif(p);
    // Whatever follows the terminator is not read as image data.
    bytes += std::string(300, '\xFF');
    Shown s = ShowBytes(bytes);
    EXPECT_EQ(s.result, complete ? 0 : -1) << complete;
    EXPECT_EQ(s.error, complete ? 0 : kGifDataEnded) << complete;
    EXPECT_EQ(ScreenPixel(9, 6), 15);
    EXPECT_EQ(ScreenPixel(19, 9), complete ? 28 : 0);
  }
}

// A comment extension of exactly total bytes (3 or more, not 4).
std::string Padding(size_t total) {
  std::vector<std::string> blocks;
  for (size_t left = total - 3; left > 0;) {
    size_t n = std::min<size_t>(255, left - 1);
    if (left - (n + 1) == 1) --n;  // a block needs two bytes at least
    blocks.push_back(std::string(n, 'c'));
    left -= n + 1;
  }
  return Extension(0xFE, blocks);
}

// Where the minimum code size lies in a MakePicture file without blocks
// before its image: after the header, the 256 colours and the descriptor.
constexpr size_t kMinimumCodeSizeAt = 13 + 768 + 10;

// The image data may begin anywhere in the first 8192 bytes, and sub-blocks
// straddle every later refill of the read buffer.
TEST(GifLzw, ReadsImageDataAcrossTheReadBuffersEnd) {
  GifPicture p = MakePicture(320, 200, [](int, int) { return 0; });
  p.pixels = NoisePixels(320 * 200, 5);
  for (size_t dataAt : {8192 - 769, 8192 - 768, 8192 - 255, 8192 - 254, 8192 - 100, 8192 - 2, 8192 - 1, 8192}) {
    p.blocksBefore = Padding(dataAt - kMinimumCodeSizeAt);
    std::string bytes = WriteGif(p);
    ASSERT_EQ(bytes[dataAt], 8) << "the minimum code size lies at " << dataAt;
    StartGraphicsPc();
    Shown s = ShowBytes(bytes);
    EXPECT_EQ(s.result, 0) << dataAt;
    EXPECT_EQ(ScreenRect(0, 0, 320, 200), p.pixels) << dataAt;
  }
}

// ---------------------------------------------------------------------------
// The ways of placing strings against each other, on a screen memory in a
// pattern: the outcomes must be equal in every byte, and no byte written
// outside the window and the image's rows.

// The screen memory in a pattern, so that a byte written where it must not
// be shows: PatternByte(i) at byte i.
uint8_t PatternByte(size_t i) { return uint8_t(i * 7 + 3); }

void FillScreenPattern() {
  uint8_t* m = PcGraphicsMemory();
  for (size_t i = 0; i < kGraphicsBytes; ++i) m[i] = PatternByte(i);
}

struct Outcome {
  Shown shown;
  std::vector<uint8_t> memory;  // the whole screen memory afterwards
  std::vector<uint8_t> planes;  // the planar layouts' memory, which layout 1 leaves alone
};

// The way is forced after the PC's reset, which sets the decoder back to
// choosing its own ways.
Outcome ShowOnPattern(const std::string& bytes, const ShowArgs& a, gif::LzwWay way = gif::kChosenWay) {
  StartGraphicsPc();
  gif::ForceLzwWay(way);
  FillScreenPattern();
  Outcome o;
  o.shown = ShowBytes(bytes, a);
  o.memory.assign(PcGraphicsMemory(), PcGraphicsMemory() + kGraphicsBytes);
  for (int plane = 0; plane < 4; ++plane)
    o.planes.insert(o.planes.end(), PcGraphicsPlane(plane), PcGraphicsPlane(plane) + kGraphicsBytes);
  return o;
}

// The screen arguments for an image of width w at the top-left corner: the
// title screen's (rows 320 bytes apart), or rows w bytes apart, one after
// another, as many as fit.
ShowArgs ScreenFor(int w, bool rowsTouch, uint16_t base = 0) {
  ShowArgs a;
  a.base = base;
  if (rowsTouch) {
    a.pitch = uint16_t(w);
    a.maxX = int16_t(w - 1);
    a.maxY = int16_t(std::min<long>(32767, (long(kGraphicsBytes) - base) / w - 1));
  }
  a.x2 = int16_t(w - 1);
  a.y2 = a.maxY;
  return a;
}

// Two shows of one picture: the same result, error, planes and screen
// memory; one and other name them in the failures.
void ExpectSameOutcome(const Outcome& one, const Outcome& other, const std::string& what, const char* oneName,
                       const char* otherName) {
  EXPECT_EQ(one.shown.result, other.shown.result) << what;
  EXPECT_EQ(one.shown.error, other.shown.error) << what;
  EXPECT_TRUE(one.planes == other.planes) << what << ": the planes differ";
  for (size_t i = 0; i < kGraphicsBytes; ++i) {
    if (one.memory[i] != other.memory[i]) {
      ADD_FAILURE() << what << ": screen byte " << i << " is " << int(one.memory[i]) << " " << oneName << ", "
                    << int(other.memory[i]) << " " << otherName;
      break;
    }
  }
}

// The copy way against the line buffer's way: each forced for every table,
// the outcomes compared byte for byte over the whole screen memory.
Outcome ShowGoing(gif::LzwWay way, const std::string& bytes, const ShowArgs& a) {
  Outcome o = ShowOnPattern(bytes, a, way);
  gif::ForceLzwWay(gif::kChosenWay);
  return o;
}

// Shows the picture both ways (or the way chosen against the line buffer's
// way); the outcomes must be equal. Returns the first.
Outcome ExpectSameAsTheLine(const std::string& bytes, const ShowArgs& a, const std::string& what,
                            gif::LzwWay way = gif::kCopying) {
  Outcome other = ShowGoing(way, bytes, a);
  Outcome line = ShowGoing(gif::kInTheLine, bytes, a);
  ExpectSameOutcome(other, line, what, "one way", "the line buffer's");
  return other;
}

// The picture whole, cut short inside its image data, and ended early
// without its terminator (with or without the end code): compare shows it
// both ways, which must agree. Returns the outcome of the whole picture.
template <class Compare>
Outcome ExpectSameWholeCutAndEnded(GifPicture p, unsigned seed, int round, const std::string& what, Compare compare) {
  Outcome o = compare(WriteGif(p), what);
  std::string cut = WriteGif(p);
  cut.resize(cut.size() - 1 - seed * 31 % (cut.size() / 2));
  compare(cut, what + ", cut short");
  p.pixels.resize(p.pixels.size() - 1 - seed % (p.pixels.size() - 1));
  p.lzw.endCode = round % 2 == 0;
  compare(WriteGif(p), what + ", ended early");
  return o;
}

// Whether the screen memory holds the image's first rows pixels.
void ExpectRows(const Outcome& o, const ShowArgs& a, int w, const std::vector<uint8_t>& pixels, size_t rows,
                const std::string& what) {
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* row = o.memory.data() + a.base + y * a.pitch;
    ASSERT_TRUE(std::equal(row, row + w, pixels.begin() + long(y) * w)) << what << ": row " << y;
  }
}

// Pixels in runs, most of them long, now and then a stretch of noise: long
// strings, runs of one pixel again and again (codes equal to the next free
// code), strings that cross the rows' ends.
std::vector<uint8_t> RunPixels(size_t count, int values, unsigned seed) {
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  std::vector<uint8_t> out;
  while (out.size() < count) {
    size_t length = next(4) == 0 ? 1 + next(8) : 1 + next(700);
    bool noise = next(6) == 0;
    uint8_t colour = uint8_t(next(unsigned(values)));
    for (size_t i = 0; i < length && out.size() < count; ++i)
      out.push_back(noise ? uint8_t(next(unsigned(values))) : colour);
  }
  return out;
}

// The way chosen (the line buffer's, handing tables of long strings over to
// copying inside them) against the line buffer's way alone, on runs at
// widths up to the screen's, rows apart and touching.
TEST(GifLzw, TheWayChosenAgreesWithTheLineOnPicturesOfLongRuns) {
  unsigned seed = 11;
  for (int w : {1, 2, 7, 16, 17, 33, 100, 255, 319, 320}) {
    for (int round = 0; round < 6; ++round, ++seed) {
      const bool rowsTouch = round % 2 == 1;
      const int values = round < 2 ? 4 : round < 4 ? 16 : 256;
      const int h = std::min(200, 6000 / w + 3);
      GifPicture p = MakePicture(w, h, [](int, int) { return 0; });
      p.pixels = RunPixels(size_t(w) * h, values, seed);
      p.minCodeSize = values == 4 ? 2 : values == 16 ? 4 : 8;
      p.lzw.clearWhenFull = round % 3 != 2;  // else the table fills and stays full
      p.blockSize = 1 + seed * 53 % 255;
      std::string what = "width " + std::to_string(w) + " round " + std::to_string(round);
      const ShowArgs a = ScreenFor(w, rowsTouch);
      Outcome o = ExpectSameWholeCutAndEnded(p, seed, round, what,
                                             [&a](const std::string& bytes, const std::string& w) {
                                               return ExpectSameAsTheLine(bytes, a, w, gif::kChosenWay);
                                             });
      EXPECT_EQ(o.shown.result, 0) << what;
      ExpectRows(o, a, w, p.pixels, size_t(h), what);
    }
  }
}

// Random code lists with strings that cross the ends of short rows all the
// time, several at once, codes equal to the next free code among them,
// clear codes and a full table; rows apart and rows that touch. The way
// chosen and copying against the line buffer's way.
TEST(GifLzw, TheWayChosenAndCopyingAgreeWithAPlainModelOnRandomCodeListsInShortRows) {
  unsigned seed = 100;
  for (int w : {1, 2, 3, 5, 8, 13, 31}) {
    for (int round = 0; round < 4; ++round, ++seed) {
      const int m = round < 2 ? 2 : 8;
      const bool clears = round % 2 == 0;
      std::vector<uint16_t> codes = RandomCodes(m, clears ? 2500 : 30000, clears, seed);
      std::vector<uint8_t> pixels = ModelDecode(codes, m);
      const bool rowsTouch = (round + w) % 2 == 1;
      const ShowArgs a = ScreenFor(w, rowsTouch);
      const size_t rows = std::min<size_t>(pixels.size() / size_t(w), size_t(a.maxY) + 1);
      GifPicture p = RawPicture(w, int(rows) + 1, codes, m);
      p.blockSize = 1 + seed * 37 % 255;
      std::string what = "width " + std::to_string(w) + " round " + std::to_string(round);
      Outcome o = ExpectSameAsTheLine(WriteGif(p), a, what, gif::kChosenWay);
      EXPECT_EQ(o.shown.result, 0) << what;
      ExpectRows(o, a, w, pixels, rows, what);
      o = ExpectSameAsTheLine(WriteGif(p), a, what + ", copying");
      ExpectRows(o, a, w, pixels, rows, what + ", copying");
    }
  }
}

// A row that is not full when decoding ends keeps the bytes it had: at the
// end code, at the data's end, at a bad code; rows above it are placed.
TEST(GifLzw, ARowLeftUnfinishedKeepsItsBytes) {
  // Width 5: rows 0 and 1 full, row 2 holds two pixels.
  const std::vector<uint16_t> start = {kClear, 1, 2, 3, 6, 7, 8, 9, 0};  // 1 2 3 12 23 31 123 0
  struct Case {
    const char* what;
    std::vector<uint16_t> tail;
    int16_t error;
  } cases[] = {
      {"the end code", {kEnd}, 0},
      {"a bad code", {15}, kGifBadData},
      {"no more data", {}, kGifDataEnded},
  };
  for (bool rowsTouch : {false, true}) {
    for (const Case& c : cases) {
      std::vector<uint16_t> codes = start;
      codes.insert(codes.end(), c.tail.begin(), c.tail.end());
      GifPicture p = RawPicture(5, 4, codes);
      p.lzw.endCode = false;
      const ShowArgs a = ScreenFor(5, rowsTouch);
      std::string what = std::string(c.what) + (rowsTouch ? ", rows touching" : "");
      Outcome o = ExpectSameAsTheLine(WriteGif(p), a, what);
      EXPECT_EQ(o.shown.error, c.error) << what;
      ExpectRows(o, a, 5, {1, 2, 3, 1, 2, 2, 3, 3, 1, 1}, 2, what);
      for (size_t i = size_t(a.base) + 2 * a.pitch; i < kGraphicsBytes; ++i)
        ASSERT_EQ(o.memory[i], PatternByte(i)) << what << ": byte " << i;
    }
  }
}

// A string of one to three pixels that fills the image's last row, the end
// code after it and more data behind that in the sub-block: the row is
// placed as the string fills it, both ways, not left for the next code.
TEST(GifLzw, AShortStringThatFillsTheLastRowPlacesIt) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<uint16_t> codes;  // 1 2 3 12 23 122 ...
  } cases[] = {
      {"one pixel", 11, 1, {kClear, 1, 2, 3, 6, 7, 9, 0, kEnd}},
      {"two pixels", 7, 1, {kClear, 1, 2, 3, 6, 7, kEnd}},
      {"three pixels", 5, 2, {kClear, 1, 2, 3, 6, 7, 9, kEnd}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> codes = c.codes;
    codes.resize(codes.size() + 40, 0);
    GifPicture p = RawPicture(c.w, c.h, codes);
    p.lzw.endCode = false;
    for (bool rowsTouch : {false, true}) {
      const ShowArgs a = ScreenFor(c.w, rowsTouch);
      Outcome o = ExpectSameAsTheLine(WriteGif(p), a, c.what);
      EXPECT_EQ(o.shown.result, 0) << c.what;
      ExpectRows(o, a, c.w, ModelDecode(c.codes, 2), size_t(c.h), c.what);
    }
  }
}

// Where the image meets the ends: the screen memory's last byte, the
// window's bottom above the image's, rows of data below the image's bottom.
TEST(GifLzw, DecodingStaysInsideTheImageAndTheScreenMemory) {
  struct Case {
    const char* what;
    int w, h;
    ShowArgs a;
  };
  ShowArgs atTheEnd = ScreenFor(320, false, 65536 - 200 * 320);        // the last row ends at the last byte
  ShowArgs pastTheEnd = ScreenFor(320, false, 65536 - 200 * 320 + 1);  // one byte beyond
  ShowArgs touching = ScreenFor(256, true);                            // 256 rows of 256 bytes
  ShowArgs shortWindow = ScreenFor(100, false);
  shortWindow.y2 = 49;
  const Case cases[] = {
      {"the image ends at the screen memory's end", 320, 200, atTheEnd},
      {"the image ends beyond it", 320, 200, pastTheEnd},
      {"rows that touch fill the screen memory", 256, 256, touching},
      {"the window ends above the image's bottom", 100, 80, shortWindow},
  };
  for (const Case& c : cases) {
    GifPicture p = MakePicture(c.w, c.h, [](int, int) { return 0; });
    p.pixels = RunPixels(size_t(c.w) * c.h, 16, unsigned(c.w));
    Outcome o = ExpectSameAsTheLine(WriteGif(p), c.a, c.what, gif::kChosenWay);
    EXPECT_EQ(o.shown.result, 0) << c.what;
    const size_t rows = std::min<size_t>(size_t(c.h), size_t(c.a.y2) + 1);
    if (c.a.base + rows * c.a.pitch <= kGraphicsBytes) ExpectRows(o, c.a, c.w, p.pixels, rows, c.what);
  }
  // More rows of data than the image has: placed below it while the window
  // goes on.
  GifPicture p = MakePicture(50, 10, [](int, int) { return 0; });
  for (const LzwCode& c : EncodeLzw(RunPixels(50 * 30, 16, 5), 4)) p.rawCodes.push_back(c.value);
  p.minCodeSize = 4;
  ExpectSameAsTheLine(WriteGif(p), ScreenFor(50, false), "rows below the image", gif::kChosenWay);
}

// ---------------------------------------------------------------------------
// The copy way against the line buffer's way (ExpectSameAsTheLine).

// Long runs and noise at widths up to the widest image, in order and
// interlaced, clipped and not, the table cleared or kept full; whole, cut
// short and ended early.
TEST(GifLzw, CopyingAgreesWithTheLineOnPicturesOfLongRuns) {
  unsigned seed = 40;
  for (int w : {1, 2, 7, 8, 9, 16, 17, 100, 320, 472, 1536}) {
    for (int round = 0; round < 6; ++round, ++seed) {
      const int values = round < 2 ? 4 : round < 4 ? 16 : 256;
      const int h = std::min(120, 9000 / w + 3);
      GifPicture p = MakePicture(w, h, [](int, int) { return 0; });
      p.pixels = RunPixels(size_t(w) * h, values, seed);
      p.minCodeSize = values == 4 ? 2 : values == 16 ? 4 : 8;
      p.lzw.clearWhenFull = round % 3 != 2;
      p.interlaced = round % 2 == 1;
      p.blockSize = 1 + seed * 53 % 255;
      ShowArgs a = ScreenFor(std::min(w, 320), true);  // rows touch: the screen holds the most rows
      a.maxX = 319;
      if (round == 4) a.x1 = 3, a.x2 = int16_t(std::max(3, std::min(w, 320) - 4));  // clipped both sides
      std::string what = "width " + std::to_string(w) + " round " + std::to_string(round);
      Outcome o = ExpectSameWholeCutAndEnded(
          p, seed, round, what,
          [&a](const std::string& bytes, const std::string& w) { return ExpectSameAsTheLine(bytes, a, w); });
      EXPECT_EQ(o.shown.result, 0) << what;
    }
  }
}

// Where decoding ends inside a string: the window's bottom above the
// image's, an unfinished row at the end code, a bad code, the data's end;
// and rows of data below the image's bottom or after the last pass.
TEST(GifLzw, CopyingEndsWhereTheLineEnds) {
  const std::vector<uint16_t> start = {kClear, 1, 2, 3, 6, 7, 8, 9, 0};  // 1 2 3 12 23 31 123 0
  for (const std::vector<uint16_t>& tail : std::vector<std::vector<uint16_t>>{{kEnd}, {15}, {}}) {
    std::vector<uint16_t> codes = start;
    codes.insert(codes.end(), tail.begin(), tail.end());
    GifPicture p = RawPicture(5, 4, codes);
    p.lzw.endCode = false;
    ExpectSameAsTheLine(WriteGif(p), ScreenFor(5, true), "an unfinished row, tail of " + std::to_string(tail.size()));
  }
  GifPicture p = MakePicture(100, 80, [](int, int) { return 0; });
  p.pixels = RunPixels(100 * 80, 16, 9);
  ShowArgs shortWindow = ScreenFor(100, false);
  shortWindow.y2 = 49;
  ExpectSameAsTheLine(WriteGif(p), shortWindow, "the window ends above the image's bottom");
  for (bool interlaced : {false, true}) {
    GifPicture below = MakePicture(50, 10, [](int, int) { return 0; });
    for (const LzwCode& c : EncodeLzw(RunPixels(50 * 30, 16, 5), 4)) below.rawCodes.push_back(c.value);
    below.minCodeSize = 4;
    below.interlaced = interlaced;
    ExpectSameAsTheLine(WriteGif(below), ScreenFor(50, false), interlaced ? "rows after the last pass" : "rows below");
  }
}

// The way chosen per table: tables of short strings (noise) and of long
// ones (runs) in turn, each table going its own way and the row begun
// handed from one to the next, against the line buffer's way for all.
TEST(GifLzw, TheWayChosenPerTableAgreesWithTheLine) {
  unsigned seed = 7;
  for (int w : {37, 320, 700}) {
    for (bool interlaced : {false, true}) {
      const int h = 60;
      GifPicture p = MakePicture(w, h, [](int, int) { return 0; });
      p.pixels = RunPixels(size_t(w) * h, 256, seed++);
      const std::vector<uint8_t> noise = NoisePixels(size_t(w) * h, seed++, 256);
      for (size_t i = 0; i < p.pixels.size(); ++i)
        if (i / 1500 % 2 == 1) p.pixels[i] = noise[i];
      for (size_t at = 1500; at < p.pixels.size(); at += 1500) p.lzw.clearBefore.push_back(at);
      p.minCodeSize = 8;
      p.interlaced = interlaced;
      for (bool clipped : {false, true}) {
        ShowArgs a = ScreenFor(std::min(w, 320), false);
        if (clipped) a.x2 = int16_t(a.x2 - 1);
        std::string what = "width " + std::to_string(w) + (interlaced ? " interlaced" : "") +
                           (clipped ? " clipped" : "");
        Outcome o = ExpectSameAsTheLine(WriteGif(p), a, what, gif::kChosenWay);
        EXPECT_EQ(o.shown.result, 0) << what;
      }
    }
  }
}

// The line buffer's way hands a table whose first codes are long over to
// copying inside it: runs from the table's start (asked at its 16th code),
// noise and then runs (asked again later), and a table kept full with no
// clear code; the file cut inside the codes after the hand-over, too.
TEST(GifLzw, ATableHandedOverInsideItAgreesWithTheLine) {
  unsigned seed = 11;
  for (int w : {37, 320}) {
    for (int kind = 0; kind < 3; ++kind) {
      const int h = 150;
      GifPicture p = MakePicture(w, h, [](int, int) { return 0; });
      const size_t n = size_t(w) * h;
      p.pixels = RunPixels(n, kind == 2 ? 4 : 256, seed++);
      if (kind == 1) {
        const std::vector<uint8_t> noise = NoisePixels(n, seed++, 256);
        std::copy(noise.begin(), noise.begin() + 400, p.pixels.begin());
      }
      p.minCodeSize = 8;
      p.lzw.clearWhenFull = kind != 2;
      const std::string bytes = WriteGif(p);
      for (size_t cut : {size_t(0), size_t(300), size_t(900)}) {
        const std::string what = "width " + std::to_string(w) + " kind " + std::to_string(kind) + " cut " +
                                 std::to_string(cut);
        const std::string file = cut ? bytes.substr(0, bytes.size() * cut / 1000) : bytes;
        ExpectSameAsTheLine(file, ScreenFor(w, true), what, gif::kChosenWay);
      }
    }
  }
}

// Every way stops where the window's bottom ends decoding, however many rows
// it gathers before placing them: the data ends a few pixels after the
// bottom row, with no end code, and the call still succeeds, the rows below
// the window untouched.
TEST(GifLzw, EveryWayStopsAtTheWindowsBottomBeforeTheDataEnds) {
  unsigned seed = 21;
  for (int w : {5, 37, 320}) {
    for (bool runs : {false, true}) {
      const int h = 60, shown = 30;
      GifPicture p = MakePicture(w, h, [](int, int) { return 0; });
      const size_t n = size_t(w) * shown + 5;
      const std::vector<uint8_t> pixels = runs ? RunPixels(n, 16, seed++) : NoisePixels(n, seed++, 16);
      LzwOptions options;
      options.endCode = false;
      for (const LzwCode& c : EncodeLzw(pixels, 4, options)) p.rawCodes.push_back(c.value);
      p.minCodeSize = 4;
      ShowArgs a = ScreenFor(w, false);
      a.y2 = int16_t(shown - 1);
      for (gif::LzwWay way : {gif::kChosenWay, gif::kInTheLine, gif::kCopying}) {
        const std::string what = "width " + std::to_string(w) + (runs ? " runs" : " noise") + " way " +
                                 std::to_string(int(way));
        Outcome o = ShowOnPattern(WriteGif(p), a, way);
        gif::ForceLzwWay(gif::kChosenWay);
        EXPECT_EQ(o.shown.result, 0) << what;
        EXPECT_EQ(o.shown.error, 0) << what;
        ExpectRows(o, a, w, pixels, size_t(shown), what);
        for (size_t i = size_t(a.base) + size_t(shown) * a.pitch; i < kGraphicsBytes; ++i)
          ASSERT_EQ(o.memory[i], PatternByte(i)) << what << ": byte " << i;
      }
    }
  }
}

// A file that ends inside the image data, cut at sub-block ends and next to
// them (where the decoder reads two sub-blocks as one), also where earlier
// data still lies in the read buffer beyond the cut: in every way, each row
// is the picture's or left as it was, the picture's rows come first, and
// the call fails with -1 for the data's end.
TEST(GifLzw, AFileCutNearASubBlocksEndShowsOnlyTheRowsItHolds) {
  const int w = 320, h = 60;
  GifPicture p = MakePicture(w, h, [](int, int) { return 0; });
  p.pixels = NoisePixels(size_t(w) * h, 17);
  const std::string whole = WriteGif(p);
  const size_t dataAt = kMinimumCodeSizeAt + 1;  // the first sub-block's length byte
  ASSERT_EQ(whole[kMinimumCodeSizeAt], 8);
  ASSERT_GT(whole.size(), 16384u);
  std::vector<size_t> cuts;
  size_t block = 0;
  for (size_t at = dataAt; uint8_t(whole[at]) != 0; at += 1 + uint8_t(whole[at]), ++block)
    if (block % 5 == 1)
      for (size_t before : {0, 1, 2, 5}) cuts.push_back(at - before);
  ASSERT_GT(cuts.size(), 40u);
  const ShowArgs a = ScreenFor(w, false);
  for (gif::LzwWay way : {gif::kChosenWay, gif::kInTheLine, gif::kCopying}) {
    for (size_t cut : cuts) {
      const std::string what = "way " + std::to_string(int(way)) + " cut at " + std::to_string(cut);
      Outcome o = ShowOnPattern(whole.substr(0, cut), a, way);
      gif::ForceLzwWay(gif::kChosenWay);
      EXPECT_EQ(o.shown.result, -1) << what;
      EXPECT_EQ(o.shown.error, kGifDataEnded) << what;
      bool shown = true;
      for (int y = 0; y < h; ++y) {
        const size_t row = size_t(y) * a.pitch;
        const bool picture = std::equal(p.pixels.begin() + y * w, p.pixels.begin() + (y + 1) * w, &o.memory[row]);
        bool untouched = true;
        for (size_t x = 0; x < size_t(w); ++x) untouched = untouched && o.memory[row + x] == PatternByte(row + x);
        ASSERT_TRUE(picture || untouched) << what << ": row " << y;
        ASSERT_TRUE(shown || !picture) << what << ": row " << y << " after one left as it was";
        shown = picture;
      }
    }
  }
}

}  // namespace
