// The window front-end: the emulated PC in an SDL2 window, as the VGA showed it.
//
// The screen is drawn by the rasteriser (text 720x400 in 9x16 cells, the
// graphics screen's 320x200 stretched over the same area, as both filled the
// monitor), scaled by whole numbers to fit the window, black around it.
// Alt+Enter switches full screen on and off; its Alt press never reaches the
// PC (an Alt press is held back until the next key or Alt's release). Closing the window
// ends the program with status 0, as leaving the menu does; a signal takes
// its own course (a termination ends the program as one).
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"
#include "render/raster.h"

// Opens the window; nullptr with a reason if it cannot.
std::unique_ptr<FrontEnd> CreateWindowFrontEnd(std::string* error);

// A rectangle of the window's drawing area, in its pixels.
struct ViewRect {
  int x = 0, y = 0;           // top left
  int width = 0, height = 0;  // size
};

// The area in which both screens are shown: the text page's pixels, square.
constexpr int kTextViewWidth = kTextWidth, kTextViewHeight = kTextHeight;  // 720x400
constexpr int kSmallestWindowWidth = 360, kSmallestWindowHeight = 200;     // half of it

// Where a screen of that shape goes in a drawing area of areaWidth x
// areaHeight: scaled by the largest whole number that fits and centred; in an
// area too small for it even once, as large as fits with its shape kept.
ViewRect PlaceView(int viewWidth, int viewHeight, int areaWidth, int areaHeight);

// What the window's drawing area shows now (for tests); false if frontEnd is
// not a window.
bool ReadWindowPixels(FrontEnd* frontEnd, Picture* out);
