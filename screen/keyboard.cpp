// Keyboard services: the choice of interface, reading a key, asking whether
// one waits, and discarding waiting keys.
#include "screen/keyboard.h"

#include "platform/pc.h"

namespace {

KeyboardState keyboard;  // the decision, made once per run

// The machine identification bytes and the firmware's keyboard flag.
constexpr uint16_t kRomSegment = 0xFFFF;
constexpr uint16_t kModelByte = 0x000E;  // FFFFEh: machine model
constexpr uint16_t kYearTens = 0x000B;   // FFFFBh, FFFFCh: the year of the firmware
constexpr uint16_t kYearUnits = 0x000C;  //   date mm/dd/yy that starts at FFFF5h
constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kKeyboardFlags = 0x96;  // 0040:0096, bit 4: a 101/102-key keyboard
constexpr uint8_t kEnhancedKeyboardBit = 0x10;

// Models FFh and those below E6h predate the enhanced services; so do the
// firmware years 50 to 85.
constexpr uint8_t kOldestEnhancedModel = 0xE6;
constexpr uint8_t kNoEnhancedModel = 0xFF;

// The keyboard services, by number.
constexpr uint8_t kReadStandard = 0x00, kStatusStandard = 0x01;
constexpr uint8_t kReadEnhanced = 0x10, kStatusEnhanced = 0x11;
// Keys of the enhanced keyboard's separate pads carry this character byte.
constexpr uint8_t kSeparatePadCharacter = 0xE0;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void EnsureDecision() {
  if (!keyboard.keyboardChecked) DetectKeyboard();
}

// Asks the status service; true when a key waits.
bool KeyWaiting(uint8_t service) {
  Registers r;
  r.ax = Word(service, 0);
  PcKeyboardService(r);
  return !r.zero;
}

uint16_t ReadKeystroke(uint8_t service) {
  Registers r;
  r.ax = Word(service, 0);
  PcKeyboardService(r);
  return r.ax;
}

}  // namespace

void DetectKeyboard() {
  keyboard.enhancedKeys = false;
  uint8_t model = PcPeek(kRomSegment, kModelByte);
  if (model != kNoEnhancedModel && model >= kOldestEnhancedModel) {
    uint8_t tens = PcPeek(kRomSegment, kYearTens), units = PcPeek(kRomSegment, kYearUnits);
    if (IsDigit(tens) && IsDigit(units)) {
      int year = 10 * (tens - '0') + (units - '0');
      if (year < 50 || year > 85)
        keyboard.enhancedKeys = (PcPeek(kBiosData, kKeyboardFlags) & kEnhancedKeyboardBit) != 0;
    }
  }
  keyboard.keyboardChecked = true;
}

const KeyboardState& GetKeyboardState() { return keyboard; }

void ResetKeyboardState() { keyboard = KeyboardState(); }

KeyCode GetKey() {
  EnsureDecision();
  uint16_t keystroke = ReadKeystroke(keyboard.enhancedKeys ? kReadEnhanced : kReadStandard);
  uint8_t character = Low(keystroke), scan = High(keystroke);
  if (character == 0 || character == kSeparatePadCharacter) return KeyCode(-scan);
  return KeyCode(character);
}

int16_t KeyReady() {
  EnsureDecision();
  uint8_t service = keyboard.enhancedKeys ? kStatusEnhanced : kStatusStandard;
  if (KeyWaiting(service)) return -1;
  // Nothing waits: let the front-end wait briefly for input instead of the
  // caller spinning, then give the answer as it stands.
  PcIdle();
  return KeyWaiting(service) ? -1 : 0;
}

void FlushKeys() {
  while (KeyWaiting(kStatusStandard)) ReadKeystroke(kReadStandard);
}
