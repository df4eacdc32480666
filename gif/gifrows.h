// The image's rows: where the next row lies (in order, or in the four
// interlaced passes), and how a finished row reaches the screen: clipped to
// the window and written by the layout's row writer into the emulated PC's
// graphics memory.
#pragma once

#include "gif/gifwork.h"

namespace gif {

// Sets the current row to the image's first row (the first pass's, when
// interlaced) and the line position to the line start.
void StartRows(GifCall& g);

// Places the row whose pixels begin at row (the image's left edge; the
// image's width of them) at the current row; rows outside the window, and
// rows after the last interlaced pass, are not placed.
void PlaceRow(GifCall& g, const uint8_t* row);

// Moves to the next row and the line position back to the line start.
// Returns false when decoding is to end at once: the next row of an image in
// order lies below the window.
bool AdvanceRow(GifCall& g);

// How many rows, the current one first, may be finished before the row
// advance ends decoding: down to the window's bottom for an image in order
// (at least the current one), all of them for an interlaced one.
size_t RowsLeft(const GifCall& g);

// Rows gathered in a line before they are placed, each width pixels, the
// first at start: as many whole rows as room bytes hold, but no more than
// the decoder may finish (RowsLeft), so that decoding ends where it would
// row by row. The end of the last.
uint8_t* GatheredEnd(const GifCall& g, uint8_t* start, size_t width, size_t room);

// Places the rows finished among those gathered from start, up to at, and
// moves the pixels after them to start, at following them; adds the rows
// placed to rows. False when the row advance ended decoding.
bool PlaceGathered(GifCall& g, uint8_t* start, size_t width, uint8_t*& at, size_t& rows);

// Whether every row of the image has been placed (or dropped as off the
// window): all rows down to the image's bottom, or all four passes.
bool ImageComplete(const GifCall& g);

}  // namespace gif
