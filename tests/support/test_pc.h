// Test support: a front-end for unit tests with a virtual clock and keys
// handed out one at a time when the program waits for input, and helpers to
// read the emulated text screen.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/pc.h"

class TestFrontEnd : public FrontEnd {
 public:
  int64_t Now() override { return clock; }
  void Present() override { ++presents; }
  void Sleep(int64_t deadline) override;
  void WaitInput(WaitKind kind, int64_t deadline) override;
  void Trace(const std::string& line) override { trace.push_back(line); }
  void Bell() override { ++bells; }

  // Each wait for input delivers the next entry: a keystroke word, or
  // kPressOnly for a modifier press. With none left the program is ended
  // with status 3 (PcExit), as a headless run would.
  static constexpr uint32_t kPressOnly = 0x10000;
  std::deque<uint32_t> keys;
  int64_t clock = 0;  // virtual nanoseconds
  int presents = 0, bells = 0, waits = 0;
  std::vector<int64_t> sleeps;     // the length of every Sleep, nanoseconds
  std::vector<int64_t> deadlines;  // the deadline of every wait for input
  std::vector<std::string> trace;
};

// Attaches a fresh TestFrontEnd and resets every module (ResetAll), the PC
// with the profile; returns the front-end, owned by the support code until
// the next call.
TestFrontEnd& StartPc(const HardwareProfile& profile = HardwareProfile());

// The visible text page: the character and the attribute of a cell (1-based
// row and column), a row's characters, a run of characters.
uint8_t CharAt(int row, int col);
uint8_t AttrAt(int row, int col);
std::string RowText(int row);
std::string TextAt(int row, int col, int length);
// The whole page, characters and attributes, for before-and-after comparisons.
std::vector<uint8_t> ScreenCells();
// Fills every cell with a distinct pattern, so restores can be checked.
void FillScreenPattern();
