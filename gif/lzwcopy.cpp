// The copy way: each string copied up to eight pixels at a time from the
// copy table into a line of its own, and each finished row placed from
// there.
//
// Each code's entry gives its string's length, its last pixels (one to
// eight: the pixels after the string's first multiple of eight) and the
// code whose string is those first pixels, eight, sixteen, ... pixels
// shorter. A string is written from its end back, eight bytes at a time:
// the last pixels, then the eight of the code before, and so on to the
// string's first eight, so a string of n pixels takes (n + 7) / 8 steps in
// place of n. The entry made for the next free code is the previous
// string's with one pixel more: its last pixels are the previous code's
// with the new one put after them, or the new one alone after a multiple
// of eight, when the shorter code is the previous code itself. Like the
// line buffer's way (lzwtable.h) that entry is begun as soon as the
// previous code is decoded, with its first pixel as the last for now, and
// completed by the next code's first pixel, so a code equal to the next
// free code finds its entry already right.
//
// The line holds the row begun from the image's left edge, and room behind
// it for the longest string and the eight bytes a copy writes past a
// string's end: a string is written whole, then every row it finished is
// placed and the pixels after them moved to the line's start. The common
// codes, whose strings end inside the row, run in a routine of their own,
// CopyCodes, so that its values stay in registers.
//
// Invariant: between codes the line position lies inside the row, short of
// its end; every entry from the first free code up to the next free code
// was written by this call's current table before it is read, so the copy
// table needs only its root entries rebuilt per call.
#include <cstring>

#include "gif/gifrows.h"
#include "gif/lzwloop.h"
#include "gif/lzwtable.h"
#include "gif/lzwways.h"

namespace gif {

namespace {

constexpr unsigned kCopy = 8;  // pixels a copy step writes
constexpr size_t kCopyLineBytes = kLineBytes + kMaxCodes + 16;

// The copy table: the one place where the loader keeps memory beyond the
// work area. The work area's size and regions are fixed for the callers,
// who size their allocation from GifWorkSize, and its decoder regions have
// no room for eight pixels a code and a line that holds a row and a whole
// string behind it. So the table lies in static storage: allocated by
// nothing, 54,800 bytes, its root entries rebuilt at every call and every
// other entry written before it is read (see the invariant above), so that
// nothing passes from one call to the next and nothing a caller, the screen
// or the palette can observe depends on it.
struct CopyTable {
  alignas(16) uint8_t lastPixels[kMaxCodes][kCopy];  // each code's last one to eight pixels
  uint32_t entries[kMaxCodes];  // bits 0..15 the length (0: the clear and end codes), 16..31 the shorter code
  alignas(16) uint8_t line[kCopyLineBytes];  // the row begun, from the image's left edge, and room behind it
};
static_assert(sizeof(CopyTable) == 54800 && sizeof(CopyTable) <= 64 * 1024, "the copy table stays within 64 KiB");
CopyTable copyTable;

// Pre: code's string is length pixels long, length >= 1, and out has room
// for it and 8 bytes more. Writes it from its end back, 8 bytes a step.
inline void CopyString(uint8_t* out, unsigned code, unsigned length, const CopyTable& t) {
  uint8_t* at = out + ((length - 1) & ~(kCopy - 1));
  for (;;) {
    std::memcpy(at, t.lastPixels[code], kCopy);
    if (at == out) return;
    at -= kCopy;
    code = t.entries[code] >> 16;
  }
}

// After code's string (length pixels, entry e, beginning with first) was
// written: the entry for the next free code completed with first, and the
// entry after it begun with code. Nothing once the table is full.
[[gnu::always_inline]] inline void AddCopyEntry(CopyTable& t, unsigned code, uint32_t e, unsigned first,
                                                unsigned& nextFree, unsigned& width) {
  if (nextFree >= unsigned(kMaxCodes)) return;
  t.lastPixels[nextFree][(t.entries[nextFree] - 1) & (kCopy - 1)] = uint8_t(first);
  GrowWidth(++nextFree, width);
  if (nextFree < unsigned(kMaxCodes)) {
    const unsigned length = e & 0xFFFF;
    std::memcpy(t.lastPixels[nextFree], t.lastPixels[code], kCopy);
    t.lastPixels[nextFree][length & (kCopy - 1)] = uint8_t(first);
    const uint32_t shorter = length & (kCopy - 1) ? e & 0xFFFF0000u : code << 16;
    t.entries[nextFree] = shorter | (length + 1);
  }
}

// Like the line buffer's FastCodes: it decodes codes for as long as the
// sub-block holds eight more bytes and each code's string ends inside the
// row, short of its end. Returns true when it read a code that it leaves to
// the code loop (a clear, end or bad code, a string that reaches the row's
// end), false when it stopped before reading one.
[[gnu::noinline]] bool CopyCodes(Codes& c, uint8_t*& position, unsigned* leftCode, CopyTable& t,
                                 const uint8_t* rowEnd) {
  if (c.r.left < 8) return false;
  FastReader f(c);
  uint8_t* out = position;
  bool leftOver = false;
  unsigned code = 0;
  while (f.More()) {
    code = f.Take();
    if (code > f.nextFree) {
      leftOver = true;
      break;
    }
    const uint32_t e = t.entries[code];
    const unsigned length = e & 0xFFFF;
    // The room is at least 1 (the invariant); a length of 0 fails the test.
    if (size_t(length) - 1 >= size_t(rowEnd - out) - 1) {
      leftOver = true;
      break;
    }
    if (length <= kCopy) std::memcpy(out, t.lastPixels[code], kCopy);
    else CopyString(out, code, length, t);
    AddCopyEntry(t, code, e, out[0], f.nextFree, f.width);
    out += length;
  }
  f.Back(c);
  position = out;
  *leftCode = code;
  return leftOver;
}

// The way, for the code loop (lzwloop.h).
struct CopyWay {
  CopyTable& t;
  uint8_t* out;       // where the next pixel goes, inside the row
  uint8_t* rowEnd;    // just after the row's last pixel: the line's start + the image's width
  size_t width;       // the image's
  size_t rows;        // rows finished since the way began
  size_t tableStart;  // pixels decoded, since the way began, before the table's first code

  size_t Pixels() const { return rows * width + size_t(out - t.line); }

  // Pre: the line position has passed the row's end. Places the rows
  // finished and moves the pixels after them to the line's start; false
  // when the row advance ended decoding.
  bool PlaceRows(GifCall& g) {
    const uint8_t* row = t.line;
    while (out >= row + width) {
      PlaceRow(g, row);
      ++rows;
      if (!AdvanceRow(g)) return false;
      row += width;
    }
    const size_t begun = size_t(out - row);
    std::memmove(t.line, row, begun);
    out = t.line + begun;
    return true;
  }

  bool Fast(Codes& c, unsigned* code) { return CopyCodes(c, out, code, t, rowEnd); }

  bool Root(GifCall& g, unsigned code, unsigned nextFree) {
    tableStart = Pixels();
    std::memcpy(t.lastPixels[nextFree], t.lastPixels[code], kCopy);
    t.lastPixels[nextFree][1] = uint8_t(code);
    t.entries[nextFree] = 2;
    *out++ = uint8_t(code);
    return out < rowEnd || PlaceRows(g);
  }

  bool String(GifCall& g, unsigned code, unsigned& nextFree, unsigned& codeWidth) {
    const uint32_t e = t.entries[code];
    const unsigned length = e & 0xFFFF;
    CopyString(out, code, length, t);
    AddCopyEntry(t, code, e, out[0], nextFree, codeWidth);
    out += length;
    return out < rowEnd || PlaceRows(g);
  }

  size_t TablePixels(const GifCall&) const { return Pixels() - tableStart; }
  bool Keeps(size_t pixels, unsigned codes) const { return AtLeast1Point5PixelsACode(pixels, codes); }

  void HandOver(GifCall& g) {
    GifState& s = *g.state;
    const size_t begun = size_t(out - t.line);
    std::memcpy(g.line + s.lineStart, t.line, begun);
    s.linePosition = uint16_t(s.lineStart + begun);
  }

  // The copy way keeps no previous code (its entries name the string eight
  // pixels and more shorter); the row begun goes back to the line buffer.
  int Finish(GifCall& g, unsigned nextFree, const CodeReader& r, int result) {
    if (result != kRowsEnded) HandOver(g);
    return FinishCodes(g, nextFree, r, result);
  }
};

}  // namespace

int DecodeByCopying(GifCall& g, CodeReader& r) {
  GifState& s = *g.state;
  CopyTable& t = copyTable;
  // A root is one pixel, its own; the clear and end codes' entries have a
  // length of 0, which sends them to the code loop.
  const unsigned firstFree = s.firstFreeCode, clearCode = firstFree - 2;
  for (unsigned code = 0; code < firstFree; ++code) {
    t.lastPixels[code][0] = uint8_t(code);
    t.entries[code] = code < clearCode ? 1 : 0;
  }
  const size_t begun = size_t(s.linePosition - s.lineStart);
  std::memcpy(t.line, g.line + s.lineStart, begun);
  CopyWay way = {t, t.line + begun, t.line + s.imageWidth, s.imageWidth, 0, 0};
  return CodeLoop(g, r, way);
}

}  // namespace gif
