// The key decoder's state machine. Each byte moves it from state to state;
// a complete sequence is read by the routines of keysequences.cpp.
#include "frontends/terminal/keydecoder.h"

#include "tables/keys.h"
#include "frontends/terminal/keysequences.h"

namespace {

constexpr char kEsc = 0x1B;

void Reset(KeyDecoder* d) {
  d->state = DecodeState::Ground;
  d->held.clear();
  d->overlong = false;
  d->alt = false;
}

// The modifiers an ESC prefix gives the key that follows it.
int PrefixModifiers(const KeyDecoder& d) { return d.alt ? kAlt : 0; }

void Hold(KeyDecoder* d, char c) {
  if (d->held.size() < kLongestSequence) d->held += c;
  else d->overlong = true;
}

// A character of a paste: text, with each line end (CR, LF or CR LF) as Enter
// and other control characters left out, except Ctrl+C: it ends the program
// even inside a paste whose end marker never comes.
void PasteCharacter(KeyDecoder* d, char32_t c, std::vector<InputEvent>* out) {
  if (c == 0x03) {
    AppendCharacter(c, 0, out);
    return;
  }
  bool cr = d->pasteCr;
  d->pasteCr = c == '\r';
  if (c == '\n' && cr) return;
  if (c == '\r' || c == '\n') c = '\r';
  else if ((c < 0x20 && c != '\t') || c == 0x7F) return;
  AppendCharacter(c, 0, out);
}

void Character(KeyDecoder* d, char32_t c, std::vector<InputEvent>* out) {
  if (d->paste) PasteCharacter(d, c, out);
  else AppendCharacter(c, 0, out);
}

void CompleteCsi(KeyDecoder* d, std::vector<InputEvent>* out) {
  bool start = false, end = false;
  if (!d->overlong) {
    std::vector<InputEvent> keys;
    ReadCsi(d->held, PrefixModifiers(*d), &keys, &start, &end);
    for (const InputEvent& e : keys)
      if (!d->paste || e.kind == InputKind::Interrupt) out->push_back(e);  // a paste's keys are left out, Ctrl+C is not
    if (start) d->paste = true, d->pasteCr = false;
    if (end) d->paste = false;
  }
  Reset(d);
}

void Ground(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  if (b == uint8_t(kEsc)) {
    d->state = DecodeState::Escape;
    Hold(d, kEsc);
  } else if (b < 0x80) {
    Character(d, b, out);
  } else if (b >= 0xC2 && b <= 0xF4) {  // the lead byte of a 2-, 3- or 4-byte character
    d->state = DecodeState::Utf8;
    d->utf8Left = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    d->utf8Code = b & (0x3F >> d->utf8Left);
  }  // other bytes above 7Fh start no character: dropped
}

void Escape(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  switch (b) {
    case '[':
      d->state = DecodeState::Csi;
      Hold(d, char(b));
      return;
    case 'O':
      d->state = DecodeState::Ss3;
      Hold(d, char(b));
      return;
    default: break;
  }
  if (d->alt || b == uint8_t(kEsc)) {
    // ESC ESC: the first is Alt for a sequence that follows at once, else
    // the Esc key; a third ESC leaves the first alone.
    bool prefix = !d->alt;
    Reset(d);
    if (prefix) {
      d->state = DecodeState::Escape;
      d->alt = true;
      Hold(d, kEsc);
      return;
    }
    if (!d->paste) AppendKey(keys::kEsc, 0, out);
    Ground(d, uint8_t(kEsc), out);
    Escape(d, b, out);
    return;
  }
  switch (b) {
    case 'P':
    case ']':
    case '_':  // DCS, OSC, APC: the strings terminals answer with
      d->state = DecodeState::String;
      Hold(d, char(b));
      return;
    default: break;
  }
  Reset(d);
  if (b < 0x80 && !d->paste) {  // Alt and the key of that character
    AppendCharacter(b, kAlt, out);
  } else if (b >= 0xC2 && b <= 0xF4 && !d->paste) {  // Alt and a character the PC has no key for
    Ground(d, b, out);
    d->alt = true;
  } else {
    if (!d->paste) AppendKey(keys::kEsc, 0, out);
    Ground(d, b, out);
  }
}

void Csi(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  if (b == '[' && d->held.size() == 2) {  // ESC [ [
    d->state = DecodeState::Linux;
    return;
  }
  // NOLINTNEXTLINE(bugprone-branch-clone): a final byte like the one below, tested first as '$' is an intermediate
  if (b == '$' && d->held.find_first_not_of("0123456789", 2) == std::string::npos) {
    Hold(d, char(b));  // rxvt-unicode's Shift on an editing key: CSI number $, complete
    CompleteCsi(d, out);
  } else if (b >= 0x20 && b <= 0x3F) {  // parameters and intermediates
    Hold(d, char(b));
  } else if (b >= 0x40 && b <= 0x7E) {
    Hold(d, char(b));
    CompleteCsi(d, out);
  } else {  // not a sequence after all: dropped, and the byte read afresh
    Reset(d);
    Ground(d, b, out);
  }
}

void Linux(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  int mods = PrefixModifiers(*d);
  Reset(d);
  if (b >= 'A' && b <= 'E') {
    if (!d->paste) ReadLinux(char(b), mods, out);
  } else {
    Ground(d, b, out);
  }
}

void Ss3(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  if (b >= '0' && b <= '9') {
    Hold(d, char(b));
    return;
  }
  Hold(d, char(b));
  std::string sequence = d->held;
  int mods = PrefixModifiers(*d);
  Reset(d);
  if (b >= 0x40 && b <= 0x7E) {
    if (!d->paste) ReadSs3(sequence, mods, out);
  } else {
    Ground(d, b, out);
  }
}

void String(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  if (b == 0x07) {  // BEL ends an OSC string
    if (!d->overlong) ReadString(d->held, out);
    Reset(d);
  } else if (b == uint8_t(kEsc)) {
    d->state = DecodeState::StringEscape;
  } else {
    Hold(d, char(b));
  }
}

void StringEscape(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  if (b == '\\') {  // ST
    if (!d->overlong) ReadString(d->held, out);
    Reset(d);
    return;
  }
  Reset(d);  // an unfinished string: dropped; the ESC starts afresh
  Ground(d, uint8_t(kEsc), out);
  Escape(d, b, out);
}

void Utf8(KeyDecoder* d, uint8_t b, std::vector<InputEvent>* out) {
  bool alt = d->alt;
  if ((b & 0xC0) != 0x80) {  // a broken character: dropped
    Reset(d);
    Ground(d, b, out);
    return;
  }
  d->utf8Code = d->utf8Code << 6 | (b & 0x3F);
  if (--d->utf8Left > 0) return;
  Reset(d);
  if (d->utf8Code < 0x80) return;                                    // an overlong form is dropped
  if (alt) out->push_back(InputEvent{InputKind::PressOnly, 0, {}});  // Alt and a character: the PC stores nothing
  else Character(d, d->utf8Code, out);
}

}  // namespace

void DecodeBytes(KeyDecoder* d, const char* bytes, size_t count, std::vector<InputEvent>* out) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = uint8_t(bytes[i]);
    switch (d->state) {
      case DecodeState::Ground: Ground(d, b, out); break;
      case DecodeState::Escape: Escape(d, b, out); break;
      case DecodeState::Csi: Csi(d, b, out); break;
      case DecodeState::Linux: Linux(d, b, out); break;
      case DecodeState::Ss3: Ss3(d, b, out); break;
      case DecodeState::String: String(d, b, out); break;
      case DecodeState::StringEscape: StringEscape(d, b, out); break;
      case DecodeState::Utf8: Utf8(d, b, out); break;
    }
  }
}

bool DecoderWaiting(const KeyDecoder& d) { return d.state != DecodeState::Ground; }

void DecodeTimeout(KeyDecoder* d, std::vector<InputEvent>* out) {
  // Only an introducer came: it was a key, Esc alone or Alt with the
  // introducer's character. Anything longer is an unfinished sequence: dropped.
  DecodeState state = d->state;
  std::string held = d->held;
  bool alt = d->alt;
  Reset(d);
  if (alt && state != DecodeState::Utf8 && !d->paste) AppendKey(keys::kEsc, 0, out);  // ESC ESC ...: the first alone
  if (state == DecodeState::Escape) {
    AppendKey(keys::kEsc, 0, out);
    d->paste = false;  // an Esc typed by hand: no paste is going on
  } else if (held.size() == 2 && !d->paste &&
             (state == DecodeState::Csi || state == DecodeState::Ss3 || state == DecodeState::String)) {
    AppendCharacter(uint8_t(held[1]), kAlt, out);
  }
}
