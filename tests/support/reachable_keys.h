// Test support: a front-end's key table reaches every key the program and the
// key script use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "tables/keys.h"

// The PC keys a front-end's table gives, each as its scan code and whether
// it is a grey (enhanced) key.
using ReachableKeys = std::set<std::pair<int, bool>>;

// Every printable character and every named key of the key script must be
// among them.
inline void ExpectEveryCharacterAndNamedKeyReachable(const ReachableKeys& reachable) {
  for (int ch = 1; ch < 128; ++ch) {
    PcKey key;
    int modifiers;
    if (!KeyOfChar(uint8_t(ch), &key, &modifiers)) continue;
    EXPECT_TRUE(reachable.count({key.scan, key.grey})) << "character " << ch;
  }
  for (const char* name : {"Esc", "Enter", "Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End", "Ins",
                           "Del", "Bksp", "Space", "F1", "F10", "F11", "F12"}) {
    PcKey key;
    ASSERT_TRUE(KeyOfName(name, &key)) << name;
    EXPECT_TRUE(reachable.count({key.scan, key.grey})) << name;
  }
}
