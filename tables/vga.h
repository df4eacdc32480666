// The PC's colours.
#pragma once

#include <cstdint>

struct Rgb {
  uint8_t r, g, b;  // 0..255 each
};

extern const Rgb kTextColours[16];            // text attribute colours 0..15
extern const uint8_t kMode13Palette[256][3];  // default 256-colour palette, 6-bit (0..63)

// A text attribute's colours on a colour display: the foreground from bits
// 0..3, the background from bits 4..6, bit 7 the blink (which leaves the
// background the colours 0..7).
struct AttributeColours {
  Rgb fg, bg;  // from kTextColours
  bool blink;  // bit 7: the character shows only in the blink's visible phase
};
AttributeColours ColoursOfAttribute(uint8_t attribute);

// A 6-bit palette component as 8 bits: (v << 2) | (v >> 4), so 63 gives 255.
uint8_t Widen6(uint8_t v);
