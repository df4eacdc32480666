/*
 * Stands in for the PC's user and clock in unit tests: here time moves on only when the program
 * sleeps, and keys arrive only when it waits for input. StartPc attaches the front-end and resets
 * the modules, so it comes before the screen helpers. The reading helpers take a fresh copy of the
 * visible page on each call.
 */
#include "tests/support/test_pc.h"

#include <memory>

#include "entry/run.h"

void TestFrontEnd::Sleep(int64_t deadline) {
  sleeps.push_back(deadline - clock);
  if (deadline > clock) clock = deadline;
}

void TestFrontEnd::WaitInput(WaitKind, int64_t deadline) {
  ++waits;
  deadlines.push_back(deadline);
  // PcEnd must not return here, since front() on an empty deque is undefined.
  if (keys.empty()) PcEnd(3, "test: no keys left");
  uint32_t k = keys.front();
  keys.pop_front();
  if (k == kPressOnly) PcKeyPressOnly();
  else PcKeyStroke(uint16_t(k));
}

TestFrontEnd& StartPc(const HardwareProfile& profile) {
  static std::unique_ptr<TestFrontEnd> fe;
  // Detached first, because the assignment below destroys the previous front-end.
  PcAttachFrontEnd(nullptr);
  fe = std::make_unique<TestFrontEnd>();
  PcAttachFrontEnd(fe.get());
  ResetAll(profile);
  return *fe;
}

uint8_t CharAt(int row, int col) { return ScreenCells()[((row - 1) * kTextColumns + col - 1) * 2]; }

uint8_t AttrAt(int row, int col) { return ScreenCells()[((row - 1) * kTextColumns + col - 1) * 2 + 1]; }

std::string RowText(int row) { return TextAt(row, 1, kTextColumns); }

std::string TextAt(int row, int col, int length) {
  std::vector<uint8_t> cells = ScreenCells();
  std::string s;
  for (int i = 0; i < length; ++i) {
    int at = (row - 1) * kTextColumns + col - 1 + i;
    if (at >= kTextCells) break;
    s += char(cells[at * 2]);
  }
  return s;
}

std::vector<uint8_t> ScreenCells() {
  std::vector<uint8_t> cells(kTextCells * 2);
  PcCopyTextPage(cells.data());
  return cells;
}

void FillScreenPattern() {
  uint16_t seg = PcVideoMode() == 7 ? 0xB000 : 0xB800;
  uint16_t base = PcPeekWord(0x40, 0x4E);
  for (int i = 0; i < kTextCells; ++i) {
    PcPoke(seg, uint16_t(base + i * 2), uint8_t('A' + i % 26));
    // Letters repeat every 26 cells and attributes every 256, so a pair comes back only after 3328
    // cells, more than the page holds.
    PcPoke(seg, uint16_t(base + i * 2 + 1), uint8_t(i * 7 % 256));
  }
}
