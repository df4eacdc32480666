// The window's keys: SDL key events to the PC's keystroke words, with the
// modifiers, the locks and the numeric pad; the keys that store nothing are
// still key presses; keys the PC never had give nothing.
#include <gtest/gtest.h>

#if BCNEWS_HAVE_WINDOW
#include <set>

#include "frontends/window/windowkeys.h"
#include "tests/support/reachable_keys.h"

namespace {

// Checks three functions by value, with no window opened and no event queue. A table of scancode
// and modifier pairs goes through MapKeyEvent, and both the kind and the word of each result are
// compared. A sweep over SDL's scancode range collects what PcKeyOfScancode yields and hands the
// set to a shared helper that judges its coverage. The last test covers IsFullScreenToggle, which
// takes the same scancode and modifier arguments. The tests share no state, so their order does
// not matter.
constexpr auto kStroke = KeyEventResult::Stroke;
constexpr auto kPress = KeyEventResult::PressOnly;
constexpr auto kNothing = KeyEventResult::Nothing;

TEST(WindowKeys, KeyEventsGiveTheKeystrokesOfThePcKeyboard) {
  struct Case {
    SDL_Scancode scancode;
    uint16_t mod;
    KeyEventResult::Kind kind;
    // Scan code in the high byte, character in the low one: 0x1E61 is scan code 0x1E with 'a'
    // (0x61). Shift or Caps Lock alone makes it 0x1E41, both together cancel out to 0x1E61, and
    // Ctrl gives 0x1E01. Rows of the other two kinds expect 0 here.
    uint16_t word;
  } cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, kStroke, 0x1E61},
      {SDL_SCANCODE_A, KMOD_LSHIFT, kStroke, 0x1E41},
      {SDL_SCANCODE_A, KMOD_RCTRL, kStroke, 0x1E01},
      {SDL_SCANCODE_A, KMOD_LALT, kStroke, 0x1E00},
      {SDL_SCANCODE_A, KMOD_CAPS, kStroke, 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS | KMOD_SHIFT, kStroke, 0x1E61},
      {SDL_SCANCODE_A, KMOD_CAPS | KMOD_CTRL, kStroke, 0x1E01},
      {SDL_SCANCODE_1, KMOD_CAPS, kStroke, 0x0231},  // Caps Lock leaves digits alone
      {SDL_SCANCODE_1, KMOD_SHIFT, kStroke, 0x0221},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, kStroke, 0x011B},
      {SDL_SCANCODE_RETURN, KMOD_NONE, kStroke, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, kStroke, 0xE00D},
      {SDL_SCANCODE_TAB, KMOD_NONE, kStroke, 0x0F09},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, kStroke, 0x0F00},
      {SDL_SCANCODE_SPACE, KMOD_NONE, kStroke, 0x3920},
      {SDL_SCANCODE_F1, KMOD_NONE, kStroke, 0x3B00},
      {SDL_SCANCODE_F1, KMOD_LALT, kStroke, 0x6800},
      {SDL_SCANCODE_F12, KMOD_NONE, kStroke, 0x8600},
      // The separate cursor pad, and the numeric pad with Num Lock off and on.
      {SDL_SCANCODE_UP, KMOD_NONE, kStroke, 0x48E0},
      {SDL_SCANCODE_DOWN, KMOD_SHIFT, kStroke, 0x50E0},
      {SDL_SCANCODE_PAGEDOWN, KMOD_CTRL, kStroke, 0x76E0},
      {SDL_SCANCODE_KP_8, KMOD_NONE, kStroke, 0x4800},
      {SDL_SCANCODE_KP_2, KMOD_NONE, kStroke, 0x5000},
      {SDL_SCANCODE_KP_8, KMOD_NUM, kStroke, 0x4838},
      {SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_SHIFT, kStroke, 0x4800},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NUM, kStroke, 0x532E},
      {SDL_SCANCODE_KP_MINUS, KMOD_NUM, kStroke, 0x4A2D},
      {SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, kStroke, 0xE02F},
      {SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, kStroke, 0x372A},
      {SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, kStroke, 0x565C},
      // Presses that store nothing: modifiers alone, the locks, combinations without a word.
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, kPress, 0},
      {SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, kPress, 0},
      {SDL_SCANCODE_LCTRL, KMOD_LCTRL, kPress, 0},
      {SDL_SCANCODE_RCTRL, KMOD_RCTRL, kPress, 0},
      {SDL_SCANCODE_LALT, KMOD_LALT, kPress, 0},
      {SDL_SCANCODE_RALT, KMOD_RALT, kPress, 0},
      {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, kPress, 0},
      {SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, kPress, 0},
      {SDL_SCANCODE_1, KMOD_CTRL, kPress, 0},
      {SDL_SCANCODE_ESCAPE, KMOD_ALT, kStroke, 0x01F0},
      // Keys that the PC keyboard does not have.
      {SDL_SCANCODE_APPLICATION, KMOD_NONE, kNothing, 0},
      {SDL_SCANCODE_LGUI, KMOD_NONE, kNothing, 0},
      {SDL_SCANCODE_F13, KMOD_NONE, kNothing, 0},
      {SDL_SCANCODE_UNKNOWN, KMOD_NONE, kNothing, 0},
  };
  for (const Case& c : cases) {
    KeyEventResult r = MapKeyEvent(c.scancode, c.mod);
    EXPECT_EQ(r.kind, c.kind) << SDL_GetScancodeName(c.scancode) << " mod " << std::hex << c.mod;
    // Compared for every kind, so a press that stores nothing must also leave the word at 0.
    EXPECT_EQ(r.keystroke, c.word) << SDL_GetScancodeName(c.scancode) << " mod " << std::hex << c.mod;
  }
}

TEST(WindowKeys, EveryCharacterAndNamedKeyCanBeTyped) {
  ReachableKeys reachable;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    PcKey k = PcKeyOfScancode(SDL_Scancode(s));
    // A scan code of 0 means the PC has no such key, so it must not count as reachable. The pair
    // is stored because a scan code alone can be ambiguous: in the table above, cursor up (0x48E0)
    // and numeric pad 8 (0x4800) share 0x48.
    if (k.scan) reachable.insert({k.scan, k.grey});
  }
  ExpectEveryCharacterAndNamedKeyReachable(reachable);
}

TEST(WindowKeys, AltEnterIsTheWindowsOwnKey) {
  EXPECT_TRUE(IsFullScreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
  // Num Lock's bit arrives in the same modifier word, so Alt has to be tested as a bit; comparing
  // the whole word with an Alt value would fail here.
  EXPECT_TRUE(IsFullScreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM));
  EXPECT_FALSE(IsFullScreenToggle(SDL_SCANCODE_RETURN, KMOD_NONE));
  EXPECT_FALSE(IsFullScreenToggle(SDL_SCANCODE_RETURN, KMOD_CTRL));
  EXPECT_FALSE(IsFullScreenToggle(SDL_SCANCODE_A, KMOD_ALT));
}

}  // namespace

#endif
