// What every fuzz target shares: the check that stops the run on a broken
// rule, a private folder for its files, and the keystroke words the key
// table can give.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "tables/keys.h"

// Stops the run with the rule that was broken, where it was checked.
#define REQUIRE(condition) \
  do { \
    if (!(condition)) { \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort(); \
    } \
  } while (0)

// A private folder under TMPDIR (else /tmp) for the target's files of these
// names, removed with them when the run ends; its path.
inline std::string MakeFuzzFolder(const char* target, std::initializer_list<const char*> files) {
  static std::string folder;
  static std::vector<std::string> paths;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + target + ".XXXXXX";
  REQUIRE(mkdtemp(pattern.data()) != nullptr);
  folder = pattern;
  for (const char* name : files) paths.push_back(folder + "/" + name);
  std::atexit([] {
    for (const std::string& path : paths) unlink(path.c_str());
    rmdir(folder.c_str());
  });
  return folder;
}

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
