// The real program in a real terminal: bcnews run in a tmux pane, keys sent
// with send-keys, the pane captured with its colours and read through the
// model terminal, cell by cell against the headless run's snapshot of the
// same keys. And the terminal given back after every way out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tables/cp437.h"
#include "frontends/terminal/writer.h"
#include "tables/vga.h"
#include "tests/support/run_program.h"
#include "tests/frontends/terminal/snapshot_diff.h"
#include "tests/frontends/terminal/vt_model.h"

namespace {

namespace fs = std::filesystem;

// Wraps a string for sh in single quotes, where nothing is special but the quote itself; that one
// closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the command through sh and gathers its standard output until end of file. The exit status
// is dropped and a failed popen gives an empty string, so callers judge by the text alone.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A tmux server of our own (its own socket), one 80x25 session (or 80 x rows), gone with the object.
class Tmux {
 public:
  // The pane runs a script: the settings before, the program (its pid kept
  // for the signals), its status, the settings after; then it stays.
  Tmux(const TempFolder& folder, const std::string& environment) : Tmux(folder, "sh run.sh", environment) {}
  // The pane runs command in the folder; environment is for the program.
  Tmux(const TempFolder& folder, const std::string& command, const std::string& environment, int rows = 25)
      : rows_(rows), socket_("bcnews-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
    // The order matters to the tests: stty.after is written last, so once it has content the
    // status is complete too. The inner sh writes its own pid and then execs env, which execs the
    // program, so that pid stays the program's and a signal reaches it directly. The environment
    // is split into words, so it can hold env's options as well, such as -u COLORTERM. The final
    // sleep keeps the pane open for captures after the program has ended.
    folder.Write("run.sh",
                 "stty -g > stty.before\n"
                 "sh -c 'echo $$ > pid; exec env " +
                     environment + " \"$0\"' " + Quote(BCNEWS_BINARY) +
                     " 2> stderr\n"
                     "echo $? > status\n"
                     "stty -g > stty.after\n"
                     "exec sleep 600\n");
    // The first command on a new socket starts the server; -f /dev/null keeps the user's own tmux
    // configuration from changing what the tests see.
    Run("-f /dev/null new-session -d -s t -x 80 -y " + std::to_string(rows) + " -c " + Quote(folder.path()) + " " +
        Quote(command));
    // Otherwise tmux holds back an Escape for a while to see whether it begins a longer sequence.
    Run("set -g escape-time 0");
  }
  // Ends whatever still runs in the pane, the script's long sleep included. The tests declare the
  // folder before this object, so the server is gone before the folder is destroyed.
  ~Tmux() { Run("kill-server"); }

  std::string Run(const std::string& args) const { return Output("tmux -L " + socket_ + " " + args + " 2>/dev/null"); }
  // The keys reach the shell unquoted, so "Down Down Enter" is three keys; text to be typed
  // literally has to be quoted by the caller.
  void Keys(const std::string& keys) const { Run("send-keys -t t " + keys); }
  // Replays the pane's contents, with colours (-e) and trailing spaces (-N), into a model of the
  // same size. The capture ends its last row with a line feed too; if that scrolled the model, the
  // top row would be lost and every row would compare one off.
  vt::Screen Capture() const {
    vt::Screen screen(80, rows_);
    screen.LineFeedScrolls(false);
    screen.Apply(Run("capture-pane -p -e -N -t t"));
    return screen;
  }
  std::string Plain() const { return Run("capture-pane -p -t t"); }

 private:
  int rows_;
  // The process id keeps test programs running side by side apart, the counter keeps the objects
  // within one program apart.
  std::string socket_;
  static inline int count_ = 0;
};

// Waits until the pane shows the snapshot; the last difference if it never does.
std::string AwaitScreen(const Tmux& tmux, const Snapshot& snap, ColourDepth depth = ColourDepth::TrueColour,
                        const std::u32string& extra = U"") {
  std::string diff;
  // Up to 200 tries 50 ms apart, so about ten seconds and the time of the captures. An empty
  // difference is success.
  for (int i = 0; i < 200; ++i) {
    diff = Difference(tmux.Capture(), snap, depth, extra);
    if (diff.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the program reaches its wait
      return diff;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Never empty, because of the line break, so a comparison with "" fails and prints both the
  // difference and the pane's text.
  return diff + "\n" + tmux.Plain();
}

// Waits up to about ten seconds for the file to have content. Existence alone is not enough: the
// shell creates the file of a redirection before the command has written to it.
bool AwaitFile(const TempFolder& folder, const std::string& name) {
  for (int i = 0; i < 200 && folder.Read(name).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return !folder.Read(name).empty();
}

void CopyIssue(const TempFolder& folder, const std::string& except = "") {
  for (const auto& e : fs::directory_iterator(IssueFolder()))
    if (e.is_regular_file() && e.path().filename() != except)
      folder.CopyIn(e.path().string(), e.path().filename().string());
}

// The program has ended with this status and the terminal is as it was.
void ExpectEndedAndRestored(const Tmux& tmux, const TempFolder& folder, const std::string& status) {
  // A failed assertion leaves only this function, and the calling test goes on.
  ASSERT_TRUE(AwaitFile(folder, "stty.after")) << tmux.Plain();
  EXPECT_EQ(folder.Read("status"), status + "\n");
  // stty -g prints all the settings as one line, so comparing the text compares every mode.
  EXPECT_EQ(folder.Read("stty.after"), folder.Read("stty.before"));
  EXPECT_EQ(tmux.Run("display -p -t t '#{alternate_on} #{cursor_flag}'"), "0 1\n") << "alternate screen, cursor shown";
}

// Each key is followed by a space, so another can be appended directly: Repeat("Down", 2) +
// "Enter" is "Down Down Enter". The same form serves the headless key list and send-keys.
std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key + " ";
  return s;
}

class TmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TmuxTest, TheMenuAndAnArticleAsInTheHeadlessRunThenEscEnds) {
  // Also in an 80x24 pane, as tmux leaves in an 80x25 terminal: the screens'
  // empty last row left out.
  TempFolder folder;
  CopyIssue(folder);
  // One headless run writes all the snapshots, and both pane heights are compared with them.
  ASSERT_EQ(RunHeadless(folder, "Space snap:menu Enter snap:article PgDn snap:paged Esc snap:again Esc").status, 0);
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    Tmux tmux(folder, "sh run.sh", "COLORTERM=truecolor", rows);
    tmux.Keys("Space");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu")), "");
    tmux.Keys("Enter");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "article")), "");
    tmux.Keys("PgDn");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "paged")), "");
    tmux.Keys("Escape");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "again")), "");
    tmux.Keys("Escape");
    ExpectEndedAndRestored(tmux, folder, "0");
    // The next round uses the same folder; a stty.after left from this one would end its wait
    // before its program had ended.
    for (const char* f : {"stty.after", "status", "pid"}) std::remove((folder.path() + "/" + f).c_str());
  }
}

TEST_F(TmuxTest, ARunLeavesThePaneTitleAsItWasAndNoFrameBehindWithoutAnAlternateScreen) {
  TempFolder folder;
  CopyIssue(folder);
  ASSERT_EQ(RunHeadless(folder, "Space snap:menu Esc").status, 0);
  // The program starts once the pane is set up.
  Tmux tmux(folder, "while [ ! -e go ]; do sleep 0.05; done; sh run.sh", "COLORTERM=truecolor");
  // Must be set before the program starts, hence the wait for the file go. With it off, the
  // program draws on the shell's own screen, and whatever it does not erase stays there.
  tmux.Run("set -wg alternate-screen off");
  tmux.Run("select-pane -t t -T before");
  // An empty file will do, as the loop in the pane tests only that it exists.
  folder.Write("go", "");
  tmux.Keys("Space");
  ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu")), "");
  tmux.Keys("Escape");
  ExpectEndedAndRestored(tmux, folder, "0");
  EXPECT_EQ(tmux.Run("display -p -t t '#{pane_title}'"), "before\n");
  // Nothing but spaces and line ends may remain once the program is gone.
  std::string pane = tmux.Plain();
  EXPECT_EQ(pane.find_first_not_of(" \n"), std::string::npos) << pane;
}

TEST_F(TmuxTest, WithoutColoursTheMenuShowsInAttributesAndADumbTerminalGetsAMessage) {
  TempFolder folder;
  CopyIssue(folder);
  ASSERT_EQ(RunHeadless(folder, "Space snap:menu Esc").status, 0);
  Snapshot menu = ReadSnapshot(folder, "menu");
  ASSERT_TRUE(menu.ok);
  // The first asks for no colour although COLORTERM promises it; the second names a terminal type
  // without colours.
  for (const char* environment : {"NO_COLOR=1 COLORTERM=truecolor", "-u COLORTERM TERM=vt100"}) {
    SCOPED_TRACE(environment);
    Tmux tmux(folder, environment);
    tmux.Keys("Space");
    // The glyphs of the menu's title row, in no colour at all.
    vt::Screen pane(80, 25);
    std::u32string title;
    // The cast matters where char is signed: byte 0xC4 would be -60 and index before the table,
    // while as uint8_t it is 196.
    for (int c = 0; c < 80; ++c) title += kCp437[uint8_t(menu.rows[3][c])];
    for (int i = 0; i < 100 && pane.Text(3, 0, 80) != title; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pane = tmux.Capture();
    }
    ASSERT_EQ(pane.Text(3, 0, 80), title) << tmux.Plain();
    // A default Colour means that no colour was set, so a single coloured cell fails the test.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) ASSERT_TRUE(pane.At(r, c).fg == vt::Colour{} && pane.At(r, c).bg == vt::Colour{});
    bool reverse = false;  // the highlight bar, once the list is drawn
    for (int i = 0; i < 100 && !reverse; ++i) {
      std::string pane = tmux.Run("capture-pane -p -e -t t");
      // Reverse video is attribute 7, either alone or last in a list such as 1;7.
      reverse = pane.find("\x1b[7m") != std::string::npos || pane.find(";7m") != std::string::npos;
      if (!reverse) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(reverse) << "no reverse video";
    tmux.Keys("Escape");
    ExpectEndedAndRestored(tmux, folder, "0");
    for (const char* f : {"stty.after", "status", "pid"}) std::remove((folder.path() + "/" + f).c_str());
  }
  Tmux dumb(folder, "TERM=dumb");
  // The program gives up by itself here, so no key is sent. The status is written after it ends,
  // so stderr is complete by then.
  ASSERT_TRUE(AwaitFile(folder, "status"));
  EXPECT_EQ(folder.Read("status"), "2\n");
  EXPECT_EQ(folder.Read("stderr"),
            "bcnews: this terminal (TERM=dumb) cannot place its cursor; use --window or --headless\n");
}

TEST_F(TmuxTest, ALocaleThatIsNotUtf8GetsTheLinesInTheTerminalsLineDrawingSet) {
  TempFolder folder;
  CopyIssue(folder);
  Tmux tmux(folder, "LC_ALL=en_US.ISO-8859-1 COLORTERM=truecolor");
  tmux.Keys("Space");
  // In the line-drawing set l and k are the upper corners, q is the horizontal line and x the
  // vertical one; a plain capture shows the bare letters.
  const std::string frame = "         lqqqqqqqqqqqqqqqqqqqqqqqqq PickList qqqqqqqqqqqqqqqqqqqqqqk";
  std::string plain;
  for (int i = 0; i < 100 && plain.find(frame) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plain = tmux.Plain();
  }
  EXPECT_NE(plain.find(frame), std::string::npos) << plain;  // the letters of the line-drawing set
  EXPECT_NE(plain.find("  x  x Arrays ()  What are they ?          ^   lqqqqqqqqk   x"), std::string::npos) << plain;
  // 0x0e is Shift Out, which switches to the line-drawing set; without it ahead of them the
  // letters would be shown as letters. The hex escape stops at l, which is not a hex digit.
  EXPECT_NE(tmux.Run("capture-pane -p -e -t t").find("\x0elqqq"), std::string::npos) << "not drawn in the set";
  tmux.Keys("Escape");
  ExpectEndedAndRestored(tmux, folder, "0");
}

TEST_F(TmuxTest, TheMenuInTheSixteenAndThe256Colours) {
  TempFolder folder;
  CopyIssue(folder);
  ASSERT_EQ(RunHeadless(folder, "Space snap:menu Esc").status, 0);
  struct Depth {
    const char* environment;
    ColourDepth depth;
  };
  for (const Depth& d :
       {Depth{"TERM=tmux-256color", ColourDepth::Cube256}, Depth{"TERM=screen", ColourDepth::Sixteen}}) {
    SCOPED_TRACE(d.environment);
    // With COLORTERM removed, TERM alone tells the program how many colours there are.
    Tmux tmux(folder, std::string("-u COLORTERM ") + d.environment);
    tmux.Keys("Space");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu"), d.depth), "");
    tmux.Keys("Escape");
    ExpectEndedAndRestored(tmux, folder, "0");
    // Only this file is waited for, and status is written anew before it, so the other files can
    // stay.
    std::remove((folder.path() + "/stty.after").c_str());
  }
}

TEST_F(TmuxTest, ThePopupWindowsPageStepByStepThenCtrlCEnds) {
  TempFolder folder;
  CopyIssue(folder);
  ASSERT_EQ(RunHeadless(folder, "Space snap:menu " + Repeat("Down", 11) +
                                    "Enter snap:w1 a snap:w2 a snap:w3 a snap:w4 a snap:back Esc")
                .status,
            0);
  Tmux tmux(folder, "COLORTERM=truecolor");
  tmux.Keys("Space");
  ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu")), "");
  tmux.Keys(Repeat("Down", 11) + "Enter");
  // Enter opened w1 and each a leads on to the next snapshot. The last a is sent after back has
  // been seen, just before Ctrl-C.
  for (const char* step : {"w1", "w2", "w3", "w4", "back"}) {
    SCOPED_TRACE(step);
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, step)), "");
    tmux.Keys("a");
  }
  tmux.Keys("C-c");
  // 128 plus the signal's number, 2 for SIGINT.
  ExpectEndedAndRestored(tmux, folder, "130");
}

TEST_F(TmuxTest, TheOtherTwoPagesThenATerminationOrAHangUp) {
  TempFolder folder;
  CopyIssue(folder);
  struct Page {
    int topic;
    const char* signal;
    const char* status;
  };
  // Again 128 plus the signal: 15 for TERM gives 143, 1 for HUP gives 129.
  for (const Page& p : {Page{12, "TERM", "143"}, Page{14, "HUP", "129"}}) {
    SCOPED_TRACE(p.topic);
    // Run anew for each page, so page and back are overwritten with this topic's screens.
    ASSERT_EQ(
        RunHeadless(folder, "Space snap:menu " + Repeat("Down", p.topic) + "Enter snap:page a snap:back Esc").status,
        0);
    Tmux tmux(folder, "COLORTERM=truecolor");
    tmux.Keys("Space");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu")), "");
    tmux.Keys(Repeat("Down", p.topic) + "Enter");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "page")), "");
    tmux.Keys("a");
    ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "back")), "");
    ASSERT_TRUE(AwaitFile(folder, "pid"));
    std::system(("kill -" + std::string(p.signal) + " " + folder.Read("pid")).c_str());
    ExpectEndedAndRestored(tmux, folder, p.status);
    for (const char* f : {"stty.after", "status", "pid"}) std::remove((folder.path() + "/" + f).c_str());
  }
}

TEST_F(TmuxTest, CtrlZStopsWithTheTerminalGivenBackAndFgRepaintsEverything) {
  TempFolder folder;
  CopyIssue(folder);
  ASSERT_EQ(RunHeadless(folder, "Space snap:menu Esc").status, 0);
  // Stopping and fg need a shell with job control, so bash takes the place of run.sh, and the test
  // types the commands that write the files ExpectEndedAndRestored reads.
  Tmux tmux(folder, "bash --norc --noprofile -i", "");
  // Quoted, the whole line is one argument that tmux types as text; Enter stays outside the quotes
  // and is sent as a key.
  auto type = [&](const std::string& line) { tmux.Keys(Quote(line) + " Enter"); };
  auto await = [&](const std::string& file) { ASSERT_TRUE(AwaitFile(folder, file)) << tmux.Plain(); };
  type("stty -g > stty.before");
  await("stty.before");
  type("COLORTERM=truecolor " + std::string(BCNEWS_BINARY));
  tmux.Keys("Space");
  ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu")), "");
  tmux.Keys("C-z");
  // Until bash reports the stop, a typed line could still go to the program.
  for (int i = 0; i < 100 && tmux.Plain().find("Stopped") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  type("stty -g > stty.stopped");
  await("stty.stopped");
  EXPECT_EQ(folder.Read("stty.stopped"), folder.Read("stty.before"));
  EXPECT_EQ(tmux.Run("display -p -t t '#{alternate_on} #{cursor_flag}'"), "0 1\n");
  type("fg");
  ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu")), "");
  tmux.Keys("Escape");
  for (int i = 0; i < 100 && tmux.Run("display -p -t t '#{alternate_on}'") != "0\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the shell has the terminal again
  // The status comes first, since stty would replace $?; after fg it is the program's own.
  // stty.after again comes last.
  type("echo $? > status; stty -g > stty.after");
  ExpectEndedAndRestored(tmux, folder, "0");
}

TEST_F(TmuxTest, TheErrorReportWaitsForAKeyThenItsTextIsOnTheShellsScreen) {
  // Headless nobody is at a console, so the report ends at once; in the
  // terminal it asks for a key on a line of its own.
  TempFolder folder;
  CopyIssue(folder, "array.txt");
  // With the article's file left out, Enter leads to the error report and status 1.
  RunResult headless = RunHeadless(folder, "Space snap:menu Enter");
  ASSERT_EQ(headless.status, 1);
  Tmux tmux(folder, "COLORTERM=truecolor");
  tmux.Keys("Space");
  ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "menu")), "");
  tmux.Keys("Enter");
  const std::u32string hit = U"Hit any key to return to system";
  // The prompt appears only in the terminal, so it is passed as the extra text the snapshot lacks.
  ASSERT_EQ(AwaitScreen(tmux, ReadSnapshot(folder, "exit"), ColourDepth::TrueColour, hit), "");
  vt::Screen report = tmux.Capture();
  EXPECT_EQ(report.Text(3, 0, int(hit.size())), hit);
  // Keys typed during the report's short pause are thrown away: type until one counts.
  for (int i = 0; i < 50 && folder.Read("status").empty(); ++i) {
    tmux.Keys("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ExpectEndedAndRestored(tmux, folder, "1");
  // The wait for a key must not change what is reported: stderr is the same as in the headless
  // run.
  EXPECT_EQ(folder.Read("stderr"), headless.err);
  EXPECT_NE(folder.Read("stderr").find("File not found"), std::string::npos);
}

}  // namespace
