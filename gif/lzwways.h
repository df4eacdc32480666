// The LZW decoder's three ways of placing strings, each run by the one code
// loop (lzwloop.h) for as long as it keeps the tables that follow.
//
// Each one begins at a code that begins a table, the row begun in the line
// buffer up to the line position (decoding in place: at the image's first
// code, no row begun), and returns the call's result or kNextWay at a
// clear code after which it hands the rest over: the row begun is then in
// the line buffer again and the reader just past the clear code.
#pragma once

#include "gif/lzwbits.h"

namespace gif {

// Into the line buffer, each string from its table entries (lzwline.cpp).
int DecodeInTheLine(GifCall& g, CodeReader& r);

// Whether the screen memory holds the image's rows whole as they are
// decoded, and decoding there (lzwinplace.cpp).
bool DecodesInPlace(const GifState& s);
int DecodeInPlace(GifCall& g, CodeReader& r);

// Copied from the copy table, up to eight pixels at a time (lzwcopy.cpp).
int DecodeByCopying(GifCall& g, CodeReader& r);

}  // namespace gif
