// The GIF loader: paints a GIF file's first image into a window of the
// graphics screen and loads its global colour table into the palette.
#pragma once

#include <cstdint>

int16_t GifWorkSize();   // the work area's size in units of 16 bytes: 1972
int16_t GifLastError();  // why the most recent ShowGif failed, 0 if it did not

// The 19 arguments, with one pointer in place of each segment and offset pair
// (the file name, the colour table copy) and of each word that locates memory.
// The row writers write into the emulated PC's graphics memory: the one array
// of bytes for layout 1, its four planes for layouts 0 and 2.
int16_t ShowGif(uint8_t* workArea, const char* fileName, int16_t layout, uint16_t screenBase,
                uint16_t rowPitch, int16_t screenMaxX, int16_t screenMaxY, int16_t x1, int16_t y1,
                int16_t x2, int16_t y2, int16_t xOffset, int16_t yOffset, int16_t paletteKind,
                int16_t keepPalette, uint8_t* colourCopy, int16_t* colourCount);
