// The LZW decoder's two ways of placing strings, each run by the one code
// loop (lzwloop.h) for as long as it keeps the tables that follow.
//
// Each one begins at a code that begins a table, the row begun in the line
// buffer up to the line position, or the copy way inside a table the line
// buffer's way hands over; each returns the call's result, kNextWay at a
// clear code after which it hands the rest over, or (the line buffer's
// way) kCopyingNow inside a table it hands over: the row begun is then in
// the line buffer again and the reader where the next way begins.
#pragma once

#include "gif/lzwbits.h"

namespace gif {

// Into the line buffer, each string from its table entries (lzwline.cpp).
int DecodeInTheLine(GifCall& g, Takeover& from);

// Copied from the copy table, up to eight pixels at a time (lzwcopy.cpp);
// it may take the line buffer's table over inside it.
int DecodeByCopying(GifCall& g, Takeover& from);

}  // namespace gif
