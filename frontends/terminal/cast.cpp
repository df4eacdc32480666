// asciicast files, and the headless recorder that writes one.
#include "frontends/terminal/cast.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "frontends/terminal/abilities.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/writer.h"

namespace {

// What the terminal front-end sets before its first frame, which a player
// must be told too: autowrap off, the cursor hidden.
constexpr char kFrameModes[] = "\x1b[?7l\x1b[?25l";

// A failure is only noted in cast->error, where CloseCast finds it, so callers need not test each
// write.
void Put(CastFile* cast, const std::string& line) {
  if (cast->file.IsOpen() && !cast->file.Write(line)) cast->error = cast->file.Error();
}

// Whole microseconds in integers, the rest cut off: 1,500,000,999 ns after start gives 1.500000. A
// time before start counts as 0.
std::string Seconds(const CastFile& cast, int64_t now) {
  int64_t us = (now - cast.start) / 1000;
  if (us < 0) us = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                static_cast<long long>(us % 1'000'000));
  return text;
}

// One event is one line, a JSON array of time, kind and data; JsonString's escaping keeps a
// newline in data from breaking the line.
void Event(CastFile* cast, int64_t now, const char* kind, const std::string& data) {
  Put(cast, "[" + Seconds(*cast, now) + ", \"" + kind + "\", " + JsonString(data) + "]\n");
}

// The length of the UTF-8 sequence at s[i], or 0 when none begins there.
size_t Utf8Length(const std::string& s, size_t i) {
  // Past the end reads as 0, which is no continuation byte, so a sequence cut short fails the
  // tests below.
  auto byte = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : 0; };
  auto follows = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
  uint8_t b = byte(i);
  if (b < 0x80) return 1;
  // C0 and C1 could only begin overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) return follows(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    uint8_t b1 = byte(i + 1);
    // E0 with a second byte under A0 is overlong; ED with A0 or more is a surrogate.
    bool ok = follows(i + 1) && follows(i + 2) && !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 >= 0xA0);
    return ok ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    uint8_t b1 = byte(i + 1);
    // F0 with a second byte under 90 is overlong; F4 with 90 or more lies beyond U+10FFFF.
    bool ok = follows(i + 1) && follows(i + 2) && follows(i + 3) && !(b == 0xF0 && b1 < 0x90) &&
              !(b == 0xF4 && b1 >= 0x90);
    return ok ? 4 : 0;
  }
  return 0;
}

// Records a frame as the bytes that turn the last one into it; last_ and writer_ must therefore
// match what a player shows after those bytes.
class CastRecorder : public FrameRecorder {
 public:
  bool Open(const std::string& path, std::string* error) {
    if (!OpenCast(path, &cast_, error)) return false;
    abilities_.colours = ColourDepth::TrueColour;
    StartCast(&cast_, kTextColumns, kTextRows, 0);
    return true;
  }

  void Frame(int64_t time) override {
    ClearFrame(&next_, kTextColumns, kTextRows);
    if (PcGraphicsMode()) {
      ComposeGraphics(PcGraphicsMemory(), PcPalette(), &next_);
    } else {
      uint8_t page[kTextCells * 2];
      PcCopyTextPage(page);
      ComposeTextPage(page, &next_);
    }
    FindChanges(last_, next_, &changes_);
    out_.clear();
    WriteFrame(last_, next_, changes_, abilities_, &writer_, &out_);
    // The new frame becomes the base of the next comparison; the old one's storage is cleared and
    // filled again.
    std::swap(last_, next_);
    if (!out_.empty()) CastOutput(&cast_, time, out_);
  }

  // Takes the screen once more, so a change after the last Frame call is recorded too.
  bool Finish(int64_t time, std::string* error) override {
    Frame(time);
    // An empty event moves the recording's end without drawing anything.
    Event(&cast_, time + kRecordedKeyPause, "o", "");  // the last screen held a while
    return CloseCast(&cast_, error);
  }

 private:
  CastFile cast_;
  TerminalAbilities abilities_;     // a terminal of 24-bit colour that erases in the current colour
  WriterState writer_;              // the player's cursor and pen after the last frame
  ::Frame last_, next_;             // the last frame recorded and the one being composed
  std::vector<RowChange> changes_;  // next_'s changed range per row
  std::string out_;                 // one frame's bytes
};

}  // namespace

bool OpenCast(const std::string& path, CastFile* cast, std::string* error) {
  cast->path = path;
  int why = 0;
  if (!cast->file.Open(path, &why)) *error = "cannot write the recording " + path + ": " + std::strerror(why);
  return why == 0;
}

// start has to be set before the first event, whose time is counted from it: the modes come at
// 0.000000.
void StartCast(CastFile* cast, int width, int height, int64_t now) {
  cast->start = now;
  cast->started = true;
  Put(cast, "{\"version\": 2, \"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) + "}\n");
  Event(cast, now, "o", kFrameModes);
}

void CastOutput(CastFile* cast, int64_t now, const std::string& bytes) { Event(cast, now, "o", bytes); }

void CastResize(CastFile* cast, int64_t now, int width, int height) {
  Event(cast, now, "r", std::to_string(width) + "x" + std::to_string(height));
}

// An error already noted by Put is kept over one from Commit.
bool CloseCast(CastFile* cast, std::string* error) {
  if (!cast->file.IsOpen()) return cast->error == 0;
  int why = 0;
  if (!cast->file.Commit(&why) && !cast->error) cast->error = why;
  if (cast->error) *error = "cannot write the recording " + cast->path + ": " + std::strerror(cast->error);
  return cast->error == 0;
}

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    uint8_t b = uint8_t(bytes[i]);
    size_t n = Utf8Length(bytes, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
    } else if (b == '"' || b == '\\') {
      out += '\\';
      out += char(b);
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out + "\"";
}

std::unique_ptr<FrameRecorder> OpenCastRecorder(const std::string& path, std::string* error) {
  auto recorder = std::make_unique<CastRecorder>();
  if (!recorder->Open(path, error)) return nullptr;
  return recorder;
}
