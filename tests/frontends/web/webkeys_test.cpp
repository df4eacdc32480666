// The web page's keys: KeyboardEvent.code with the modifiers and locks to the
// PC's keystroke words; keys that store nothing are still key presses; keys
// the PC never had give nothing.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "frontends/web/webkeys.h"
#include "tests/support/reachable_keys.h"

namespace {

constexpr auto kStroke = KeyEventResult::Stroke;
constexpr auto kPress = KeyEventResult::PressOnly;
constexpr auto kNothing = KeyEventResult::Nothing;

TEST(WebKeys, KeyEventsGiveTheKeystrokesOfThePcKeyboard) {
  struct Case {
    const char* code;
    int modifiers, locks;
    KeyEventResult::Kind kind;
    uint16_t word;
  } cases[] = {
      {"KeyA", 0, 0, kStroke, 0x1E61},
      {"KeyA", kShift, 0, kStroke, 0x1E41},
      {"KeyA", kCtrl, 0, kStroke, 0x1E01},
      {"KeyA", kAlt, 0, kStroke, 0x1E00},
      {"KeyA", 0, kCapsLock, kStroke, 0x1E41},
      {"KeyA", kShift, kCapsLock, kStroke, 0x1E61},
      {"KeyA", kCtrl, kCapsLock, kStroke, 0x1E01},
      {"Digit1", 0, kCapsLock, kStroke, 0x0231},  // Caps Lock leaves digits alone
      {"Digit1", kShift, 0, kStroke, 0x0221},
      {"Escape", 0, 0, kStroke, 0x011B},
      {"Enter", 0, 0, kStroke, 0x1C0D},
      {"NumpadEnter", 0, 0, kStroke, 0xE00D},
      {"Tab", 0, 0, kStroke, 0x0F09},
      {"Tab", kShift, 0, kStroke, 0x0F00},
      {"Space", 0, 0, kStroke, 0x3920},
      {"F1", 0, 0, kStroke, 0x3B00},
      {"F1", kAlt, 0, kStroke, 0x6800},
      {"F12", 0, 0, kStroke, 0x8600},
      {"Backquote", kShift, 0, kStroke, 0x297E},
      {"IntlBackslash", 0, 0, kStroke, 0x565C},
      // The separate cursor pad, and the numeric pad with Num Lock off and on.
      {"ArrowUp", 0, 0, kStroke, 0x48E0},
      {"ArrowDown", kShift, kNumLock, kStroke, 0x50E0},
      {"PageDown", kCtrl, 0, kStroke, 0x76E0},
      {"Home", 0, 0, kStroke, 0x47E0},
      {"Numpad8", 0, 0, kStroke, 0x4800},
      {"Numpad2", 0, 0, kStroke, 0x5000},
      {"Numpad8", 0, kNumLock, kStroke, 0x4838},
      {"Numpad8", kShift, kNumLock, kStroke, 0x4800},
      {"Numpad8", 0, kCapsLock, kStroke, 0x4800},  // Caps Lock leaves the pad alone
      {"NumpadDecimal", 0, kNumLock, kStroke, 0x532E},
      {"NumpadSubtract", 0, kNumLock, kStroke, 0x4A2D},
      {"NumpadDivide", 0, 0, kStroke, 0xE02F},
      {"NumpadMultiply", 0, 0, kStroke, 0x372A},
      // Presses that store nothing: modifiers alone, the locks, combinations without a word.
      {"ShiftLeft", kShift, 0, kPress, 0},
      {"ShiftRight", kShift, 0, kPress, 0},
      {"ControlLeft", kCtrl, 0, kPress, 0},
      {"ControlRight", kCtrl, 0, kPress, 0},
      {"AltLeft", kAlt, 0, kPress, 0},
      {"AltRight", kAlt, 0, kPress, 0},
      {"CapsLock", 0, kCapsLock, kPress, 0},
      {"NumLock", 0, 0, kPress, 0},
      {"Digit1", kCtrl, 0, kPress, 0},
      {"Escape", kAlt, 0, kStroke, 0x01F0},
      // Keys that the PC keyboard does not have, and codes of no key.
      {"MetaLeft", 0, 0, kNothing, 0},
      {"ContextMenu", 0, 0, kNothing, 0},
      {"F13", 0, 0, kNothing, 0},
      {"Unidentified", 0, 0, kNothing, 0},
      {"", 0, 0, kNothing, 0},
      {"keya", 0, 0, kNothing, 0},  // codes are matched exactly
  };
  for (const Case& c : cases) {
    KeyEventResult r = MapWebKey(c.code, c.modifiers, c.locks);
    EXPECT_EQ(r.kind, c.kind) << c.code << " modifiers " << c.modifiers << " locks " << c.locks;
    EXPECT_EQ(r.keystroke, c.word) << c.code << " modifiers " << c.modifiers << " locks " << c.locks;
  }
}

TEST(WebKeys, EveryCharacterAndNamedKeyCanBeTypedAndEveryCodeIsListedOnce) {
  ReachableKeys reachable;
  std::set<std::string> codes;
  std::istringstream list(WebKeyCodes());
  for (std::string code; std::getline(list, code, ',');) {
    EXPECT_TRUE(codes.insert(code).second) << code << " listed twice";
    PcKey k = PcKeyOfCode(code);
    EXPECT_NE(k.scan, 0) << code;
    reachable.insert({k.scan, k.grey});
  }
  ExpectEveryCharacterAndNamedKeyReachable(reachable);
}

}  // namespace
