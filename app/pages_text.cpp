// The built-in pages' texts and windows, laid out as they stand on the screen.
#include "app/pages_text.h"

#include <cstddef>

namespace {

template <size_t N>
constexpr PageBlock Block(int16_t attr, const PageLine (&lines)[N]) {
  return PageBlock{attr, lines, int16_t(N)};
}

// ---------------------------------------------------------------------------
// The window demonstration.

// clang-format off
constexpr PageLine kWindowsFirstLines[] = {
// row col  text
  { 6, 15, "Pop-up windows like these give a program the polished,"},
  { 7, 15, "professional look that users have come to expect from"},
  { 8, 15, "the software they buy.  Building them with nothing"},
  { 9, 15, "but the language's own statements is hard work, and"},
  {10, 15, "it flickers horribly.  Windows are far better left to"},
  {11, 15, "low-level routines that write directly to the screen,"},
  {12, 15, "and these are exactly what window libraries offer."},
  {13, 15, "A library of ready-made window routines saves you a lot of"},
  {14, 15, "time and effort, and in order to use one you need not know"},
  {15, 15, "any low-level programming at all."},
};
constexpr PageLine kWindowsFirstPromptLine[] = {
  {18, 27, "< Press any key to Continue >"},
};

constexpr PageLine kWindowsSecondLines[] = {
  {12, 21, "A window laid on top of another one is like"},
  {13, 21, "a sheet of paper laid on another sheet.  When"},
  {14, 21, "you lift the top sheet, the page below is"},
  {15, 21, "still there.  Closing a window should work the"},
  {16, 21, "same way: lifting it off should bring back"},
  {17, 21, "the characters beneath as if they had always"},
  {18, 21, "been there, unchanged.  To see this happen, "},
  {19, 21, "press any key..."},
};

constexpr PageLine kWindowsThirdLines[] = {
  {12, 21, "The speed at which windows open and close, the"},
  {13, 21, "zoom, can usually be controlled, from a slow"},
  {14, 21, "and steady growth to a quick pop.  The next issue"},
  {15, 21, "of this newsletter brings you a library for these"},
  {16, 21, "windows, with full control over their size and"},
  {17, 21, "colours, the number of windows open at once, their"},
  {18, 21, "borders, shadows, the speed of the zoom and much"},
  {19, 21, "more."},
};
constexpr PageLine kWindowsThirdPromptLine[] = {
  {20, 32, "< Press Enter to Continue >"},
};

// ---------------------------------------------------------------------------
// The call for contributions.

constexpr PageLine kWantedHeadingLine[] = {
  { 3, 23, "Wanted ! Wanted !  Wanted !  Wanted !"},
};
constexpr PageLine kWantedLines[] = {
  { 4,  8, "Have you written a routine, a program or an article that you"},
  { 5,  8, "are proud of?  Send it in and we will share it with all our"},
  { 6,  8, "readers.  You keep the ownership of everything that you send"},
  { 7,  8, "us; we only ask for permission to print it.  We are sorry"},
  { 8,  8, "that we are unable to pay for contributions, but your name"},
  { 9,  8, "is printed with your work.  Please make sure your code is"},
  {10,  8, "fully commented and explained, so that beginners can follow"},
  {11,  8, "it and learn from it.  Here are a few ideas to get going:"},
};
// One label in the middle row of each small window, left staircase first.
constexpr PageLine kWantedLabelLines[] = {
  {13, 14, "Graphics"},
  {15, 16, "Animation"},
  {17, 18, "Debugging"},
  {19, 20, "Palettes"},
  {21, 21, "Binary Files"},
  {13, 47, "Tutorials"},
  {15, 49, "Trapping"},
  {17, 51, "Scan Codes"},
  {19, 50, "Include Files"},
  {21, 51, "Sorting Routines"},
};

// ---------------------------------------------------------------------------
// The page about the publication.

constexpr PageLine kAboutALines[] = {
  { 4,  7, "Every issue of this newsletter is"},
  { 5,  5, "built on the issues before it, so"},
  { 6,  5, "that your skills grow from issue"},
  { 7,  5, "to issue.  We welcome articles on"},
  { 8,  5, "anything that is related to BASIC,"},
  { 9,  5, "routines, tips, tricks, tutorials."},
  {10,  5, "But please send us no program that"},
  {11,  5, "is owned by someone else or sold,"},
  {12,  5, "unless it belongs to you.  Authors"},
  {13,  5, "of shareware keep full ownership of"},
  {14,  5, "their programs; Brightcode News only"},
  {15,  5, "helps to pass them on to our"},
  {16,  5, "readers.  It never claims a share"},
  {17,  5, "of the work or its profits."},
};
constexpr PageLine kAboutBLines[] = {
  { 9, 49, "As the newsletter is cheap,"},
  {10, 47, "we pay nothing for any of"},
  {11, 47, "the articles or programs"},
  {12, 47, "sent in by readers."},
  {14, 49, "You may write to :"},
  {15, 50, "The Editors"},
  {16, 52, "1234 Sample Lane"},
  {17, 54, "Sampleton, ST 00000"},
};
constexpr PageLine kAboutDLines[] = {
  { 4, 47, "For next months issue see"},
  { 5, 47, "Next Month from main menu."},
};
constexpr PageLine kAboutCLines[] = {
  {22, 12, "E-mail via ExampleNet or SampleNet to our BBS (555-0100)"},
};

}  // namespace

//                              row col  hgt wid attr bdr shd dly
const PageWindow kWindowsFirst  = { 5,  7, 15, 70,  20,  8,  2, 10};  // red on blue
const PageWindow kWindowsSecond = {10, 17, 12, 52, 107,  2,  2, 10};  // light cyan on brown
const PageWindow kWindowsThird  = {10, 17, 12, 55,  33,  1,  2, 10};  // blue on green

const PageWindow kWantedBig     = { 2,  5, 11, 70,  42,  2,  2, 10};  // light green on green
const PageWindow kWantedStep    = {12,  9,  3, 20, 113,  2,  2,  5};  // blue on light grey

const PageWindow kAboutWindows[4] = {
  { 3,  3, 16, 40,  31,  1,  2, 20},  // A: white on blue
  { 8, 45, 11, 32, 126,  1,  2, 20},  // B: yellow on light grey
  {21,  5,  3, 70, 111,  1,  0, 20},  // C: white on brown, no shadow
  { 3, 45,  4, 32,  80,  1,  2, 20},  // D: black on magenta
};

const PageBlock kWindowsFirstText   = Block(30, kWindowsFirstLines);       // yellow on blue
const PageBlock kWindowsFirstPrompt = Block(30, kWindowsFirstPromptLine);
const PageBlock kWindowsSecondText  = Block(96, kWindowsSecondLines);      // black on brown
const PageBlock kWindowsThirdText   = Block(36, kWindowsThirdLines);       // red on green
const PageBlock kWindowsThirdPrompt = Block(36, kWindowsThirdPromptLine);

const PageBlock kWantedHeading = Block(33, kWantedHeadingLine);            // blue on green
const PageBlock kWantedText    = Block(33, kWantedLines);
const PageBlock kWantedLabels  = Block(113, kWantedLabelLines);            // blue on light grey

const PageBlock kAboutA = Block(30, kAboutALines);                         // yellow on blue
const PageBlock kAboutB = Block(113, kAboutBLines);                        // blue on light grey
const PageBlock kAboutD = Block(94, kAboutDLines);                         // yellow on magenta
const PageBlock kAboutC = Block(110, kAboutCLines);                        // yellow on brown
// clang-format on
