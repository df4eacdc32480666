// Where the built-in pages' lines stand and how long each is, as the pages
// are laid out: one home for the suites that check the text tables and the
// suites that check the screens.
#pragma once

struct ExpectedLine {
  int row;     // screen row, 1 to 25
  int col;     // column of the first character
  int length;  // characters, trailing blanks included
};

struct ExpectedBlock {
  const char* name;        // for failure messages
  int attr;                // attribute of every line
  int count;               // lines in the block
  ExpectedLine lines[14];  // the first count entries are used
};

// The ten-, eight- and fourteen-line paragraphs and the short texts.
// clang-format off
inline constexpr ExpectedBlock kExpectedWindowsFirst = {"windows, first", 30, 10, {
  {6, 15, 54}, {7, 15, 53}, {8, 15, 50}, {9, 15, 51}, {10, 15, 53},
  {11, 15, 53}, {12, 15, 50}, {13, 15, 58}, {14, 15, 58}, {15, 15, 33}}};
inline constexpr ExpectedBlock kExpectedWindowsSecond = {"windows, second", 96, 8, {
  {12, 21, 43}, {13, 21, 45}, {14, 21, 41}, {15, 21, 46},
  {16, 21, 42}, {17, 21, 44}, {18, 21, 44}, {19, 21, 16}}};
inline constexpr ExpectedBlock kExpectedWindowsThird = {"windows, third", 36, 8, {
  {12, 21, 46}, {13, 21, 44}, {14, 21, 49}, {15, 21, 49},
  {16, 21, 46}, {17, 21, 50}, {18, 21, 48}, {19, 21, 5}}};
inline constexpr ExpectedBlock kExpectedWanted = {"wanted", 33, 8, {
  {4, 8, 60}, {5, 8, 59}, {6, 8, 60}, {7, 8, 57},
  {8, 8, 58}, {9, 8, 57}, {10, 8, 59}, {11, 8, 57}}};
inline constexpr ExpectedBlock kExpectedAboutA = {"about, window A", 30, 14, {
  {4, 7, 33}, {5, 5, 33}, {6, 5, 32}, {7, 5, 33}, {8, 5, 34}, {9, 5, 34}, {10, 5, 34},
  {11, 5, 33}, {12, 5, 34}, {13, 5, 35}, {14, 5, 36}, {15, 5, 28}, {16, 5, 33}, {17, 5, 27}}};
inline constexpr ExpectedBlock kExpectedAboutB = {"about, window B", 113, 8, {
  {9, 49, 27}, {10, 47, 25}, {11, 47, 24}, {12, 47, 19},
  {14, 49, 18}, {15, 50, 11}, {16, 52, 16}, {17, 54, 19}}};
inline constexpr ExpectedBlock kExpectedAboutC = {"about, window C", 110, 1, {{22, 12, 56}}};
inline constexpr ExpectedBlock kExpectedAboutD = {"about, window D", 94, 2, {{4, 47, 25}, {5, 47, 26}}};
// clang-format on
