// The LZW decoder's one code loop, over a way of placing strings: into the
// line buffer (lzwline.cpp), or copied from the copy table (lzwcopy.cpp).
//
// The loop reads codes and acts on the clear code, the end code and a code
// above the next free code; a way places each string and keeps its own
// table of strings. A way gives the loop:
//   bool Fast(Codes&, unsigned* code)
//       decodes ordinary codes while four data bytes remain and each
//       string fits the row; true when it read a code it leaves to the loop;
//   bool Root(GifCall&, unsigned code, unsigned nextFree)
//       the first code of a table, a root: one pixel; begins the entry for
//       the next free code; false when the row advance ended decoding;
//   bool String(GifCall&, unsigned code, unsigned& nextFree, unsigned& width)
//       any other code below or at the next free code: its string placed,
//       the table grown; false when the row advance ended decoding;
//   size_t TablePixels(const GifCall&) const
//       the pixels decoded since the table's first code;
//   bool Keeps(size_t pixels, unsigned codes) const
//       at a clear code, after a table of that many codes and pixels:
//       whether the next table goes this way too;
//   bool CopiesFromHere(const GifCall&, unsigned nextFree)
//       between codes inside a table: whether the copy way takes the rest
//       of it over (only the line buffer's way hands a table over, the
//       copy way says false; it asks when the table has 16 codes and every
//       256 codes after, its fast routine stopping there);
//   void HandOver(GifCall&)
//       the row begun into the line buffer, the line position after it;
//   int Finish(GifCall&, unsigned nextFree, const CodeReader&, int result)
//       the end of decoding: the call's result (FinishCodes).
//
// Invariant: every table entry's string is its prefix's one pixel longer,
// and its prefix's code lower than its own, so a string is at most 4096
// pixels long and following prefixes from any code ends at a root code.
#pragma once

#include "gif/gif.h"
#include "gif/lzwbits.h"

namespace gif {

// Whether the tests have forced one way for every table (ForceLzwWay,
// giflzw.h).
bool LzwWayForced();

// At a clear code the table just ended decides the next one's way by its
// strings' average length: copying keeps tables of at least 1.5 pixels a
// code; below, the line buffer's way is the quicker one (measured on the
// benchmark's pictures).
inline bool AtLeast1Point5PixelsACode(size_t pixels, unsigned codes) { return 2 * pixels >= 3 * size_t(codes); }

// Inside a table the line buffer's way hands it over to copying once its
// first 16 codes, or more, have averaged 2 pixels or more: a table's first
// strings are its shortest, so one that is long so early goes on long
// (measured on the benchmark's pictures: 4.5 after 16 codes, or 2.3 and
// more after 32, where copying is the quicker way; 1.5 and less where the
// line buffer's is).
constexpr unsigned kFirstAsking = 16;   // codes into the table
constexpr unsigned kAskingAgain = 256;  // codes after the last asking
inline bool LongEarly(size_t pixels, unsigned codes) { return pixels >= 2 * size_t(codes); }

// Pre: the reader is at a code that begins a table (the stream's first, or
// the one after a clear code), or the way takes a table over inside it; the
// row begun is the way's. Returns the call's result, kNextWay at a clear
// code after which the next table goes another way (the reader just past
// the clear code), or kCopyingNow between codes inside a table that the
// copy way takes over (the reader at the next code, with the table's code
// width and next free code); either way the row begun then lies in the line
// buffer.
template <class Way>
int CodeLoop(GifCall& g, Takeover& from, Way& way) {
  const GifState& s = *g.state;
  const unsigned firstFree = s.firstFreeCode, clearCode = firstFree - 2, endCode = firstFree - 1;
  Codes c = from.afresh ? Codes{from.c.r, s.startWidth, firstFree} : from.c;
  bool afresh = from.afresh;  // the stream's first code or the first after a clear code comes next
  for (;;) {
    if (!afresh && way.CopiesFromHere(g, c.nextFree) && !LzwWayForced()) {
      way.HandOver(g);
      from = Takeover{c, false, way.TablePixels(g)};
      return kCopyingNow;
    }
    unsigned code = 0;
    if (c.r.left < 4) JoinNextSubBlock(g, c.r);
    if (afresh || !way.Fast(c, &code)) {
      int result = ReadCode(g, c.r, c.width, &code);
      if (result != 0) return way.Finish(g, c.nextFree, c.r, result);
    }
    if (afresh) {
      // The table is as a clear code leaves it: one more clear code leaves it
      // so again (encoders send them in a row), the end code ends the image.
      // Else a root code: one pixel, and no entry but the one begun.
      if (code == endCode) return way.Finish(g, c.nextFree, c.r, 0);  // a partly filled row is not placed
      if (code == clearCode) continue;
      if (code >= firstFree) return way.Finish(g, c.nextFree, c.r, kGifBadData);
      afresh = false;
      if (!way.Root(g, code, c.nextFree)) return way.Finish(g, c.nextFree, c.r, kRowsEnded);
      continue;
    }
    if (code > c.nextFree || code - clearCode < 2u) {
      if (code > c.nextFree) return way.Finish(g, c.nextFree, c.r, kGifBadData);
      if (code == endCode) return way.Finish(g, c.nextFree, c.r, 0);  // a partly filled row is not placed
      // The clear code.
      if (!LzwWayForced() && !way.Keeps(way.TablePixels(g), c.nextFree - firstFree + 1)) {
        way.HandOver(g);
        from = Takeover{c, true, 0};
        return kNextWay;
      }
      c.width = s.startWidth;
      c.nextFree = firstFree;
      afresh = true;
      continue;
    }
    if (!way.String(g, code, c.nextFree, c.width)) return way.Finish(g, c.nextFree, c.r, kRowsEnded);
  }
}

}  // namespace gif
