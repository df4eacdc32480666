// Text screen services: direct writes into the text display's cells, beside
// the console. Rows and columns count from 1 at the calling level; the
// primitives below count from 0.
#pragma once

#include <cstdint>
#include <string>

// Writes text from (row, col) on, row-major with no clipping at the right
// edge; attr >= 0 sets each written cell's attribute, attr < 0 keeps them.
void PutText(int16_t row, int16_t col, const std::string& text, int16_t attr);
// Sets the attribute of every cell of the rectangle, clipped at the bottom and right.
void FillAttr(int16_t row, int16_t col, int16_t height, int16_t width, int16_t attr);
// Scrolls the rectangle up (direction 0) or down (1) by lines; lines 0 blanks it.
void ScrollBox(int16_t direction, int16_t top, int16_t left, int16_t bottom, int16_t right,
               int16_t lines, int16_t attr);
