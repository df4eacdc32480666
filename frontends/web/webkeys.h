// The web page's keys: a browser key event as the PC keyboard would have seen
// it. One table takes KeyboardEvent.code (the key's place on the keyboard,
// whatever the layout) to the PC's make codes; the keystroke word then comes
// from the PC's one key table with the modifiers and locks held.
#pragma once

#include <string>
#include <string_view>

#include "tables/keys.h"

// The PC key in this place of the keyboard; scan 0 if none.
PcKey PcKeyOfCode(std::string_view code);
// A key going down (first or repeated) with kShift, kCtrl, kAlt and
// kCapsLock, kNumLock as the event reports them, through the PC's key rules.
KeyEventResult MapWebKey(std::string_view code, int modifiers, int locks);
// Every code of the table, separated by commas: the page keeps these keys
// from the browser's own use.
std::string WebKeyCodes();
