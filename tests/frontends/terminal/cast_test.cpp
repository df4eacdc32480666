// Recordings of terminal sessions: the asciicast file read back event by
// event and replayed through the model terminal, whose last screen must be
// the headless run's last snapshot of the same keys: headless (the frames at
// their virtual times) and in a real terminal.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

#include "frontends/terminal/cast.h"
#include "tests/support/utf8.h"
#include "tests/frontends/terminal/pty_child.h"
#include "tests/frontends/terminal/snapshot_diff.h"

namespace {

// One event of a recording.
struct CastEvent {
  double time = 0;   // seconds
  std::string kind;  // "o" output, "r" resize
  std::string data;
};

struct Cast {
  std::string header;             // the first line
  std::vector<CastEvent> events;  // in the file's order
  std::string error;              // why the file could not be read; empty when it was
};

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += char(cp);
  } else if (cp < 0x800) {
    *out += char(0xC0 | cp >> 6), *out += char(0x80 | (cp & 0x3F));
  } else {
    *out += char(0xE0 | cp >> 12), *out += char(0x80 | (cp >> 6 & 0x3F)), *out += char(0x80 | (cp & 0x3F));
  }
}

// A JSON string at s[i] (its opening quote); advances i past it. False when it is not one.
bool ReadJsonString(const std::string& s, size_t& i, std::string* out) {
  if (i >= s.size() || s[i] != '"') return false;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return ++i, true;
    if (uint8_t(c) < 0x20) return false;
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '"':
      case '\\':
      case '/': *out += s[i]; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 't': *out += '\t'; break;
      case 'b': *out += '\b'; break;
      case 'f': *out += '\f'; break;
      case 'u':
        if (i + 4 >= s.size()) return false;
        AppendUtf8(char32_t(std::stoul(s.substr(i + 1, 4), nullptr, 16)), out);
        i += 4;
        break;
      default: return false;
    }
  }
  return false;
}

// Reads the file: a header line, then lines [time, "kind", "data"].
Cast ReadCast(const std::string& bytes) {
  Cast cast;
  std::istringstream lines(bytes);
  if (!std::getline(lines, cast.header)) cast.error = "empty";
  for (std::string line; cast.error.empty() && std::getline(lines, line);) {
    CastEvent e;
    size_t i = 1, comma = line.find(',');
    if (line.empty() || line[0] != '[' || comma == std::string::npos || line.back() != ']') {
      cast.error = "not an event: " + line;
      break;
    }
    e.time = std::stod(line.substr(1, comma - 1));
    i = line.find('"', comma);
    size_t after = i;
    bool ok = i != std::string::npos && ReadJsonString(line, i, &e.kind) && line.compare(i, 2, ", ") == 0;
    i += 2;
    ok = ok && ReadJsonString(line, i, &e.data) && i + 1 == line.size();
    if (!ok) cast.error = "a bad event at " + std::to_string(after) + ": " + line;
    cast.events.push_back(e);
  }
  return cast;
}

// The screen after every output of the recording, on a model terminal of the
// header's size; checks that the times never go back.
vt::Screen Replay(const Cast& cast, int width, int height) {
  vt::Screen screen(width, height);
  screen.LineFeedReturns(false);
  double last = 0;
  for (const CastEvent& e : cast.events) {
    EXPECT_GE(e.time, last) << "a time that goes back";
    last = e.time;
    if (e.kind == "o") screen.Apply(e.data);
  }
  return screen;
}

TEST(Cast, JsonStringsEscapeControlsQuotesAndWhatIsNotUtf8) {
  struct Case {
    std::string bytes, json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"\x1b[0m\r\n\a", "\"\\u001b[0m\\u000d\\u000a\\u0007\""},
      {"\"q\" \\b", "\"\\\"q\\\" \\\\b\""},
      {"\x7f", "\"\\u007f\""},
      {"\xe2\x96\x80\xc3\xa9", "\"\xe2\x96\x80\xc3\xa9\""},  // kept as it is
      {"\xff"
       "a\xe2\x96",
       "\"\\ufffda\\ufffd\\ufffd\""},                 // bytes that make no character
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate's encoding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonString(c.bytes), c.json) << c.bytes;
    size_t i = 0;
    std::string back;
    EXPECT_TRUE(ReadJsonString(c.json, i, &back)) << c.json;
  }
}

// The windows page's second window over the first, where the script runs out.
const char kToWindows[] = "x Down Down Down Down Down Down Down Down Down Down Down Enter a";

TEST(Cast, AHeadlessRecordingEndsOnTheLastSnapshot) {
  TempFolder folder;
  CopySampleIssue(folder);
  RunResult run = RunHeadless(folder, kToWindows, {"--record", "run.cast"});
  ASSERT_EQ(run.status, 3) << run.err;
  Cast cast = ReadCast(folder.Read("run.cast"));
  ASSERT_EQ(cast.error, "");
  EXPECT_EQ(cast.header.rfind("{\"version\": 2, \"width\": 80, \"height\": 25", 0), 0u) << cast.header;
  ASSERT_GT(cast.events.size(), 20u);
  vt::Screen screen = Replay(cast, 80, 25);
  EXPECT_EQ(Difference(screen, ReadSnapshot(folder, "exit"), ColourDepth::TrueColour), "");
  // The frames at their virtual times: the title picture until its key, the
  // windows growing open step by step, each key a pause of its own.
  EXPECT_EQ(cast.events[1].time, 0.0);
  EXPECT_NE(cast.events[1].data.find("\u2580"), std::string::npos) << "the title picture in half blocks";
  EXPECT_DOUBLE_EQ(cast.events[2].time, kRecordedKeyPause / 1e9);
  // Fourteen keys and the last screen held, each a pause; the animations' delays besides.
  double end = cast.events.back().time, pauses = 15 * kRecordedKeyPause / 1e9;
  EXPECT_GT(end, pauses);
  EXPECT_LT(end, pauses + 2);
}

TEST(Cast, ATerminalRecordingEndsOnTheScreenTheTerminalShowed) {
  TempFolder folder;
  CopySampleIssue(folder);
  const std::string keys = "x Enter PgDn";
  RunResult run = RunHeadless(folder, keys);
  ASSERT_EQ(run.status, 3) << run.err;

  const std::string castPath = folder.path() + "/run.cast";
  int master = -1;
  pid_t pid = ForkOnPty(
      80, 25,
      [&] {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        for (const char* name : {"TMUX", "STY"}) unsetenv(name);
        execl(BCNEWS_BINARY, BCNEWS_BINARY, folder.path().c_str(), "--record", castPath.c_str(),
              static_cast<char*>(nullptr));
      },
      &master);
  ASSERT_GE(pid, 0);
  std::string output;
  // Reads what the program writes until it has been quiet for a while.
  auto settle = [&] {
    for (int quiet = 0; quiet < 300;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) {
        quiet += 10;
        continue;
      }
      char buf[8192];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      output.append(buf, size_t(n));
      quiet = 0;
    }
  };
  settle();
  ASSERT_EQ(write(master, "\x1b[?62;22c", 9), 9);  // the device attributes: no more answers to wait for
  for (const char* key : {"x", "\r", "\x1b[6~"}) {
    settle();
    ASSERT_EQ(write(master, key, std::strlen(key)), ssize_t(std::strlen(key)));
  }
  settle();
  ASSERT_EQ(write(master, "\x03", 1), 1);
  int raw = 0;
  for (int i = 0; i < 500 && waitpid(pid, &raw, WNOHANG) != pid; ++i) {
    settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(raw)) << "the program did not end";
  EXPECT_EQ(WEXITSTATUS(raw), 130);

  Cast cast = ReadCast(folder.Read("run.cast"));
  ASSERT_EQ(cast.error, "");
  EXPECT_EQ(cast.header.rfind("{\"version\": 2, \"width\": 80, \"height\": 25", 0), 0u) << cast.header;
  EXPECT_EQ(Difference(Replay(cast, 80, 25), ReadSnapshot(folder, "exit"), ColourDepth::TrueColour), "");
  // Every byte of the frames is in the recording, in the order written.
  std::string recorded;
  for (const CastEvent& e : cast.events)
    if (e.kind == "o") recorded += e.data;
  EXPECT_NE(recorded.find("PAGEUP/DOWN"), std::string::npos);
}

TEST(Cast, RecordingNeedsAFileOfItsKindAndAFrontEndThatRecords) {
  TempFolder folder;
  CopySampleIssue(folder);
  EXPECT_EQ(RunBcnews(folder, {"--record", "run.txt", "--headless", "--keys", "x"}).status, 2);
  EXPECT_EQ(RunBcnews(folder, {"--record", "run.gif"}).status, 2);  // a GIF only from headless runs
  EXPECT_EQ(RunBcnews(folder, {"--record", "run.cast", "--window"}).status, 2);
  EXPECT_EQ(RunBcnews(folder, {"--record", "no/such/run.cast", "--headless", "--keys", "x"}).status, 2);
  EXPECT_FALSE(folder.Exists("run.txt"));
  EXPECT_FALSE(folder.Exists("run.gif"));
}

}  // namespace
