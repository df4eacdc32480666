// The LZW decoder's bit reader: its sub-blocks.
#include "gif/lzwbits.h"

#include <algorithm>
#include <cstring>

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

void JoinNextSubBlock(GifCall& g, CodeReader& r) {
  GifState& s = *g.state;
  uint8_t* const end = g.readBuffer + s.readPosition;  // the next length byte, if it follows the sub-block
  if (s.shortBlock || s.dataEnded || s.bytesLeft == 0 || r.at + r.left != end) return;
  const unsigned length = *end;
  const size_t kept = (r.pending + 7) / 8;  // the bytes taken that hold the pending bits
  if (length == 0 || s.bytesLeft < 1 + length || kReadBytes - (s.readPosition + 1u) <= size_t(kRefillRoom) ||
      kept > size_t(r.at - r.begin))
    return;
  uint8_t* const from = end - r.left - kept;
  std::memmove(from + 1, from, kept + r.left);
  r.begin = from + 1;
  ++r.at;
  r.left += length;
  s.readPosition = uint16_t(s.readPosition + 1 + length);
  s.bytesLeft = uint16_t(s.bytesLeft - 1 - length);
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
