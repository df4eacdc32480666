// The first image's data: variable-length-code LZW (GIF89a, section 22 and
// appendix F), codes of at most 12 bits packed least significant bit first
// into data sub-blocks, decoded row by row.
#pragma once

#include "gif/gifwork.h"

namespace gif {

// Pre: the parse stopped just after the first image descriptor.
// Decodes from the minimum code size byte to the end code, to the window's
// bottom (images in order only) or to a failure; rows are placed as they
// complete. Returns 0 or the last error (-2, -1 or a file error).
//
// The first code of the stream, like the code after every clear code, makes
// no table entry: it must be a root code (else -2) and stands for one pixel.
// So a stream that does not begin with a clear code decodes as the GIF
// document defines it, and as other decoders read it. A clear code there
// resets the table again, however many come in a row, and the end code
// ends the image as it does anywhere.
//
// Decided here, where the GIF document leaves it open:
// - a minimum code size outside 2..11 is refused with -2 before any pixel;
// - an image of width 0 is refused with -2 before any pixel;
// - image data that reaches its zero-length terminator without an end code
//   ends decoding there: it succeeds when every row of the image has been
//   placed and fails with -1 otherwise (the terminator is never read past);
// - rows that an interlaced stream delivers after its last pass are dropped,
//   and decoding goes on to the end code.
int DecodeImageData(GifCall& g);

// The ways a table of strings can go (see giflzw.cpp). The tests force one
// for every table, to compare them; kChosenWay (the default) lets the
// decoder choose.
enum LzwWay : uint8_t { kChosenWay, kInTheLine, kCopying };
void ForceLzwWay(LzwWay way);

}  // namespace gif
