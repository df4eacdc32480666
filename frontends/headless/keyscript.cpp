/*
 * Turns a key script into steps: ParseKeyScript splits the text at white space, handles the braces
 * itself and passes the other tokens to ParseKey, which makes one action of each. A token outside
 * braces becomes a step of its own, while those inside gather in one step that is added at the
 * closing brace. The first bad token stops the parse, and steps keeps what came before it.
 */
#include "frontends/headless/keyscript.h"

#include <cctype>
#include <sstream>

#include "tables/keys.h"

namespace {

// No slash gets through, so the name cannot point outside its folder; 64 characters is the
// longest.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  // unsigned char because std::isalnum is undefined for negative values other than EOF.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

// Pre: token is not a brace. Fills action from a key token.
bool ParseKey(const std::string& token, ScriptAction* action, std::string* error) {
  action->text = token;
  if (token == "Shift" || token == "Ctrl" || token == "Alt") {
    action->kind = ScriptAction::Press;
    return true;
  }
  if (token.rfind("snap:", 0) == 0) {
    action->kind = ScriptAction::Snap;
    action->text = token.substr(5);
    if (!PlainFileName(action->text)) {
      *error = "snapshot name is not a plain file name: " + token;
      return false;
    }
    return true;
  }
  int modifiers = 0;
  std::string name = token;
  // Prefixes stack: C-S-Tab sets both bits and leaves Tab. The size test spares a final minus, so
  // S-- is Shift with the minus character.
  while (name.size() > 2 && name[1] == '-' && (name[0] == 'S' || name[0] == 'C' || name[0] == 'A')) {
    modifiers |= name[0] == 'S' ? kShift : name[0] == 'C' ? kCtrl : kAlt;
    name = name.substr(2);
  }
  PcKey key;
  int charModifiers = 0;
  if (KeyOfName(name, &key)) {
  } else if (name.size() == 1 && KeyOfChar(uint8_t(name[0]), &key, &charModifiers)) {
    // Ctrl or Alt with a letter acts on the letter's key, whatever its case.
    if ((modifiers & (kCtrl | kAlt)) != 0) charModifiers &= ~kShift;
    modifiers |= charModifiers;
  } else {
    *error = "unknown key in the key script: " + token;
    return false;
  }
  uint16_t word = KeystrokeOf(key, modifiers);
  if (word == 0) {
    *error = "this key combination types nothing on the PC: " + token;
    return false;
  }
  action->kind = ScriptAction::Key;
  action->keystroke = word;
  return true;
}

}  // namespace

bool ParseKeyScript(const std::string& script, std::vector<ScriptStep>* steps, std::string* error) {
  steps->clear();
  std::istringstream in(script);
  std::string token;
  bool inGroup = false;
  ScriptStep group;
  while (in >> token) {
    if (token == "{") {
      if (inGroup) {
        *error = "a { group inside a { group in the key script";
        return false;
      }
      inGroup = true;
      group.actions.clear();
      continue;
    }
    if (token == "}") {
      if (!inGroup) {
        *error = "a } without its { in the key script";
        return false;
      }
      inGroup = false;
      // An empty group adds no step, so it does not use up a wait for input.
      if (!group.actions.empty()) steps->push_back(group);
      continue;
    }
    ScriptAction action;
    action.kind = ScriptAction::Key;
    if (!ParseKey(token, &action, error)) return false;
    if (inGroup) group.actions.push_back(action);
    else steps->push_back(ScriptStep{{action}});
  }
  if (inGroup) {
    *error = "a { without its } in the key script";
    return false;
  }
  return true;
}
