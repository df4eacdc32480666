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
// Invariant: every table entry's prefix code is lower than the entry's own
// code, so following prefixes from any code reaches a root code in fewer than
// 4096 steps and no string exceeds the 4096-byte stack.
#include "gif/giflzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gif/gif.h"
#include "gif/gifreader.h"
#include "gif/gifrows.h"

namespace gif {

namespace {

constexpr int kSmallestCodeSize = 2;
constexpr int kLargestCodeSize = 11;  // above it the first codes lie beyond the 4096-entry tables
constexpr int kImageDataEnded = 1;    // NextSubBlock: the terminator came before the end code
constexpr int kRowsEnded = 2;         // the row advance ended decoding: success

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

// The bit reader between codes.
struct Bits {
  uint64_t bits;     // pending bits, lowest first
  unsigned pending;  // how many of them: 0..63; the bits above them are the next data bytes or 0
};

// The end of decoding: the end code, the window's bottom, or a failure.
// linePos is nullptr when the row advance ended it (the line position is
// then the line start).
int Finish(GifCall& g, unsigned nextFree, const Bits& b, const uint8_t* linePos, int result) {
  GifState& s = *g.state;
  s.nextFreeCode = uint16_t(nextFree);
  if (nextFree < unsigned(kMaxCodes)) {
    // The entry begun for the next free code names the previous code.
    s.previousCode = Entry(g.prefix, nextFree);
    s.firstPixel = uint16_t(Entry(g.suffix, nextFree) & 0xFF);
  }
  // The pending bits are the high bits of the last byte taken, the carry
  // byte, and of the whole bytes taken before it.
  s.pendingBits = uint8_t(b.pending % 8);
  *g.carry = uint8_t(b.pending >= 8 ? b.bits >> (b.pending - 8) : b.bits << (8 - b.pending));
  if (linePos) s.linePosition = uint16_t(linePos - g.line);
  if (result == kImageDataEnded) return ImageComplete(g) ? 0 : kGifDataEnded;
  return result == kRowsEnded ? 0 : result;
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
    bits |= Load64(at) << pending;
    unsigned taken = (63 - pending) >> 3;
    at += taken;
    pending += taken * 8;
    code = unsigned(bits) & ((1u << width) - 1);
    bits >>= width;
    pending -= width;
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
    if (nextFree < unsigned(kMaxCodes)) {
      suffix[2 * nextFree + kLowByte] = uint8_t(first);
      ++nextFree;
      if (nextFree == 1u << width && width < unsigned(kMaxCodeWidth)) ++width;
      if (nextFree < unsigned(kMaxCodes)) {
        SetEntry(prefix, nextFree, uint16_t(code));
        SetEntry(suffix, nextFree, SuffixEntry(first, count + 1));
      }
    }
  }
  f = Fast{bits, pending, at, f.left - unsigned(at - f.at), width, nextFree, linePos, code};
  return leftOver;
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
  Bits b = {0, 0};
  const uint8_t* at = block.at;   // next data byte of the current sub-block
  unsigned left = block.left;     // its data bytes not yet taken
  unsigned width = s.startWidth;  // 3..12: bits per code
  unsigned nextFree = firstFree;  // firstFree..4096: the code the next table entry receives
  bool afresh = true;             // the stream's first code or the first after a clear code comes next
  uint8_t* const lineEnd = g.line + s.lineEnd;
  uint8_t* linePos = g.line + s.lineStart;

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
      // Reading a code: whole bytes placed above the pending bits. While the
      // sub-block holds eight more bytes, eight are loaded at once and as many
      // whole ones taken as fit (the rest are loaded again, to the same bits,
      // next time); else they are taken one by one, the sub-block count tested
      // per byte and the next sub-block begun when it runs out.
      if (left >= 8) {
        b.bits |= Load64(at) << b.pending;
        unsigned taken = (63 - b.pending) >> 3;
        at += taken;
        left -= taken;
        b.pending += taken * 8;
      } else {
        while (b.pending < width) {
          if (left == 0) {
            block.left = 0;
            result = NextSubBlock(g, &block);
            if (result != 0) return Finish(g, nextFree, b, linePos, result);
            at = block.at;
            left = block.left;
          }
          b.bits |= uint64_t(*at++) << b.pending;
          b.pending += 8;
          --left;
        }
      }
      code = unsigned(b.bits) & ((1u << width) - 1);
      b.bits >>= width;
      b.pending -= width;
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
    if (nextFree < unsigned(kMaxCodes)) {
      suffix[2 * nextFree + kLowByte] = uint8_t(first);
      ++nextFree;
      if (nextFree == 1u << width && width < unsigned(kMaxCodeWidth)) ++width;
      if (nextFree < unsigned(kMaxCodes)) {
        SetEntry(prefix, nextFree, uint16_t(code));
        SetEntry(suffix, nextFree, SuffixEntry(first, count + 1));
      }
    }
  }
}

}  // namespace gif
