// The line buffer's way: each string written into the line buffer from its
// entries in the string table (lzwtable.h), and each finished row placed
// from there.
//
// The line buffer gathers rows from the image's left edge, as many whole
// ones as its 1,536 bytes hold from there, but no more than the decoder may
// finish before the window's bottom ends decoding; they are placed together
// once the last is full, and before decoding ends or the next way takes
// over. A string of one or two pixels is written from its entries alone and
// a longer one straight into the line from its last pixel back, without a
// bound test; only one that reaches the end of the rows gathered (or is too
// long for the entries to say) is gathered backwards on the decode stack
// and copied into the line in blocks split only there. The common codes run
// in a routine of their own, FastCodes, so that its values stay in
// registers.
//
// Invariant: between codes the line position lies inside the rows gathered,
// short of their end, so that the last row the decoder may finish is never
// among the rows finished and not yet placed.
#include <algorithm>
#include <bit>
#include <cstring>

#include "gif/gifrows.h"
#include "gif/lzwloop.h"
#include "gif/lzwtable.h"
#include "gif/lzwways.h"

namespace gif {

namespace {

// The low 8 bits of a and then of b, in one store.
inline void PutTwo(uint8_t* at, unsigned a, unsigned b) {
  uint16_t two = uint16_t((a & 0xFF) | b << 8);
  if constexpr (std::endian::native == std::endian::big) two = __builtin_bswap16(two);
  std::memcpy(at, &two, 2);
}

// One run of codes in FastCodes: n codes at one width, each making an entry
// for a next free code below 4095 (kFull: the table is full and they make
// none). Returns true at a code that it leaves to the code loop, which is
// in code.
template <bool kFull>
[[gnu::always_inline]] inline bool RunCodes(FastReader& f, unsigned n, uint8_t*& linePos, unsigned& code,
                                            uint8_t* suffix, const uint8_t* stop) {
  uint8_t* const prefix = suffix + kSuffixBytes;
  unsigned nextFree = f.nextFree;
  uint8_t* at = linePos;
  bool leftOver = false;
  do {
    code = f.Take();
    if (!kFull && code > nextFree) {
      leftOver = true;
      break;
    }
    const unsigned p0 = Entry(prefix, code), s0 = Entry(suffix, code);
    const unsigned count = s0 >> 8;
    const size_t room = size_t(stop - at);
    unsigned first;
    if (count - 1 <= 1 && room > 2) {
      // One or two pixels: the prefix code's and the last, as the entries
      // give them; for one the second byte lies inside the rows gathered,
      // where the pixels that follow overwrite it.
      first = p0 & 0xFF;
      PutTwo(at, first, s0);
      at += count;
      if (!kFull) AddEntryWithRoom<true>(suffix, prefix, code, first, count, nextFree++);
    } else {
      if (count - 1 >= kUnknownLength - 1 || count >= room) {  // a length of 0: the clear or end code
        leftOver = true;
        break;
      }
      first = WriteStringAt(at, count, code, suffix, prefix);
      at += count;
      if (!kFull) AddEntryWithRoom(suffix, prefix, code, first, count, nextFree++);
    }
  } while (--n != 0);
  f.nextFree = nextFree;
  linePos = at;
  return leftOver;
}

// A routine of its own so that its values stay in registers: it decodes
// codes for as long as the sub-block holds four more bytes and each code is
// an ordinary one whose string's length is known and ends short of stop,
// the end of the rows gathered. The codes go in runs at one width (RunCodes),
// so that each needs no test of the sub-block's end, the width's growth or
// the table's fullness. Returns true when it read a code that it leaves to
// the code loop (a clear, end or bad code, a long string, the end of the
// rows gathered), false when it stopped before reading one (the sub-block's
// end is near, the next free code is 4095, whose entry has no room for the
// one after it, or the next free code has reached stopAt, where the code
// loop asks whether to hand the table over).
[[gnu::noinline]] bool FastCodes(Codes& c, uint8_t*& linePosition, unsigned* leftCode, uint8_t* suffix,
                                 const uint8_t* stop, unsigned stopAt) {
  return ReadInRuns(c, leftCode, stopAt, unsigned(kMaxCodes) - 1,
                    [&](FastReader& f, unsigned n, bool full, unsigned& code) {
                      return full ? RunCodes<true>(f, n, linePosition, code, suffix, stop)
                                  : RunCodes<false>(f, n, linePosition, code, suffix, stop);
                    });
}

// The way, for the code loop (lzwloop.h).
struct LineWay {
  uint8_t* suffix;  // the suffix table; the prefix table follows it
  uint8_t* prefix;
  uint8_t* lineStart;  // the image's left edge in the line buffer
  size_t width;        // the image's
  uint8_t* stop;       // just after the rows gathered
  uint8_t* linePos;    // where the next pixel goes; nullptr once the row advance ended decoding
  size_t rows;         // rows finished since the way began
  size_t tableStart;   // pixels decoded, since the way began, before the table's first code
  unsigned stopAt;     // the next free code at which the fast routine stops, for the hand-over's question

  size_t Pixels() const { return rows * width + size_t(linePos - lineStart); }

  // The rows the line gathers from here: as many as fit, as many as the
  // decoder may finish.
  void Gather(const GifCall& g) { stop = GatheredEnd(g, lineStart, width, size_t(g.line + kLineBytes - lineStart)); }

  // Places the rows finished and moves the pixels after them to the row's
  // start; false when the row advance ended decoding.
  bool PlaceRows(GifCall& g) {
    if (!PlaceGathered(g, lineStart, width, linePos, rows)) return false;
    Gather(g);
    return true;
  }

  // Copies count pixels into the line, placing the rows gathered each time
  // they are full; false when the row advance ends decoding. The slow path:
  // a string that reaches the end of the rows gathered.
  bool PutPixels(GifCall& g, const uint8_t* from, size_t count) {
    while (count > 0) {
      const size_t n = std::min<size_t>(count, size_t(stop - linePos));
      std::memcpy(linePos, from, n);
      linePos += n;
      from += n;
      count -= n;
      if (linePos == stop && !PlaceRows(g)) return false;
    }
    return true;
  }

  bool Fast(Codes& c, unsigned* code) { return FastCodes(c, linePos, code, suffix, stop, stopAt); }

  bool Root(GifCall& g, unsigned code, unsigned nextFree) {
    tableStart = Pixels();
    stopAt = nextFree + kFirstAsking - 1;
    SetEntry(prefix, nextFree, uint16_t(code));
    SetEntry(suffix, nextFree, SuffixEntry(code, 2));
    *linePos++ = uint8_t(code);
    if (linePos < stop || PlaceRows(g)) return true;
    linePos = nullptr;
    return false;
  }

  bool String(GifCall& g, unsigned code, unsigned& nextFree, unsigned& width) {
    // The string: its length and its last pixel from the entry.
    const unsigned p0 = Entry(prefix, code), s0 = Entry(suffix, code);
    unsigned count = s0 >> 8;
    unsigned first;
    const size_t room = size_t(stop - linePos);
    if (count <= 2 && room > 2) {
      // One or two pixels: the prefix code's and the last (see FastCodes).
      first = p0 & 0xFF;
      linePos[0] = uint8_t(first);
      linePos[1] = uint8_t(s0);
      linePos += count;
    } else if (count < kUnknownLength && count < room) {
      // Its length known and the rows gathered have room: written straight
      // into the line from its last pixel back.
      first = WriteStringAt(linePos, count, code, suffix, prefix);
      linePos += count;
    } else {
      // Very long, or reaching the end of the rows gathered: gathered
      // backwards on the decode stack.
      const unsigned firstFree = g.state->firstFreeCode;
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
      if (!PutPixels(g, sp, count)) {
        linePos = nullptr;
        if (nextFree < unsigned(kMaxCodes)) suffix[2 * nextFree + kLowByte] = uint8_t(first);
        return false;
      }
    }
    // The entry for the next free code: the previous string and this one's
    // first pixel. Then the entry after it begins with this code.
    FreeCode free = {nextFree, width};
    AddEntry(suffix, prefix, code, first, count, free);
    return true;
  }

  size_t TablePixels(const GifCall&) const { return Pixels() - tableStart; }
  bool Keeps(size_t pixels, unsigned codes) const { return !AtLeast1Point5PixelsACode(pixels, codes); }
  bool CopiesFromHere(const GifCall& g, unsigned nextFree) {
    if (nextFree < stopAt) return false;
    stopAt = nextFree + kAskingAgain;
    return LongEarly(TablePixels(g), nextFree - g.state->firstFreeCode + 1);
  }
  // The rows finished placed (which never ends decoding: see the
  // invariant), the row begun at the row's start.
  void HandOver(GifCall& g) {
    PlaceRows(g);
    g.state->linePosition = uint16_t(linePos - g.line);
  }

  int Finish(GifCall& g, unsigned nextFree, const CodeReader& r, int result) {
    GifState& s = *g.state;
    if (nextFree < unsigned(kMaxCodes)) {
      // The entry begun for the next free code names the previous code.
      s.previousCode = Entry(prefix, nextFree);
      s.firstPixel = uint16_t(Entry(suffix, nextFree) & 0xFF);
    }
    if (linePos) HandOver(g);
    return FinishCodes(g, nextFree, r, result);
  }
};

}  // namespace

int DecodeInTheLine(GifCall& g, Takeover& from) {
  GifState& s = *g.state;
  // The prefix table follows the suffix table, so one pointer reaches both.
  static_assert(kPrefixAt == kSuffixAt + kSuffixBytes, "the prefix table follows the suffix table");
  LineWay way = {
      g.suffix, g.suffix + kSuffixBytes, g.line + s.lineStart, s.imageWidth, nullptr, g.line + s.linePosition, 0, 0, 0};
  way.Gather(g);
  SetRootEntries(way.suffix, way.prefix, s.firstFreeCode - 2u);
  return CodeLoop(g, from, way);
}

}  // namespace gif
