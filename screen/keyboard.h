// Keyboard services over the keyboard firmware.
#pragma once

#include <cstdint>

// A character code 1..255, minus the scan code of a key without a character, or 0.
using KeyCode = int16_t;

KeyCode GetKey();     // waits for a key and takes it
int16_t KeyReady();   // -1 if a key is waiting, else 0; returns at once
void FlushKeys();     // discards every waiting key
