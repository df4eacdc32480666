// The LZW decoder's bit reader: its sub-blocks.
#include "gif/lzwbits.h"

#include <algorithm>

#include "gif/gif.h"
#include "gif/gifreader.h"
#include "gif/gifrows.h"

namespace gif {

namespace {

// Pre: the length byte has just been taken. Applies the image-data refill and
// reserves the sub-block's bytes in the read buffer; a sub-block that the
// file cuts short is clipped to what arrived and marked.
int BeginSubBlock(GifCall& g, uint8_t length, CodeReader* r) {
  GifState& s = *g.state;
  if (length == 0) {
    s.dataEnded = 1;
    r->left = 0;
    return 0;
  }
  int code = RefillImageData(g);
  if (code != 0) return code;
  unsigned have = std::min<unsigned>(length, s.bytesLeft);
  if (have < length) s.shortBlock = 1;
  r->at = r->begin = g.readBuffer + s.readPosition;
  r->left = have;
  s.readPosition = uint16_t(s.readPosition + have);
  s.bytesLeft = uint16_t(s.bytesLeft - have);
  return 0;
}

}  // namespace

int StartCodes(GifCall& g, CodeReader* r) {
  *r = CodeReader{0, 0, nullptr, 0, nullptr};
  *g.carry = 0;
  uint8_t length = 0;
  int result = TakeByte(g, &length);
  if (result == 0) result = BeginSubBlock(g, length, r);
  return result;
}

int NextSubBlock(GifCall& g, CodeReader* r) {
  GifState& s = *g.state;
  for (;;) {
    if (s.shortBlock) return kGifDataEnded;
    if (s.dataEnded) return kImageDataEnded;
    uint8_t length = 0;
    int code = TakeByte(g, &length);
    if (code == 0) code = BeginSubBlock(g, length, r);
    if (code != 0) return code;
    if (r->left > 0) return 0;
  }
}

int FinishCodes(GifCall& g, unsigned nextFree, const CodeReader& r, int result) {
  GifState& s = *g.state;
  s.nextFreeCode = uint16_t(nextFree);
  // The pending bits are the high bits of the last byte taken, the carry
  // byte, and of the whole bytes taken before it.
  s.pendingBits = uint8_t(r.pending % 8);
  *g.carry = uint8_t(r.pending >= 8 ? r.bits >> (r.pending - 8) : r.bits << (8 - r.pending));
  if (result == kImageDataEnded) return ImageComplete(g) ? 0 : kGifDataEnded;
  return result == kRowsEnded ? 0 : result;
}

}  // namespace gif
