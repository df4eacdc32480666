// The window manager: pop-up windows that save what lies beneath, grow open,
// and close ring by ring.
#pragma once

#include <cstdint>

void OpenWindow(int16_t row, int16_t col, int16_t height, int16_t width, int16_t attr,
                int16_t border, int16_t shadow, int16_t delay);
// Closes the most recent open window; 1 if none was open, else 0.
int16_t CloseWindow(int16_t delay);
