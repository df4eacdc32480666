// Code page 437 glyphs as Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern const char32_t kCp437[256];  // every code point lies below U+10000

// The byte whose glyph is the code point, the lowest where two share it
// (00h and 20h, a space); -1 for a code point that is no glyph of the page.
int Cp437ByteOf(char32_t glyph);
// The UTF-8 bytes of a code point below U+10000; returns their count (1 to
// 3). Inline: the terminal writer encodes every glyph it sends with it.
inline size_t Utf8OfCodePoint(char32_t cp, char out[4]) {
  if (cp < 0x80) return out[0] = char(cp), 1;
  if (cp < 0x800) return out[0] = char(0xC0 | (cp >> 6)), out[1] = char(0x80 | (cp & 0x3F)), 2;
  out[0] = char(0xE0 | (cp >> 12));
  out[1] = char(0x80 | ((cp >> 6) & 0x3F));
  out[2] = char(0x80 | (cp & 0x3F));
  return 3;
}

// The UTF-8 bytes of a byte's glyph; returns their count (1 to 3).
size_t Cp437ToUtf8(uint8_t byte, char out[4]);
// The UTF-8 text of code page 437 bytes, glyph by glyph.
std::string Cp437StringToUtf8(const std::string& bytes);
