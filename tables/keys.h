// The PC keyboard: which keystroke word (scan code high, character low) the
// keyboard firmware stores for each key with Shift, Ctrl or Alt held. The one
// key table of the project: the headless key script, the terminal's decoder and
// the window's key events all end here.
#pragma once

#include <cstdint>
#include <string_view>

enum KeyModifier : int {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
};

// A key of the PC keyboard: its set-1 make code, and whether it is one of the
// enhanced keyboard's separate (grey) keys, sent with the E0h prefix.
struct PcKey {
  uint8_t scan = 0;   // make code 01h..58h; 0 = no key
  bool grey = false;  // the separate cursor pad, Insert/Delete/Home/End/PgUp/PgDn, KP Enter, KP /
};

// Named keys, by make code.
namespace keys {
constexpr PcKey kEsc{0x01}, kBackspace{0x0E}, kTab{0x0F}, kEnter{0x1C}, kSpace{0x39};
constexpr PcKey kF1{0x3B}, kF2{0x3C}, kF3{0x3D}, kF4{0x3E}, kF5{0x3F}, kF6{0x40}, kF7{0x41}, kF8{0x42}, kF9{0x43},
    kF10{0x44}, kF11{0x57}, kF12{0x58};
constexpr PcKey kLeftShift{0x2A}, kRightShift{0x36}, kCtrlKey{0x1D}, kAltKey{0x38};
// The numeric pad with Num Lock off.
constexpr PcKey kPadHome{0x47}, kPadUp{0x48}, kPadPgUp{0x49}, kPadLeft{0x4B}, kPad5{0x4C}, kPadRight{0x4D},
    kPadEnd{0x4F}, kPadDown{0x50}, kPadPgDn{0x51}, kPadIns{0x52}, kPadDel{0x53}, kPadMinus{0x4A}, kPadPlus{0x4E},
    kPadStar{0x37};
// The separate keys of the enhanced keyboard.
constexpr PcKey kHome{0x47, true}, kUp{0x48, true}, kPgUp{0x49, true}, kLeft{0x4B, true}, kRight{0x4D, true},
    kEnd{0x4F, true}, kDown{0x50, true}, kPgDn{0x51, true}, kIns{0x52, true}, kDel{0x53, true}, kPadEnter{0x1C, true},
    kPadSlash{0x35, true};
}  // namespace keys

// The keystroke word the keyboard firmware stores for the key with these
// modifiers (kShift, kCtrl, kAlt; Alt wins over Ctrl, Ctrl over Shift), or 0
// when the combination stores nothing. Words that only the enhanced services
// return are included; the standard services drop or convert them.
uint16_t KeystrokeOf(PcKey key, int modifiers);

// The key and modifiers that type this character on a US keyboard: letters,
// digits, punctuation, space, and the control characters of Ctrl+letter
// (1..26), Tab (9), Enter (13), Esc (27) and Backspace (8). False if none.
bool KeyOfChar(uint8_t ch, PcKey* key, int* modifiers);

// The key of a name of the headless key script (Esc Enter Tab Up Down Left
// Right PgUp PgDn Home End Ins Del Bksp Space F1..F12), case as written.
bool KeyOfName(std::string_view name, PcKey* key);

// Modifier keys alone: Shift, Ctrl, Alt.
bool IsModifierKey(PcKey key);

// The lock states a key event comes with.
enum KeyLock : int {
  kCapsLock = 1,
  kNumLock = 2,
};

// What one key going down (first or repeated) gives the PC.
struct KeyEventResult {
  enum Kind {
    Nothing,    // a key that the PC keyboard does not have
    Stroke,     // a keystroke word for the queue (and a key press)
    PressOnly,  // a key press that stores nothing: Shift, Ctrl, Alt, the locks, unstored combinations
  } kind = Nothing;
  uint16_t keystroke = 0;  // the word, for Stroke: scan code high, character low
};

// The key going down with these modifiers and locks, as the keyboard firmware
// treats it: Caps Lock swaps Shift for the letters, Num Lock swaps it for the
// numeric pad's digit keys, neither with Ctrl or Alt held. A key of scan 0
// gives Nothing. The window's and the web page's key events end here.
KeyEventResult KeyDown(PcKey key, int modifiers, int locks);
