// The display: the area a raster fills in an output (4:3 or its own square
// pixels), and the sharp scaling into it: whole copies where the area is an
// exact multiple, every source row and column kept at any other size, a
// changed band scaled alone the same as the whole.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/display.h"

namespace {

Picture Filled(int width, int height, uint8_t value) {
  Picture p;
  p.width = width, p.height = height;
  p.rgb.assign(size_t(width) * height * 3, value);
  return p;
}

uint8_t Red(const Picture& p, int x, int y) { return p.rgb[(size_t(y) * p.width + x) * 3]; }

TEST(PlaceDisplay, TheLargestAreaOfTheShapeCentredInTheOutput) {
  struct Case {
    int rasterW, rasterH;
    Aspect aspect;
    int outW, outH;
    DisplayArea want;
  } cases[] = {
      {720, 400, Aspect::FourThree, 720, 540, {0, 0, 720, 540}},
      {640, 400, Aspect::FourThree, 960, 720, {0, 0, 960, 720}},      // both screens over the same area
      {720, 400, Aspect::FourThree, 1366, 768, {171, 0, 1024, 768}},  // full screen: the whole height
      {720, 400, Aspect::FourThree, 700, 500, {16, 0, 667, 500}},
      {720, 400, Aspect::FourThree, 800, 1000, {0, 200, 800, 600}},
      {720, 400, Aspect::Square, 1440, 800, {0, 0, 1440, 800}},
      {720, 400, Aspect::Square, 1366, 768, {0, 4, 1366, 759}},
      {640, 400, Aspect::Square, 720, 400, {40, 0, 640, 400}},  // the picture's own shape, narrower
      {720, 400, Aspect::FourThree, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    DisplayArea r = PlaceDisplay(c.rasterW, c.rasterH, c.aspect, c.outW, c.outH);
    std::string what = std::to_string(c.rasterW) + "x" + std::to_string(c.rasterH) + " in " + std::to_string(c.outW) +
                       "x" + std::to_string(c.outH);
    EXPECT_EQ(r.x, c.want.x) << what;
    EXPECT_EQ(r.y, c.want.y) << what;
    EXPECT_EQ(r.width, c.want.width) << what;
    EXPECT_EQ(r.height, c.want.height) << what;
  }
}

TEST(ScaleSharp, AnExactMultipleIsEachPixelCopiedWhole) {
  Picture in = Filled(7, 5, 0);
  for (size_t i = 0; i < in.rgb.size(); ++i) in.rgb[i] = uint8_t(i * 37);
  for (int k : {1, 2, 3}) {
    Picture out;
    ScaleSharp(in, 7 * k, 5 * k, &out);
    ASSERT_EQ(out.width, 7 * k);
    ASSERT_EQ(out.height, 5 * k);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(out.rgb[(size_t(y) * out.width + x) * 3 + c], in.rgb[(size_t(y / k) * 7 + x / k) * 3 + c])
              << k << "x at " << x << "," << y;
  }
}

// One lit column of a row at a time: at any width it shows (its brightest
// output pixel at least half lit) and with its share of the light, neither
// dropped nor doubled, just below 1x, between whole numbers and above them.
TEST(ScaleSharp, EveryColumnShowsWithItsShareAtAnySize) {
  for (int width : {700, 719, 960, 1000, 1366, 1500}) {
    double share = 255.0 * width / 720;
    for (int lit = 0; lit < 720; ++lit) {
      Picture in = Filled(720, 1, 0);
      in.rgb[size_t(lit) * 3] = 255;
      Picture out;
      ScaleSharp(in, width, 1, &out);
      int brightest = 0, sum = 0;
      for (int x = 0; x < width; ++x) {
        brightest = std::max(brightest, int(Red(out, x, 0)));
        sum += Red(out, x, 0);
      }
      ASSERT_GE(brightest, 128) << "column " << lit << " at width " << width;
      ASSERT_NEAR(sum, share, std::max(0.35 * share, 128.0)) << "column " << lit << " at width " << width;
      // Above 2x the filter works on whole copies: at least one output column is the lit one's alone.
      if (width >= 1440) {
        ASSERT_EQ(brightest, 255) << "column " << lit << " at width " << width;
      }
    }
  }
}

TEST(ScaleSharp, ABandScaledAloneMatchesTheWholeScaledAgain) {
  Picture before = Filled(720, 400, 20), after = before;
  for (int y = 100; y < 132; ++y)
    for (int x = 0; x < 720 * 3; ++x) after.rgb[size_t(y) * 720 * 3 + x] = uint8_t(x * 7 + y);
  for (auto size : {std::pair{960, 720}, std::pair{700, 500}, std::pair{1440, 800}}) {
    SharpScale s;
    PrepareSharpScale(720, 400, size.first, size.second, &s);
    Picture out;
    int first = 0, last = 0;
    ScaleSharpRows(s, before, 0, 399, &out, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, size.second - 1);
    ScaleSharpRows(s, after, 100, 131, &out, &first, &last);
    EXPECT_GT(first, 0);
    EXPECT_LT(last, size.second - 1);
    Picture whole;
    ScaleSharp(after, size.first, size.second, &whole);
    EXPECT_EQ(out.rgb, whole.rgb) << size.first << "x" << size.second;
  }
}

TEST(DrawDisplay, TheRasterScaledIntoItsAreaWithBlackAround) {
  Picture out;
  DrawDisplay(Filled(640, 400, 200), Aspect::Square, 720, 400, &out);
  ASSERT_EQ(out.width, 720);
  ASSERT_EQ(out.height, 400);
  EXPECT_EQ(Red(out, 39, 200), 0);
  EXPECT_EQ(Red(out, 40, 200), 200);
  EXPECT_EQ(Red(out, 679, 0), 200);
  EXPECT_EQ(Red(out, 680, 399), 0);
  DrawDisplay(Filled(720, 400, 200), Aspect::FourThree, 960, 720, &out);
  EXPECT_EQ(Red(out, 0, 0), 200);
  EXPECT_EQ(Red(out, 959, 719), 200);
}

}  // namespace
