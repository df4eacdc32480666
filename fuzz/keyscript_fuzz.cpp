// The headless key script parser fed arbitrary text. What must hold:
//  - a script is accepted or refused with a reason, never anything else;
//  - every key of an accepted script is a keystroke the key table produces,
//    every press a modifier, every snapshot name a plain file name;
//  - no step is empty;
//  - an accepted script, written out again from its tokens, parses to the
//    same steps.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tables/keys.h"
#include "frontends/headless/keyscript.h"

#include "fuzz/fuzz_check.h"

namespace {

bool PlainName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 255) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

std::string Token(const ScriptAction& a) { return a.kind == ScriptAction::Snap ? "snap:" + a.text : a.text; }

// The script again, from the tokens as written: groups of more than one action in braces.
std::string WriteScript(const std::vector<ScriptStep>& steps) {
  std::string s;
  for (const ScriptStep& step : steps) {
    bool group = step.actions.size() > 1;
    if (group) s += "{ ";
    for (const ScriptAction& a : step.actions) s += Token(a) + " ";
    if (group) s += "} ";
  }
  return s;
}

bool SameSteps(const std::vector<ScriptStep>& a, const std::vector<ScriptStep>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].actions.size() != b[i].actions.size()) return false;
    for (size_t j = 0; j < a[i].actions.size(); ++j) {
      const ScriptAction &x = a[i].actions[j], &y = b[i].actions[j];
      if (x.kind != y.kind || x.keystroke != y.keystroke || x.text != y.text) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ParseKeyScript(script, &steps, &error)) {
    REQUIRE(!error.empty());
    return 0;
  }
  for (const ScriptStep& step : steps) {
    REQUIRE(!step.actions.empty());
    for (const ScriptAction& a : step.actions) {
      switch (a.kind) {
        case ScriptAction::Key: REQUIRE(TableKeystrokes().count(a.keystroke) == 1); break;
        case ScriptAction::Press: REQUIRE(a.text == "Shift" || a.text == "Ctrl" || a.text == "Alt"); break;
        case ScriptAction::Snap: REQUIRE(PlainName(a.text)); break;
        default: REQUIRE(!"an action of no known kind");
      }
    }
  }
  std::vector<ScriptStep> again;
  REQUIRE(ParseKeyScript(WriteScript(steps), &again, &error));
  REQUIRE(SameSteps(steps, again));
  return 0;
}
