// The LZW decoder's bit reader: codes packed least significant bit first
// into the image's data sub-blocks, taken from the read buffer.
//
// Invariant: the image-data refill has put the whole current sub-block (or
// two read as one, JoinNextSubBlock) into the read buffer, so the bytes
// from at to at + left are there; the read position is tested once per
// sub-block, the sub-block count per byte, or once per eight bytes while
// eight more lie in the sub-block. Between codes
// the pending bits are the bits of the bytes taken but not yet used, lowest
// first; the bits above them are the next data bytes or 0.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "gif/gifwork.h"

namespace gif {

// How decoding ends, beside 0 (the end code) and the last errors.
constexpr int kImageDataEnded = 1;  // the image data's terminator came before the end code
constexpr int kRowsEnded = 2;       // the row advance ended decoding at the window's bottom: success
constexpr int kNextWay = 3;         // at a clear code: the next table goes another way (see giflzw.cpp)
constexpr int kCopyingNow = 4;      // inside a table: the copy way takes it over (see giflzw.cpp)

// The bit reader's place in the image data.
struct CodeReader {
  uint64_t bits;         // pending bits, lowest first
  unsigned pending;      // how many of them: 0..63
  const uint8_t* at;     // next data byte of the current sub-block
  unsigned left;         // its data bytes not yet taken
  const uint8_t* begin;  // its first data byte (joined: the first of those moved)
};

// The code loop's hot values: the bit reader, the code width and the next
// free code, handed to a way's fast routine and back.
struct Codes {
  CodeReader r;
  unsigned width;     // 3..12: bits per code
  unsigned nextFree;  // firstFree..4096: the code the next table entry receives
};

// Where a way takes over: the reader, and for a table taken over inside it
// its code width, its next free code and the pixels it has decoded.
struct Takeover {
  Codes c;
  bool afresh;         // the reader is at a code that begins a table
  size_t tablePixels;  // taken over inside a table: the pixels its codes have decoded
};

// Pre: the minimum code size byte has just been taken. Takes the first
// sub-block's length byte and begins that sub-block; the carry byte is 0.
int StartCodes(GifCall& g, CodeReader* r);

// Pre: the current sub-block's bytes are all taken. Takes the next length
// byte and begins that sub-block. Returns kImageDataEnded at the terminator,
// kGifDataEnded when the file ends first.
int NextSubBlock(GifCall& g, CodeReader* r);

// Near the current sub-block's end (fewer than four of its bytes left),
// when the next one follows it whole in the read buffer and beginning it
// would not refill the buffer: its length byte taken, and the current one's
// bytes not yet taken, with those that hold the pending bits, moved one byte
// on over the length byte, so that the two are read as one and the fast
// routines run on across them. The read buffer and the reader are then as
// NextSubBlock would leave them, but for bytes already taken. Otherwise
// nothing: the sub-block's end is read as ever.
void JoinNextSubBlock(GifCall& g, CodeReader& r);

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

// Four data bytes, the first lowest.
inline uint32_t Load32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

// A fast routine's reader: the position of the next bit in the sub-block,
// and each code read from the four bytes around it, so that no value but
// the position passes from one code to the next (and a code can be read
// before the one ahead of it is done with). The pending bits are read again
// from the bytes they came from, which lie in the sub-block in front of
// the read position once the reader is Ready. It takes codes while four
// data bytes of the sub-block lie at the position's byte.
struct FastReader {
  const uint8_t* const from;   // where the routine began: the reader's next byte
  int64_t position;            // the next bit, counted from from's first; below 0 for the pending bits
  const int64_t lastPosition;  // the last with four bytes of the sub-block at its byte
  const unsigned left;         // the sub-block's bytes not yet taken when it began
  unsigned width, nextFree;
  unsigned limit;  // 1 << width: the next free code at which the width grows

  // Whether the pending bits lie in the sub-block's bytes just taken, and
  // four bytes more after them.
  static bool Ready(const Codes& c) { return c.r.left >= 4 && c.r.pending <= 8 * unsigned(c.r.at - c.r.begin); }
  explicit FastReader(const Codes& c)
      : from(c.r.at),
        position(-int64_t(c.r.pending)),
        lastPosition(8 * (int64_t(c.r.left) - 4)),
        left(c.r.left),
        width(c.width),
        nextFree(c.nextFree),
        limit(1u << c.width) {}
  bool More() const { return position <= lastPosition; }
  unsigned Take() {
    const unsigned code = Load32(from + (position >> 3)) >> (position & 7) & (limit - 1);
    position += width;
    return code;
  }
  // Entries have been made up to the next free code: the width grows once
  // the next free code needs one bit more, up to 12.
  void Grow() {
    if (nextFree == limit && width < unsigned(kMaxCodeWidth)) {
      ++width;
      limit <<= 1;
    }
  }
  // How many codes may be read from here at this width, each with four
  // bytes of the sub-block at its byte.
  unsigned Room() const { return position > lastPosition ? 0 : unsigned((lastPosition - position) / width) + 1; }
  // The same, and no more than take the next free code to upTo or to the
  // width's growth, when every code makes an entry: a run of codes that
  // needs no test but its count.
  unsigned Run(unsigned upTo) const {
    return nextFree >= upTo ? 0 : std::min(Room(), std::min(upTo, limit) - nextFree);
  }
  // The reader at the byte after the next bit's, the bits left of the one
  // before pending.
  void Back(Codes& c) const {
    const int64_t bytes = (position + 7) >> 3;
    const unsigned pending = unsigned(8 * bytes - position);
    const uint8_t* const at = from + bytes;
    const uint64_t bits = pending ? uint64_t(at[-1] >> (8 - pending)) : 0;
    c = Codes{{bits, pending, at, unsigned(int64_t(left) - bytes), c.r.begin}, width, nextFree};
  }
};

// Reading a code outside the ways' fast routines: while the sub-block holds
// eight more bytes, as they read one (TakeCode); else whole bytes are taken
// one by one above the pending bits, the sub-block count tested per byte and
// the next sub-block begun when it runs out. Returns 0 or what ended the
// image data.
// The fast routines' reader: codes read in runs at one width (Run), each
// run by runCodes(f, n, full, code), which reads n codes, or fewer when it
// returns true at a code it leaves to the code loop (in code); full: the
// table is full, so its codes make no entries. A run's entries take the next
// free code up to lastFree at the most, and none begins at stopAt or later.
// Returns runCodes's last answer, false when no run was read; the code left,
// if any, in *leftCode and the reader after the codes read in c.
template <class RunCodes>
[[gnu::always_inline]] inline bool ReadInRuns(Codes& c, unsigned* leftCode, unsigned stopAt, unsigned lastFree,
                                              RunCodes runCodes) {
  if (!FastReader::Ready(c)) return false;
  FastReader f(c);
  bool leftOver = false;
  unsigned code = 0;
  for (;;) {
    const bool full = f.nextFree == unsigned(kMaxCodes);
    const unsigned n = full ? (f.nextFree < stopAt ? f.Room() : 0) : f.Run(std::min(stopAt, lastFree));
    if (n == 0) break;
    leftOver = runCodes(f, n, full, code);
    f.Grow();
    if (leftOver) break;
  }
  f.Back(c);
  *leftCode = code;
  return leftOver;
}

inline int ReadCode(GifCall& g, CodeReader& r, unsigned width, unsigned* code) {
  if (r.left >= 8) {
    const uint8_t* const from = r.at;
    *code = TakeCode(r.bits, r.pending, r.at, width);
    r.left -= unsigned(r.at - from);
    return 0;
  }
  while (r.pending < width) {
    if (r.left == 0) {
      int result = NextSubBlock(g, &r);
      if (result != 0) return result;
    }
    r.bits |= uint64_t(*r.at++) << r.pending;
    r.pending += 8;
    --r.left;
  }
  *code = unsigned(r.bits) & ((1u << width) - 1);
  r.bits >>= width;
  r.pending -= width;
  return 0;
}

// The end of decoding, whichever way: the next free code and the bit
// reader's pending bits and carry byte into the loader state. Returns the
// call's result: 0 at the end code and the window's bottom, at the
// terminator 0 when every row was placed (else kGifDataEnded), else the
// last error.
int FinishCodes(GifCall& g, unsigned nextFree, const CodeReader& r, int result);

}  // namespace gif
