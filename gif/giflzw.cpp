// The LZW decoder.
//
// Hot values (the bit accumulator and its count, the read position and the
// sub-block count, the code width, the next free code, the line position)
// live in locals; the code mask and the width limit follow from the width.
// The bit reader tests the sub-block count per byte, or once per eight bytes
// in the middle of a sub-block, but the read position only once per
// sub-block: the image-data refill puts a whole sub-block in the buffer
// before it is read.
//
// Each suffix-table entry also keeps its string's length, so a string of
// one or two pixels is written from its entries alone and a longer one
// straight into the line from its last pixel back, without a bound test;
// only one that reaches the row's end (or is too long for the entries to
// say) is gathered backwards on the decode stack and copied into the line
// in blocks split only at the row's end. The common codes run in a
// routine of their own, FastCodes, so that its values stay in registers;
// everything else goes the general way.
//
// An image whose rows the screen memory holds whole, one byte a pixel, is
// decoded in place instead (DecodeInPlace): each string copied at once from
// where it was written before, in place of walking its prefix links one
// pixel at a time. After a table of short strings the rest of the image
// goes the line buffer's way, which is a little quicker for them.
//
// Invariant: every table entry's prefix code is lower than the entry's own
// code, so following prefixes from any code reaches a root code in fewer than
// 4096 steps and no string exceeds the 4096-byte stack.
#include "gif/giflzw.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "gif/gif.h"
#include "gif/gifreader.h"
#include "gif/gifrows.h"
#include "platform/pc.h"

namespace gif {

namespace {

constexpr int kSmallestCodeSize = 2;
constexpr int kLargestCodeSize = 11;  // above it the first codes lie beyond the 4096-entry tables
constexpr int kImageDataEnded = 1;    // NextSubBlock: the terminator came before the end code
constexpr int kRowsEnded = 2;         // the row advance ended decoding: success
constexpr int kGoOnInTheLine = 3;     // DecodeInPlace: the rest is decoded into the line buffer

// The bit reader's position in the image data, between the sub-block reads.
struct SubBlock {
  const uint8_t* at;  // next data byte of the current sub-block
  unsigned left;      // data bytes of the current sub-block not yet taken
};

// Pre: the length byte has just been taken. Applies the image-data refill and
// reserves the sub-block's bytes in the read buffer; a sub-block that the
// file cuts short is clipped to what arrived and marked.
int BeginSubBlock(GifCall& g, uint8_t length, SubBlock* block) {
  GifState& s = *g.state;
  if (length == 0) {
    s.dataEnded = 1;
    block->left = 0;
    return 0;
  }
  int code = RefillImageData(g);
  if (code != 0) return code;
  unsigned have = std::min<unsigned>(length, s.bytesLeft);
  if (have < length) s.shortBlock = 1;
  block->at = g.readBuffer + s.readPosition;
  block->left = have;
  s.readPosition = uint16_t(s.readPosition + have);
  s.bytesLeft = uint16_t(s.bytesLeft - have);
  return 0;
}

// Pre: the current sub-block's bytes are all taken. Takes the next length
// byte and begins that sub-block. Returns kImageDataEnded at the terminator,
// kGifDataEnded when the file ends first.
int NextSubBlock(GifCall& g, SubBlock* block) {
  GifState& s = *g.state;
  for (;;) {
    if (s.shortBlock) return kGifDataEnded;
    if (s.dataEnded) return kImageDataEnded;
    uint8_t length = 0;
    int code = TakeByte(g, &length);
    if (code == 0) code = BeginSubBlock(g, length, block);
    if (code != 0) return code;
    if (block->left > 0) return 0;
  }
}

// Copies count pixels into the line, placing each row that completes, and
// returns where the next pixel goes; nullptr when the row advance ends
// decoding. The code loop's slow path: a string that reaches the row's end.
uint8_t* PutPixels(GifCall& g, const uint8_t* from, size_t count, uint8_t* linePos) {
  GifState& s = *g.state;
  uint8_t* const lineStart = g.line + s.lineStart;
  uint8_t* const lineEnd = g.line + s.lineEnd;
  while (count > 0) {
    size_t n = std::min<size_t>(count, size_t(lineEnd - linePos));
    std::memcpy(linePos, from, n);
    linePos += n;
    from += n;
    count -= n;
    if (linePos == lineEnd) {
      PlaceRow(g);
      if (!AdvanceRow(g)) return nullptr;
      linePos = lineStart;
    }
  }
  return linePos;
}

// The suffix table's entries hold more than the GIF document asks for:
//   bits 0..7   the last pixel of the code's string
//   bits 8..15  the string's length, up to 254; 255: that long or longer
// so that most strings are written straight into the line from their last
// pixel back, without a bound test. Root codes have entries too: a string
// of one pixel that is its own prefix, so that a walk of known length needs
// no test for the root, and a string of two pixels finds its first pixel in
// its prefix code's low 8 bits. The clear and end codes' entries give a
// length of 0: they are never decoded as strings, and never begin one.
//
// The entry for the next free code is written as soon as its prefix, the
// code just decoded, is known: the prefix, the length, and that code's
// first pixel as the last pixel for now. The next code's first pixel then
// completes it. So a code equal to the next free code (the previous string
// followed by its own first pixel) finds its entry already right.
constexpr unsigned kUnknownLength = 255;  // a length not kept: the string is walked to learn it
constexpr size_t kLowByte = std::endian::native == std::endian::little ? 0 : 1;  // of an entry in memory

inline uint16_t SuffixEntry(unsigned lastPixel, unsigned length) {
  return uint16_t((lastPixel & 0xFF) | std::min(length, kUnknownLength) << 8);
}

// An entry has just been completed and nextFree moved past it: the code
// width grows once the next free code needs one bit more, up to 12 bits.
[[gnu::always_inline]] inline void GrowWidth(unsigned nextFree, unsigned& width) {
  if (nextFree == 1u << width && width < unsigned(kMaxCodeWidth)) ++width;
}

// After code's string (count pixels, beginning with first) was written: the
// entry for the next free code completed with first, and the entry after it
// begun with code. Nothing once the table is full.
[[gnu::always_inline]] inline void AddEntry(uint8_t* suffix, uint8_t* prefix, unsigned code, unsigned first,
                                            unsigned count, unsigned& nextFree, unsigned& width) {
  if (nextFree >= unsigned(kMaxCodes)) return;
  suffix[2 * nextFree + kLowByte] = uint8_t(first);
  GrowWidth(++nextFree, width);
  if (nextFree < unsigned(kMaxCodes)) {
    SetEntry(prefix, nextFree, uint16_t(code));
    SetEntry(suffix, nextFree, SuffixEntry(first, count + 1));
  }
}

// Pre: code's string is count pixels long and fits from at on. Writes it
// there from its last pixel back, following the prefix links; returns its
// first pixel.
inline unsigned WriteStringAt(uint8_t* at, unsigned count, unsigned code, const uint8_t* suffix,
                              const uint8_t* prefix) {
  uint8_t* p = at + count;
  while (p > at) {
    *--p = uint8_t(Entry(suffix, code));
    code = Entry(prefix, code);
  }
  return at[0];
}

// Eight data bytes, the first lowest.
inline uint64_t Load64(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Pre: eight data bytes of the sub-block lie at at. The next code of width
// bits: as many whole bytes placed above the pending bits as fit (the rest
// are loaded again, to the same bits, next time), then the code taken from
// the bottom.
[[gnu::always_inline]] inline unsigned TakeCode(uint64_t& bits, unsigned& pending, const uint8_t*& at, unsigned width) {
  bits |= Load64(at) << pending;
  unsigned taken = (63 - pending) >> 3;
  at += taken;
  pending += taken * 8;
  unsigned code = unsigned(bits) & ((1u << width) - 1);
  bits >>= width;
  pending -= width;
  return code;
}

// The bit reader between codes.
struct Bits {
  uint64_t bits;     // pending bits, lowest first
  unsigned pending;  // how many of them: 0..63; the bits above them are the next data bytes or 0
};

// The end of decoding, either way: the end code, the window's bottom, or a
// failure. The caller has set the line position.
int FinishBits(GifCall& g, unsigned nextFree, const Bits& b, int result) {
  GifState& s = *g.state;
  s.nextFreeCode = uint16_t(nextFree);
  // The pending bits are the high bits of the last byte taken, the carry
  // byte, and of the whole bytes taken before it.
  s.pendingBits = uint8_t(b.pending % 8);
  *g.carry = uint8_t(b.pending >= 8 ? b.bits >> (b.pending - 8) : b.bits << (8 - b.pending));
  if (result == kImageDataEnded) return ImageComplete(g) ? 0 : kGifDataEnded;
  return result == kRowsEnded ? 0 : result;
}

// The end of decoding into the line. linePos is nullptr when the row
// advance ended it (the line position is then the line start).
int Finish(GifCall& g, unsigned nextFree, const Bits& b, const uint8_t* linePos, int result) {
  GifState& s = *g.state;
  if (nextFree < unsigned(kMaxCodes)) {
    // The entry begun for the next free code names the previous code.
    s.previousCode = Entry(g.prefix, nextFree);
    s.firstPixel = uint16_t(Entry(g.suffix, nextFree) & 0xFF);
  }
  if (linePos) s.linePosition = uint16_t(linePos - g.line);
  return FinishBits(g, nextFree, b, result);
}

// The fast path's share of the decoder's state, handed in and back.
struct Fast {
  uint64_t bits;      // the bit reader's pending bits, lowest first
  unsigned pending;   // how many of them
  const uint8_t* at;  // next data byte of the current sub-block
  unsigned left;      // its data bytes not yet taken
  unsigned width;     // 3..12: bits per code
  unsigned nextFree;  // firstFree..4096
  uint8_t* linePos;   // where the next pixel goes
  unsigned code;      // on return with true: the code read and left for the general path
};

// The code loop's fast path, a routine of its own so that its values stay in
// registers: it decodes codes for as long as the sub-block holds eight more
// bytes and each code is an ordinary one whose string's length is known
// and fits the row. Returns true when it read a code that it leaves to the
// general path (a clear, end or bad code, a long string, the row's end),
// false when it stopped before reading one (the sub-block's end is near).
[[gnu::noinline]] bool FastCodes(Fast& f, uint8_t* suffix, const uint8_t* lineEnd) {
  uint8_t* const prefix = suffix + kSuffixBytes;
  uint64_t bits = f.bits;
  unsigned pending = f.pending;
  const uint8_t* at = f.at;
  if (f.left < 8) return false;
  // The loop runs while eight data bytes of the sub-block lie at the read
  // position, up to this one; a bound that never changes costs little when
  // it has to wait outside the registers.
  const uint8_t* const lastLoad = f.at + f.left - 8;
  unsigned width = f.width, nextFree = f.nextFree;
  uint8_t* linePos = f.linePos;
  bool leftOver = false;
  unsigned code = 0;
  while (at <= lastLoad) {
    code = TakeCode(bits, pending, at, width);
    if (code > nextFree) {
      leftOver = true;
      break;
    }
    const unsigned p0 = Entry(prefix, code), s0 = Entry(suffix, code);
    const unsigned count = s0 >> 8;
    const size_t room = size_t(lineEnd - linePos);
    unsigned first;
    if (count - 1 <= 1 && room > 2) {
      // One or two pixels: the prefix code's and the last, as the entries
      // give them; for one the second byte lies inside the row, where the
      // pixels that follow overwrite it.
      first = p0 & 0xFF;
      linePos[0] = uint8_t(first);
      linePos[1] = uint8_t(s0);
      linePos += count;
    } else {
      if (count - 1 >= kUnknownLength - 1 || count >= room) {  // a length of 0: the clear or end code
        leftOver = true;
        break;
      }
      first = WriteStringAt(linePos, count, code, suffix, prefix);
      linePos += count;
    }
    AddEntry(suffix, prefix, code, first, count, nextFree, width);
  }
  f = Fast{bits, pending, at, f.left - unsigned(at - f.at), width, nextFree, linePos, code};
  return leftOver;
}

// Reading a code outside the fast paths: while the sub-block holds eight
// more bytes, as the fast paths read one (TakeCode); else whole bytes are
// taken one by one above the pending bits, the sub-block count tested per
// byte and the next sub-block begun when it runs out.
// Returns 0 or what ended the image data.
inline int ReadCode(GifCall& g, SubBlock& block, Bits& b, const uint8_t*& at, unsigned& left, unsigned width,
                    unsigned* code) {
  if (left >= 8) {
    const uint8_t* const from = at;
    *code = TakeCode(b.bits, b.pending, at, width);
    left -= unsigned(at - from);
    return 0;
  }
  while (b.pending < width) {
    if (left == 0) {
      block.left = 0;
      int result = NextSubBlock(g, &block);
      if (result != 0) return result;
      at = block.at;
      left = block.left;
    }
    b.bits |= uint64_t(*at++) << b.pending;
    b.pending += 8;
    --left;
  }
  *code = unsigned(b.bits) & ((1u << width) - 1);
  b.bits >>= width;
  b.pending -= width;
  return 0;
}

// ---------------------------------------------------------------------------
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

// Whether the image can be decoded in place (see above).
bool DecodesInPlace(const GifState& s) {
  if (s.rowWriter != kBytes || s.interlaced) return false;
  const long x = long(s.lineStart) + s.xOffset, y = long(s.imageTop) + s.yOffset, width = s.imageWidth;
  if (x < s.windowX1 || x + width - 1 > s.windowX2) return false;
  if (y < s.windowY1 || y > s.windowY2 || long(s.rowPitch) < width) return false;
  return long(s.screenBase) + long(s.windowY2) * long(s.rowPitch) + x + width <= kScreenBytes;
}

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

// The in-place fast path's share of the decoder's state, handed in and back.
struct Placing {
  uint64_t bits;      // the bit reader's pending bits, lowest first
  unsigned pending;   // how many of them
  const uint8_t* at;  // next data byte of the current sub-block
  unsigned left;      // its data bytes not yet taken
  unsigned width;     // 3..12: bits per code
  unsigned nextFree;  // firstFree..4096
  uint8_t* out;       // where the next pixel goes
  unsigned previous;  // the code decoded last
  unsigned code;      // on return with true: the code read and left for the general path
};

// The in-place code loop's fast path, like FastCodes: it decodes codes for
// as long as the sub-block holds eight more bytes and each code's string
// ends inside the row, short of its end; a long one is copied in blocks of
// 16 bytes where they end inside the row too. Returns true when it read a
// code that it leaves to the general path (a clear, end or bad code, a
// string that reaches the row's end), false when it stopped before reading
// one.
[[gnu::noinline]] bool PlaceCodes(Placing& f, uint8_t* table, uint8_t* const origin, const uint8_t* rowEnd) {
  uint8_t* const lastPixels = table + kLastPixelsAt;
  uint64_t bits = f.bits;
  unsigned pending = f.pending;
  const uint8_t* at = f.at;
  if (f.left < 8) return false;
  const uint8_t* const lastLoad = f.at + f.left - 8;
  unsigned width = f.width, nextFree = f.nextFree, previous = f.previous;
  uint8_t* out = f.out;
  bool leftOver = false;
  unsigned code = 0;
  while (at <= lastLoad) {
    code = TakeCode(bits, pending, at, width);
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
      GrowWidth(++nextFree, width);
      if (nextFree < unsigned(kMaxCodes)) {
        SetPlaceEntry(table, nextFree, length == 1 ? first : size_t(out - origin), uint32_t(length + 1));
        lastPixels[nextFree] = first;
      }
    }
    out += length;
    previous = code;
  }
  f = Placing{bits, pending, at, f.left - unsigned(at - f.at), width, nextFree, out, previous, code};
  return leftOver;
}

// The bit reader's place, handed from one way of decoding to the other.
struct Reader {
  SubBlock block;
  Bits b;
  const uint8_t* at;  // next data byte of the current sub-block
  unsigned left;      // its data bytes not yet taken
};

// Decoding in place pays off for long strings only: for strings of one or
// two pixels the line buffer's way is a little quicker. So at a clear code
// after a table of short strings (fewer than this many pixels a code on
// average) the rest of the image goes that way.
constexpr unsigned kPixelsPerCodeInPlace = 3;

// Pre: the image decodes in place, the reader is at the first sub-block.
// Returns 0, the last error, or kGoOnInTheLine at a clear code: then the
// row begun lies in the line buffer, the line position after it, the screen
// memory as it was, and the reader is just past the clear code.
[[gnu::noinline]] int DecodeInPlace(GifCall& g, Reader& r, unsigned clearCode) {
  GifState& s = *g.state;
  const unsigned endCode = clearCode + 1, firstFree = clearCode + 2;
  uint8_t* const table = g.suffix;
  uint8_t* const lastPixels = table + kLastPixelsAt;
  // A root is one pixel, its own; the clear and end codes' entries have a
  // length of 0, which sends them to the general path.
  for (unsigned code = 0; code < firstFree; ++code) {
    SetPlaceEntry(table, code, code & 0xFF, code < clearCode ? 1 : 0);
    lastPixels[code] = uint8_t(code);
  }

  Image im;
  const long x = long(s.lineStart) + s.xOffset, y = long(s.imageTop) + s.yOffset;
  im.origin = PcGraphicsMemory() + s.screenBase + y * long(s.rowPitch) + x;
  im.rowStart = im.at = im.origin;
  im.width = s.imageWidth;
  im.rowEnd = im.rowStart + im.width;
  im.pitch = s.rowPitch;
  im.crossesRows = im.pitch > im.width ? kCrossesRows : 0;
  SaveRow(g, im);

  SubBlock block = r.block;
  Bits b = r.b;
  const uint8_t* at = r.at;
  unsigned left = r.left;
  unsigned width = s.startWidth;
  unsigned nextFree = firstFree;
  unsigned previous = 0;  // the code decoded last
  bool afresh = true;
  // The pixels decoded before the current table's first code.
  auto pixelsDecoded = [&] { return size_t(s.currentRow - s.imageTop) * im.width + size_t(im.at - im.rowStart); };
  size_t tableStart = 0;

  // The end: a row not full is put back as it was.
  auto finish = [&](int result) {
    if (nextFree < unsigned(kMaxCodes)) {
      s.previousCode = uint16_t(previous);
      s.firstPixel = lastPixels[nextFree];
    }
    if (result != kRowsEnded) {
      std::memcpy(im.rowStart, g.line + s.lineStart, im.width);
      s.linePosition = uint16_t(s.lineStart + (im.at - im.rowStart));
    }
    return FinishBits(g, nextFree, b, result);
  };

  for (;;) {
    unsigned code = 0;
    bool haveCode = false;
    if (!afresh) {
      Placing f = {b.bits, b.pending, at, left, width, nextFree, im.at, previous, 0};
      haveCode = PlaceCodes(f, table, im.origin, im.rowEnd);
      b = Bits{f.bits, f.pending};
      at = f.at;
      left = f.left;
      width = f.width;
      nextFree = f.nextFree;
      im.at = f.out;
      previous = f.previous;
      code = f.code;
    }
    if (!haveCode) {
      int result = ReadCode(g, block, b, at, left, width, &code);
      if (result != 0) return finish(result);
    }

    uint8_t* const start = im.at;
    const uint8_t* const startRowEnd = im.rowEnd;
    if (afresh) {
      // As in DecodeImageData: clear codes in a row, the end code, or a root.
      if (code == endCode) return finish(0);
      if (code == clearCode) continue;
      if (code >= firstFree) return finish(kGifBadData);
      afresh = false;
      previous = code;
      tableStart = pixelsDecoded();
      SetPlaceEntry(table, nextFree, code & 0xFF, 2);
      lastPixels[nextFree] = uint8_t(code);
      if (!PutImagePixel(g, im, uint8_t(code))) return finish(kRowsEnded);
      continue;
    }

    if (code > nextFree || code - clearCode < 2u) {
      if (code > nextFree) return finish(kGifBadData);
      if (code == endCode) return finish(0);
      // The clear code.
      if (pixelsDecoded() - tableStart < kPixelsPerCodeInPlace * (nextFree - firstFree + 1)) {
        // The row begun goes to the line buffer, its bytes in the screen
        // memory back as they were.
        uint8_t* const line = g.line + s.lineStart;
        const size_t begun = size_t(im.at - im.rowStart);
        std::swap_ranges(line, line + begun, im.rowStart);
        std::memcpy(im.rowStart + begun, line + begun, im.width - begun);
        s.linePosition = uint16_t(s.lineStart + begun);
        r = Reader{block, b, at, left};
        return kGoOnInTheLine;
      }
      width = s.startWidth;
      nextFree = firstFree;
      afresh = true;
      continue;
    }

    // The string: its pixels but the last from the entry or the image,
    // then the last.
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
      return finish(kRowsEnded);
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
  }
}

}  // namespace

int DecodeImageData(GifCall& g) {
  GifState& s = *g.state;
  uint8_t minCodeSize = 0;
  int result = TakeByte(g, &minCodeSize);
  if (result != 0) return result;
  if (minCodeSize < kSmallestCodeSize || minCodeSize > kLargestCodeSize) return kGifBadData;
  if (s.imageWidth == 0) return kGifBadData;

  const unsigned clearCode = 1u << minCodeSize;
  const unsigned endCode = clearCode + 1;
  const unsigned firstFree = clearCode + 2;
  s.firstFreeCode = uint16_t(firstFree);
  s.startWidth = uint8_t(minCodeSize + 1);
  s.startWidthLimit = uint16_t(2u << minCodeSize);
  s.startMask = uint16_t(s.startWidthLimit - 1);
  s.nextFreeCode = uint16_t(firstFree);
  StartRows(g);

  SubBlock block = {nullptr, 0};
  *g.carry = 0;
  uint8_t lengthByte = 0;
  result = TakeByte(g, &lengthByte);
  if (result == 0) result = BeginSubBlock(g, lengthByte, &block);
  if (result != 0) return result;
  Reader r = {block, {0, 0}, block.at, block.left};
  if (DecodesInPlace(s)) {
    result = DecodeInPlace(g, r, clearCode);
    if (result != kGoOnInTheLine) return result;
  }

  // The prefix table follows the suffix table, so one pointer reaches both.
  static_assert(kPrefixAt == kSuffixAt + kSuffixBytes, "the prefix table follows the suffix table");
  uint8_t* const suffix = g.suffix;
  uint8_t* const prefix = suffix + kSuffixBytes;
  // Every code below the clear code is a root; the clear and end codes have
  // entries of length 0, which send them to the general path.
  for (unsigned root = 0; root < firstFree; ++root) {
    SetEntry(prefix, root, uint16_t(root));
    SetEntry(suffix, root, SuffixEntry(root, root < clearCode ? 1 : 0));
  }

  // The hot values, in locals: the bit reader and its place in the
  // sub-block, the code width and the next free code, the line position.
  // The code mask is always the width limit minus 1, and the width limit 2
  // to the power width.
  block = r.block;
  Bits b = r.b;
  const uint8_t* at = r.at;       // next data byte of the current sub-block
  unsigned left = r.left;         // its data bytes not yet taken
  unsigned width = s.startWidth;  // 3..12: bits per code
  unsigned nextFree = firstFree;  // firstFree..4096: the code the next table entry receives
  bool afresh = true;             // the stream's first code or the first after a clear code comes next
  uint8_t* const lineEnd = g.line + s.lineEnd;
  uint8_t* linePos = g.line + s.linePosition;

  for (;;) {
    unsigned code = 0;
    bool haveCode = false;
    if (!afresh) {
      Fast f = {b.bits, b.pending, at, left, width, nextFree, linePos, 0};
      haveCode = FastCodes(f, suffix, lineEnd);
      b = Bits{f.bits, f.pending};
      at = f.at;
      left = f.left;
      width = f.width;
      nextFree = f.nextFree;
      linePos = f.linePos;
      code = f.code;
    }
    if (!haveCode) {
      result = ReadCode(g, block, b, at, left, width, &code);
      if (result != 0) return Finish(g, nextFree, b, linePos, result);
    }

    if (afresh) {
      // The table is as a clear code leaves it: one more clear code leaves it
      // so again (encoders send them in a row), the end code ends the image.
      // Else a root code: one pixel, and the beginning of the entry for the
      // next free code.
      if (code == endCode) return Finish(g, nextFree, b, linePos, 0);  // a partly filled row is not placed
      if (code == clearCode) continue;
      if (code >= firstFree) return Finish(g, nextFree, b, linePos, kGifBadData);
      afresh = false;
      SetEntry(prefix, nextFree, uint16_t(code));
      SetEntry(suffix, nextFree, SuffixEntry(code, 2));
      if (linePos + 1 < lineEnd) {
        *linePos++ = uint8_t(code);
      } else {
        uint8_t pixel = uint8_t(code);
        linePos = PutPixels(g, &pixel, 1, linePos);
        if (!linePos) return Finish(g, nextFree, b, linePos, kRowsEnded);
      }
      continue;
    }

    if (code > nextFree || code - clearCode < 2u) {
      if (code > nextFree) return Finish(g, nextFree, b, linePos, kGifBadData);
      if (code == endCode) return Finish(g, nextFree, b, linePos, 0);  // a partly filled row is not placed
      width = s.startWidth;                                            // the clear code
      nextFree = firstFree;
      afresh = true;
      continue;
    }

    // The string: its length and its last pixel from the entry.
    const unsigned p0 = Entry(prefix, code), s0 = Entry(suffix, code);
    unsigned count = s0 >> 8;
    unsigned first;
    const size_t room = size_t(lineEnd - linePos);
    if (count <= 2 && room > 2) {
      // One or two pixels: the prefix code's and the last (see FastCodes).
      first = p0 & 0xFF;
      linePos[0] = uint8_t(first);
      linePos[1] = uint8_t(s0);
      linePos += count;
    } else if (count < kUnknownLength && count < room) {
      // Its length known and the row has room: written straight into the
      // line from its last pixel back.
      first = WriteStringAt(linePos, count, code, suffix, prefix);
      linePos += count;
    } else {
      // Very long, or reaching the row's end: gathered backwards on the
      // stack.
      uint8_t* const stackEnd = g.stack + kStackBytes;
      uint8_t* sp = stackEnd;
      unsigned walk = code;
      while (walk >= firstFree) {
        *--sp = uint8_t(Entry(suffix, walk));
        walk = Entry(prefix, walk);
      }
      *--sp = uint8_t(walk);
      first = walk & 0xFF;
      count = unsigned(stackEnd - sp);
      linePos = PutPixels(g, sp, count, linePos);
      if (!linePos) {
        if (nextFree < unsigned(kMaxCodes)) suffix[2 * nextFree + kLowByte] = uint8_t(first);
        return Finish(g, nextFree, b, linePos, kRowsEnded);
      }
    }

    // The entry for the next free code: the previous string and this one's
    // first pixel. Then the entry after it begins with this code.
    AddEntry(suffix, prefix, code, first, count, nextFree, width);
  }
}

}  // namespace gif
