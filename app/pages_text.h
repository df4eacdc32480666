// The fixed texts of the three built-in pages, each laid out where it stands
// on the screen, and the windows that the pages open.
#pragma once

#include <cstdint>

// One line of text at its place on the screen.
struct PageLine {
  int16_t row;       // screen row of the line, 1 to 25
  int16_t col;       // column of its first character, 1 to 80
  const char* text;  // code page 437 bytes, written as they stand
};

// Lines written in one attribute.
struct PageBlock {
  int16_t attr;           // attribute byte of every line (foreground + 16 x background)
  const PageLine* lines;  // the lines, top to bottom
  int16_t count;          // how many lines
};

// The arguments of one OpenWindow call.
struct PageWindow {
  int16_t row;     // top row, border included
  int16_t col;     // left column, border included
  int16_t height;  // rows, border included
  int16_t width;   // columns, border included
  int16_t attr;    // attribute of the window's cells and border
  int16_t border;  // border style 0 to 8
  int16_t shadow;  // shadow kind 0 to 4
  int16_t delay;   // delay units after each step of the opening animation
};

// The window demonstration (menu item 11).
extern const PageWindow kWindowsFirst, kWindowsSecond, kWindowsThird;
extern const PageBlock kWindowsFirstText, kWindowsFirstPrompt;
extern const PageBlock kWindowsSecondText;
extern const PageBlock kWindowsThirdText, kWindowsThirdPrompt;

// The call for contributions (menu item 12). The small windows stand in two
// staircases of five steps; step k of the left one is at row
// kWantedStepRow + 2k, column kWantedLeftCol + 2k.
extern const PageWindow kWantedBig;
extern const PageWindow kWantedStep;       // row and col of the left staircase's first step
constexpr int16_t kWantedSteps = 5;        // steps in each staircase
constexpr int16_t kWantedRightShift = 32;  // columns from a left step to its right partner
extern const PageBlock kWantedHeading, kWantedText, kWantedLabels;

// The page about the publication (menu item 14): windows A, B, C and D in
// the order they open.
extern const PageWindow kAboutWindows[4];
extern const PageBlock kAboutA, kAboutB, kAboutD, kAboutC;
