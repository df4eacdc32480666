// The display adapter query.
#pragma once

#include <cstdint>

uint16_t DetectAdapter();
void QueryAdapter(int16_t& colourDisplay, int16_t& bestMode, int16_t& videoMemory);
