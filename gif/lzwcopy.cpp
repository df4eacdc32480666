// The copy way: each string copied up to eight pixels at a time from the
// copy table into a line of its own, and each finished row placed from
// there.
//
// Each code's entry gives its string's length, its first pixel, its last
// pixels (one to eight: the pixels after the string's first multiple of
// eight), the code whose string is those first pixels (the shorter code, a
// multiple of eight pixels long) and the shorter code's own shorter one
// (the further code). A string is written from its end back, eight bytes at
// a time: the last pixels, then the eight of the shorter code, then the
// further code's, and so on two codes a step to the string's first eight,
// so a string of n pixels takes (n + 7) / 8 copies in place of n, and each
// step waits on one entry for sixteen pixels.
//
// The entry for the next free code is made when the code after the previous
// one arrives, whole, before that code's string is written: the previous
// string with the first pixel of this one put after it. Its last pixels are
// the previous code's with the new one put after them, or the new one alone
// after a multiple of eight, when the shorter code is the previous code
// itself; they are built in a register and stored at once, so a string
// written from them soon after reads each entry as one store left it. A
// code equal to the next free code (the previous string followed by its own
// first pixel) takes its length and first pixel from the previous code's,
// and finds its entry made just before it is written.
//
// The line lies in the work area's prefix region, which the line buffer's
// way's table leaves free while the image is copied (that way makes its
// entries again when it takes the next table). It gathers rows from the
// image's left edge, as many whole ones as
// fit its first 1,536 bytes but no more than the decoder may finish before
// the window's bottom ends decoding, and has room behind them for the
// longest string and the eight bytes a copy writes past a string's end. A
// string that reaches the end of the rows gathered is written whole, then
// every row finished is placed and the pixels after them moved to the
// line's start; at the end of decoding, or when the next table goes the
// line buffer's way, the rows finished are placed first. The common codes,
// whose strings end inside the rows gathered, run in a routine of their
// own, CopyCodes, so that its values stay in registers.
//
// Invariant: between codes the line position lies inside the rows
// gathered, short of their end, so that the last row the decoder may finish
// is never among the rows finished and not yet placed; every entry from the first free code up to the next free code
// was made by this call's current table before it is read (an entry read
// for the next free code itself is read and not used), so the copy table
// needs only its root entries rebuilt per call.
#include <algorithm>
#include <cstring>

#include "gif/gifrows.h"
#include "gif/lzwloop.h"
#include "gif/lzwtable.h"
#include "gif/lzwways.h"

namespace gif {

namespace {

constexpr unsigned kCopy = 8;  // pixels a copy step writes
constexpr size_t kCopyLineBytes = kLineBytes + kMaxCodes + 16;
static_assert(kCopyLineBytes <= kPrefixBytes, "the copy way's line fits the prefix region");

// The copy table: the one place where the loader keeps memory beyond the
// work area. The work area's size and regions are fixed for the callers,
// who size their allocation from GifWorkSize, and its decoder regions have
// no room for eight pixels a code beside the line. So the table lies in
// static storage: allocated by nothing, 61,440 bytes, its root entries
// rebuilt at every call and every
// other entry made before it is read (see the invariant above), so that
// nothing passes from one call to the next and nothing a caller, the screen
// or the palette can observe depends on it.
struct CopyTable {
  alignas(16) uint8_t lastPixels[kMaxCodes][kCopy];  // each code's last one to eight pixels
  uint32_t entries[kMaxCodes];     // bits 0..15 the length (0: the clear and end codes), 16..31 the shorter code
  uint8_t firstPixels[kMaxCodes];  // each code's first pixel
  uint16_t further[kMaxCodes];     // the shorter code's shorter code
};
static_assert(sizeof(CopyTable) == 61440 && sizeof(CopyTable) <= 64 * 1024, "the copy table stays within 64 KiB");
CopyTable copyTable;

// The code decoded last: the one the next entry is made from.
struct Previous {
  unsigned code;
  unsigned length;  // its string's
  unsigned first;   // its string's first pixel
};

// Pre: code's string is length pixels long, length >= 1, and out has room
// for it and 8 bytes more. Writes it from its end back, 16 bytes a step.
inline void CopyString(uint8_t* out, unsigned code, unsigned length, const CopyTable& t) {
  uint8_t* at = out + ((length - 1) & ~(kCopy - 1));
  for (;;) {
    std::memcpy(at, t.lastPixels[code], kCopy);
    if (at == out) return;
    std::memcpy(at - kCopy, t.lastPixels[t.entries[code] >> 16], kCopy);
    if (at - kCopy == out) return;
    at -= 2 * kCopy;
    code = t.further[code];
  }
}

// The entry for code: the previous code's string and first, the first
// pixel of the code that followed it.
[[gnu::always_inline]] inline void SetCopyEntry(CopyTable& t, unsigned code, const Previous& p, unsigned first) {
  // Where first goes among the last pixels, 0 when it stands alone; the
  // bytes after it are never read but by a copy past the string's end.
  const unsigned shift = 8 * (p.length & (kCopy - 1));
  uint64_t last;
  std::memcpy(&last, t.lastPixels[p.code], kCopy);
  last = (last & ~(uint64_t(0xFF) << shift)) | uint64_t(first) << shift;
  std::memcpy(t.lastPixels[code], &last, kCopy);
  const uint32_t e = t.entries[p.code];
  t.entries[code] = (shift ? e & 0xFFFF0000u : p.code << 16) | (p.length + 1);
  t.further[code] = uint16_t(shift ? t.further[p.code] : e >> 16);
  t.firstPixels[code] = uint8_t(p.first);
}

// The same for the next free code, which moves on. Nothing once the table
// is full.
inline void MakeCopyEntry(CopyTable& t, const Previous& p, unsigned first, FreeCode free) {
  if (free.nextFree >= unsigned(kMaxCodes)) return;
  SetCopyEntry(t, free.nextFree, p, first);
  free.Made();
}

// The code whose entry names it as its prefix, as the copy table keeps it.
inline Previous CopyPrevious(const CopyTable& t, unsigned code) {
  return Previous{code, t.entries[code] & 0xFFFF, t.firstPixels[code]};
}

// A code at or below the next free code, but the clear and end codes: its
// string's length and first pixel (a code equal to the next free code is
// the previous string and the previous string's first pixel).
[[gnu::always_inline]] inline Previous CopyCode(const CopyTable& t, const Previous& p, unsigned code,
                                                unsigned nextFree) {
  const bool made = code < nextFree;
  const unsigned length = made ? t.entries[code] & 0xFFFF : p.length + 1;
  const unsigned first = made ? t.firstPixels[code] : p.first;
  return Previous{code, length, first};
}

// One run of codes in CopyCodes: n codes at one width, each making an entry
// for a next free code below 4096 (kFull: the table is full and they make
// none). Returns true at a code that it leaves to the code loop, which is
// in code.
template <bool kFull>
[[gnu::always_inline]] inline bool RunCopies(FastReader& f, unsigned n, uint8_t*& out, Previous& previous,
                                             unsigned& code, CopyTable& t, const uint8_t* stop) {
  unsigned nextFree = f.nextFree;
  uint8_t* at = out;
  Previous p = previous;
  bool leftOver = false;
  do {
    code = f.Take();
    if (!kFull && code > nextFree) {
      leftOver = true;
      break;
    }
    const Previous now = CopyCode(t, p, code, nextFree);
    // The room is at least 1 (the invariant); a length of 0 fails the test.
    if (size_t(now.length) - 1 >= size_t(stop - at) - 1) {
      leftOver = true;
      break;
    }
    if (!kFull) SetCopyEntry(t, nextFree++, p, now.first);
    if (now.length <= kCopy) std::memcpy(at, t.lastPixels[code], kCopy);
    else CopyString(at, code, now.length, t);
    at += now.length;
    p = now;
  } while (--n != 0);
  f.nextFree = nextFree;
  out = at;
  previous = p;
  return leftOver;
}

// Like the line buffer's FastCodes: it decodes codes, in runs at one width
// (RunCopies), for as long as the sub-block holds four more bytes and each
// code's string ends inside the rows gathered, short of their end. Returns
// true when it read a code that it leaves to the code loop (a clear, end or
// bad code, a string that reaches the end of the rows gathered), false when
// it stopped before reading one.
[[gnu::noinline]] bool CopyCodes(Codes& c, uint8_t*& position, Previous& previous, unsigned* leftCode, CopyTable& t,
                                 const uint8_t* stop) {
  return ReadInRuns(c, leftCode, ~0u, unsigned(kMaxCodes), [&](FastReader& f, unsigned n, bool full, unsigned& code) {
    return full ? RunCopies<true>(f, n, position, previous, code, t, stop)
                : RunCopies<false>(f, n, position, previous, code, t, stop);
  });
}

// The way, for the code loop (lzwloop.h).
struct CopyWay {
  CopyTable& t;
  uint8_t* line;      // the line, in the prefix region
  uint8_t* out;       // where the next pixel goes, inside the rows gathered
  uint8_t* stop;      // just after the rows gathered
  size_t width;       // the image's
  size_t rows;        // rows finished since the way began
  size_t tableStart;  // pixels decoded, since the way began, before the table's first code
  Previous previous;  // the code decoded last

  size_t Pixels() const { return rows * width + size_t(out - line); }

  // The rows the line gathers from here: as many as fit, as many as the
  // decoder may finish.
  void Gather(const GifCall& g) { stop = GatheredEnd(g, line, width, kLineBytes); }

  // Places the rows finished and moves the pixels after them to the line's
  // start; false when the row advance ended decoding.
  bool PlaceRows(GifCall& g) {
    if (!PlaceGathered(g, line, width, out, rows)) return false;
    Gather(g);
    return true;
  }

  bool Fast(Codes& c, unsigned* code) { return CopyCodes(c, out, previous, code, t, stop); }

  bool Root(GifCall& g, unsigned code, unsigned) {
    tableStart = Pixels();
    previous = Previous{code, 1, code & 0xFF};
    *out++ = uint8_t(code);
    return out < stop || PlaceRows(g);
  }

  bool String(GifCall& g, unsigned code, unsigned& nextFree, unsigned& codeWidth) {
    const Previous now = CopyCode(t, previous, code, nextFree);
    FreeCode free = {nextFree, codeWidth};
    MakeCopyEntry(t, previous, now.first, free);
    CopyString(out, code, now.length, t);
    out += now.length;
    previous = now;
    return out < stop || PlaceRows(g);
  }

  size_t TablePixels(const GifCall&) const { return Pixels() - tableStart; }
  bool Keeps(size_t pixels, unsigned codes) const { return AtLeast1Point5PixelsACode(pixels, codes); }
  bool CopiesFromHere(const GifCall&, unsigned) const { return false; }

  // The rows finished placed (which never ends decoding: see the
  // invariant), and the row begun into the line buffer.
  void HandOver(GifCall& g) {
    GifState& s = *g.state;
    PlaceRows(g);
    const size_t begun = size_t(out - line);
    std::memcpy(g.line + s.lineStart, line, begun);
    s.linePosition = uint16_t(s.lineStart + begun);
  }

  // The rows finished placed, and the row begun back to the line buffer.
  int Finish(GifCall& g, unsigned nextFree, const CodeReader& r, int result) {
    GifState& s = *g.state;
    s.previousCode = uint16_t(previous.code);
    s.firstPixel = uint16_t(previous.first);
    if (result != kRowsEnded) HandOver(g);
    return FinishCodes(g, nextFree, r, result);
  }
};

}  // namespace

int DecodeByCopying(GifCall& g, Takeover& from) {
  GifState& s = *g.state;
  CopyTable& t = copyTable;
  // A root is one pixel, its own; the clear and end codes' entries have a
  // length of 0, which sends them to the code loop.
  const unsigned firstFree = s.firstFreeCode, clearCode = firstFree - 2;
  for (unsigned code = 0; code < firstFree; ++code) {
    t.lastPixels[code][0] = uint8_t(code);
    t.entries[code] = code < clearCode ? 1 : 0;
    t.firstPixels[code] = uint8_t(code);
  }
  CopyWay way = {t, g.prefix, nullptr, nullptr, s.imageWidth, 0, 0, Previous{s.previousCode, 0, 0}};
  if (!from.afresh) {
    // A table taken over inside it: its entries made again from the line
    // buffer's, in the order they were made, and the code decoded last
    // (the one the line buffer's entry for the next free code begins with).
    const unsigned nextFree = from.c.nextFree;
    for (unsigned code = firstFree; code < nextFree; ++code)
      SetCopyEntry(t, code, CopyPrevious(t, Entry(g.prefix, code)), Entry(g.suffix, code) & 0xFF);
    if (nextFree < unsigned(kMaxCodes)) way.previous = CopyPrevious(t, Entry(g.prefix, nextFree));
  }
  // Only then the row begun into the line, over the prefix entries just read.
  const size_t begun = size_t(s.linePosition - s.lineStart);
  std::memcpy(way.line, g.line + s.lineStart, begun);
  way.out = way.line + begun;
  way.Gather(g);
  // A table taken over counts its pixels from its first code, the row begun
  // among them (unsigned, the start may lie before the way's first pixel).
  if (!from.afresh) way.tableStart = way.Pixels() - from.tablePixels;
  return CodeLoop(g, from, way);
}

}  // namespace gif
