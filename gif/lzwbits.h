// The LZW decoder's bit reader: codes packed least significant bit first
// into the image's data sub-blocks, taken from the read buffer.
//
// Invariant: the image-data refill has put the whole current sub-block into
// the read buffer, so the bytes from at to at + left are there; the read
// position is tested once per sub-block, the sub-block count per byte, or
// once per eight bytes while eight more lie in the sub-block. Between codes
// the pending bits are the bits of the bytes taken but not yet used, lowest
// first; the bits above them are the next data bytes or 0.
#pragma once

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
  uint64_t bits;      // pending bits, lowest first
  unsigned pending;   // how many of them: 0..63
  const uint8_t* at;  // next data byte of the current sub-block
  unsigned left;      // its data bytes not yet taken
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

// A fast routine's copy of the hot values, so that they stay in its
// registers: it takes codes while eight data bytes of the sub-block lie at
// the read position (a bound that never changes costs little when it has
// to wait outside the registers). Pre: at least eight lie there.
struct FastReader {
  uint64_t bits;
  unsigned pending;
  const uint8_t* at;
  const uint8_t* const from;      // where the routine began
  const uint8_t* const lastLoad;  // the last read position with eight bytes behind it
  const unsigned left;            // the sub-block's bytes not yet taken when it began
  unsigned width, nextFree;

  explicit FastReader(const Codes& c)
      : bits(c.r.bits),
        pending(c.r.pending),
        at(c.r.at),
        from(c.r.at),
        lastLoad(c.r.at + c.r.left - 8),
        left(c.r.left),
        width(c.width),
        nextFree(c.nextFree) {}
  bool More() const { return at <= lastLoad; }
  unsigned Take() { return TakeCode(bits, pending, at, width); }
  void Back(Codes& c) const { c = Codes{{bits, pending, at, left - unsigned(at - from)}, width, nextFree}; }
};

// Reading a code outside the ways' fast routines: while the sub-block holds
// eight more bytes, as they read one (TakeCode); else whole bytes are taken
// one by one above the pending bits, the sub-block count tested per byte and
// the next sub-block begun when it runs out. Returns 0 or what ended the
// image data.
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
