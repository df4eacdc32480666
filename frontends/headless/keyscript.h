// The headless key script: whitespace-separated tokens.
//   Esc Enter Tab Up Down Left Right PgUp PgDn Home End Ins Del Bksp Space F1..F12
//   a single printable character: that character's key on a US keyboard
//   S-KEY, C-KEY, A-KEY: the key with Shift, Ctrl or Alt held (S-Tab, C-c, A-x)
//   Shift, Ctrl, Alt: a key press that puts nothing into the queue
//   snap:NAME: write the screen as NAME.* into the snapshot folder
//   { ... }: the keys inside, typed at once
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptAction {
  enum Kind { Key, Press, Snap } kind = Key;  // a keystroke, a modifier press, a snapshot
  uint16_t keystroke = 0;                     // Key: the keystroke word (scan high, character low)
  std::string text;                           // the token as written; Snap: the snapshot's name
};

// One step is delivered each time the program waits for input: a single
// token, or a whole { } group. A step of snapshots only is carried out where
// it stands and the next step follows at once.
struct ScriptStep {
  std::vector<ScriptAction> actions;
};

// Parses a script; false with a one-line reason in *error for a token that
// names no key, an unmatched brace or a snapshot name that is not a plain
// file name (letters, digits, '-', '_' and '.', not starting with '.').
bool ParseKeyScript(const std::string& script, std::vector<ScriptStep>* steps, std::string* error);
