// The three built-in pages: overlapping pop-up windows over a coloured
// screen, their texts, the key waits, and the closes in reverse order.
#include "app/app.h"
#include "app/pages.h"
#include "app/pages_text.h"
#include "console/console.h"
#include "screen/textscreen.h"
#include "screen/windows.h"

void PutBlock(const PageBlock& block) {
  for (int i = 0; i < block.count; ++i)
    PutText(block.lines[i].row, block.lines[i].col, block.lines[i].text, block.attr);
}

void OpenPageWindow(const PageWindow& w) {
  OpenWindow(w.row, w.col, w.height, w.width, w.attr, w.border, w.shadow, w.delay);
}

// Menu item 11: three windows, the second laid over the first and lifted off
// again, four key waits.
void ShowWindowsPage() {
  SetColour(7, 7);
  ClearView();
  OpenPageWindow(kWindowsFirst);
  PutBlock(kWindowsFirstText);
  PutBlock(kWindowsFirstPrompt);
  WaitKeyPress();
  OpenPageWindow(kWindowsSecond);
  PutBlock(kWindowsSecondText);
  WaitKeyPress();
  CloseWindow(20);
  WaitKeyPress();
  OpenPageWindow(kWindowsThird);
  PutBlock(kWindowsThirdText);
  PutBlock(kWindowsThirdPrompt);
  WaitKeyPress();  // "Press Enter", but any key will do
  CloseWindow(10);
  CloseWindow(10);
}

// Menu item 12: one big window and two staircases of small ones, one wait.
void ShowWantedPage() {
  SetColour(5, 5);
  ClearView();
  OpenPageWindow(kWantedBig);
  for (int16_t k = 0; k < kWantedSteps; ++k) {
    PageWindow left = kWantedStep;
    left.row = int16_t(kWantedStep.row + 2 * k);
    left.col = int16_t(kWantedStep.col + 2 * k);
    PageWindow right = left;
    right.col = int16_t(left.col + kWantedRightShift);
    OpenPageWindow(left);
    OpenPageWindow(right);
  }
  PutBlock(kWantedHeading);
  PutBlock(kWantedText);
  PutBlock(kWantedLabels);
  WaitKeyPress();
  for (int i = 0; i < 2 * kWantedSteps + 1; ++i) CloseWindow(20);
}

// Menu item 14: four windows, one wait.
void ShowAboutPage() {
  SetColour(2, 2);
  ClearView();
  for (const PageWindow& w : kAboutWindows) OpenPageWindow(w);
  PutBlock(kAboutA);
  PutBlock(kAboutB);
  PutBlock(kAboutD);
  PutBlock(kAboutC);
  WaitKeyPress();
  for (int i = 0; i < 4; ++i) CloseWindow(20);
}
