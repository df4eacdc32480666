// The sixel encoder: DCS q, raster attributes, colour registers, bands.
#include "frontends/terminal/sixel.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/pc.h"
#include "tables/vga.h"

namespace {

constexpr int kBandRows = 6;      // pixel rows a sixel character covers, bit 0 the top one
constexpr char kSixelBase = '?';  // the character of no pixel; the 6 bits are added to it
constexpr int kShortestRun = 4;   // repeats from here on are shorter as "!n" and the character

// A component 0..255 as the percent that colour registers take.
int Percent(uint8_t v) { return (v * 100 + 127) / 255; }

void AppendNumber(int v, std::string* out) {
  char digits[12];
  int n = std::snprintf(digits, sizeof digits, "%d", v);
  out->append(digits, size_t(n));
}

void AppendRun(char c, int count, std::string* out) {
  if (count >= kShortestRun) {
    out->push_back('!');
    AppendNumber(count, out);
    out->push_back(c);
  } else {
    out->append(size_t(count), c);
  }
}

// The picture as it is sent: for each pixel across and down, the source
// column and row it shows.
struct Sampling {
  std::vector<int> column;  // width entries, 0..the source's width - 1
  std::vector<int> row;     // height entries, 0..the source's height - 1
  int stride;               // the source's width
  int sourceHeight;         // the source's height
};

Sampling Sample(int sourceWidth, int sourceHeight, int width, int height) {
  Sampling s{std::vector<int>(size_t(width)), std::vector<int>(size_t(height)), sourceWidth, sourceHeight};
  for (int x = 0; x < width; ++x) s.column[x] = int(int64_t(x) * sourceWidth / width);
  for (int y = 0; y < height; ++y) s.row[y] = int(int64_t(y) * sourceHeight / height);
  return s;
}

void AppendRegisters(const uint8_t* pixels, const uint8_t* palette, const Sampling& s, std::string* out) {
  bool used[256] = {};
  std::vector<bool> rowSeen(size_t(s.sourceHeight));
  for (int sy : s.row) {
    if (rowSeen[sy]) continue;
    rowSeen[sy] = true;
    for (int sx : s.column) used[pixels[size_t(sy) * s.stride + sx]] = true;
  }
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    out->push_back('#');
    AppendNumber(i, out);
    out->append(";2;");  // 2: red, green, blue in percent
    for (int k = 0; k < 3; ++k) {
      if (k > 0) out->push_back(';');
      AppendNumber(Percent(Widen6(palette[i * 3 + k])), out);
    }
  }
}

// One band's colours, each as one line from the band's first column.
struct Band {
  std::vector<uint8_t> bits;  // 256 x width: the 6 bits of colour c at column x, at c * width + x
  std::vector<int> colours;   // the colours in the band, in order of first appearance
  int first[256] = {};        // the first column of colour c, for colours in the band
  int last[256] = {};         // the last column of colour c
  bool present[256] = {};     // colour c occurs in the band
};

void FillBand(const uint8_t* pixels, const Sampling& s, int top, int width, Band* b) {
  int height = int(s.row.size());
  for (int r = 0; r < kBandRows && top + r < height; ++r) {
    const uint8_t* line = pixels + size_t(s.row[top + r]) * s.stride;
    for (int x = 0; x < width; ++x) {
      uint8_t c = line[s.column[x]];
      if (!b->present[c]) {
        b->present[c] = true;
        b->colours.push_back(c);
        b->first[c] = b->last[c] = x;
      }
      b->first[c] = std::min(b->first[c], x);
      b->last[c] = std::max(b->last[c], x);
      b->bits[size_t(c) * width + x] |= uint8_t(1 << r);
    }
  }
}

// Appends the band's lines ("$" between them, back to its first column) and
// clears it for the next band.
void AppendBand(int width, Band* b, std::string* out) {
  for (size_t k = 0; k < b->colours.size(); ++k) {
    int c = b->colours[k];
    if (k > 0) out->push_back('$');
    out->push_back('#');
    AppendNumber(c, out);
    uint8_t* bits = b->bits.data() + size_t(c) * width;
    if (b->first[c] > 0) AppendRun(kSixelBase, b->first[c], out);
    for (int x = b->first[c]; x <= b->last[c];) {
      int end = x + 1;
      while (end <= b->last[c] && bits[end] == bits[x]) ++end;
      AppendRun(char(kSixelBase + bits[x]), end - x, out);
      x = end;
    }
    std::fill(bits + b->first[c], bits + b->last[c] + 1, uint8_t(0));
    b->present[c] = false;
  }
  b->colours.clear();
}

}  // namespace

int WholeSixelBands(int height) { return height >= kBandRows ? height / kBandRows * kBandRows : height; }

void SixelSize(int columns, int rows, int cellWidth, int cellHeight, int* width, int* height) {
  int64_t w = kGraphicsWidth, h = kGraphicsHeight;  // unknown cells: 200 pixels end well above 25 rows of any font
  if (cellWidth > 0 && cellHeight > 0) {
    w = int64_t(std::max(columns, 1)) * cellWidth;
    h = int64_t(std::max(rows, 1)) * cellHeight;
  }
  int64_t side = std::max(w, h);
  if (side > kLargestSixelSide) {
    w = std::max<int64_t>(w * kLargestSixelSide / side, 1);
    h = std::max<int64_t>(h * kLargestSixelSide / side, 1);
  }
  h = WholeSixelBands(int(h));
  // 4:3 within the cells: the width from the height, or, where the cells
  // are narrower than that, the height from the width.
  int64_t fourThirds = std::max<int64_t>((h * 4 + 1) / 3, 1);
  if (fourThirds <= w) {
    w = fourThirds;
  } else {
    h = std::max<int64_t>(w * 3 / 4, 1);
    h = WholeSixelBands(int(h));
    w = std::max<int64_t>((h * 4 + 1) / 3, 1);
  }
  *width = int(w);
  *height = int(h);
}

void AppendSixelImage(const uint8_t* pixels, const uint8_t* palette, int width, int height, std::string* out) {
  AppendSixelPixels(pixels, kGraphicsWidth, kGraphicsHeight, palette, width, height, out);
}

void AppendSixelPixels(const uint8_t* pixels, int sourceWidth, int sourceHeight, const uint8_t* palette, int width,
                       int height, std::string* out) {
  Sampling s = Sample(sourceWidth, sourceHeight, width, height);
  // P2 = 1: pixels of no colour are left as they are; raster attributes:
  // square pixels and the image's size.
  out->append("\x1bP0;1;0q\"1;1;");
  AppendNumber(width, out);
  out->push_back(';');
  AppendNumber(height, out);
  AppendRegisters(pixels, palette, s, out);
  Band band;
  band.bits.assign(size_t(256) * width, 0);
  for (int top = 0; top < height; top += kBandRows) {
    if (top > 0) out->push_back('-');  // the next band; none after the last, which would reach below it
    FillBand(pixels, s, top, width, &band);
    AppendBand(width, &band, out);
  }
  out->append("\x1b\\");
}
