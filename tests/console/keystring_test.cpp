// The console's keys: key strings, the wait for a key press, the wait for a key.
#include <gtest/gtest.h>

#include "console/console.h"
#include "tables/keys.h"
#include "tests/support/test_pc.h"

namespace {

std::string Two(uint8_t scan) { return std::string{'\0', char(scan)}; }

struct KeyCase {
  uint16_t keystroke;
  std::string keyString;
};

const KeyCase kKeyCases[] = {
    {KeystrokeOf(keys::kEsc, 0), "\x1b"},
    {KeystrokeOf(keys::kEnter, 0), "\r"},
    {KeystrokeOf(keys::kPadEnter, 0), "\r"},
    {0x1E61, "a"},
    {KeystrokeOf(keys::kDown, 0), Two(80)},     // the separate arrow
    {KeystrokeOf(keys::kPadDown, 0), Two(80)},  // the numeric pad's
    {KeystrokeOf(keys::kUp, 0), Two(72)},
    {KeystrokeOf(keys::kPgUp, 0), Two(73)},
    {KeystrokeOf(keys::kPadPgDn, 0), Two(81)},
    {KeystrokeOf(keys::kF1, 0), Two(59)},
    {0x00E0, "\xe0"},  // character E0h typed with Alt and the pad: a character
};

TEST(KeyString, GivesOneByteOrZeroAndTheScanCode) {
  for (const HardwareProfile& profile : {ProfileColourVga(), [] {
                                           HardwareProfile p;
                                           p.enhancedKeyboard = false;
                                           return p;
                                         }()}) {
    StartPc(profile);
    for (const KeyCase& c : kKeyCases) {
      PcKeyStroke(c.keystroke);
      EXPECT_EQ(ReadKeyString(), c.keyString) << std::hex << c.keystroke;
      EXPECT_EQ(PcKeysWaiting(), 0);
    }
  }
}

TEST(KeyString, EmptyWhenNoKeyWaitsAfterOneIdlePoll) {
  TestFrontEnd& fe = StartPc();
  fe.keys = {0x1E61, 0x3062};
  EXPECT_EQ(ReadKeyString(), "");  // the poll's wait lets the first key in
  EXPECT_EQ(fe.waits, 1);
  EXPECT_EQ(ReadKeyString(), "a");
  EXPECT_EQ(fe.waits, 1);
  PcKeyStroke(0x2E63);
  EXPECT_EQ(ReadKeyString(), "c");  // oldest first
  EXPECT_EQ(ReadKeyString(), "");
  EXPECT_EQ(ReadKeyString(), "b");
  EXPECT_EQ(fe.waits, 2);
}

TEST(KeyString, WaitKeyPressWaitsForANewPressAndTakesNoKey) {
  TestFrontEnd& fe = StartPc();
  PcKeyStroke(0x1E61);
  PcKeyStroke(0x3062);
  fe.keys = {TestFrontEnd::kPressOnly};  // Shift alone ends it
  WaitKeyPress();
  EXPECT_EQ(fe.waits, 1);
  EXPECT_EQ(PcKeysWaiting(), 2);

  fe.keys = {0x2E63};
  WaitKeyPress();
  EXPECT_EQ(fe.waits, 2);
  EXPECT_EQ(ReadKeyString(), "a");
  EXPECT_EQ(ReadKeyString(), "b");
  EXPECT_EQ(ReadKeyString(), "c");  // the key that ended it stays queued
}

TEST(KeyString, ReadOneKeyTakesAWaitingKeyOrWaitsForOne) {
  TestFrontEnd& fe = StartPc();
  PcKeyStroke(KeystrokeOf(keys::kDown, 0));
  ReadOneKey();
  EXPECT_EQ(PcKeysWaiting(), 0);  // both bytes of the key gone
  EXPECT_EQ(fe.waits, 0);
  fe.keys = {TestFrontEnd::kPressOnly, 0x1E61};
  ReadOneKey();  // a modifier press queues nothing: it waits on
  EXPECT_EQ(fe.waits, 2);
  EXPECT_EQ(PcKeysWaiting(), 0);
}

}  // namespace
