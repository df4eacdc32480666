// The LZW decoder: its start, and which way each table of strings goes.
//
// Codes are read by the bit reader (lzwbits.h) and acted on by the one code
// loop (lzwloop.h), which hands each string to one of three ways of placing
// it (lzwways.h):
// - in place (lzwinplace.cpp), where the screen memory holds the image's
//   rows whole as they are decoded (one byte a pixel, in order, every
//   column inside the window): each string copied from where it was written
//   before;
// - by copying (lzwcopy.cpp), elsewhere: each string copied from the copy
//   table up to eight pixels at a time into a line of its own;
// - in the line buffer (lzwline.cpp): each string written from its entries
//   in the string table, one pixel a step, which is the quicker way for
//   strings of one or two pixels.
// The image begins in place or by copying. At each clear code the table
// just ended decides the next one's way by its strings' average length
// (lzwloop.h): decoding in place hands over to the line buffer's way below
// 3 pixels a code, and is not taken up again; copying hands over below 1.5,
// and the line buffer's way back at 1.5 and more.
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

  CodeReader r;
  result = StartCodes(g, &r);
  if (result != 0) return result;
  LzwWay way = forcedWay == kChosenWay ? kInPlace : forcedWay;
  if (way == kInPlace && !DecodesInPlace(s)) way = kCopying;
  for (;;) {
    switch (way) {
      case kInPlace: result = DecodeInPlace(g, r); break;
      case kCopying: result = DecodeByCopying(g, r); break;
      default: result = DecodeInTheLine(g, r); break;
    }
    if (result != kNextWay) return result;
    way = way == kInTheLine ? kCopying : kInTheLine;
  }
}

}  // namespace gif
