// The key decoder: the bytes a terminal sends for its keys, turned into the
// PC's keystrokes. A pure state machine over a byte stream, fed whatever each
// read brought (a sequence may be split anywhere); it never looks at a clock.
// When it holds the start of what may be a sequence, the caller waits a short
// while (kLoneEscapeWait) for more bytes and then calls DecodeTimeout, which
// settles them: a lone Esc is the Esc key, Esc and one character is Alt with
// that character's key. An ESC followed at once by a whole key's sequence is
// that key with Alt, as terminals that send Alt as an ESC prefix send it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int64_t kLoneEscapeWait = 25'000'000;  // nanoseconds after an Esc before it counts alone

// A terminal's answer to one of the start-up queries.
enum class ReplyKind : uint8_t {
  KeyboardFlags,     // CSI ? flags u: the progressive keyboard protocol is known
  DeviceAttributes,  // CSI ? a ; b ... c: the primary device attributes
  ModeReport,        // CSI ? mode ; value $ y: whether a private mode is known
  Graphics,          // APC G ... ST: the graphics protocol's answer
  CellSize,          // CSI 6 ; height ; width t: a cell's size in pixels
  Capability,        // DCS 1 + r name = value ST: a terminfo capability the terminal has (values: which, number)
  CursorPosition,    // CSI row ; column R with a row above 1 (row 1 with a column is F3 with modifiers)
  SgrReport,         // DCS 1 $ r parameters m ST: the attributes set, read back (ok: the probe's 24-bit colour)
};

struct TerminalReply {
  ReplyKind kind = ReplyKind::DeviceAttributes;
  int values[16] = {};  // the numeric parameters in order; -1 where one was left out
  int count = 0;        // 0..16 values used
  bool ok = false;      // Graphics: the answer says OK
};

enum class InputKind : uint8_t {
  Keystroke,  // a key that stores a keystroke word
  PressOnly,  // a key pressed that stores nothing (Shift, Ctrl or Alt alone, or no PC word)
  Interrupt,  // Ctrl+C: the program is to end at once
  Suspend,    // Ctrl+Z: the program is to stop until continued
  Reply,      // the terminal answered a query
};

struct InputEvent {
  InputKind kind = InputKind::Keystroke;
  uint16_t keystroke = 0;  // Keystroke: scan code high, character low
  TerminalReply reply;     // Reply
};

enum class DecodeState : uint8_t {
  Ground,        // between keys
  Escape,        // after ESC
  Csi,           // ESC [ and parameters, waiting for the final byte
  Linux,         // ESC [ [: the Linux console's function keys, one letter to come
  Ss3,           // ESC O, waiting for the final byte
  String,        // ESC P, ESC ] or ESC _: a string up to ST (or BEL)
  StringEscape,  // an ESC inside a string: ST if a backslash follows
  Utf8,          // inside a multi-byte character
};

constexpr size_t kLongestSequence = 256;  // bytes of a sequence kept; a longer one is dropped

struct KeyDecoder {
  DecodeState state = DecodeState::Ground;
  std::string held;       // the sequence so far, ESC included; at most kLongestSequence bytes
  bool overlong = false;  // the sequence outgrew kLongestSequence: it will be dropped
  bool alt = false;       // an ESC came before the one that starts held: its key is with Alt
  bool paste = false;     // between the bracketed paste's start and end markers
  bool pasteCr = false;   // paste: the last character was a carriage return
  char32_t utf8Code = 0;  // Utf8: the bits gathered so far
  int utf8Left = 0;       // Utf8: continuation bytes still to come, 1..3
};

// Pre: the decoder came from a previous call or is fresh. Appends one event
// for each key completed by these bytes.
void DecodeBytes(KeyDecoder* decoder, const char* bytes, size_t count, std::vector<InputEvent>* out);
// Whether the decoder holds bytes that only a timeout can settle.
bool DecoderWaiting(const KeyDecoder& decoder);
// The wait is over: settles what the decoder holds.
void DecodeTimeout(KeyDecoder* decoder, std::vector<InputEvent>* out);
