// The window front-end: the emulated PC in an SDL2 window, as the VGA showed it.
//
// The screen is drawn by the rasteriser (text 720x400 in 9x16 cells, the
// graphics screen as 640x400) and shown in the display area of the window's
// size (render/display.h: the largest 4:3 area that fits, or with --aspect
// square the raster's own shape), scaled sharply, black around it.
// Alt+Enter switches full screen on and off; its Alt press never reaches the
// PC (an Alt press is held back until the next key or Alt's release). Closing the window
// ends the program with status 0, as leaving the menu does; a signal takes
// its own course (a termination ends the program as one).
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"
#include "render/display.h"
#include "render/raster.h"

struct WindowOptions {
  Aspect aspect = Aspect::FourThree;  // the display's shape
};

// Opens the window; nullptr with a reason if it cannot.
std::unique_ptr<FrontEnd> CreateWindowFrontEnd(const WindowOptions& options, std::string* error);

// What the window's drawing area shows now (for tests); false if frontEnd is
// not a window.
bool ReadWindowPixels(FrontEnd* frontEnd, Picture* out);
