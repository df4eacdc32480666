// The picture as a sixel image: the PC's palette entries that the picture
// uses as colour registers of the same numbers, then bands of six pixel rows,
// each colour of a band as one line of sixel characters with runs compressed.
#pragma once

#include <cstdint>
#include <string>

constexpr int kLargestSixelSide = 4096;  // pixels across or down a sixel image at most

// A height in pixels as whole six-pixel bands, rounded down; a height short
// of one band as it is.
int WholeSixelBands(int height);

// The size in pixels the picture is sent at, 4:3: as high as rows cells of
// cellHeight pixels and as wide as that makes it, within columns cells of
// cellWidth; or, when the cell's size is unknown (0), 264x198, the
// picture's own height in whole bands. Either side is kept to
// kLargestSixelSide, the shape with it; the height is a whole number of
// six-pixel bands (rounded down), since a terminal pads a last band cut
// short and scrolls for it in the bottom row.
void SixelSize(int columns, int rows, int cellWidth, int cellHeight, int* width, int* height);

// Pre: pixels holds the 320x200 screen (one palette index a pixel), palette
// 768 bytes of 6-bit components, width and height 1..kLargestSixelSide.
// Appends the whole image, from DCS to ST, scaled to width x height by
// taking the nearest pixel.
void AppendSixelImage(const uint8_t* pixels, const uint8_t* palette, int width, int height, std::string* out);
// The same for pixels of any size: sourceWidth x sourceHeight palette
// indices, row after row.
void AppendSixelPixels(const uint8_t* pixels, int sourceWidth, int sourceHeight, const uint8_t* palette, int width,
                       int height, std::string* out);
