// make_title: draws the bundled issue's 320x200 title picture and writes it
// as a GIF file.
//   make_title [OUTPUT]        (default news.gif in the current folder)
//
// A night sky over a striped sun and a glowing grid, the newsletter's name in
// gold and the issue's line in silver, inside a bevelled frame. Every colour
// and every letter is drawn from the tables below.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/gifwriter.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kBorder = 6;     // the frame's width
constexpr int kHorizon = 150;  // the sky above, the grid below

// ---------------------------------------------------------------------------
// The palette: ranges of indices, each a gradient between two colours.
struct Ramp {
  int first, count;  // indices first .. first + count - 1
  Rgb from, to;      // colours of the first and the last index
};

constexpr int kSeparator = 1;  // 1..15 a rainbow for the separator line
constexpr int kSky = 16;       // 96 shades, top of the sky to the horizon
constexpr int kSun = 112;      // 32 shades, the sun's top to its bottom
constexpr int kGold = 144;     // 32 shades, the name's letters from top to bottom
constexpr int kSilver = 176;   // 16 shades, the issue line's letters
constexpr int kGround = 192;   // 16 shades, the ground from the horizon down
constexpr int kGrid = 208;     // 16 shades, grid lines from far to near
constexpr int kFrame = 224;    // 16 shades, the bevel from dark to light
constexpr int kShadow = 240;   // 8 shades of the letters' shadows
constexpr int kStar = 248;     // 8 star colours

// clang-format off
const Ramp kRamps[] = {
    //  first     count  from                 to
    {kSeparator,  15,    {255,  40,  40},     {120,  60, 255}},
    {kSky,        96,    {  6,   4,  30},     {120,  40, 110}},
    {kSun,        32,    {255, 236, 110},     {235,  50,  90}},
    {kGold,       32,    {255, 250, 210},     {215, 120,  10}},
    {kSilver,     16,    {255, 255, 255},     {130, 150, 200}},
    {kGround,     16,    { 40,   8,  60},     { 16,   4,  30}},
    {kGrid,       16,    { 90,  20, 110},     {255,  80, 220}},
    {kFrame,      16,    { 20,  24,  60},     {190, 200, 240}},
    {kShadow,      8,    {  0,   0,   0},     { 40,  10,  50}},
    {kStar,        8,    {150, 170, 255},     {255, 255, 255}},
};
// clang-format on

std::vector<Rgb> MakePalette() {
  std::vector<Rgb> p(256, Rgb{0, 0, 0});
  for (const Ramp& r : kRamps)
    for (int i = 0; i < r.count; ++i) {
      double t = r.count > 1 ? double(i) / (r.count - 1) : 0;
      auto mix = [t](int a, int b) { return uint8_t(std::lround(a + (b - a) * t)); };
      p[size_t(r.first) + size_t(i)] = Rgb{mix(r.from.r, r.to.r), mix(r.from.g, r.to.g), mix(r.from.b, r.to.b)};
    }
  return p;
}

// ---------------------------------------------------------------------------
// The letters: 5 columns by 8 rows, the last row for descenders.
struct Glyph {
  char c;
  const char* rows[8];
};

const Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", "....."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#", "....."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", "....."}},
    {'c', {".....", ".....", ".####", "#....", "#....", "#....", ".####", "....."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", "....."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", ".###."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", "....."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", "....."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", "....."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", "....."}},
    {'t', {".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##.", "....."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", "....."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", ".....", "....."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", "....."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", "....."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 8;
constexpr int kAdvance = 6;  // glyph width and one column of space

const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

// ---------------------------------------------------------------------------
struct Canvas {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 0);
  void Set(int x, int y, int colour) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[size_t(y) * kWidth + x] = uint8_t(colour);
  }
};

int TextWidth(const std::string& text, int scale) { return (int(text.size()) * kAdvance - 1) * scale; }

// Draws text with each font pixel a scale x scale block, shaded from
// firstShade (top) through shades more, over a shadow one block down-right.
void DrawText(Canvas& c, const std::string& text, int x, int y, int scale, int firstShade, int shades) {
  for (int pass = 0; pass < 2; ++pass) {
    int shift = pass == 0 ? scale / 2 + 1 : 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const Glyph* g = FindGlyph(text[i]);
      if (!g) continue;
      for (int row = 0; row < kGlyphHeight; ++row)
        for (int col = 0; col < kGlyphWidth; ++col) {
          if (g->rows[row][col] != '#') continue;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
              int py = row * scale + dy;
              int colour = pass == 0 ? kShadow + 1 : firstShade + py * shades / (kGlyphHeight * scale);
              c.Set(x + int(i) * kAdvance * scale + col * scale + dx + shift, y + py + shift, colour);
            }
        }
    }
  }
}

void DrawSky(Canvas& c) {
  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < kWidth; ++x) c.Set(x, y, kSky + y * 96 / kHorizon);
  uint32_t seed = 1994;  // the stars, the same every time
  for (int i = 0; i < 90; ++i) {
    seed = seed * 1103515245u + 12345u;
    int x = int(seed >> 8) % kWidth;
    seed = seed * 1103515245u + 12345u;
    int y = int(seed >> 8) % (kHorizon - 40);
    c.Set(x, y, kStar + int(seed >> 4) % 8);
  }
}

// A half sun on the horizon, its lower part cut by widening stripes.
void DrawSun(Canvas& c) {
  const int cx = kWidth / 2, radius = 46, top = kHorizon - radius;
  for (int y = top; y < kHorizon; ++y) {
    int fromTop = y - top;
    if (fromTop > radius / 2) {
      int band = (fromTop - radius / 2) % 8;
      int gap = 1 + (fromTop - radius / 2) / 8;
      if (band < gap) continue;
    }
    int dy = kHorizon - y;
    int half = int(std::sqrt(double(radius * radius - dy * dy)));
    for (int x = cx - half; x <= cx + half; ++x) c.Set(x, y, kSun + fromTop * 32 / radius);
  }
}

// The ground below the horizon with a grid running to a point on it.
void DrawGrid(Canvas& c) {
  const int bottom = kHeight - kBorder;
  for (int y = kHorizon; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) c.Set(x, y, kGround + (y - kHorizon) * 16 / (kHeight - kHorizon));
  for (int k = 1; k < 12; ++k) {  // across: closer together near the horizon
    int y = kHorizon + (k * k * (bottom - kHorizon)) / 121;
    for (int x = 0; x < kWidth; ++x) c.Set(x, y, kGrid + k * 15 / 11);
  }
  for (int k = -10; k <= 10; ++k) {  // along: from the vanishing point outwards
    int spread = k * 40;             // how far the line has moved from the middle at the bottom
    auto xAt = [&](int y) { return kWidth / 2 + spread * (y - kHorizon) / (bottom - kHorizon); };
    for (int y = kHorizon; y < bottom; ++y) {
      int from = xAt(y), to = xAt(y + 1);  // every column the line crosses on this row
      if (from > to) std::swap(from, to);
      for (int x = from; x <= to; ++x) c.Set(x, y, kGrid + (y - kHorizon) * 15 / (bottom - kHorizon));
    }
  }
}

// A bevelled frame: light at the top and left, dark at the bottom and right.
void DrawFrame(Canvas& c) {
  for (int i = 0; i < kBorder; ++i) {
    int light = kFrame + 15 - i * 2, dark = kFrame + i;
    for (int x = i; x < kWidth - i; ++x) {
      c.Set(x, i, light);
      c.Set(x, kHeight - 1 - i, dark);
    }
    for (int y = i; y < kHeight - i; ++y) {
      c.Set(i, y, light);
      c.Set(kWidth - 1 - i, y, dark);
    }
  }
}

void DrawSeparator(Canvas& c, int y) {
  const int from = 40, to = kWidth - 40;
  for (int x = from; x < to; ++x) {
    int colour = kSeparator + (x - from) * 15 / (to - from);
    c.Set(x, y, colour);
    c.Set(x, y + 1, colour);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string output = argc > 1 ? argv[1] : "news.gif";
  Canvas c;
  DrawSky(c);
  DrawSun(c);
  DrawGrid(c);
  const std::string name = "BrightcodeNews", issue = "Issue Vol 1", date = "August '94";
  DrawText(c, name, (kWidth - TextWidth(name, 3)) / 2, 16, 3, kGold, 32);
  DrawSeparator(c, 46);
  DrawText(c, issue, (kWidth - TextWidth(issue, 2)) / 2, 56, 2, kSilver, 16);
  DrawText(c, date, (kWidth - TextWidth(date, 2)) / 2, 78, 2, kSilver, 16);
  DrawFrame(c);

  GifPicture p;
  p.version = "87a";
  p.globalColours = MakePalette();
  p.width = kWidth;
  p.height = kHeight;
  p.pixels = c.pixels;
  if (!SaveBytes(output, WriteGif(p))) {
    std::fprintf(stderr, "make_title: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
