// The keyboard firmware's keystroke words, one row per make code, laid out as
// the chart of the PC keyboard service: normal, Shift, Ctrl, Alt. 0 means that
// the combination stores nothing. Words with character F0h, and those with a
// scan code above 84h, are returned only by the enhanced services.
#include "tables/keys.h"

#include <cstring>

namespace {

struct KeyRow {
  uint16_t normal, shift, ctrl, alt;
};

// clang-format off
constexpr KeyRow kMainKeys[0x59] = {
  /* 00 */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 01 Esc      */ {0x011B, 0x011B, 0x011B, 0x01F0},
  /* 02 1 !      */ {0x0231, 0x0221, 0x0000, 0x7800},
  /* 03 2 @      */ {0x0332, 0x0340, 0x0300, 0x7900},
  /* 04 3 #      */ {0x0433, 0x0423, 0x0000, 0x7A00},
  /* 05 4 $      */ {0x0534, 0x0524, 0x0000, 0x7B00},
  /* 06 5 %      */ {0x0635, 0x0625, 0x0000, 0x7C00},
  /* 07 6 ^      */ {0x0736, 0x075E, 0x071E, 0x7D00},
  /* 08 7 &      */ {0x0837, 0x0826, 0x0000, 0x7E00},
  /* 09 8 *      */ {0x0938, 0x092A, 0x0000, 0x7F00},
  /* 0A 9 (      */ {0x0A39, 0x0A28, 0x0000, 0x8000},
  /* 0B 0 )      */ {0x0B30, 0x0B29, 0x0000, 0x8100},
  /* 0C - _      */ {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
  /* 0D = +      */ {0x0D3D, 0x0D2B, 0x0000, 0x8300},
  /* 0E Bksp     */ {0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
  /* 0F Tab      */ {0x0F09, 0x0F00, 0x9400, 0x0000},
  /* 10 Q        */ {0x1071, 0x1051, 0x1011, 0x1000},
  /* 11 W        */ {0x1177, 0x1157, 0x1117, 0x1100},
  /* 12 E        */ {0x1265, 0x1245, 0x1205, 0x1200},
  /* 13 R        */ {0x1372, 0x1352, 0x1312, 0x1300},
  /* 14 T        */ {0x1474, 0x1454, 0x1414, 0x1400},
  /* 15 Y        */ {0x1579, 0x1559, 0x1519, 0x1500},
  /* 16 U        */ {0x1675, 0x1655, 0x1615, 0x1600},
  /* 17 I        */ {0x1769, 0x1749, 0x1709, 0x1700},
  /* 18 O        */ {0x186F, 0x184F, 0x180F, 0x1800},
  /* 19 P        */ {0x1970, 0x1950, 0x1910, 0x1900},
  /* 1A [ {      */ {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
  /* 1B ] }      */ {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
  /* 1C Enter    */ {0x1C0D, 0x1C0D, 0x1C0A, 0x0000},
  /* 1D L Ctrl   */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 1E A        */ {0x1E61, 0x1E41, 0x1E01, 0x1E00},
  /* 1F S        */ {0x1F73, 0x1F53, 0x1F13, 0x1F00},
  /* 20 D        */ {0x2064, 0x2044, 0x2004, 0x2000},
  /* 21 F        */ {0x2166, 0x2146, 0x2106, 0x2100},
  /* 22 G        */ {0x2267, 0x2247, 0x2207, 0x2200},
  /* 23 H        */ {0x2368, 0x2348, 0x2308, 0x2300},
  /* 24 J        */ {0x246A, 0x244A, 0x240A, 0x2400},
  /* 25 K        */ {0x256B, 0x254B, 0x250B, 0x2500},
  /* 26 L        */ {0x266C, 0x264C, 0x260C, 0x2600},
  /* 27 ; :      */ {0x273B, 0x273A, 0x0000, 0x27F0},
  /* 28 ' "      */ {0x2827, 0x2822, 0x0000, 0x28F0},
  /* 29 ` ~      */ {0x2960, 0x297E, 0x0000, 0x29F0},
  /* 2A L Shift  */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 2B \ |      */ {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
  /* 2C Z        */ {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
  /* 2D X        */ {0x2D78, 0x2D58, 0x2D18, 0x2D00},
  /* 2E C        */ {0x2E63, 0x2E43, 0x2E03, 0x2E00},
  /* 2F V        */ {0x2F76, 0x2F56, 0x2F16, 0x2F00},
  /* 30 B        */ {0x3062, 0x3042, 0x3002, 0x3000},
  /* 31 N        */ {0x316E, 0x314E, 0x310E, 0x3100},
  /* 32 M        */ {0x326D, 0x324D, 0x320D, 0x3200},
  /* 33 , <      */ {0x332C, 0x333C, 0x0000, 0x33F0},
  /* 34 . >      */ {0x342E, 0x343E, 0x0000, 0x34F0},
  /* 35 / ?      */ {0x352F, 0x353F, 0x0000, 0x35F0},
  /* 36 R Shift  */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 37 KP *     */ {0x372A, 0x372A, 0x9600, 0x37F0},
  /* 38 L Alt    */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 39 Space    */ {0x3920, 0x3920, 0x3920, 0x3920},
  /* 3A CapsLock */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 3B F1       */ {0x3B00, 0x5400, 0x5E00, 0x6800},
  /* 3C F2       */ {0x3C00, 0x5500, 0x5F00, 0x6900},
  /* 3D F3       */ {0x3D00, 0x5600, 0x6000, 0x6A00},
  /* 3E F4       */ {0x3E00, 0x5700, 0x6100, 0x6B00},
  /* 3F F5       */ {0x3F00, 0x5800, 0x6200, 0x6C00},
  /* 40 F6       */ {0x4000, 0x5900, 0x6300, 0x6D00},
  /* 41 F7       */ {0x4100, 0x5A00, 0x6400, 0x6E00},
  /* 42 F8       */ {0x4200, 0x5B00, 0x6500, 0x6F00},
  /* 43 F9       */ {0x4300, 0x5C00, 0x6600, 0x7000},
  /* 44 F10      */ {0x4400, 0x5D00, 0x6700, 0x7100},
  /* 45 NumLock  */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 46 Scroll   */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 47 KP 7 Home*/ {0x4700, 0x4737, 0x7700, 0x0000},
  /* 48 KP 8 Up  */ {0x4800, 0x4838, 0x8D00, 0x0000},
  /* 49 KP 9 PgUp*/ {0x4900, 0x4939, 0x8400, 0x0000},
  /* 4A KP -     */ {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},
  /* 4B KP 4 Left*/ {0x4B00, 0x4B34, 0x7300, 0x0000},
  /* 4C KP 5     */ {0x4CF0, 0x4C35, 0x8F00, 0x0000},
  /* 4D KP 6 Rght*/ {0x4D00, 0x4D36, 0x7400, 0x0000},
  /* 4E KP +     */ {0x4E2B, 0x4E2B, 0x9000, 0x4EF0},
  /* 4F KP 1 End */ {0x4F00, 0x4F31, 0x7500, 0x0000},
  /* 50 KP 2 Down*/ {0x5000, 0x5032, 0x9100, 0x0000},
  /* 51 KP 3 PgDn*/ {0x5100, 0x5133, 0x7600, 0x0000},
  /* 52 KP 0 Ins */ {0x5200, 0x5230, 0x9200, 0x0000},
  /* 53 KP . Del */ {0x5300, 0x532E, 0x9300, 0x0000},
  /* 54          */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 55          */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 56 102nd    */ {0x565C, 0x567C, 0x0000, 0x0000},
  /* 57 F11      */ {0x8500, 0x8700, 0x8900, 0x8B00},
  /* 58 F12      */ {0x8600, 0x8800, 0x8A00, 0x8C00},
};

// The separate keys of the enhanced keyboard, as the keyboard interrupt stores
// them (Shift gives the same word as no modifier).
struct GreyRow {
  uint8_t scan;
  uint16_t normal, ctrl, alt;
};
constexpr GreyRow kGreyKeys[] = {
  {0x48, 0x48E0, 0x8DE0, 0x9800},  // Up
  {0x50, 0x50E0, 0x91E0, 0xA000},  // Down
  {0x4B, 0x4BE0, 0x73E0, 0x9B00},  // Left
  {0x4D, 0x4DE0, 0x74E0, 0x9D00},  // Right
  {0x47, 0x47E0, 0x77E0, 0x9700},  // Home
  {0x4F, 0x4FE0, 0x75E0, 0x9F00},  // End
  {0x49, 0x49E0, 0x84E0, 0x9900},  // PgUp
  {0x51, 0x51E0, 0x76E0, 0xA100},  // PgDn
  {0x52, 0x52E0, 0x92E0, 0xA200},  // Ins
  {0x53, 0x53E0, 0x93E0, 0xA300},  // Del
  {0x1C, 0xE00D, 0xE00A, 0xA600},  // KP Enter
  {0x35, 0xE02F, 0x9500, 0xA400},  // KP /
};

// The US layout: for each printable character 20h..7Eh, its key's make code
// and whether Shift is held.
struct CharKey {
  uint8_t scan;
  bool shift;
};
constexpr CharKey kPrintable[95] = {
  /*   */ {0x39, 0}, /* ! */ {0x02, 1}, /* " */ {0x28, 1}, /* # */ {0x04, 1},
  /* $ */ {0x05, 1}, /* % */ {0x06, 1}, /* & */ {0x08, 1}, /* ' */ {0x28, 0},
  /* ( */ {0x0A, 1}, /* ) */ {0x0B, 1}, /* * */ {0x09, 1}, /* + */ {0x0D, 1},
  /* , */ {0x33, 0}, /* - */ {0x0C, 0}, /* . */ {0x34, 0}, /* / */ {0x35, 0},
  /* 0 */ {0x0B, 0}, /* 1 */ {0x02, 0}, /* 2 */ {0x03, 0}, /* 3 */ {0x04, 0},
  /* 4 */ {0x05, 0}, /* 5 */ {0x06, 0}, /* 6 */ {0x07, 0}, /* 7 */ {0x08, 0},
  /* 8 */ {0x09, 0}, /* 9 */ {0x0A, 0}, /* : */ {0x27, 1}, /* ; */ {0x27, 0},
  /* < */ {0x33, 1}, /* = */ {0x0D, 0}, /* > */ {0x34, 1}, /* ? */ {0x35, 1},
  /* @ */ {0x03, 1}, /* A */ {0x1E, 1}, /* B */ {0x30, 1}, /* C */ {0x2E, 1},
  /* D */ {0x20, 1}, /* E */ {0x12, 1}, /* F */ {0x21, 1}, /* G */ {0x22, 1},
  /* H */ {0x23, 1}, /* I */ {0x17, 1}, /* J */ {0x24, 1}, /* K */ {0x25, 1},
  /* L */ {0x26, 1}, /* M */ {0x32, 1}, /* N */ {0x31, 1}, /* O */ {0x18, 1},
  /* P */ {0x19, 1}, /* Q */ {0x10, 1}, /* R */ {0x13, 1}, /* S */ {0x1F, 1},
  /* T */ {0x14, 1}, /* U */ {0x16, 1}, /* V */ {0x2F, 1}, /* W */ {0x11, 1},
  /* X */ {0x2D, 1}, /* Y */ {0x15, 1}, /* Z */ {0x2C, 1}, /* [ */ {0x1A, 0},
  /* \ */ {0x2B, 0}, /* ] */ {0x1B, 0}, /* ^ */ {0x07, 1}, /* _ */ {0x0C, 1},
  /* ` */ {0x29, 0}, /* a */ {0x1E, 0}, /* b */ {0x30, 0}, /* c */ {0x2E, 0},
  /* d */ {0x20, 0}, /* e */ {0x12, 0}, /* f */ {0x21, 0}, /* g */ {0x22, 0},
  /* h */ {0x23, 0}, /* i */ {0x17, 0}, /* j */ {0x24, 0}, /* k */ {0x25, 0},
  /* l */ {0x26, 0}, /* m */ {0x32, 0}, /* n */ {0x31, 0}, /* o */ {0x18, 0},
  /* p */ {0x19, 0}, /* q */ {0x10, 0}, /* r */ {0x13, 0}, /* s */ {0x1F, 0},
  /* t */ {0x14, 0}, /* u */ {0x16, 0}, /* v */ {0x2F, 0}, /* w */ {0x11, 0},
  /* x */ {0x2D, 0}, /* y */ {0x15, 0}, /* z */ {0x2C, 0}, /* { */ {0x1A, 1},
  /* | */ {0x2B, 1}, /* } */ {0x1B, 1}, /* ~ */ {0x29, 1},
};

// The key script's names.
struct NamedKey {
  const char* name;
  PcKey key;
};
constexpr NamedKey kNames[] = {
  {"Esc", keys::kEsc},     {"Enter", keys::kEnter}, {"Tab", keys::kTab},   {"Up", keys::kUp},
  {"Down", keys::kDown},   {"Left", keys::kLeft},   {"Right", keys::kRight}, {"PgUp", keys::kPgUp},
  {"PgDn", keys::kPgDn},   {"Home", keys::kHome},   {"End", keys::kEnd},   {"Ins", keys::kIns},
  {"Del", keys::kDel},     {"Bksp", keys::kBackspace}, {"Space", keys::kSpace},
  {"F1", {0x3B}}, {"F2", {0x3C}}, {"F3", {0x3D}}, {"F4", {0x3E}}, {"F5", {0x3F}}, {"F6", {0x40}},
  {"F7", {0x41}}, {"F8", {0x42}}, {"F9", {0x43}}, {"F10", {0x44}}, {"F11", {0x57}}, {"F12", {0x58}},
};
// clang-format on

// The letter keys, whose Shift Caps Lock swaps: the rows Q..P, A..L, Z..M.
bool IsLetterKey(PcKey key) {
  return !key.grey && ((key.scan >= 0x10 && key.scan <= 0x19) || (key.scan >= 0x1E && key.scan <= 0x26) ||
                       (key.scan >= 0x2C && key.scan <= 0x32));
}

// The numeric pad's digit and point keys, whose Shift Num Lock swaps.
bool IsPadDigitKey(PcKey key) {
  return !key.grey && key.scan >= 0x47 && key.scan <= 0x53 && key.scan != 0x4A && key.scan != 0x4E;
}

}  // namespace

uint16_t KeystrokeOf(PcKey key, int modifiers) {
  if (key.grey) {
    for (const GreyRow& row : kGreyKeys) {
      if (row.scan != key.scan) continue;
      if (modifiers & kAlt) return row.alt;
      if (modifiers & kCtrl) return row.ctrl;
      return row.normal;
    }
    return 0;
  }
  if (key.scan == 0 || key.scan >= sizeof kMainKeys / sizeof kMainKeys[0]) return 0;
  const KeyRow& row = kMainKeys[key.scan];
  if (modifiers & kAlt) return row.alt;
  if (modifiers & kCtrl) return row.ctrl;
  if (modifiers & kShift) return row.shift;
  return row.normal;
}

bool KeyOfChar(uint8_t ch, PcKey* key, int* modifiers) {
  *modifiers = 0;
  if (ch >= 0x20 && ch <= 0x7E) {
    const CharKey& k = kPrintable[ch - 0x20];
    *key = PcKey{k.scan};
    *modifiers = k.shift ? kShift : 0;
    return true;
  }
  switch (ch) {
    case 8: *key = keys::kBackspace; return true;
    case 9: *key = keys::kTab; return true;
    case 13: *key = keys::kEnter; return true;
    case 27: *key = keys::kEsc; return true;
    default: break;
  }
  if (ch >= 1 && ch <= 26) {  // Ctrl+letter
    *key = PcKey{kPrintable['a' + ch - 1 - 0x20].scan};
    *modifiers = kCtrl;
    return true;
  }
  return false;
}

bool KeyOfName(std::string_view name, PcKey* key) {
  for (const NamedKey& n : kNames) {
    if (name == n.name) {
      *key = n.key;
      return true;
    }
  }
  return false;
}

bool IsModifierKey(PcKey key) {
  return !key.grey && (key.scan == 0x2A || key.scan == 0x36 || key.scan == 0x1D || key.scan == 0x38);
}

KeyEventResult KeyDown(PcKey key, int modifiers, int locks) {
  KeyEventResult result;
  if (key.scan == 0) return result;
  bool plain = (modifiers & (kCtrl | kAlt)) == 0;
  if (plain && (locks & kCapsLock) && IsLetterKey(key)) modifiers ^= kShift;
  if (plain && (locks & kNumLock) && IsPadDigitKey(key)) modifiers ^= kShift;
  uint16_t word = KeystrokeOf(key, modifiers);
  result.kind = word ? KeyEventResult::Stroke : KeyEventResult::PressOnly;
  result.keystroke = word;
  return result;
}
