/*
 * Turns the browser's name for a key's place into a PC key through one constant table, searched
 * from the top for each key event. The key found goes with the modifiers and locks to KeyDown,
 * which decides the keystroke. The list of codes for the page is built from the same table, so a
 * new entry reaches both the lookup and the list. Nothing here keeps state between calls.
 */
#include "frontends/web/webkeys.h"

namespace {

struct CodeKey {
  // With its ending zero it must fit the 32 bytes (kCodeBytes) that TakeKeys reads a code into,
  // and it may hold no comma, which separates the codes in WebKeyCodes.
  const char* code;
  // The second value tells keys of one make code apart: AltLeft is {0x38}, AltRight {0x38, true}.
  PcKey key;
};

// clang-format off
// KeyboardEvent.code -> PC make code, laid out as the rows of the keyboard.
// The separate keys of the enhanced keyboard are the grey ones (E0h prefix).
constexpr CodeKey kCodeKeys[] = {
  {"Escape", {0x01}},
  {"F1", {0x3B}}, {"F2", {0x3C}}, {"F3", {0x3D}}, {"F4", {0x3E}}, {"F5", {0x3F}}, {"F6", {0x40}},
  {"F7", {0x41}}, {"F8", {0x42}}, {"F9", {0x43}}, {"F10", {0x44}}, {"F11", {0x57}}, {"F12", {0x58}},

  {"Backquote", {0x29}}, {"Digit1", {0x02}}, {"Digit2", {0x03}}, {"Digit3", {0x04}}, {"Digit4", {0x05}},
  {"Digit5", {0x06}}, {"Digit6", {0x07}}, {"Digit7", {0x08}}, {"Digit8", {0x09}}, {"Digit9", {0x0A}},
  {"Digit0", {0x0B}}, {"Minus", {0x0C}}, {"Equal", {0x0D}}, {"Backspace", {0x0E}},

  {"Tab", {0x0F}}, {"KeyQ", {0x10}}, {"KeyW", {0x11}}, {"KeyE", {0x12}}, {"KeyR", {0x13}}, {"KeyT", {0x14}},
  {"KeyY", {0x15}}, {"KeyU", {0x16}}, {"KeyI", {0x17}}, {"KeyO", {0x18}}, {"KeyP", {0x19}},
  {"BracketLeft", {0x1A}}, {"BracketRight", {0x1B}}, {"Backslash", {0x2B}},

  {"CapsLock", {0x3A}}, {"KeyA", {0x1E}}, {"KeyS", {0x1F}}, {"KeyD", {0x20}}, {"KeyF", {0x21}},
  {"KeyG", {0x22}}, {"KeyH", {0x23}}, {"KeyJ", {0x24}}, {"KeyK", {0x25}}, {"KeyL", {0x26}},
  {"Semicolon", {0x27}}, {"Quote", {0x28}}, {"Enter", {0x1C}},

  {"ShiftLeft", {0x2A}}, {"IntlBackslash", {0x56}}, {"KeyZ", {0x2C}}, {"KeyX", {0x2D}}, {"KeyC", {0x2E}},
  {"KeyV", {0x2F}}, {"KeyB", {0x30}}, {"KeyN", {0x31}}, {"KeyM", {0x32}}, {"Comma", {0x33}},
  {"Period", {0x34}}, {"Slash", {0x35}}, {"ShiftRight", {0x36}},

  {"ControlLeft", {0x1D}}, {"AltLeft", {0x38}}, {"Space", {0x39}},
  {"AltRight", {0x38, true}}, {"ControlRight", {0x1D, true}},

  {"ScrollLock", {0x46}},
  {"Insert", keys::kIns}, {"Home", keys::kHome}, {"PageUp", keys::kPgUp},
  {"Delete", keys::kDel}, {"End", keys::kEnd}, {"PageDown", keys::kPgDn},
  {"ArrowUp", keys::kUp}, {"ArrowLeft", keys::kLeft}, {"ArrowDown", keys::kDown}, {"ArrowRight", keys::kRight},

  {"NumLock", {0x45}}, {"NumpadDivide", keys::kPadSlash}, {"NumpadMultiply", keys::kPadStar},
  {"NumpadSubtract", keys::kPadMinus},
  {"Numpad7", keys::kPadHome}, {"Numpad8", keys::kPadUp}, {"Numpad9", keys::kPadPgUp}, {"NumpadAdd", keys::kPadPlus},
  {"Numpad4", keys::kPadLeft}, {"Numpad5", keys::kPad5}, {"Numpad6", keys::kPadRight},
  {"Numpad1", keys::kPadEnd}, {"Numpad2", keys::kPadDown}, {"Numpad3", keys::kPadPgDn},
  {"NumpadEnter", keys::kPadEnter},
  {"Numpad0", keys::kPadIns}, {"NumpadDecimal", keys::kPadDel},
};
// clang-format on

}  // namespace

PcKey PcKeyOfCode(std::string_view code) {
  for (const CodeKey& k : kCodeKeys)
    if (code == k.code) return k.key;
  return PcKey{};
}

KeyEventResult MapWebKey(std::string_view code, int modifiers, int locks) {
  // TakeKeys splits the page's packed number for these: 13 gives modifiers 13 & 7 = 5 and locks 13
  // >> 3 = 1.
  return KeyDown(PcKeyOfCode(code), modifiers, locks);
}

std::string WebKeyCodes() {
  std::string codes;
  for (const CodeKey& k : kCodeKeys) {
    // Empty only before the first code, so the list starts "Escape,F1" with no comma at either
    // end.
    if (!codes.empty()) codes += ',';
    codes += k.code;
  }
  return codes;
}
