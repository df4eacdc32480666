// The terminal front-end on a pseudo-terminal: a child process runs a small
// program on the emulated PC in it, and the test reads the screen through a
// model terminal, types keys, resizes it and sends signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/pc.h"
#include "frontends/terminal/terminal.h"
#include "tests/support/run_program.h"
#include "tests/frontends/terminal/pty_child.h"
#include "tests/frontends/terminal/vt_model.h"

namespace {

void Show(int row, const std::string& text, uint8_t attr = 0x1E) {
  for (size_t i = 0; i < text.size() && i < 80; ++i) {
    PcPoke(0xB800, uint16_t((row * 80 + i) * 2), uint8_t(text[i]));
    PcPoke(0xB800, uint16_t((row * 80 + i) * 2 + 1), attr);
  }
}

TerminalColours childColours = TerminalColours::TrueColour;  // the child's option, set before it starts

// The program in the pseudo-terminal: shows "ready", then logs each key on
// row 2. s animates ten steps with pauses, w waits for a key press, g shows
// the graphics screen until the next key, b writes on the bottom row and
// e empties it, l rings the bell a thousand times, q ends.
[[noreturn]] void ChildProgram() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  TerminalOptions options;
  options.colours = childColours;
  std::string error;
  auto frontEnd = CreateTerminalFrontEnd(options, &error);
  if (!frontEnd) {
    std::fprintf(stderr, "%s\n", error.c_str());
    _exit(99);
  }
  PcAttachFrontEnd(frontEnd.get());
  PcReset();
  int status = 0;
  try {
    Show(0, "ready");
    std::string log;
    for (;;) {
      Registers r;
      r.ax = 0x1000;
      PcKeyboardService(r);
      char word[8];
      std::snprintf(word, sizeof word, "%04X ", r.ax);
      log += word;
      if (log.size() > 80) log = log.substr(log.size() - 80);
      Show(2, log);
      if (r.ax == 0x1071) break;  // q
      if (r.ax == 0x1F73) {       // s
        for (int i = 0; i < 10; ++i) {
          Show(4, std::string(i + 1, '*'));
          PcSleepUntil(PcNow() + 20'000'000);
        }
        Show(5, "done");
      }
      if (r.ax == 0x3062) Show(24, "bottom");        // b
      if (r.ax == 0x1265) Show(24, "      ", 0x07);  // e
      if (r.ax == 0x266C) {                          // l: a thousand bells, then the screen changes
        for (int i = 0; i < 1000; ++i) PcBell();
        Show(5, "rang");
      }
      if (r.ax == 0x1177) {  // w
        PcWaitForKeyPress();
        Show(5, "pressed");
      }
      if (r.ax == 0x2267) {  // g
        Registers v;
        v.ax = 0x0013;
        PcVideoService(v);
        std::memset(PcGraphicsMemory(), 4, kGraphicsBytes);  // red
        PcWaitForKey();
        v.ax = 0x0003;
        PcVideoService(v);
        Show(0, "text again");
      }
    }
  } catch (const PcExit& exit) {
    status = exit.status;
  }
  frontEnd->Close();
  _exit(status);
}

// The real program on the bundled issue, in a terminal of a known kind.
[[noreturn]] void RealProgram() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  setenv("TERM", "xterm-256color", 1);
  for (const char* name : {"COLORTERM", "TMUX", "STY"}) unsetenv(name);
  std::string issue = IssueFolder();
  execl(BCNEWS_BINARY, BCNEWS_BINARY, issue.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

constexpr char kHalfBlock[] = "\u2580";  // the title picture's cells

class PtyTest : public testing::Test {
 protected:
  void Start(int columns, int rows, const std::string& answers = "\x1b[?62;22c", void (*program)() = ChildProgram) {
    if (int64_t(columns) * rows <= 1'000'000) screen_.Resize(columns, rows);  // else the model stays small
    pid_ = ForkOnPty(columns, rows, program, &master_, &slaveName_, &before_);
    ASSERT_GE(pid_, 0);
    // The start-up queries: answered as asked, before anything else; the
    // character set's probe, where the locale names none, as a terminal
    // that counts characters answers it.
    ASSERT_TRUE(WaitOutput("\x1b[c")) << "no queries";
    if (answerProbe_ && output_.find("\x1b[6n") != std::string::npos) Send("\x1b[2;2R");
    Send(answers);
  }

  void TearDown() override {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // Ends the program started, for the next Start in the same test.
  void Restart() {
    TearDown();
    master_ = -1, pid_ = -1, ended_ = false;
    output_.clear();
    screen_ = vt::Screen(80, 25);
  }

  // The terminal and the model take a new size.
  void Resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = uint16_t(columns);
    ws.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    screen_.Resize(columns, rows);
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // Reads what the program writes for up to ms milliseconds, or until done().
  bool Pump(int ms, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      int left = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, std::min(left, 50)) <= 0) continue;
      char buf[8192];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the program's side is closed
        return done();
      }
      std::string bytes(buf, size_t(n));
      output_ += bytes;
      screen_.Apply(bytes);
    }
    return true;
  }
  bool WaitOutput(const std::string& s) {
    return Pump(5000, [&] { return output_.find(s) != std::string::npos; });
  }
  bool WaitText(int row, int col, const std::u32string& text) {
    return Pump(5000, [&] { return screen_.Text(row, col, int(text.size())) == text; });
  }
  // The program's status: its exit status, or 128 + the signal that ended it.
  int WaitEnd() {
    int raw = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      if (!Pump(10, [] { return false; })) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (wait4(pid_, &raw, WNOHANG, &usage_) == pid_) {
        ended_ = true;
        Pump(50, [] { return false; });
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
    }
    return -1;
  }
  void ExpectRestored() {
    ExpectModesAsBefore(slaveName_, before_);
    EXPECT_TRUE(screen_.Mode(-1049)) << "still on the alternate screen";
    EXPECT_TRUE(screen_.Mode(25)) << "the cursor is still hidden";
    EXPECT_TRUE(screen_.Mode(-2004)) << "bracketed paste still on";
    EXPECT_TRUE(screen_.Mode(7)) << "autowrap still off";
  }
  std::u32string Log() { return screen_.Text(2, 0, 40); }
  // The screen's rows as one text: each without its blanks at either end,
  // those that hold something joined by single spaces.
  std::u32string ShownText() const {
    std::u32string all;
    for (int r = 0; r < screen_.Height(); ++r) {
      std::u32string row = screen_.Text(r, 0, screen_.Width());
      size_t a = row.find_first_not_of(U' '), b = row.find_last_not_of(U' ');
      if (a == std::u32string::npos) continue;
      all += (all.empty() ? U"" : U" ") + row.substr(a, b - a + 1);
    }
    return all;
  }
  bool WaitShown(const std::u32string& text) {
    return Pump(5000, [&] { return ShownText().find(text) != std::u32string::npos; });
  }
  // Writes all the bytes, reading what the program writes meanwhile, within
  // the time; false if they could not all be written by then.
  bool SendAll(const std::string& bytes, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    size_t sent = 0;
    while (sent < bytes.size() && std::chrono::steady_clock::now() < end) {
      pollfd p{master_, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (p.revents & POLLIN) {
        char buf[8192];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) screen_.Apply(std::string(buf, size_t(n)));
      }
      if (p.revents & POLLOUT) {
        ssize_t n = write(master_, bytes.data() + sent, std::min<size_t>(bytes.size() - sent, 65536));
        if (n > 0) sent += size_t(n);
      }
    }
    fcntl(master_, F_SETFL, flags);
    return sent == bytes.size();
  }
  // Reads until nothing has come for ms milliseconds (within five seconds).
  void WaitQuiet(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t seen = output_.size();
    while (std::chrono::steady_clock::now() < end) {
      Pump(ms, [] { return false; });
      if (output_.size() == seen) return;
      seen = output_.size();
    }
  }
  // A figure of /proc/PID/status in kilobytes (VmRSS, VmHWM), or -1.
  long MemoryKb(const std::string& field) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, (field + ":").c_str(), field.size() + 1) == 0) kb = std::atol(line + field.size() + 1);
    std::fclose(f);
    return kb;
  }

  bool answerProbe_ = true;  // the character set's probe answered as a UTF-8 terminal would
  int master_ = -1;
  pid_t pid_ = -1;
  rusage usage_{};  // the child's, once it ended
  bool ended_ = false;
  std::string slaveName_;
  termios before_{};
  vt::Screen screen_{80, 25};
  std::string output_;
};

TEST_F(PtyTest, KeysFromTheTerminalReachThePcAndTheScreenFollows) {
  Start(80, 25);
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  EXPECT_EQ(screen_.At(0, 0).fg, (vt::Colour{2, 0xFFFF55}));
  EXPECT_EQ(screen_.At(0, 0).bg, (vt::Colour{2, 0x0000AA}));
  Send("\x1b[A");
  ASSERT_TRUE(WaitText(2, 0, U"48E0"));
  Send("\x1b[");  // a sequence split across reads
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Send("6~");
  ASSERT_TRUE(WaitText(2, 5, U"51E0"));
  Send("\x1b");  // Esc alone: known after a short wait
  ASSERT_TRUE(WaitText(2, 10, U"011B"));
  Send("\x1b[200~a\r\x1b[201~");
  ASSERT_TRUE(WaitText(2, 15, U"1E61 1C0D"));
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
  ExpectRestored();
}

TEST_F(PtyTest, AltSentAsAnEscPrefixIsAltAndRxvtAndStKeysAreTheirKeys) {
  // What rxvt-unicode sends for Alt+Down, Alt+x and Shift+Up, and st for
  // Delete, each in a read of its own, as typed.
  Start(80, 25);
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  const std::pair<const char*, const char32_t*> keys[] = {
      {"\x1b\x1b[B", U"A000"}, {"\x1bx", U"2D00"}, {"\x1b[a", U"48E0"}, {"\x1b[P", U"53E0"}};
  int col = 0;
  for (const auto& [bytes, word] : keys) {
    Send(bytes);
    ASSERT_TRUE(WaitText(2, col, word)) << testing::PrintToString(std::string(bytes));
    col += 5;
  }
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
}

TEST_F(PtyTest, AnXtermThatSaysItHasMoreColoursGetsThemElseItsPaletteIsTheVgasUntilTheEnd) {
  // What xterm answers when asked for its capabilities, with TERM=xterm.
  const char* term = std::getenv("TERM");
  std::string savedTerm = term ? term : "";
  const char* colorterm = std::getenv("COLORTERM");
  std::string savedColorterm = colorterm ? colorterm : "";
  setenv("TERM", "xterm", 1);
  unsetenv("COLORTERM");
  childColours = TerminalColours::Auto;
  struct Case {
    const char* what;
    std::string answers;
    vt::Colour blue;  // the background of "ready"
    bool palette;
  };
  const Case cases[] = {
      {"24-bit colour", "\x1bP1+r524742=38\x1b\\\x1b[?62;22c", vt::Colour{2, 0x0000AA}, false},
      {"24-bit colour read back", "\x1bP0+r524742\x1b\\\x1bP1$r0;48:2:1:2:3m\x1b\\\x1b[?62;22c",
       vt::Colour{2, 0x0000AA}, false},
      {"256 colours", "\x1bP0+r524742\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\\x1b[?62;22c", vt::Colour{1, 19}, false},
      {"no answer", "\x1b[?62;22c", vt::Colour{1, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    master_ = -1, pid_ = -1, ended_ = false;
    output_.clear();
    screen_ = vt::Screen(80, 25);
    Start(80, 25, c.answers);
    ASSERT_TRUE(WaitText(0, 0, U"ready"));
    EXPECT_EQ(screen_.At(0, 0).bg, c.blue);
    EXPECT_EQ(output_.find("\x1b]4;3;rgb:aa/55/00\x1b\\") != std::string::npos, c.palette) << "brown as brown";
    Send("q");
    EXPECT_EQ(WaitEnd(), 0);
    EXPECT_EQ(output_.find("\x1b]104\x1b\\") != std::string::npos, c.palette) << "the palette given back";
  }
  childColours = TerminalColours::TrueColour;
  if (term) setenv("TERM", savedTerm.c_str(), 1);
  else unsetenv("TERM");
  if (colorterm) setenv("COLORTERM", savedColorterm.c_str(), 1);
}

// An environment variable set (or unset: null) for the test's length.
struct ScopedEnv {
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* was = std::getenv(name);
    had_ = was != nullptr;
    if (had_) was_ = was;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, was_.c_str(), 1);
    else unsetenv(name_);
  }
  const char* name_;
  bool had_ = false;
  std::string was_;
};

// The columns a terminal moves over for text: one a byte, or one a UTF-8 character.
int Columns(const std::string& text, bool countsBytes) {
  int n = 0;
  for (char c : text) n += countsBytes || (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

TEST_F(PtyTest, WhereTheLocaleNamesNoCharacterSetTheTerminalsOwnCountDecides) {
  ScopedEnv lang("LANG", "C"), all("LC_ALL", nullptr), ctype("LC_CTYPE", nullptr);
  struct Case {
    const char* terminal;
    bool answers, countsBytes, utf8;
  };
  const Case cases[] = {
      {"one that counts characters", true, false, true},
      {"one that counts bytes", true, true, false},
      {"one that does not answer", false, false, false},
  };
  answerProbe_ = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    Restart();
    Start(80, 25, "");
    size_t at = output_.find("\x1b[2;1H"), report = output_.find("\x1b[6n", at);
    ASSERT_NE(report, std::string::npos) << "the probe comes with the queries";
    if (c.answers) {
      int column = 1 + Columns(output_.substr(at + 6, report - at - 6), c.countsBytes);
      Send("\x1b[2;" + std::to_string(column) + "R");
    }
    Send("\x1b[?62;22c");
    ASSERT_TRUE(WaitText(0, 0, U"ready"));
    // Without UTF-8 every glyph is one byte of ASCII or the line-drawing set.
    EXPECT_EQ(output_.find("\x1b(B", report) == std::string::npos, c.utf8);
    Send("q");
    EXPECT_EQ(WaitEnd(), 0);
  }
  // A locale that names its set is not asked.
  ScopedEnv utf8("LANG", "C.UTF-8");
  Restart();
  Start(80, 25);
  EXPECT_EQ(output_.find("\x1b[6n"), std::string::npos);
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
}

TEST_F(PtyTest, TermLinuxOutsideTheConsoleGetsThePaletteAsXtermTakesIt) {
  ScopedEnv term("TERM", "linux"), colorterm("COLORTERM", nullptr);
  childColours = TerminalColours::Auto;
  Start(80, 25);
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  EXPECT_NE(output_.find("\x1b]4;3;rgb:aa/55/00\x1b\\"), std::string::npos) << "brown as brown, by OSC 4";
  EXPECT_EQ(output_.find("\x1b]P"), std::string::npos) << "not the console's own sequence";
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
  childColours = TerminalColours::TrueColour;
}

TEST_F(PtyTest, KeysTypedBeforeTheProgramWaitsAreKept) {
  Start(80, 25, "x\x1b[?62;22cy");
  ASSERT_TRUE(WaitText(2, 0, U"2D78 1579"));
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
}

TEST_F(PtyTest, EveryStepOfAnAnimationIsPresented) {
  Start(80, 25, "\x1b[?2026;2$y\x1b[?62;22c");
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  size_t from = output_.size();
  Send("s");
  ASSERT_TRUE(WaitText(5, 0, U"done"));
  int frames = 0;
  for (size_t at = output_.find("\x1b[?2026h", from); at != std::string::npos; at = output_.find("\x1b[?2026h", at + 1))
    ++frames;
  EXPECT_GE(frames, 10);
  EXPECT_EQ(screen_.Text(4, 0, 11), U"********** ");
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
  // Each update ended once, by its own frame: none ended at the exit that was never begun.
  auto count = [&](const std::string& s) {
    int n = 0;
    for (size_t at = output_.find(s); at != std::string::npos; at = output_.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\x1b[?2026l"), count("\x1b[?2026h"));
}

TEST_F(PtyTest, BellsRungForOneFrameSoundOnce) {
  Start(80, 25);
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  for (int round = 1; round <= 2; ++round) {
    Send("l");
    ASSERT_TRUE(WaitText(2, 0, round == 1 ? U"266C" : U"266C 266C"));
    WaitQuiet(50);
    EXPECT_EQ(std::count(output_.begin(), output_.end(), '\a'), round);
  }
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
}

TEST_F(PtyTest, ResizingRepaintsCentredOrShowsTheMessage) {
  Start(100, 30);
  ASSERT_TRUE(WaitText(2, 10, U"ready"));
  EXPECT_EQ(screen_.At(1, 9).bg, (vt::Colour{2, 0}));
  Resize(60, 20);
  // The page's last row holds nothing: 80x24 would show it.
  ASSERT_TRUE(WaitShown(U"bcnews needs 80x24 for this screen; this terminal is 60x20. Esc goes back, Ctrl+C quits"));
  Send("\x1b");                                                 // Esc acts under the message
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // known for Esc alone after a short wait
  Resize(82, 27);
  ASSERT_TRUE(WaitText(1, 1, U"ready"));
  EXPECT_EQ(screen_.Text(10, 0, 82).find(U"80x24"), std::u32string::npos);
  EXPECT_EQ(screen_.Text(3, 1, 4), U"011B") << "Esc under the message reached the program";
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
}

TEST_F(PtyTest, AnEightyByTwentyFourTerminalShowsThePageWithoutAnEmptyRow) {
  Start(80, 24);
  ASSERT_TRUE(WaitText(0, 0, U"ready"));  // the empty last row left out
  Send("b");
  const std::u32string message =
      U"bcnews needs 80x25 for this screen; this terminal is 80x24. Esc goes back, Ctrl+C quits";
  ASSERT_TRUE(WaitShown(message));
  Send("xy");  // typed unseen: dropped
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Resize(80, 25);
  ASSERT_TRUE(WaitText(24, 0, U"bottom"));
  EXPECT_EQ(screen_.Text(2, 0, 10), U"3062      ") << "the keys typed under the message acted";
  Resize(80, 24);
  ASSERT_TRUE(WaitShown(message));
  Send("e");  // ignored under the message: no key acts
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(ShownText().find(message), std::u32string::npos);
  Resize(80, 25);
  ASSERT_TRUE(WaitText(24, 0, U"bottom"));
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
}

TEST_F(PtyTest, AHugeTerminalCostsNoMoreThanAnOrdinaryOne) {
  for (int side : {5000, 65535}) {
    SCOPED_TRACE(side);
    TearDown();
    master_ = -1, pid_ = -1, ended_ = false;
    output_.clear();
    Start(side, side);
    ASSERT_TRUE(WaitOutput("ready"));
    std::string firstCell = "\x1b[" + std::to_string((side - 120) / 2 + 48) + ";" +
                            std::to_string((side - 320) / 2 + 121) + "H";  // the page's, centred
    EXPECT_NE(output_.find(firstCell), std::string::npos);
    EXPECT_LT(output_.size(), 4096u);
    EXPECT_NE(output_.find("\x1b[2J"), std::string::npos) << "the terminal beyond the frame is not cleared";
    Send("q");
    EXPECT_EQ(WaitEnd(), 0);
    EXPECT_LT(usage_.ru_maxrss, 64 * 1024) << "kilobytes at most";
  }
}

TEST_F(PtyTest, ThePictureIsDrawnInHalfBlocks) {
  Start(80, 25);
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  Send("g");
  ASSERT_TRUE(Pump(5000, [&] { return screen_.At(12, 40).glyph == U'\u2580'; }));
  EXPECT_EQ(screen_.At(12, 40).fg, (vt::Colour{2, 0xAA0000}));
  EXPECT_EQ(screen_.At(12, 40).bg, (vt::Colour{2, 0xAA0000}));
  EXPECT_EQ(screen_.At(12, 0).bg, (vt::Colour{2, 0}));
  Send(" ");
  ASSERT_TRUE(WaitText(0, 0, U"text again"));
  Send("q");
  EXPECT_EQ(WaitEnd(), 0);
}

TEST_F(PtyTest, TheKeyboardProtocolIsUsedWhenTheTerminalKnowsIt) {
  Start(80, 25, "\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(WaitOutput("\x1b[>11u"));
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  Send("\x1b[27u\x1b[27;1:3u\x1b[119u");  // Esc pressed and released, then w
  ASSERT_TRUE(WaitText(2, 0, U"011B 1177"));
  Send("\x1b[57441;2u");  // Shift alone ends the wait for a key press
  ASSERT_TRUE(WaitText(5, 0, U"pressed"));
  Send("\x1b[113u");  // q
  ASSERT_TRUE(WaitOutput("\x1b[6n"));
  Send("\x1b[1;1R");
  EXPECT_EQ(WaitEnd(), 0);
  EXPECT_NE(output_.find("\x1b[<u"), std::string::npos);
  ExpectRestored();
}

TEST_F(PtyTest, CtrlCEndsAtOnceWithStatus130) {
  Start(80, 25);
  ASSERT_TRUE(WaitText(0, 0, U"ready"));
  Send("\x03");
  EXPECT_EQ(WaitEnd(), 130);
  ExpectRestored();
}

TEST_F(PtyTest, EndingSignalsGiveTheTerminalBackAndTakeTheirCourse) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    Restart();
    Start(80, 25);
    ASSERT_TRUE(WaitText(0, 0, U"ready"));
    kill(pid_, sig);
    EXPECT_EQ(WaitEnd(), 128 + sig);
    ExpectRestored();
  }
}

// Every signal whose default action ends a program, sent to the real program
// at its title picture: the terminal is given back, modes and settings, and
// the signal ends it. (The faults SIGSEGV, SIGBUS, SIGFPE and SIGILL are left
// out: a sanitizer's build takes them over to report them. So is SIGXFSZ,
// which the program ignores, so that a file-size limit is a failed write.)
TEST_F(PtyTest, EverySignalThatEndsTheProgramGivesTheTerminalBackFirst) {
  const int signals[] = {SIGTERM,   SIGHUP,  SIGINT,   SIGQUIT,      SIGABRT, SIGUSR1, SIGUSR2,
                         SIGALRM,   SIGPROF, SIGXCPU,  SIGVTALRM,    SIGSYS,  SIGTRAP, SIGPWR,
                         SIGSTKFLT, SIGIO,   SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    Restart();
    Start(80, 25, "\x1b[?62;22c", RealProgram);
    ASSERT_TRUE(WaitOutput(kHalfBlock));
    WaitQuiet(200);  // the frame written whole: the model terminal knows no cancelled sequence
    kill(pid_, sig);
    EXPECT_EQ(WaitEnd(), 128 + sig);
    ExpectRestored();
  }
}

// Ctrl+C in a terminal that takes no output: the frame's write waits, and the
// program still reads its input meanwhile, so Ctrl+C ends it (130) with
// nothing read of the output; its settings are given back. (The bytes that
// switch its modes off are offered for a moment and dropped when nothing
// reads them: a terminal that reads nothing cannot be sent them.)
TEST_F(PtyTest, CtrlCEndsTheProgramWhileATerminalTakesNoOutput) {
  Start(300, 100, "\x1b[?62;22c", RealProgram);
  ASSERT_TRUE(WaitOutput(kHalfBlock));  // the title picture's frame begun: some 600 KB, far more than the pty holds
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the write is waiting now
  Send("\x03");
  int raw = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end && wait4(pid_, &raw, WNOHANG, &usage_) != pid_)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(WIFEXITED(raw) || WIFSIGNALED(raw)) << "still running with its output unread";
  ended_ = true;
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), 130);
  ExpectModesAsBefore(slaveName_, before_);
}

// Memory limits from little to enough for the real program in a terminal of
// 300x100: each run that takes the terminal ends by Ctrl+C (130) or with
// "out of memory" and status 2, never by a signal, and gives the terminal
// back, settings and modes.
TEST_F(PtyTest, RunningOutOfMemoryGivesTheTerminalBack) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
  TempFolder folder;
  const std::string errPath = folder.path() + "/err";
  int outOfMemory = 0, whole = 0;
  for (rlim_t kb = 2048; kb <= 65536 && whole < 3; kb += 512) {  // on until three runs ended whole
    SCOPED_TRACE(kb);
    Restart();
    screen_.Resize(300, 100);
    auto limited = [&] {
      rlimit limit{kb << 10, kb << 10};
      setrlimit(RLIMIT_AS, &limit);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      RealProgram();
    };
    pid_ = ForkOnPty(300, 100, limited, &master_, &slaveName_, &before_);
    ASSERT_GE(pid_, 0);
    bool took = WaitOutput("\x1b[c");
    if (took) {
      if (output_.find("\x1b[6n") != std::string::npos) Send("\x1b[2;2R");
      Send("\x1b[?62;22c");
      Pump(300, [] { return false; });
      Send(" ");  // past the title picture, to the menu
      Pump(300, [] { return false; });
      Send("\x03");
    }
    int status = WaitEnd();
    std::string err = folder.Read("err");
    if (!took) continue;  // too little to start (the loader itself may fail): says nothing of the program
    ASSERT_TRUE(status == 130 || status == 2) << status << "\n" << err;
    outOfMemory += err == "bcnews: out of memory\n";
    whole += status == 130;
    ExpectRestored();
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_GT(whole, 0);
}

// Pastes while each of the three pages draws, far more than the keyboard
// queue holds, 4 MB of them on the first: every wait for a key press still
// ends at a key, the program's memory stays bounded, and Esc then ends it.
TEST_F(PtyTest, APasteWhileAPageDrawsLeavesItListeningAndTheBacklogBounded) {
  Start(80, 25, "\x1b[?62;22c", RealProgram);
  ASSERT_TRUE(WaitOutput(kHalfBlock));
  auto menuShown = [&] {
    for (int row = 0; row < 25; ++row)
      if (screen_.Text(row, 0, 80).find(U"PickList") != std::u32string::npos) return true;
    return false;
  };
  Send(" ");
  ASSERT_TRUE(Pump(5000, menuShown));
  WaitQuiet(100);
  long before = MemoryKb("VmHWM");
  ASSERT_GT(before, 0);
  struct Page {
    int topic;
    size_t pasted;  // characters
  } pages[] = {{11, 4u << 20}, {12, 2000}, {14, 2000}};
  for (const Page& page : pages) {
    SCOPED_TRACE(page.topic);
    std::string keys;
    for (int i = 0; i < page.topic; ++i) keys += "\x1b[B";
    Send(keys + "\r");
    ASSERT_TRUE(Pump(5000, [&] { return !menuShown(); }));
    // Letters, which the menu ignores, so that what the page leaves for it does not move it.
    ASSERT_TRUE(SendAll("\x1b[200~" + std::string(page.pasted, 'x') + "\x1b[201~", 60)) << "the paste was not taken";
    WaitQuiet(300);
    EXPECT_LT(MemoryKb("VmHWM") - before, 16 * 1024) << "kilobytes taken by " << page.pasted << " characters typed";
    for (int press = 0; press < 4 && !menuShown(); ++press) {
      WaitQuiet(300);
      if (!menuShown()) Send("a");
    }
    ASSERT_TRUE(Pump(5000, menuShown)) << "the page no longer hears the keys";
  }
  Send("\x1b");
  EXPECT_EQ(WaitEnd(), 0);
  ExpectRestored();
}

}  // namespace
