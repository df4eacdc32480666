// Wuffs's GIF decoder as a benchmark peer, behind two plain C routines so
// that its single-file release is compiled in one translation unit of the
// benchmark (wuffs_peer.c), never into the program.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The release's version string, e.g. "0.4.0-alpha.9+3837.20240914".
const char* WuffsVersion(void);

// Decodes the first image of the GIF file held in data, whole, into an
// indexed (palette) buffer the size of the picture's canvas: pixels holds
// capacity bytes, the 1024-byte palette first, then the canvas's indices
// row by row. Returns 1 and the canvas's size, or 0 when the file is
// refused or the buffer is too small.
int WuffsDecodeFirstImage(const uint8_t* data, size_t size, uint8_t* pixels, size_t capacity, uint32_t* width,
                          uint32_t* height);

#ifdef __cplusplus
}
#endif
