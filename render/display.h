// The display: how a raster of the screen (render/raster.h: the text page at
// 720x400, the graphics screen at 640x400) is shown on an output of any size.
// The PC's monitor showed both over the same 4:3 area, so by default each
// raster fills the largest 4:3 area that fits the output; on request the
// raster keeps its own square pixels instead. Either way the raster is scaled
// sharply into that area: up by the largest whole number that fits, each
// pixel copied, then a linear filter for the rest, so that no row or column
// is dropped or doubled unevenly; where the area is an exact multiple of the
// raster, the copies alone. Below 1x the same filter.
//
// One geometry for every output: the window, the web page, the recordings.
#pragma once

#include <cstdint>
#include <vector>

#include "render/raster.h"

enum class Aspect { FourThree, Square };

// The display area within an output, in the output's pixels.
struct DisplayArea {
  int x = 0, y = 0;           // top left
  int width = 0, height = 0;  // size; 0 when the output is empty
};

// The display at its usual sizes, for a text page of 720x400: the 4:3 display
// at 720x540 ("1x", the text's columns whole) and twice that, the square one
// at the raster's 720x400 and twice that.
constexpr int kDisplay43Width = 720, kDisplay43Height = 540;

// The largest area of the display's shape (4:3, or the raster's own with
// Aspect::Square) that fits an output of outWidth x outHeight, centred in it.
DisplayArea PlaceDisplay(int rasterWidth, int rasterHeight, Aspect aspect, int outWidth, int outHeight);

// One axis of a sharp scaling: for each output pixel, the two source pixels
// it mixes and the weight of the second, 0..256 (0: the first alone).
struct ScaleTap {
  uint16_t first = 0, second = 0;
  uint16_t weight = 0;
};
// A sharp scaling from inWidth x inHeight to outWidth x outHeight, worked out
// once for a pair of sizes (PrepareSharpScale) and used for every frame.
struct SharpScale {
  int inWidth = 0, inHeight = 0, outWidth = 0, outHeight = 0;
  std::vector<ScaleTap> columns;  // outWidth taps over the source's columns
  std::vector<ScaleTap> rows;     // outHeight taps over the source's rows
  // Scratch for ScaleSharpRows, sized here so that a frame allocates
  // nothing: the last two source rows scaled across.
  mutable std::vector<uint8_t> across[2];
};

void PrepareSharpScale(int inWidth, int inHeight, int outWidth, int outHeight, SharpScale* scale);
// Scales in (of the scale's input size) into out (made of its output size if
// it is not), only the output rows that the source rows firstRow to lastRow
// reach; the rest of out stays. Returns the output rows written in
// *outFirst..*outLast (none when *outFirst > *outLast).
void ScaleSharpRows(const SharpScale& scale, const Picture& in, int firstRow, int lastRow, Picture* out, int* outFirst,
                    int* outLast);
// Brings *scaled up to the raster for a display area: the scale prepared
// again and every line scaled when whole or a size changed, else the lines
// that the last RasterChangedScreen redrew (frame's firstLine to lastLine)
// when changed. The output rows written in *first..*last (none when *first >
// *last, and none for an empty area); true when the scale was prepared again.
// The window and the web page draw each frame through it.
bool ScaleChangedLines(const Picture& raster, const ShownFrame& frame, const DisplayArea& area, bool whole,
                       bool changed, SharpScale* scale, Picture* scaled, int* first, int* last);
// The whole picture scaled sharply to width x height.
void ScaleSharp(const Picture& in, int width, int height, Picture* out);

// The raster as a display of width x height shows it: black, with the raster
// scaled sharply into its display area (PlaceDisplay).
void DrawDisplay(const Picture& raster, Aspect aspect, int width, int height, Picture* out);

// The same for a caller that draws one display again and again (the GIF
// recorder's frames): the scale, prepared again only when a size changes,
// and the scaled raster are kept in *scale and *scaled between calls.
void DrawDisplay(const Picture& raster, Aspect aspect, int width, int height, SharpScale* scale, Picture* scaled,
                 Picture* out);
