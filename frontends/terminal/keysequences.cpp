// Terminal key sequences to PC keys: one table, and the readers of complete
// CSI, SS3 and string sequences.
#include "frontends/terminal/keysequences.h"

#include <algorithm>

#include "tables/cp437.h"
#include "tables/keys.h"

namespace {

// How a sequence names its key.
enum class Form : uint8_t {
  Letter,   // CSI or SS3 with this final letter (CSI 1;5A, SS3 P)
  CsiOnly,  // CSI with this final letter, read before Letter (rxvt-unicode's Shift+arrows)
  Ss3Only,  // SS3 with this final letter, read before Letter (rxvt-unicode's Ctrl+arrows)
  Tilde,    // CSI number ~ (CSI 5~, CSI 15;2~)
  Linux,    // CSI [ letter, the Linux console's F1..F5
  Kitty,    // CSI number u, the keyboard protocol's functional keys
  Control,  // a control byte that names no letter with Ctrl
};

struct SequenceKey {
  Form form;  // how the sequence names the key
  int code;   // the letter, number or byte
  PcKey key;  // the PC key it stands for
  int mods;   // modifiers the sequence itself implies
};

// clang-format off
constexpr SequenceKey kSequences[] = {
  // CSI or SS3 and a letter: xterm, VT220, tmux, screen, the Linux console.
  {Form::Letter, 'A', keys::kUp, 0},        {Form::Letter, 'B', keys::kDown, 0},
  {Form::Letter, 'C', keys::kRight, 0},     {Form::Letter, 'D', keys::kLeft, 0},
  {Form::Letter, 'H', keys::kHome, 0},      {Form::Letter, 'F', keys::kEnd, 0},
  {Form::Letter, 'E', keys::kPad5, 0},      {Form::Letter, 'Z', keys::kTab, kShift},
  {Form::Letter, 'P', keys::kF1, 0},        {Form::Letter, 'Q', keys::kF2, 0},
  {Form::Letter, 'R', keys::kF3, 0},        {Form::Letter, 'S', keys::kF4, 0},
  {Form::Letter, 'M', keys::kPadEnter, 0},  {Form::Letter, 'o', keys::kPadSlash, 0},
  {Form::Letter, 'j', keys::kPadStar, 0},   {Form::Letter, 'm', keys::kPadMinus, 0},
  {Form::Letter, 'k', keys::kPadPlus, 0},
  // rxvt-unicode: Shift+arrows as CSI a..d, Ctrl+arrows as SS3 a..d.
  {Form::CsiOnly, 'a', keys::kUp, kShift},  {Form::CsiOnly, 'b', keys::kDown, kShift},
  {Form::CsiOnly, 'c', keys::kRight, kShift}, {Form::CsiOnly, 'd', keys::kLeft, kShift},
  {Form::Ss3Only, 'a', keys::kUp, kCtrl},   {Form::Ss3Only, 'b', keys::kDown, kCtrl},
  {Form::Ss3Only, 'c', keys::kRight, kCtrl}, {Form::Ss3Only, 'd', keys::kLeft, kCtrl},
  // CSI number ~: VT220 editing keys (7 and 8 as some terminals send Home and End)
  // and function keys.
  {Form::Tilde, 1, keys::kHome, 0},   {Form::Tilde, 2, keys::kIns, 0},    {Form::Tilde, 3, keys::kDel, 0},
  {Form::Tilde, 4, keys::kEnd, 0},    {Form::Tilde, 5, keys::kPgUp, 0},   {Form::Tilde, 6, keys::kPgDn, 0},
  {Form::Tilde, 7, keys::kHome, 0},   {Form::Tilde, 8, keys::kEnd, 0},
  {Form::Tilde, 11, keys::kF1, 0},    {Form::Tilde, 12, keys::kF2, 0},    {Form::Tilde, 13, keys::kF3, 0},
  {Form::Tilde, 14, keys::kF4, 0},    {Form::Tilde, 15, keys::kF5, 0},    {Form::Tilde, 17, keys::kF6, 0},
  {Form::Tilde, 18, keys::kF7, 0},    {Form::Tilde, 19, keys::kF8, 0},    {Form::Tilde, 20, keys::kF9, 0},
  {Form::Tilde, 21, keys::kF10, 0},   {Form::Tilde, 23, keys::kF11, 0},   {Form::Tilde, 24, keys::kF12, 0},
  // CSI [ letter: the Linux console's F1..F5.
  {Form::Linux, 'A', keys::kF1, 0},   {Form::Linux, 'B', keys::kF2, 0},   {Form::Linux, 'C', keys::kF3, 0},
  {Form::Linux, 'D', keys::kF4, 0},   {Form::Linux, 'E', keys::kF5, 0},
  // CSI number u: the keyboard protocol's keys without a character.
  {Form::Kitty, 27, keys::kEsc, 0},         {Form::Kitty, 13, keys::kEnter, 0},
  {Form::Kitty, 9, keys::kTab, 0},          {Form::Kitty, 127, keys::kBackspace, 0},
  {Form::Kitty, 8, keys::kBackspace, 0},
  {Form::Kitty, 57399, keys::kPadIns, 0},   {Form::Kitty, 57400, keys::kPadEnd, 0},
  {Form::Kitty, 57401, keys::kPadDown, 0},  {Form::Kitty, 57402, keys::kPadPgDn, 0},
  {Form::Kitty, 57403, keys::kPadLeft, 0},  {Form::Kitty, 57404, keys::kPad5, 0},
  {Form::Kitty, 57405, keys::kPadRight, 0}, {Form::Kitty, 57406, keys::kPadHome, 0},
  {Form::Kitty, 57407, keys::kPadUp, 0},    {Form::Kitty, 57408, keys::kPadPgUp, 0},
  {Form::Kitty, 57409, keys::kPadDel, 0},   {Form::Kitty, 57410, keys::kPadSlash, 0},
  {Form::Kitty, 57411, keys::kPadStar, 0},  {Form::Kitty, 57412, keys::kPadMinus, 0},
  {Form::Kitty, 57413, keys::kPadPlus, 0},  {Form::Kitty, 57414, keys::kPadEnter, 0},
  {Form::Kitty, 57417, keys::kPadLeft, 0},  {Form::Kitty, 57418, keys::kPadRight, 0},
  {Form::Kitty, 57419, keys::kPadUp, 0},    {Form::Kitty, 57420, keys::kPadDown, 0},
  {Form::Kitty, 57421, keys::kPadPgUp, 0},  {Form::Kitty, 57422, keys::kPadPgDn, 0},
  {Form::Kitty, 57423, keys::kPadHome, 0},  {Form::Kitty, 57424, keys::kPadEnd, 0},
  {Form::Kitty, 57425, keys::kPadIns, 0},   {Form::Kitty, 57426, keys::kPadDel, 0},
  {Form::Kitty, 57427, keys::kPad5, 0},
  {Form::Kitty, 57358, {}, 0},              {Form::Kitty, 57359, {}, 0},   // Caps Lock, Scroll Lock
  {Form::Kitty, 57360, {}, 0},                                             // Num Lock
  {Form::Kitty, 57441, keys::kLeftShift, 0}, {Form::Kitty, 57442, keys::kCtrlKey, 0},
  {Form::Kitty, 57443, keys::kAltKey, 0},    {Form::Kitty, 57447, keys::kRightShift, 0},
  {Form::Kitty, 57448, keys::kCtrlKey, 0},   {Form::Kitty, 57449, keys::kAltKey, 0},
  // Control bytes beyond Ctrl+letter.
  {Form::Control, 0x00, {0x03}, kCtrl},     {Form::Control, 0x1C, {0x2B}, kCtrl},
  {Form::Control, 0x1D, {0x1B}, kCtrl},     {Form::Control, 0x1E, {0x07}, kCtrl},
  {Form::Control, 0x1F, {0x0C}, kCtrl},     {Form::Control, 0x7F, keys::kBackspace, 0},
};
// clang-format on

// st's Delete and Insert, which share their forms with other sequences.
constexpr SequenceKey kStDelete{Form::Letter, 'P', keys::kDel, 0}, kStInsert{Form::Letter, 'h', keys::kIns, 0};

const SequenceKey* FindSequence(Form form, int code) {
  for (const SequenceKey& s : kSequences)
    if (s.form == form && s.code == code) return &s;
  return nullptr;
}

// The modifier parameter of xterm and of the keyboard protocol: 1 + bits of
// Shift 1, Alt 2, Ctrl 4, Meta 8 (and, in the protocol, Super 8, Hyper 16,
// Meta 32, Caps Lock 64, Num Lock 128). Meta counts as Alt.
constexpr int kCapsLockBit = 64, kNumLockBit = 128;

int PcModifiers(int parameter) {
  if (parameter < 2) return 0;
  int bits = parameter - 1, mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 32)) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return mods;
}

// A CSI sequence taken apart: ESC [ prefix parameters intermediates final.
struct CsiParts {
  char prefix = 0;            // one of < = > ? before the parameters, or 0
  int params[16][3];          // parameters and their colon-separated sub-parameters; -1 if empty
  int count = 0;              // parameters present, 0..16
  std::string intermediates;  // bytes 20h..2Fh before the final byte
  char final = 0;             // the final byte
  int At(int i, int sub = 0) const { return i < count ? params[i][sub] : -1; }
};

// Pre: sequence runs from ESC [ to a final byte.
CsiParts SplitCsi(const std::string& sequence) {
  CsiParts p;
  for (auto& row : p.params) row[0] = row[1] = row[2] = -1;
  size_t i = 2;
  if (i < sequence.size() && sequence[i] >= '<' && sequence[i] <= '?') p.prefix = sequence[i++];
  int sub = 0;
  bool any = false;
  for (; i + 1 < sequence.size(); ++i) {
    char c = sequence[i];
    if (c >= 0x20 && c <= 0x2F) {
      p.intermediates += c;
    } else if (c == ';') {
      if (p.count < 16) ++p.count;
      sub = 0;
      any = true;
    } else if (c == ':') {
      if (sub < 2) ++sub;
      any = true;
    } else if (c >= '0' && c <= '9' && p.count < 16) {
      int& v = p.params[p.count][sub];
      if (v < 0) v = 0;
      if (v < 100000) v = v * 10 + (c - '0');  // larger numbers name nothing: kept below 10^6
      any = true;
    }
  }
  if (any && p.count < 16) ++p.count;
  p.final = sequence.back();
  return p;
}

void AppendReply(ReplyKind kind, const CsiParts& p, std::vector<InputEvent>* out) {
  InputEvent e;
  e.kind = InputKind::Reply;
  e.reply.kind = kind;
  e.reply.count = p.count;
  for (int i = 0; i < p.count; ++i) e.reply.values[i] = p.params[i][0];
  out->push_back(e);
}

// CSI code;mods:event u, the keyboard protocol's form of every key.
void ReadKittyKey(const CsiParts& p, int prefixMods, std::vector<InputEvent>* out) {
  int code = p.At(0), parameter = p.At(1), event = p.At(1, 1);
  if (code < 0 || event == 3) return;  // a release
  int bits = parameter > 0 ? parameter - 1 : 0, mods = PcModifiers(parameter) | prefixMods;
  if (const SequenceKey* s = FindSequence(Form::Kitty, code)) {
    if (IsModifierKey(s->key) || s->key.scan == 0) {
      if (event != 2) out->push_back(InputEvent{InputKind::PressOnly, 0, {}});
      return;
    }
    if ((bits & kNumLockBit) && !s->key.grey && s->key.scan >= 0x47 && s->key.scan <= 0x53) mods ^= kShift;
    AppendKey(s->key, mods | s->mods, out);
    return;
  }
  if (code >= 'a' && code <= 'z' && (bits & kCapsLockBit)) mods ^= kShift;
  if (code >= 57344) return;  // another of the protocol's private keys: none on the PC
  AppendCharacter(char32_t(code), mods, out);
}

}  // namespace

void AppendKey(PcKey key, int modifiers, std::vector<InputEvent>* out) {
  uint16_t word = KeystrokeOf(key, modifiers);
  InputEvent e;
  if (word == 0) e.kind = InputKind::PressOnly;
  else if (word == KeystrokeOf(PcKey{0x2E}, kCtrl)) e.kind = InputKind::Interrupt;  // Ctrl+C
  else if (word == KeystrokeOf(PcKey{0x2C}, kCtrl)) e.kind = InputKind::Suspend;    // Ctrl+Z
  e.keystroke = word;
  out->push_back(e);
}

void AppendCharacter(char32_t code, int modifiers, std::vector<InputEvent>* out) {
  PcKey key;
  int charMods = 0;
  if (code < 0x80) {
    if (const SequenceKey* s = FindSequence(Form::Control, int(code))) {
      AppendKey(s->key, s->mods | modifiers, out);
    } else if (KeyOfChar(uint8_t(code), &key, &charMods)) {
      AppendKey(key, charMods | modifiers, out);
    }
    return;
  }
  // A character of no key on the US keyboard: stored as Alt and the numeric
  // pad would store it, with scan code 0.
  int b = Cp437ByteOf(code);
  if (b >= 0x80) out->push_back(InputEvent{InputKind::Keystroke, uint16_t(b), {}});
}

void ReadCsi(const std::string& sequence, int prefixMods, std::vector<InputEvent>* out, bool* pasteStart,
             bool* pasteEnd) {
  CsiParts p = SplitCsi(sequence);
  if (p.prefix == '?') {
    if (p.final == 'u' && p.intermediates.empty()) AppendReply(ReplyKind::KeyboardFlags, p, out);
    else if (p.final == 'c' && p.intermediates.empty()) AppendReply(ReplyKind::DeviceAttributes, p, out);
    else if (p.final == 'y' && p.intermediates == "$") AppendReply(ReplyKind::ModeReport, p, out);
    return;
  }
  if (p.prefix != 0 || !p.intermediates.empty()) return;
  if (p.final == 't') {  // a window report: the cell's size is the one asked
    if (p.At(0) == 6) AppendReply(ReplyKind::CellSize, p, out);
    return;
  }
  if (p.final == 'R' && p.count == 2 && p.At(0) > 1) {  // a cursor report; F3 has no number but 1
    AppendReply(ReplyKind::CursorPosition, p, out);
    return;
  }
  const SequenceKey* s = nullptr;
  int mods = PcModifiers(p.At(1)) | prefixMods;
  if (p.At(1, 1) == 3) return;  // the keyboard protocol's key release
  switch (p.final) {
    case '~':
      if (p.At(0) == 200) {
        *pasteStart = true;
        return;
      }
      if (p.At(0) == 201) {
        *pasteEnd = true;
        return;
      }
      if (p.At(0) == 27) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
        if (p.At(2) >= 0) AppendCharacter(char32_t(p.At(2)), mods, out);
        return;
      }
      s = FindSequence(Form::Tilde, p.At(0));
      break;
    // rxvt-unicode's editing keys with Shift ($), Ctrl (^) or both (@).
    case '$': s = FindSequence(Form::Tilde, p.At(0)), mods |= kShift; break;
    case '^': s = FindSequence(Form::Tilde, p.At(0)), mods |= kCtrl; break;
    case '@': s = FindSequence(Form::Tilde, p.At(0)), mods |= kCtrl | kShift; break;
    case 'u': ReadKittyKey(p, prefixMods, out); return;
    case 'h':  // st's Insert: CSI 4 h
      if (p.count == 1 && p.At(0) == 4) s = &kStInsert;
      break;
    default:
      if (p.At(0) > 1) return;                             // letters take no number but 1 (a cursor report, say)
      if (p.final == 'P' && p.count == 0) s = &kStDelete;  // st's Delete; F1 comes as SS3 P or CSI 1;m P
      else if (!(s = FindSequence(Form::CsiOnly, p.final))) s = FindSequence(Form::Letter, p.final);
      break;
  }
  if (s) AppendKey(s->key, s->mods | mods, out);
}

void ReadSs3(const std::string& sequence, int prefixMods, std::vector<InputEvent>* out) {
  // ESC O [modifier digits] letter; some old terminals put the modifier here.
  int parameter = 0;
  for (size_t i = 2; i + 1 < sequence.size(); ++i)
    if (sequence[i] >= '0' && sequence[i] <= '9' && parameter < 1000) parameter = parameter * 10 + sequence[i] - '0';
  const SequenceKey* s = FindSequence(Form::Ss3Only, sequence.back());
  if (!s) s = FindSequence(Form::Letter, sequence.back());
  if (s) AppendKey(s->key, s->mods | PcModifiers(parameter) | prefixMods, out);
}

void ReadLinux(char letter, int prefixMods, std::vector<InputEvent>* out) {
  if (const SequenceKey* s = FindSequence(Form::Linux, letter)) AppendKey(s->key, s->mods | prefixMods, out);
}

namespace {

// The capabilities asked about, by the hex of their names, as the answer
// names them: 1 RGB and 2 Tc (24-bit colour), 3 colors (a number).
constexpr const char* kCapabilityNames[] = {"524742", "5463", "636f6c6f7273"};

// ESC P 1 + r name = value ST: a capability the terminal has.
void ReadCapability(const std::string& sequence, std::vector<InputEvent>* out) {
  size_t equals = sequence.find('=');
  std::string name = sequence.substr(5, equals == std::string::npos ? std::string::npos : equals - 5);
  for (char& c : name) c = char(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  InputEvent e;
  e.kind = InputKind::Reply;
  e.reply.kind = ReplyKind::Capability;
  for (int i = 0; i < 3; ++i)
    if (name == kCapabilityNames[i]) e.reply.values[0] = i + 1;
  if (e.reply.values[0] == 0) return;
  int number = 0;  // the value: hex pairs of decimal digits
  for (size_t i = equals == std::string::npos ? sequence.size() : equals + 1; i + 1 < sequence.size(); i += 2)
    if (sequence[i] == '3' && sequence[i + 1] >= '0' && sequence[i + 1] <= '9' && number < 1000000)
      number = number * 10 + (sequence[i + 1] - '0');
  e.reply.values[1] = number;
  e.reply.count = 2;
  e.reply.ok = true;
  out->push_back(e);
}

// ESC P 1 $ r parameters m ST: the SGR that the terminal holds, read back
// after the start-up set a background of 24-bit colour 1, 2, 3 (abilities.cpp).
// A terminal that takes such colours answers with them (48;2;1;2;3, or with
// colons and perhaps an empty colour space: 48:2::1:2:3); one that does not
// answers with the nearest of its own, or nothing.
void ReadSgrReport(const std::string& sequence, std::vector<InputEvent>* out) {
  std::vector<int> numbers{-1};
  for (size_t i = 5; i < sequence.size() && sequence[i] != 'm'; ++i) {
    char c = sequence[i];
    if (c == ';' || c == ':') numbers.push_back(-1);
    else if (c >= '0' && c <= '9' && numbers.back() < 100000)
      numbers.back() = std::max(numbers.back(), 0) * 10 + c - '0';
  }
  InputEvent e;
  e.kind = InputKind::Reply;
  e.reply.kind = ReplyKind::SgrReport;
  for (size_t i = 0; i + 4 < numbers.size() && !e.reply.ok; ++i) {
    if (numbers[i] != 48 || numbers[i + 1] != 2) continue;
    for (size_t at : {i + 2, i + 3})  // without and with the colour space
      if (at + 2 < numbers.size() && numbers[at] == 1 && numbers[at + 1] == 2 && numbers[at + 2] == 3)
        e.reply.ok = true;
  }
  out->push_back(e);
}

}  // namespace

void ReadString(const std::string& sequence, std::vector<InputEvent>* out) {
  if (sequence.compare(0, 5, "\x1bP1+r") == 0) return ReadCapability(sequence, out);
  if (sequence.compare(0, 5, "\x1bP1$r") == 0) return ReadSgrReport(sequence, out);
  // ESC _ G key=value,... ; payload ST: the graphics protocol's answer.
  if (sequence.size() < 3 || sequence[1] != '_' || sequence[2] != 'G') return;
  InputEvent e;
  e.kind = InputKind::Reply;
  e.reply.kind = ReplyKind::Graphics;
  size_t semi = sequence.find(';');
  e.reply.ok = semi != std::string::npos && sequence.compare(semi + 1, 2, "OK") == 0;
  out->push_back(e);
}
