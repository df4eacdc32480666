// Decoding in place: the screen memory as the decoded image.
//
// When the image is in order, one byte per pixel, and each of its columns
// lands in the window and in the screen memory on every row down to the
// window's bottom, its rows lie in the screen memory as they are decoded:
// row r at the image's top-left pixel + r * pitch, one after another when
// the pitch is the image's width. Every pixel there is written once and then
// kept, so a long string is copied whole from where it was written before,
// in place of following its prefix links one pixel at a time. The entry
// made when a code is decoded is the previous code's string, just written,
// and the first pixel of this one: it begins where the previous string
// began and is one pixel longer.
//
// Each code has an entry of 32 bits in the suffix and prefix regions and
// its last pixel in the stack region:
//   bits 0..15   a string of three pixels or more: where it begins, counted
//                from the image's top-left pixel (gaps between rows
//                included); one of one or two pixels: its first pixel
//   bits 16..30  its length; 0 for the clear and end codes
//   bit 31       the string's pixels but the last run across a row's end in
//                the screen memory, where rows have a gap between them
// The last pixel is kept as the suffix table keeps it (see SuffixEntry): the
// entry made for the next free code takes the previous string's first pixel
// for now, and the next code's first pixel completes it. So a string is its
// pixels from where it begins but the last, and then the last from the
// table; a code equal to the next free code (the previous string and its own
// first pixel) finds both already right.
//
// The row being decoded is saved in the line buffer when it is entered; a
// row that is not full when decoding ends (at the end code, the data's end
// or a failure) gets its bytes back, as if it had never been placed. So
// nothing is ever written outside the image's rows and columns, not even for
// a moment: the copy in blocks of 16 bytes, which writes past a string's
// end, is taken only where the blocks end inside the row.
//
// Invariant: between codes the write position lies inside a row that has
// been saved: a row is left as soon as it is full.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gif/gifrows.h"
#include "gif/lzwloop.h"
#include "gif/lzwtable.h"
#include "gif/lzwways.h"
#include "platform/pc.h"

namespace gif {

namespace {

constexpr uint32_t kCrossesRows = 0x8000;  // in an entry's length half: bit 31
constexpr uint32_t kLengthMask = 0x7FFF;
constexpr size_t kBlock = 16;                            // bytes a string is copied by on the fast path
constexpr size_t kLastPixelsAt = size_t(kMaxCodes) * 4;  // from the suffix table's start
static_assert(kPrefixAt == kSuffixAt + kSuffixBytes && kStackAt == kPrefixAt + kPrefixBytes &&
                  kLastPixelsAt + kMaxCodes <= kSuffixBytes + kPrefixBytes + kStackBytes,
              "the entries and the last pixels fill the suffix, prefix and stack regions");

inline uint32_t PlaceEntry(const uint8_t* table, unsigned code) {
  uint32_t v;
  std::memcpy(&v, table + 4 * code, 4);
  return v;
}
inline void SetPlaceEntry(uint8_t* table, unsigned code, size_t where, uint32_t length) {
  uint32_t v = uint32_t(where) | length << 16;
  std::memcpy(table + 4 * code, &v, 4);
}

// The decoded image in the screen memory and the write position.
struct Image {
  uint8_t* origin;       // the image's top-left pixel
  uint8_t* rowStart;     // the current row's first pixel
  uint8_t* rowEnd;       // just after its last
  uint8_t* at;           // where the next pixel goes
  size_t width;          // the image's
  size_t pitch;          // from one row to the next: the width or more
  uint32_t crossesRows;  // kCrossesRows when the pitch exceeds the width, else 0
};

void SaveRow(GifCall& g, const Image& im) { std::memcpy(g.line + g.state->lineStart, im.rowStart, im.width); }

// Pre: the row is full. Moves to the next row and saves it; false when the
// row advance ends decoding.
bool NextImageRow(GifCall& g, Image& im) {
  if (!AdvanceRow(g)) return false;
  im.rowStart += im.pitch;
  im.rowEnd += im.pitch;
  im.at = im.rowStart;
  SaveRow(g, im);
  return true;
}

// One pixel; false when the row advance ends decoding.
inline bool PutImagePixel(GifCall& g, Image& im, uint8_t pixel) {
  *im.at++ = pixel;
  return im.at < im.rowEnd || NextImageRow(g, im);
}

// The general way of writing a string's pixels but the last: count pixels
// copied from the image at from, split at the rows' ends where they are
// written, and where they are read when crossesRows says that they cross
// one there. The bytes read all lie before the write position. False when
// the row advance ends decoding.
bool PutImageBytes(GifCall& g, Image& im, const uint8_t* from, size_t count, bool crossesRows) {
  size_t fromRoom = SIZE_MAX;
  if (crossesRows) fromRoom = im.width - uint32_t(from - im.origin) % uint32_t(im.pitch);
  while (count > 0) {
    size_t n = std::min({count, fromRoom, size_t(im.rowEnd - im.at)});
    std::memcpy(im.at, from, n);
    im.at += n;
    from += n;
    count -= n;
    fromRoom -= n;
    if (fromRoom == 0) {
      from += im.pitch - im.width;
      fromRoom = im.width;
    }
    if (im.at == im.rowEnd && !NextImageRow(g, im)) return false;
  }
  return true;
}

// The bytes of n, through a local: a read may overlap what the copy wrote
// just before, past the string's end.
template <size_t n>
inline void CopyBlock(uint8_t* to, const uint8_t* from) {
  uint8_t block[n];
  std::memcpy(block, from, n);
  std::memcpy(to, block, n);
}

// Sixteen bytes as one value, and the byte lanes' numbers.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
constexpr Bytes16 kLanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Pre: count >= 1. A string's count pixels, the last given, the others from
// from, in blocks of 16 bytes, the last block's bytes past the count written
// too. Each block is written whole at once, so that a string copied from
// this one soon after reads each of its blocks as it was written.
inline void CopyBlocksEndingWith(uint8_t* to, const uint8_t* from, size_t count, uint8_t last) {
  const size_t lastBlock = (count - 1) & ~(kBlock - 1);
  for (size_t i = 0; i < lastBlock; i += kBlock) CopyBlock<kBlock>(to + i, from + i);
  Bytes16 v;
  std::memcpy(&v, from + lastBlock, kBlock);
  const Bytes16 lane = Bytes16(kLanes == uint8_t(count - 1 - lastBlock));
  v = (v & ~lane) | (lane & last);
  std::memcpy(to + lastBlock, &v, kBlock);
}

// Pre: count >= 2. The same, writing no byte past the count: two blocks
// that overlap for the last bytes.
inline void CopyExactly(uint8_t* to, const uint8_t* from, size_t count) {
  if (count >= 16) {
    for (size_t i = 0; i + 16 < count; i += 16) CopyBlock<16>(to + i, from + i);
    CopyBlock<16>(to + count - 16, from + count - 16);
  } else if (count >= 8) {
    CopyBlock<8>(to, from);
    CopyBlock<8>(to + count - 8, from + count - 8);
  } else if (count >= 4) {
    CopyBlock<4>(to, from);
    CopyBlock<4>(to + count - 4, from + count - 4);
  } else {
    CopyBlock<2>(to, from);
    CopyBlock<2>(to + count - 2, from + count - 2);
  }
}

// The in-place code loop's fast path, like FastCodes: it decodes codes for
// as long as the sub-block holds four more bytes and each code's string
// ends inside the row, short of its end; a long one is copied in blocks of
// 16 bytes where they end inside the row too. Returns true when it read a
// code that it leaves to the general path (a clear, end or bad code, a
// string that reaches the row's end), false when it stopped before reading
// one.
[[gnu::noinline]] bool PlaceCodes(Codes& c, uint8_t*& position, unsigned& previousCode, unsigned* leftCode,
                                  uint8_t* table, uint8_t* const origin, const uint8_t* rowEnd) {
  if (!FastReader::Ready(c)) return false;
  uint8_t* const lastPixels = table + kLastPixelsAt;
  FastReader f(c);
  unsigned& nextFree = f.nextFree;
  unsigned previous = previousCode;
  uint8_t* out = position;
  bool leftOver = false;
  unsigned code = 0;
  while (f.More()) {
    code = f.Take();
    if (code > nextFree) {
      leftOver = true;
      break;
    }
    const uint32_t e = PlaceEntry(table, code);
    const uint8_t last = lastPixels[code];
    const size_t length = e >> 16;  // with bit 31: longer than any row
    // The room is at least 1 (the invariant); a length of 0 fails the tests.
    const size_t room = size_t(rowEnd - out);
    uint8_t first;
    if (length - 1 <= 1) {
      // One or two pixels, from the entry alone; for one the second byte
      // lies inside the row, where the pixels that follow overwrite it.
      if (room <= 2) {
        leftOver = true;
        break;
      }
      first = uint8_t(e);
      out[0] = first;
      out[1] = last;
    } else {
      const uint8_t* const from = origin + (e & 0xFFFF);
      if (length - 1 < ((room - 1) & ~(kBlock - 1))) {
        CopyBlocksEndingWith(out, from, length, last);  // the blocks end before the row's end
      } else if (length - 1 < room - 1) {
        CopyExactly(out, from, length);  // the string ends before the row's end
        out[length - 1] = last;
      } else {
        leftOver = true;
        break;
      }
      first = from[0];
    }
    if (nextFree < unsigned(kMaxCodes)) {
      lastPixels[nextFree] = first;
      f.Made();
      if (nextFree < unsigned(kMaxCodes)) {
        SetPlaceEntry(table, nextFree, length == 1 ? first : size_t(out - origin), uint32_t(length + 1));
        lastPixels[nextFree] = first;
      }
    }
    out += length;
    previous = code;
  }
  f.Back(c);
  position = out;
  previousCode = previous;
  *leftCode = code;
  return leftOver;
}

// The way, for the code loop (lzwloop.h).
struct InPlaceWay {
  uint8_t* table;       // the entries, in the suffix and prefix regions
  uint8_t* lastPixels;  // the last pixels, in the stack region
  Image im;
  unsigned previous;  // the code decoded last
  size_t tableStart;  // pixels decoded before the table's first code

  // The pixels decoded, counted from the image's first.
  size_t Pixels(const GifState& s) const {
    return size_t(s.currentRow - s.imageTop) * im.width + size_t(im.at - im.rowStart);
  }

  bool Fast(Codes& c, unsigned* code) { return PlaceCodes(c, im.at, previous, code, table, im.origin, im.rowEnd); }

  bool Root(GifCall& g, unsigned code, unsigned nextFree) {
    previous = code;
    tableStart = Pixels(*g.state);
    SetPlaceEntry(table, nextFree, code & 0xFF, 2);
    lastPixels[nextFree] = uint8_t(code);
    return PutImagePixel(g, im, uint8_t(code));
  }

  bool String(GifCall& g, unsigned code, unsigned& nextFree, unsigned& width) {
    // The string: its pixels but the last from the entry or the image,
    // then the last.
    uint8_t* const start = im.at;
    const uint8_t* const startRowEnd = im.rowEnd;
    const uint32_t e = PlaceEntry(table, code);
    const size_t length = e >> 16 & kLengthMask;
    const uint8_t last = lastPixels[code];
    uint8_t first;
    bool more;
    if (length <= 2) {
      first = uint8_t(e);
      more = length == 1 || PutImagePixel(g, im, first);
    } else {
      const uint8_t* from = im.origin + (e & 0xFFFF);
      first = from[0];
      more = PutImageBytes(g, im, from, length - 1, e >> 31);
    }
    if (!more || !PutImagePixel(g, im, last)) {
      if (nextFree < unsigned(kMaxCodes)) lastPixels[nextFree] = first;
      return false;
    }
    previous = code;
    if (nextFree < unsigned(kMaxCodes)) {
      lastPixels[nextFree] = first;
      GrowWidth(++nextFree, width);
      if (nextFree < unsigned(kMaxCodes)) {
        const uint32_t crosses = start + length > startRowEnd ? im.crossesRows : 0;
        SetPlaceEntry(table, nextFree, length == 1 ? first : size_t(start - im.origin), uint32_t(length + 1) | crosses);
        lastPixels[nextFree] = first;
      }
    }
    return true;
  }

  size_t TablePixels(const GifCall& g) const { return Pixels(*g.state) - tableStart; }
  bool Keeps(size_t pixels, unsigned codes) const { return AtLeast3PixelsACode(pixels, codes); }
  bool CopiesFromHere(const GifCall&, unsigned) const { return false; }

  // The row begun goes to the line buffer, its bytes in the screen memory
  // back as they were.
  void HandOver(GifCall& g) {
    GifState& s = *g.state;
    uint8_t* const line = g.line + s.lineStart;
    const size_t begun = size_t(im.at - im.rowStart);
    std::swap_ranges(line, line + begun, im.rowStart);
    std::memcpy(im.rowStart + begun, line + begun, im.width - begun);
    s.linePosition = uint16_t(s.lineStart + begun);
  }

  // The end: a row not full is put back as it was.
  int Finish(GifCall& g, unsigned nextFree, const CodeReader& r, int result) {
    GifState& s = *g.state;
    if (nextFree < unsigned(kMaxCodes)) {
      s.previousCode = uint16_t(previous);
      s.firstPixel = lastPixels[nextFree];
    }
    if (result != kRowsEnded) {
      std::memcpy(im.rowStart, g.line + s.lineStart, im.width);
      s.linePosition = uint16_t(s.lineStart + (im.at - im.rowStart));
    }
    return FinishCodes(g, nextFree, r, result);
  }
};

}  // namespace

// Whether the image can be decoded in place (see above).
bool DecodesInPlace(const GifState& s) {
  if (s.rowWriter != kBytes || s.interlaced) return false;
  const long x = long(s.lineStart) + s.xOffset, y = long(s.imageTop) + s.yOffset, width = s.imageWidth;
  if (x < s.windowX1 || x + width - 1 > s.windowX2) return false;
  if (y < s.windowY1 || y > s.windowY2 || long(s.rowPitch) < width) return false;
  return long(s.screenBase) + long(s.windowY2) * long(s.rowPitch) + x + width <= kScreenBytes;
}

int DecodeInPlace(GifCall& g, Takeover& from) {
  GifState& s = *g.state;
  const unsigned firstFree = s.firstFreeCode, clearCode = firstFree - 2;
  InPlaceWay way;
  way.table = g.suffix;
  way.lastPixels = g.suffix + kLastPixelsAt;
  // A root is one pixel, its own; the clear and end codes' entries have a
  // length of 0, which sends them to the code loop.
  for (unsigned code = 0; code < firstFree; ++code) {
    SetPlaceEntry(way.table, code, code & 0xFF, code < clearCode ? 1 : 0);
    way.lastPixels[code] = uint8_t(code);
  }
  Image& im = way.im;
  const long x = long(s.lineStart) + s.xOffset, y = long(s.imageTop) + s.yOffset;
  im.origin = PcGraphicsMemory() + s.screenBase + y * long(s.rowPitch) + x;
  im.rowStart = im.at = im.origin;
  im.width = s.imageWidth;
  im.rowEnd = im.rowStart + im.width;
  im.pitch = s.rowPitch;
  im.crossesRows = im.pitch > im.width ? kCrossesRows : 0;
  SaveRow(g, im);
  way.previous = 0;
  way.tableStart = 0;
  return CodeLoop(g, from, way);
}

}  // namespace gif
