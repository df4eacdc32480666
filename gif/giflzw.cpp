// The LZW decoder: its start, and which way each table of strings goes.
//
// Codes are read by the bit reader (lzwbits.h) and acted on by the one code
// loop (lzwloop.h), which hands each string to one of the ways of placing
// it (lzwways.h):
// - in the line buffer (lzwline.cpp): each string written from its entries
//   in the string table, one pixel a step, which is the quicker way for
//   strings of one or two pixels;
// - by copying (lzwcopy.cpp): each string copied from the copy table up to
//   eight pixels at a time into a line of its own, the quicker way for
//   longer ones.
// The image begins by copying when the whole file lies in the read buffer
// and the data left there is too short for strings of fewer than 2 pixels
// a code on average (lzwloop.h); else in the line buffer's way. That way
// hands a table over to copying inside it when the table's first codes are
// long (lzwloop.h: 2 pixels a code or more, asked at its 16th code and
// every 256 after), and at each clear code the table just ended decides the
// next one's way by its strings' average length: copying hands over below
// 1.5 pixels a code, the line buffer's way at 1.5 and more.
#include "gif/giflzw.h"

#include "gif/gif.h"
#include "gif/gifreader.h"
#include "gif/gifrows.h"
#include "gif/lzwbits.h"
#include "gif/lzwloop.h"
#include "gif/lzwways.h"

namespace gif {

namespace {

constexpr int kSmallestCodeSize = 2;
constexpr int kLargestCodeSize = 11;  // above it the first codes lie beyond the 4096-entry tables

LzwWay forcedWay = kChosenWay;  // the tests' choice of one way for every table

// Whether the image's strings average 2 pixels a code or more whatever its
// codes' widths: the file ended within the read buffer (a read of it fell
// short), and the data left there holds too few codes of the first width
// for shorter strings.
bool LongAhead(const GifCall& g) {
  const GifState& s = *g.state;
  if (size_t(s.readPosition) + s.bytesLeft >= kReadBytes) return false;
  return LongEarly(size_t(s.imageWidth) * s.imageHeight, 8u * s.bytesLeft / s.startWidth);
}

}  // namespace

void ForceLzwWay(LzwWay way) { forcedWay = way; }
bool LzwWayForced() { return forcedWay != kChosenWay; }

int DecodeImageData(GifCall& g) {
  GifState& s = *g.state;
  uint8_t minCodeSize = 0;
  int result = TakeByte(g, &minCodeSize);
  if (result != 0) return result;
  if (minCodeSize < kSmallestCodeSize || minCodeSize > kLargestCodeSize) return kGifBadData;
  if (s.imageWidth == 0) return kGifBadData;

  const unsigned clearCode = 1u << minCodeSize;
  s.firstFreeCode = uint16_t(clearCode + 2);
  s.startWidth = uint8_t(minCodeSize + 1);
  s.startWidthLimit = uint16_t(2u << minCodeSize);
  s.startMask = uint16_t(s.startWidthLimit - 1);
  s.nextFreeCode = s.firstFreeCode;
  StartRows(g);

  Takeover from = {};
  result = StartCodes(g, &from.c.r);
  if (result != 0) return result;
  from.afresh = true;
  LzwWay way = forcedWay != kChosenWay ? forcedWay : LongAhead(g) ? kCopying : kInTheLine;
  for (;;) {
    result = way == kCopying ? DecodeByCopying(g, from) : DecodeInTheLine(g, from);
    if (result == kCopyingNow) way = kCopying;
    else if (result == kNextWay) way = way == kInTheLine ? kCopying : kInTheLine;
    else return result;
  }
}

}  // namespace gif
