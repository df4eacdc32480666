// Keyboard services: the choice of interface, key codes of both interfaces,
// and that looking or flushing takes exactly what it should.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "screen/keyboard.h"
#include "tests/support/test_pc.h"

namespace {

constexpr uint16_t kF11 = 0x8500;  // a key only the enhanced services report

HardwareProfile Machine(uint8_t model, const char* date, bool enhancedKeyboard) {
  HardwareProfile p;
  p.modelByte = model;
  std::memcpy(p.firmwareDate, date, 9);
  p.enhancedKeyboard = enhancedKeyboard;
  return p;
}

TestFrontEnd& Start(const HardwareProfile& profile = HardwareProfile()) { return StartPc(profile); }

TEST(Keyboard, ChoosesTheEnhancedInterfaceOnlyOnALateMachineWithTheKeyboard) {
  // clang-format off
  struct Case {
    uint8_t model;
    const char* date;
    bool enhancedKeyboard, want;
  } cases[] = {
      {0xFC, "01/10/92", true, true},   {0xE6, "01/10/92", true, true},
      {0xFE, "01/10/00", true, true},   {0xFC, "01/10/49", true, true},
      {0xFC, "01/10/86", true, true},   {0xFC, "01/10/99", true, true},
      {0xFF, "01/10/92", true, false},  // the model that predates it
      {0xE5, "01/10/92", true, false},  // below E6h
      {0x00, "01/10/92", true, false},
      {0xFC, "01/10/50", true, false},  // firmware years 50 to 85
      {0xFC, "01/10/85", true, false},
      {0xFC, "01/10/9X", true, false},  // a year that is not two digits
      {0xFC, "01/10/ 9", true, false},
      {0xFC, "01/10/:2", true, false},
      {0xFC, "01/10/92", false, false},  // no enhanced keyboard attached
  };
  // clang-format on
  for (const Case& k : cases) {
    Start(Machine(k.model, k.date, k.enhancedKeyboard));
    PcKeyStroke(kF11);
    PcKeyStroke('a');
    // The standard services never give F11: the key read tells the interface.
    EXPECT_EQ(GetKey(), k.want ? -0x85 : 'a') << int(k.model) << " " << k.date;
    EXPECT_TRUE(GetKeyboardState().keyboardChecked);
    EXPECT_EQ(GetKeyboardState().enhancedKeys, k.want);
  }
}

TEST(Keyboard, KeyCodesAreTheSameOnBothInterfaces) {
  // clang-format off
  struct Case {
    uint16_t keystroke;
    KeyCode want;
  } cases[] = {
      {0x50E0, -80},  // the separate Down arrow
      {0x5000, -80},  // the numeric pad's 2 with Num Lock off
      {0x48E0, -72},  {0x4800, -72}, {0x0F00, -15}, {0x0F09, 9},
      {0x1C0D, 13},   {0xE00D, 13},  // either Enter key
      {0x011B, 27},   {0x1E61, 'a'}, {0x00FF, 255},
      {0x00E0, 0},    // Alt+2,2,4 on the pad: character E0h with no scan code
      {0x0000, 0},
  };
  // clang-format on
  for (bool enhanced : {true, false}) {
    for (const Case& k : cases) {
      Start(Machine(0xFC, "01/10/92", enhanced));
      PcKeyStroke(k.keystroke);
      EXPECT_EQ(GetKey(), k.want) << std::hex << k.keystroke << (enhanced ? " enhanced" : " standard");
      EXPECT_EQ(PcKeysWaiting(), 0);
    }
  }
}

TEST(Keyboard, KeyReadyLooksWithoutTaking) {
  TestFrontEnd& fe = Start();
  PcKeyStroke(0x1C0D);
  EXPECT_EQ(KeyReady(), -1);
  EXPECT_EQ(KeyReady(), -1);
  EXPECT_EQ(PcKeysWaiting(), 1);
  EXPECT_EQ(GetKey(), 13);
  EXPECT_EQ(fe.waits, 0);

  // An empty queue: the front-end gets to wait for input once, and a key that
  // comes meanwhile is reported.
  fe.keys.push_back(0x5000);
  EXPECT_EQ(KeyReady(), -1);
  EXPECT_EQ(fe.waits, 1);
  EXPECT_EQ(GetKey(), -80);
  fe.keys.push_back(TestFrontEnd::kPressOnly);  // Shift alone queues nothing
  EXPECT_EQ(KeyReady(), 0);
  EXPECT_EQ(fe.waits, 2);
}

TEST(Keyboard, FlushKeysEmptiesTheQueueWithoutWaitingOrDeciding) {
  TestFrontEnd& fe = Start();
  FlushKeys();  // nothing waiting: returns at once
  for (uint16_t k : {uint16_t('a'), kF11, uint16_t(0x50E0), uint16_t(0x011B)}) PcKeyStroke(k);
  FlushKeys();
  EXPECT_EQ(PcKeysWaiting(), 0);
  EXPECT_EQ(fe.waits, 0);
  EXPECT_FALSE(GetKeyboardState().keyboardChecked);
  PcAttachFrontEnd(nullptr);  // a poll that cannot bring a key
  EXPECT_EQ(KeyReady(), 0);
}

TEST(Keyboard, TheDecisionIsMadeOnce) {
  Start();
  PcKeyStroke(kF11);
  EXPECT_EQ(GetKey(), -0x85);
  // The machine now says "standard"; the services keep their first decision.
  PcReset(Machine(0xFF, "01/10/70", false));  // the PC alone, not the services
  PcKeyStroke(kF11);
  EXPECT_EQ(KeyReady(), -1);
  EXPECT_EQ(GetKey(), -0x85);
}

}  // namespace
