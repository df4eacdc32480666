// What every fuzz target shares: the check that stops the run on a broken
// rule, and the keystroke words the key table can give.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "tables/keys.h"

// Stops the run with the rule that was broken, where it was checked.
#define REQUIRE(condition) \
  do { \
    if (!(condition)) { \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort(); \
    } \
  } while (0)

// Every keystroke word the key table can give, for any key and modifiers.
inline const std::set<uint16_t>& TableKeystrokes() {
  static const std::set<uint16_t> words = [] {
    std::set<uint16_t> w;
    for (int scan = 1; scan < 256; ++scan)
      for (bool grey : {false, true})
        for (int mods = 0; mods < 8; ++mods)
          if (uint16_t word = KeystrokeOf(PcKey{uint8_t(scan), grey}, mods)) w.insert(word);
    return w;
  }();
  return words;
}
