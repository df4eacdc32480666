// Keyboard services over the keyboard firmware.
#pragma once

#include <cstdint>

// A character code 1..255, minus the scan code of a key without a character, or 0.
using KeyCode = int16_t;

KeyCode GetKey();    // waits for a key and takes it
int16_t KeyReady();  // -1 if a key is waiting, else 0; returns at once
void FlushKeys();    // discards every waiting key

// ---------------------------------------------------------------------------
// Which keyboard interface the services read, decided once per run at the
// first GetKey or KeyReady.
struct KeyboardState {
  bool keyboardChecked = false;  // DetectKeyboard has run
  bool enhancedKeys = false;     // read through the enhanced services 10h/11h, else 00h/01h
};

// Chooses the interface from the machine model, the firmware year and the
// enhanced-keyboard flag, and marks the decision made.
void DetectKeyboard();
const KeyboardState& GetKeyboardState();
// Forgets the decision, as at the start of a run.
void ResetKeyboardState();
