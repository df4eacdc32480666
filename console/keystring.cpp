// The console's keys: key strings from the keyboard queue, the wait for a key
// press and the wait for a key.
#include "console/console.h"
#include "console/internal.h"
#include "platform/pc.h"

namespace {

// The keyboard services of the machine's keyboard: the enhanced ones
// (10h read, 11h status) when the firmware flags a 101/102-key keyboard
// (bit 4 of 0040:0096), else the standard ones (00h, 01h).
uint8_t ReadService() { return (PcPeek(0x40, 0x96) & 0x10) ? 0x10 : 0x00; }
uint8_t StatusService() { return uint8_t(ReadService() + 1); }

bool KeyWaiting() {
  Registers r;
  r.ax = Word(StatusService(), 0);
  PcKeyboardService(r);
  return !r.zero;
}

// Waits for a key and takes it out of the queue: scan code high, character low.
uint16_t TakeKey() {
  Registers r;
  r.ax = Word(ReadService(), 0);
  PcKeyboardService(r);
  return r.ax;
}

// A keystroke as a key string. A key without a character has character 0, or
// E0h for the enhanced keyboard's separate keys, which so give the same
// strings as the numeric pad's.
std::string KeyStringOf(uint16_t keystroke) {
  uint8_t scan = High(keystroke), ch = Low(keystroke);
  if (ch == 0 || (ch == 0xE0 && scan != 0)) return std::string{'\0', char(scan)};
  return std::string(1, char(ch));
}

}  // namespace

std::string ReadKeyString() {
  if (!KeyWaiting()) {
    PcIdle();
    return std::string();
  }
  return KeyStringOf(TakeKey());
}

void WaitKeyPress() { PcWaitForKeyPress(); }

void ReadOneKey() { TakeKey(); }

void DiscardWaitingKeys() {
  while (KeyWaiting()) TakeKey();
}
