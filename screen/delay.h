// Calibrated delays: one unit is one forty-fourth of a timer tick (about 1.248 ms).
#pragma once

#include <cstdint>

void Delay(uint16_t count);
