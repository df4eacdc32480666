// Box frames in four line styles, with a raised or sunken second pass.
#pragma once

#include <cstdint>

void DrawFrame(int16_t row, int16_t col, int16_t height, int16_t width, int16_t style, int16_t attr);
