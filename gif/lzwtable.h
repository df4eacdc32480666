// The LZW decoder's string table, as the line buffer's way keeps it in the
// work area's suffix and prefix regions, and the code width's growth, which
// every way shares.
//
// The suffix table's entries hold more than the GIF format asks for:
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
//
// Invariant: every entry's prefix code is lower than the entry's own code,
// so following prefixes from any code reaches a root code in fewer than
// 4096 steps and no string exceeds the 4096-byte decode stack.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "gif/gifwork.h"

namespace gif {

constexpr unsigned kUnknownLength = 255;  // a length not kept: the string is walked to learn it
constexpr size_t kLowByte = std::endian::native == std::endian::little ? 0 : 1;  // of an entry in memory

inline uint16_t SuffixEntry(unsigned lastPixel, unsigned length) {
  return uint16_t((lastPixel & 0xFF) | std::min(length, kUnknownLength) << 8);
}

// Every code below the clear code is a root; the clear and end codes have
// entries of length 0, which send them to the code loop.
inline void SetRootEntries(uint8_t* suffix, uint8_t* prefix, unsigned clearCode) {
  for (unsigned root = 0; root < clearCode + 2; ++root) {
    SetEntry(prefix, root, uint16_t(root));
    SetEntry(suffix, root, SuffixEntry(root, root < clearCode ? 1 : 0));
  }
}

// The next free code and the code width as the code loop holds them. An
// entry has just been made for the next free code: it moves on, and the
// width grows once the next free code needs one bit more, up to 12 bits, as
// the fast routines' reader grows its own (FastReader::Grow).
struct FreeCode {
  unsigned& nextFree;
  unsigned& width;
  void Made() {
    if (++nextFree == 1u << width && width < unsigned(kMaxCodeWidth)) ++width;
  }
};

// Pre: nextFree is below 4095, so that the entry after it has room. The
// entry for nextFree completed with first and the one after it begun with
// code; moving the next free code on is left to the caller.
template <bool kShort = false>
[[gnu::always_inline]] inline void AddEntryWithRoom(uint8_t* suffix, uint8_t* prefix, unsigned code, unsigned first,
                                                    unsigned count, unsigned nextFree) {
  suffix[2 * nextFree + kLowByte] = uint8_t(first);
  SetEntry(prefix, nextFree + 1, uint16_t(code));
  // A string of one or two pixels (kShort) makes one of two or three,
  // whose length needs no cap.
  SetEntry(suffix, nextFree + 1, kShort ? uint16_t((first & 0xFF) | (count + 1) << 8) : SuffixEntry(first, count + 1));
}

// After code's string (count pixels, beginning with first) was written: the
// entry for the next free code completed with first, and the entry after it
// begun with code (none when that fills the table). Nothing once the table
// is full.
inline void AddEntry(uint8_t* suffix, uint8_t* prefix, unsigned code, unsigned first, unsigned count, FreeCode free) {
  unsigned& nextFree = free.nextFree;
  if (nextFree < unsigned(kMaxCodes) - 1) [[likely]] {
    AddEntryWithRoom(suffix, prefix, code, first, count, nextFree);
    free.Made();
  } else if (nextFree == unsigned(kMaxCodes) - 1) {
    suffix[2 * nextFree + kLowByte] = uint8_t(first);
    free.Made();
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

}  // namespace gif
