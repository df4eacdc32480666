// Test support: reading back UTF-8 text that the program wrote.
#pragma once

#include <string>

// The code point that starts at s[i]; advances i past it.
inline char32_t NextCodePoint(const std::string& s, size_t& i) {
  unsigned char c = s[i++];
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) cp = cp << 6 | (s[i++] & 0x3F);
  return cp;
}
