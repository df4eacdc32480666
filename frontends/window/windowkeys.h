// The window's keys: an SDL key event as the PC keyboard would have seen it.
// One table takes SDL's scancodes (the key's place on the keyboard, whatever
// the layout) to the PC's make codes; the keystroke word then comes from the
// PC's one key table with the modifiers held.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "tables/keys.h"

// The PC key in this place of the keyboard; scan 0 if none.
PcKey PcKeyOfScancode(SDL_Scancode scancode);
// SDL's modifier state as kShift, kCtrl and kAlt.
int ModifiersOf(uint16_t sdlModifiers);
// A key going down (first or repeated) with SDL's modifier state and locks,
// through the PC's key rules (KeyDown).
KeyEventResult MapKeyEvent(SDL_Scancode scancode, uint16_t sdlModifiers);
// Alt+Enter, either Enter key: the window's own key for full screen.
bool IsFullScreenToggle(SDL_Scancode scancode, uint16_t sdlModifiers);
