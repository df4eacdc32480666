// The LZW decoder.
//
// Hot values (the code width, mask and width limit, the next free and
// previous codes, the bit accumulator, the read position and the sub-block
// count) live in locals. The bit reader tests the sub-block count per byte
// but the read position only once per sub-block: the image-data refill puts a
// whole sub-block in the buffer before it is read. A string is gathered
// backwards on the decode stack without a bound test (the table's invariant
// bounds it) and copied into the line in blocks split only at the row's end.
//
// Invariant: every table entry's prefix code is lower than the entry's own
// code, so following prefixes from any code reaches a root code in fewer than
// 4096 steps and no string exceeds the 4096-byte stack.
#include "gif/giflzw.h"

#include <algorithm>
#include <cstring>

#include "gif/gif.h"
#include "gif/gifreader.h"
#include "gif/gifrows.h"

namespace gif {

namespace {

constexpr int kSmallestCodeSize = 2;
constexpr int kLargestCodeSize = 11;   // above it the first codes lie beyond the 4096-entry tables
constexpr int kImageDataEnded = 1;     // NextSubBlock: the terminator came before the end code
constexpr int kRowsEnded = 2;          // the row advance ended decoding: success

// The bit reader's position in the image data, between the sub-block reads.
struct SubBlock {
  const uint8_t* at;   // next data byte of the current sub-block
  unsigned left;       // data bytes of the current sub-block not yet taken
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

// The decoder's hot state, kept in locals by DecodeImageData and handed to
// the routines below by reference.
struct Lzw {
  unsigned width;          // 3..12: bits per code
  unsigned mask;           // 2 to the power width, minus 1
  unsigned limit;          // the next free code at which the width grows
  unsigned nextFree;       // firstFree..4096
  unsigned previous;       // the code decoded before the current one
  unsigned firstPixel;     // first pixel of the most recently decoded string
  uint32_t bits;           // pending bits, lowest first
  unsigned pending;        // how many of them: 0..7 between codes
  SubBlock block;
};

// Reads one code. Returns 0, or the result that ends decoding.
inline int ReadCode(GifCall& g, Lzw& z, unsigned* code) {
  while (z.pending < z.width) {
    if (z.block.left == 0) {
      int end = NextSubBlock(g, &z.block);
      if (end != 0) return end;
    }
    z.bits |= uint32_t(*z.block.at++) << z.pending;
    z.pending += 8;
    --z.block.left;
  }
  *code = z.bits & z.mask;
  z.bits >>= z.width;
  z.pending -= z.width;
  return 0;
}

// Copies count pixels into the line, placing each row that completes.
// Returns false when the row advance ends decoding.
inline bool PutPixels(GifCall& g, const uint8_t* from, size_t count, uint8_t*& linePos,
                      uint8_t* lineStart, uint8_t* lineEnd) {
  while (count > 0) {
    size_t n = std::min<size_t>(count, size_t(lineEnd - linePos));
    std::memcpy(linePos, from, n);
    linePos += n;
    from += n;
    count -= n;
    if (linePos == lineEnd) {
      PlaceRow(g);
      if (!AdvanceRow(g)) return false;
      linePos = lineStart;
    }
  }
  return true;
}

// Keeps the decoder's state in the loader state record.
void SaveState(GifCall& g, const Lzw& z, uint8_t* linePos) {
  GifState& s = *g.state;
  s.nextFreeCode = uint16_t(z.nextFree);
  s.previousCode = uint16_t(z.previous);
  s.firstPixel = uint16_t(z.firstPixel);
  s.pendingBits = uint8_t(z.pending);
  // The pending bits are the carry byte's high bits.
  *g.carry = uint8_t(z.pending >= 8 ? z.bits >> (z.pending - 8) : z.bits << (8 - z.pending));
  s.linePosition = uint16_t(linePos - g.line);
}

// The end of decoding: the end code, the window's bottom, or a failure.
int Finish(GifCall& g, const Lzw& z, uint8_t* linePos, int result) {
  SaveState(g, z, linePos);
  if (result == kImageDataEnded) return ImageComplete(g) ? 0 : kGifDataEnded;
  return result == kRowsEnded ? 0 : result;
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

  Lzw z = {s.startWidth, s.startMask, s.startWidthLimit, firstFree, 0, 0, 0, 0, {nullptr, 0}};
  *g.carry = 0;
  uint8_t length = 0;
  result = TakeByte(g, &length);
  if (result == 0) result = BeginSubBlock(g, length, &z.block);
  if (result != 0) return result;

  uint8_t* const suffix = g.suffix;
  uint8_t* const prefix = g.prefix;
  uint8_t* const stackEnd = g.stack + kStackBytes;
  uint8_t* const lineStart = g.line + s.lineStart;
  uint8_t* const lineEnd = g.line + s.lineEnd;
  uint8_t* linePos = lineStart;

  // The first code of the stream and the code after a clear code start the
  // table afresh: a root code, placed as one pixel, with no table entry.
  auto startAfresh = [&](unsigned root) -> int {
    if (root >= firstFree) return kGifBadData;
    uint8_t pixel = uint8_t(root);
    z.previous = root;
    z.firstPixel = pixel;
    return PutPixels(g, &pixel, 1, linePos, lineStart, lineEnd) ? 0 : kRowsEnded;
  };

  unsigned code = 0;
  result = ReadCode(g, z, &code);
  if (result != 0) return Finish(g, z, linePos, result);
  if (code == endCode) return Finish(g, z, linePos, 0);
  if (code != clearCode) {
    result = startAfresh(code);
    if (result != 0) return Finish(g, z, linePos, result);
  }

  for (;;) {
    if (code == clearCode) {
      z.width = s.startWidth;
      z.mask = s.startMask;
      z.limit = s.startWidthLimit;
      z.nextFree = firstFree;
      unsigned root = 0;
      result = ReadCode(g, z, &root);
      if (result == 0) result = startAfresh(root);  // a clear or end code here is a root code too
      if (result != 0) return Finish(g, z, linePos, result);
    }

    result = ReadCode(g, z, &code);
    if (result != 0) return Finish(g, z, linePos, result);
    if (code > z.nextFree) return Finish(g, z, linePos, kGifBadData);
    if (code == clearCode) continue;
    if (code == endCode) return Finish(g, z, linePos, 0);  // a partly filled row is not placed

    uint8_t* sp = stackEnd;
    unsigned walk = code;
    if (code == z.nextFree) {
      // The previous string followed by its own first pixel.
      *--sp = uint8_t(z.firstPixel);
      walk = z.previous;
    }
    while (walk >= firstFree) {
      *--sp = uint8_t(Entry(suffix, walk));
      walk = Entry(prefix, walk);
    }
    *--sp = uint8_t(walk);
    unsigned first = walk & 0xFF;
    if (!PutPixels(g, sp, size_t(stackEnd - sp), linePos, lineStart, lineEnd)) {
      z.firstPixel = first;
      return Finish(g, z, linePos, 0);
    }

    if (z.nextFree < unsigned(kMaxCodes)) {
      SetEntry(prefix, z.nextFree, uint16_t(z.previous));
      SetEntry(suffix, z.nextFree, uint16_t(first));
      ++z.nextFree;
      if (z.nextFree == z.limit && z.width < unsigned(kMaxCodeWidth)) {
        ++z.width;
        z.limit <<= 1;
        z.mask = z.limit - 1;
      }
    }
    z.previous = code;
    z.firstPixel = first;
  }
}

}  // namespace gif
