// The image's rows and the three row writers.
//
// Every offset into the screen memory is computed in a wide integer and every
// byte that would lie outside the 64 KB array (or plane) is skipped, never
// wrapped: whatever the arguments, nothing is written outside the screen
// memory.
#include "gif/gifrows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/pc.h"

namespace gif {

namespace {

// The interlaced passes (GIF89a, appendix E): the first row of each, counted
// from the image's top, and the distance between its rows.
constexpr int kPasses = 4;
constexpr int kPassStart[kPasses] = {0, 4, 2, 1};
constexpr int kPassStep[kPasses] = {8, 8, 4, 2};

// Begins the pass, or the first later one that has a row inside the image;
// after the last pass the pass is 4 and rows are dropped.
void BeginPass(GifState& s, int pass) {
  for (; pass < kPasses; ++pass) {
    int32_t first = int32_t(s.imageTop) + kPassStart[pass];
    if (first < s.imageBottom) {
      s.interlacePass = uint16_t(pass);
      s.rowStep = uint16_t(kPassStep[pass]);
      s.currentRow = first;
      return;
    }
  }
  s.interlacePass = kPasses;
}

// The columns of screen row y whose byte, at base + y * pitch + x / perByte,
// lies inside the screen memory: from column 0 up to (not including) the
// returned limit; 0 when the row starts outside.
long ColumnLimit(const GifState& s, long y, long perByte) {
  long rowOffset = long(s.screenBase) + y * long(s.rowPitch);
  if (rowOffset >= kScreenBytes) return 0;
  return (kScreenBytes - rowOffset) * perByte;
}

// Layout 1: one byte per pixel, the row's pixels as one block copy.
void WriteBytesRow(const GifState& s, const uint8_t* pixels, long x, long count, long y) {
  count = std::min(count, ColumnLimit(s, y, 1) - x);
  if (count <= 0) return;
  std::memcpy(PcGraphicsMemory() + s.screenBase + y * s.rowPitch + x, pixels, size_t(count));
}

// Layout 2: pixel x in plane x mod 4, byte x div 4 of the row.
void WritePlanes256Row(const GifState& s, const uint8_t* pixels, long x, long count, long y) {
  count = std::min(count, ColumnLimit(s, y, 4) - x);
  if (count <= 0) return;
  long rowOffset = long(s.screenBase) + y * long(s.rowPitch);
  uint8_t* planes[4] = {PcGraphicsPlane(0), PcGraphicsPlane(1), PcGraphicsPlane(2), PcGraphicsPlane(3)};
  for (long i = 0; i < count; ++i) planes[(x + i) & 3][rowOffset + (x + i) / 4] = pixels[i];
}

// Layout 0: pixel x is bit 7 - x mod 8 of byte x div 8 in each plane, plane k
// holding the pixel's bit k. Each plane's bytes of the row are gathered in
// its staging row (80 bytes: columns 0 to 639), the pixels' bits set there,
// and the bytes written back, so the other pixels of a shared byte keep
// their bits. Columns from 640 on are beyond the staging rows: not placed.
void WritePlanes16Row(GifCall& g, const uint8_t* pixels, long x, long count, long y) {
  GifState& s = *g.state;
  count = std::min({count, ColumnLimit(s, y, 8) - x, long(kStagingRow) * 8 - x});
  if (count <= 0) return;
  s.pixelCount = uint16_t(count);
  long rowOffset = long(s.screenBase) + y * long(s.rowPitch);
  long firstByte = x / 8, lastByte = (x + count - 1) / 8;
  for (int k = 0; k < 4; ++k) {
    uint8_t* plane = PcGraphicsPlane(k);
    uint8_t* staging = g.staging + k * kStagingRow;
    std::memcpy(staging + firstByte, plane + rowOffset + firstByte, size_t(lastByte - firstByte + 1));
    for (long i = 0; i < count; ++i) {
      long col = x + i;
      uint8_t bit = uint8_t(0x80 >> (col & 7));
      if (pixels[i] >> k & 1) staging[col / 8] |= bit;
      else staging[col / 8] &= uint8_t(~bit);
    }
    std::memcpy(plane + rowOffset + firstByte, staging + firstByte, size_t(lastByte - firstByte + 1));
  }
}

}  // namespace

void StartRows(GifCall& g) {
  GifState& s = *g.state;
  s.currentRow = s.imageTop;
  s.linePosition = s.lineStart;
  if (s.interlaced) BeginPass(s, 0);
}

void PlaceRow(GifCall& g, const uint8_t* row) {
  GifState& s = *g.state;
  if (s.interlaced && s.interlacePass >= kPasses) return;
  long y = long(s.currentRow) + s.yOffset;
  if (y < s.windowY1 || y > s.windowY2) return;
  long first = long(s.lineStart) + s.xOffset, last = long(s.lineEnd) - 1 + s.xOffset;
  if (first > s.windowX2 || last < s.windowX1) return;
  const uint8_t* pixels = row;
  if (first < s.windowX1) {
    pixels += s.windowX1 - first;
    first = s.windowX1;
  }
  last = std::min<long>(last, s.windowX2);
  long count = last - first + 1;
  if (count <= 0) return;
  switch (s.rowWriter) {
    case kBytes: WriteBytesRow(s, pixels, first, count, y); break;
    case kPlanes256: WritePlanes256Row(s, pixels, first, count, y); break;
    case kPlanes16: WritePlanes16Row(g, pixels, first, count, y); break;
  }
}

bool AdvanceRow(GifCall& g) {
  GifState& s = *g.state;
  s.linePosition = s.lineStart;
  if (!s.interlaced) {
    ++s.currentRow;
    return long(s.currentRow) + s.yOffset <= s.windowY2;
  }
  if (s.interlacePass >= kPasses) return true;
  s.currentRow += s.rowStep;
  if (s.currentRow >= s.imageBottom) BeginPass(s, s.interlacePass + 1);
  return true;
}

size_t RowsLeft(const GifCall& g) {
  const GifState& s = *g.state;
  if (s.interlaced) return SIZE_MAX;
  return size_t(std::max<long>(1, long(s.windowY2) - (long(s.currentRow) + s.yOffset) + 1));
}

uint8_t* GatheredEnd(const GifCall& g, uint8_t* start, size_t width, size_t room) {
  return start + width * std::min(room / width, RowsLeft(g));
}

bool PlaceGathered(GifCall& g, uint8_t* start, size_t width, uint8_t*& at, size_t& rows) {
  const uint8_t* row = start;
  while (at >= row + width) {
    PlaceRow(g, row);
    ++rows;
    if (!AdvanceRow(g)) return false;
    row += width;
  }
  const size_t begun = size_t(at - row);
  std::memmove(start, row, begun);
  at = start + begun;
  return true;
}

bool ImageComplete(const GifCall& g) {
  const GifState& s = *g.state;
  return s.interlaced ? s.interlacePass >= kPasses : s.currentRow >= s.imageBottom;
}

}  // namespace gif
