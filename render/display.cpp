#include "render/display.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWhole = 256;  // a tap's weight of one whole pixel

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The taps of one axis from n source pixels to m output pixels: the source
// copied k times (the largest whole number with k * n <= m, at least 1), then
// filtered linearly from k * n to m, each output pixel's centre placed on the
// copies' centres. Where m = k * n every weight is 0: the copies alone.
void Taps(int n, int m, std::vector<ScaleTap>* taps) {
  taps->assign(size_t(std::max(m, 0)), ScaleTap{});
  if (n <= 0 || m <= 0) return;
  int64_t k = std::max(1, m / n);
  int64_t copies = k * n;
  for (int x = 0; x < m; ++x) {
    // The centre of output pixel x on the copies, in 256ths: (x + 1/2) * copies / m - 1/2.
    int64_t at = FloorDiv(int64_t(kWhole) * ((2 * int64_t(x) + 1) * copies - m), 2 * int64_t(m));
    int64_t left = FloorDiv(at, kWhole);
    int weight = int(at - left * kWhole);
    int64_t a = std::clamp<int64_t>(left, 0, copies - 1), b = std::clamp<int64_t>(left + 1, 0, copies - 1);
    ScaleTap& t = (*taps)[size_t(x)];
    t.first = uint16_t(a / k);
    t.second = uint16_t(b / k);
    t.weight = t.first == t.second ? 0 : uint16_t(weight);
  }
}

uint8_t Mix(uint8_t a, uint8_t b, unsigned weight) {
  return uint8_t((a * (kWhole - weight) + b * weight + kWhole / 2) / kWhole);
}

// Two scaled rows mixed into a third, count bytes, as Mix does each byte:
// sixteen bytes a step in the compiler's vectors (the sums fit 16 bits, as
// the weights of a and b add up to 256), the rest one by one.
void MixRows(const uint8_t* a, const uint8_t* b, uint8_t* to, size_t count, unsigned weight) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  using Words = uint16_t __attribute__((vector_size(32)));
  size_t i = 0;
  const Words wa = Words{} + uint16_t(kWhole - weight), wb = Words{} + uint16_t(weight);
  for (; i + 16 <= count; i += 16) {
    Bytes x, y;
    std::memcpy(&x, a + i, 16);
    std::memcpy(&y, b + i, 16);
    Words sum = __builtin_convertvector(x, Words) * wa + __builtin_convertvector(y, Words) * wb + uint16_t(kWhole / 2);
    Bytes out = __builtin_convertvector(sum >> 8, Bytes);
    std::memcpy(to + i, &out, 16);
  }
  for (; i < count; ++i) to[i] = Mix(a[i], b[i], weight);
}

// Source row `row` scaled across to the output's width, into out (outWidth x 3 bytes).
void ScaleRowAcross(const SharpScale& s, const Picture& in, int row, uint8_t* out) {
  const uint8_t* src = in.rgb.data() + size_t(row) * size_t(in.width) * 3;
  for (int x = 0; x < s.outWidth; ++x) {
    const ScaleTap& t = s.columns[size_t(x)];
    const uint8_t* a = src + size_t(t.first) * 3;
    uint8_t* to = out + size_t(x) * 3;
    if (t.weight == 0) {
      to[0] = a[0], to[1] = a[1], to[2] = a[2];
      continue;
    }
    const uint8_t* b = src + size_t(t.second) * 3;
    to[0] = Mix(a[0], b[0], t.weight), to[1] = Mix(a[1], b[1], t.weight), to[2] = Mix(a[2], b[2], t.weight);
  }
}

}  // namespace

DisplayArea PlaceDisplay(int rasterWidth, int rasterHeight, Aspect aspect, int outWidth, int outHeight) {
  DisplayArea r;
  if (rasterWidth <= 0 || rasterHeight <= 0 || outWidth <= 0 || outHeight <= 0) return r;
  int64_t shapeW = aspect == Aspect::FourThree ? 4 : rasterWidth;
  int64_t shapeH = aspect == Aspect::FourThree ? 3 : rasterHeight;
  if (int64_t(outWidth) * shapeH <= int64_t(outHeight) * shapeW) {  // as wide as the output
    r.width = outWidth;
    r.height = int(std::max<int64_t>(1, (2 * int64_t(outWidth) * shapeH + shapeW) / (2 * shapeW)));
  } else {  // as high as the output
    r.height = outHeight;
    r.width = int(std::max<int64_t>(1, (2 * int64_t(outHeight) * shapeW + shapeH) / (2 * shapeH)));
  }
  r.width = std::min(r.width, outWidth);
  r.height = std::min(r.height, outHeight);
  r.x = (outWidth - r.width) / 2;
  r.y = (outHeight - r.height) / 2;
  return r;
}

void PrepareSharpScale(int inWidth, int inHeight, int outWidth, int outHeight, SharpScale* scale) {
  scale->inWidth = inWidth;
  scale->inHeight = inHeight;
  scale->outWidth = outWidth;
  scale->outHeight = outHeight;
  Taps(inWidth, outWidth, &scale->columns);
  Taps(inHeight, outHeight, &scale->rows);
  for (std::vector<uint8_t>& row : scale->across) row.assign(size_t(std::max(outWidth, 0)) * 3, 0);
}

void ScaleSharpRows(const SharpScale& s, const Picture& in, int firstRow, int lastRow, Picture* out, int* outFirst,
                    int* outLast) {
  *outFirst = s.outHeight;
  *outLast = -1;
  if (in.width != s.inWidth || in.height != s.inHeight || s.outWidth <= 0 || s.outHeight <= 0) return;
  if (out->width != s.outWidth || out->height != s.outHeight) {
    out->width = s.outWidth;
    out->height = s.outHeight;
    out->rgb.assign(size_t(s.outWidth) * size_t(s.outHeight) * 3, 0);
  }
  const size_t rowBytes = size_t(s.outWidth) * 3;
  // The last two source rows scaled across, reused by the output rows that follow.
  std::vector<uint8_t>* const across = s.across;
  int held[2] = {-1, -1};
  auto Across = [&](int row) -> const uint8_t* {
    for (int i = 0; i < 2; ++i)
      if (held[i] == row) return across[i].data();
    int i = held[0] == -1 || (held[1] != -1 && held[0] < held[1]) ? 0 : 1;
    ScaleRowAcross(s, in, row, across[i].data());
    held[i] = row;
    return across[i].data();
  };
  for (int y = 0; y < s.outHeight; ++y) {
    const ScaleTap& t = s.rows[size_t(y)];
    bool reached = (t.first >= firstRow && t.first <= lastRow) ||
                   (t.weight != 0 && t.second >= firstRow && t.second <= lastRow);
    if (!reached) continue;
    *outFirst = std::min(*outFirst, y);
    *outLast = y;
    uint8_t* to = out->rgb.data() + size_t(y) * rowBytes;
    const uint8_t* a = Across(t.first);
    if (t.weight == 0) {
      std::memcpy(to, a, rowBytes);
      continue;
    }
    const uint8_t* b = Across(t.second);
    MixRows(a, b, to, rowBytes, t.weight);
  }
}

namespace {

// The scale prepared again for the raster and the display area when a size
// differs from those it was prepared for, or always with again; true when
// it was.
bool ScaleFor(const Picture& raster, const DisplayArea& area, bool again, SharpScale* scale) {
  if (!again && area.width == scale->outWidth && area.height == scale->outHeight && raster.width == scale->inWidth &&
      raster.height == scale->inHeight)
    return false;
  PrepareSharpScale(raster.width, raster.height, area.width, area.height, scale);
  return true;
}

}  // namespace

bool ScaleChangedLines(const Picture& raster, const ShownFrame& frame, const DisplayArea& area, bool whole,
                       bool changed, SharpScale* scale, Picture* scaled, int* first, int* last) {
  *first = 0;
  *last = -1;
  if (area.width <= 0 || area.height <= 0) return false;
  const bool reshaped = ScaleFor(raster, area, whole, scale);
  if (reshaped || changed)
    ScaleSharpRows(*scale, raster, reshaped ? 0 : frame.firstLine, reshaped ? raster.height - 1 : frame.lastLine,
                   scaled, first, last);
  return reshaped;
}

void ScaleSharp(const Picture& in, int width, int height, Picture* out) {
  SharpScale s;
  PrepareSharpScale(in.width, in.height, width, height, &s);
  int first = 0, last = 0;
  out->width = out->height = 0;
  ScaleSharpRows(s, in, 0, in.height - 1, out, &first, &last);
}

void DrawDisplay(const Picture& raster, Aspect aspect, int width, int height, Picture* out) {
  SharpScale scale;
  Picture scaled;
  DrawDisplay(raster, aspect, width, height, &scale, &scaled, out);
}

void DrawDisplay(const Picture& raster, Aspect aspect, int width, int height, SharpScale* scale, Picture* scaled,
                 Picture* out) {
  out->width = width;
  out->height = height;
  out->rgb.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 3, 0);
  DisplayArea area = PlaceDisplay(raster.width, raster.height, aspect, width, height);
  if (area.width <= 0) return;
  ScaleFor(raster, area, false, scale);
  int first = 0, last = 0;
  ScaleSharpRows(*scale, raster, 0, raster.height - 1, scaled, &first, &last);
  for (int y = 0; y < area.height; ++y)
    std::memcpy(&out->rgb[(size_t(area.y + y) * size_t(width) + size_t(area.x)) * 3],
                &scaled->rgb[size_t(y) * size_t(area.width) * 3], size_t(area.width) * 3);
}
