// Terminal output: the bytes that the project's frame writer, a curses
// library and a terminal-rendering library send to a pseudo-terminal for
// the same sequence of screens, and the CPU time each takes a frame.
//
// The screens come from scripted runs of the program (bench/screens.h).
// Every writer is then handed the same
// 80x25 frames, in the same colours, one after the other, and the bytes that
// reach the other end of the pseudo-terminal are counted from the first
// frame to the last: start-up and closing sequences are left out for all.
// The CPU time is that of the thread that turns a frame into bytes and
// writes them: for ours finding the changes and writing the frame, for the
// libraries their refresh or render (the caller's painting of the changed
// cells into them left out, as our composing is); the median of three runs.
//   bench_terminal ISSUE_FOLDER [NOTCURSES_PEER [NOTCURSES_RELEASED_PEER]]
// The peers are bench_notcurses_peer built against the library with its
// colour-tracking fault mended and as released (bench/run builds both).
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/curses_modes.h"
#include "bench/pty.h"
#include "bench/timing.h"
#include "bench/random.h"
#include "bench/report.h"
#include "bench/screens.h"
#include "platform/pc.h"
#include "frontends/terminal/abilities.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/writer.h"

namespace {

struct Output {
  uint64_t bytes = 0;  // from the first frame's first byte to the last frame's last
  int frames = 0;      // frames that wrote anything
  double cpuUs = 0;    // CPU microseconds a frame presented, over all of them
  bool ok = false;     // the run was made
};

int64_t ThreadCpuNs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Three runs: the first's bytes, the median CPU time.
template <typename Run>
Output ThreeRuns(Run run) {
  Output first = run(true);
  std::vector<double> cpu{first.cpuUs};
  for (int i = 0; i < 2 && first.ok; ++i) cpu.push_back(run(false).cpuUs);
  first.cpuUs = Median(cpu);
  return first;
}

// The project's writer, as the terminal front-end drives it: each frame
// against the one before, the first against nothing.
Output OursThroughPty(const std::vector<Frame>& frames, const TerminalAbilities& abilities,
                      const std::string& capture) {
  CountingPty pty;
  std::string error;
  if (!pty.Open(kTextColumns, kTextRows, &error, capture)) return {};
  Output o;
  uint64_t before = pty.Settle();
  Frame last;
  WriterState state;
  std::vector<RowChange> changes;
  std::string out;
  int64_t cpu = 0;
  for (const Frame& next : frames) {
    int64_t start = ThreadCpuNs();
    FindChanges(last, next, &changes);
    out.clear();
    WriteFrame(last, next, changes, abilities, &state, &out);
    pty.Write(out);
    cpu += ThreadCpuNs() - start;
    if (!out.empty()) ++o.frames;
    last = next;
  }
  o.bytes = pty.Settle() - before;
  o.cpuUs = double(cpu) / 1000 / double(frames.size());
  o.ok = true;
  return o;
}

// A colour code as the curses library numbers colours: the sixteen ANSI
// colours for the sixteen-colour depth, the 256-colour index as it is.
int CursesColour(ColourDepth depth, int code) {
  if (depth != ColourDepth::Sixteen) return code;  // a 256-colour index, or 0xRRGGBB in direct colour
  int ansi = (code & 2) | (code & 1) << 2 | (code & 4) >> 2;
  return ansi + (code & 8);
}

// Puts the cells of a frame that differ from the last one into the curses
// library's screen, as a user's program hands it only what changed, in
// colour pairs allocated as they are first met.
class CursesPainter {
 public:
  explicit CursesPainter(ColourDepth depth) : depth_(depth) {}
  void Paint(const Frame& f) {
    for (int r = 0; r < kTextRows; ++r)
      for (int c = 0; c < kTextColumns; ++c) {
        const Cell& cell = f.At(r, c);
        if (last_.width == f.width && last_.height == f.height && last_.At(r, c) == cell) continue;
        int fg = CursesColour(depth_, ColourCode(depth_, cell.fg));
        int bg = CursesColour(depth_, ColourCode(depth_, cell.bg));
        int pair = alloc_pair(fg, bg);
        wchar_t text[2] = {wchar_t(cell.glyph), 0};
        cchar_t put;
        setcchar(&put, text, cell.blink ? A_BLINK : A_NORMAL, 0, &pair);
        mvwadd_wch(stdscr, r, c, &put);
      }
    last_ = f;
  }

 private:
  ColourDepth depth_;
  Frame last_;
};

// The reference: the same frames through the curses library, each frame's
// changed cells put into its screen and the screen refreshed once per frame.
Output CursesThroughPty(const std::vector<Frame>& frames, ColourDepth depth, const std::string& capture) {
  CountingPty pty;
  std::string error;
  if (!pty.Open(kTextColumns, kTextRows, &error, capture)) return {};
  FILE* out = fdopen(dup(pty.TerminalFd()), "w");
  FILE* in = fdopen(dup(pty.TerminalFd()), "r");
  // 24-bit colour as the library's direct-colour terminal description has it.
  SCREEN* screen = newterm(depth == ColourDepth::TrueColour ? "xterm-direct" : "xterm-256color", out, in);
  if (!screen) return {};
  set_term(screen);
  SetUpCurses();
  refresh();  // the library's own start-up: not counted
  Output o;
  uint64_t before = pty.Settle();
  CursesPainter painter(depth);
  int64_t cpu = 0;
  for (const Frame& f : frames) {
    painter.Paint(f);
    uint64_t seen = pty.Settle(0);
    int64_t start = ThreadCpuNs();
    wnoutrefresh(stdscr);
    doupdate();
    cpu += ThreadCpuNs() - start;
    if (pty.Settle(5) != seen) ++o.frames;
  }
  o.bytes = pty.Settle() - before;
  o.cpuUs = double(cpu) / 1000 / double(frames.size());
  o.ok = true;
  endwin();
  delscreen(screen);
  std::fclose(out);
  std::fclose(in);
  return o;
}

// The frames as the terminal-rendering library's peer reads them
// (bench/notcurses_peer.cpp), each colour as the other peers send it at
// that depth.
bool SavePeerFrames(const std::string& path, const std::vector<Frame>& frames, ColourDepth depth) {
  std::vector<uint32_t> words = {kTextColumns, kTextRows, uint32_t(frames.size()),
                                 depth == ColourDepth::TrueColour ? 0u
                                 : depth == ColourDepth::Cube256  ? 1u
                                                                  : 2u};
  for (const Frame& f : frames)
    for (const Cell& c : f.cells)
      words.insert(words.end(), {uint32_t(c.glyph), uint32_t(CursesColour(depth, ColourCode(depth, c.fg))),
                                 uint32_t(CursesColour(depth, ColourCode(depth, c.bg))), uint32_t(c.blink)});
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(words.data(), 4, words.size(), out) == words.size();
  return std::fclose(out) == 0 && ok;
}

// One run of the peer on the saved frames: its bytes and CPU time.
Output PeerRun(const std::string& peer, const std::string& framesPath, size_t frames, const std::string& capture) {
  Output o;
  std::string command = "'" + peer + "' '" + framesPath + "'";
  if (!capture.empty()) command = "BENCH_CAPTURE_FILE='" + capture + "' " + command;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  unsigned long long bytes = 0, cpu = 0;
  unsigned count = 0;
  o.ok = std::fscanf(p, "%llu %u %llu", &bytes, &count, &cpu) == 3;
  o.ok = pclose(p) == 0 && o.ok;
  o.bytes = bytes;
  o.frames = int(count);
  o.cpuUs = double(cpu) / 1000 / double(frames);
  return o;
}

std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key + " ";
  return s;
}

struct Scenario {
  std::string name;   // for the table
  std::string label;  // for the capture files' names
  std::string keys;   // a run of the program; empty: the frames given
  std::vector<Frame> frames;
  double goal = 1;  // the largest ratio to the curses library's bytes that meets the goal
};

// A line of text of words in one colour, as an article shows them: up to
// 78 columns, the rest blank.
void TextLine(Frame* f, int row, Random* random) {
  int length = int(random->Next() % 79);
  for (int c = 0; c < f->width; ++c) {
    Cell& cell = f->At(row, c);
    cell = Cell();
    cell.fg = kTextColours[15];
    cell.bg = kTextColours[1];
    if (c < length && random->Next() % 6 != 0) cell.glyph = char32_t('a' + random->Next() % 26);
  }
}

// A full screen of text scrolled up a line at a time, a new line at the bottom.
std::vector<Frame> LineScrolls(int scrolls) {
  Random random;
  Frame f;
  ClearFrame(&f, kTextColumns, kTextRows);
  for (int r = 0; r < kTextRows; ++r) TextLine(&f, r, &random);
  std::vector<Frame> frames{f};
  for (int i = 0; i < scrolls; ++i) {
    for (int r = 0; r + 1 < kTextRows; ++r)
      for (int c = 0; c < kTextColumns; ++c) f.At(r, c) = f.At(r + 1, c);
    TextLine(&f, kTextRows - 1, &random);
    frames.push_back(f);
  }
  return frames;
}

// Cells of random glyphs and colours; the share of the cells that change
// from one frame to the next (1 to 100 percent), over frames frames.
std::vector<Frame> RandomChanges(int percent, int frames) {
  Random random;
  Frame f;
  ClearFrame(&f, kTextColumns, kTextRows);
  auto randomCell = [&random] {
    Cell c;
    c.glyph = random.Next() % 3 == 0 ? U' ' : char32_t('!' + random.Next() % 94);
    c.fg = kTextColours[random.Next() % 16];
    c.bg = kTextColours[random.Next() % 8];
    return c;
  };
  for (Cell& c : f.cells) c = randomCell();
  std::vector<Frame> out{f};
  for (int i = 0; i < frames; ++i) {
    for (Cell& c : f.cells)
      if (int(random.Next() % 100) < percent) c = randomCell();
    out.push_back(f);
  }
  return out;
}

const char* DepthName(ColourDepth depth) {
  return depth == ColourDepth::TrueColour ? "24bit" : depth == ColourDepth::Cube256 ? "256" : "16";
}

// With BENCH_CAPTURE set to a folder, the bytes each writer sent are kept
// there, one file per run, for a look at what the difference is made of.
std::string CapturePath(const std::string& label, const char* writer, ColourDepth depth) {
  const char* folder = std::getenv("BENCH_CAPTURE");
  if (!folder || !*folder) return "";
  return Format("%s/%s-%s-%s.bytes", folder, label.c_str(), writer, DepthName(depth));
}

// The menu run's screens as the minimal curses program reads them
// (bench/curses_peer.cpp): 80x25 cells a screen, each as its glyph (4 bytes,
// little endian), its 256-colour foreground and background and its blink.
bool SaveCells(const std::string& path, const std::vector<Screen>& screens) {
  std::string bytes;
  for (const Screen& s : screens) {
    Frame f = Compose(s);
    for (const Cell& c : f.cells) {
      uint32_t g = uint32_t(c.glyph);
      bytes += {char(g), char(g >> 8), char(g >> 16), char(g >> 24)};
      bytes += char(ColourCode(ColourDepth::Cube256, c.fg));
      bytes += char(ColourCode(ColourDepth::Cube256, c.bg));
      bytes += char(c.blink);
    }
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

// Each run passes the title picture with a key and ends with Esc in the
// menu; then the made-up frames.
std::vector<Scenario> Scenarios() {
  std::vector<Scenario> list = {
      {"menu: 14 Downs and back up", "menu", "Space " + Repeat("Down", 14) + Repeat("Up", 14) + "Esc", {}},
      {"article paged to its end", "article", "Space Enter " + Repeat("PgDn", 8) + "Esc Esc", {}},
      {"the three pages",
       "pages",
       "Space " + Repeat("Down", 11) + "Enter " + Repeat("Space", 4) + Repeat("Down", 12) + "Enter Space " +
           Repeat("Down", 14) + "Enter Space Esc",
       {}},
      {"article scrolled line by line: 40 Downs, 40 Ups",
       "lines",
       "Space Enter " + Repeat("Down", 40) + Repeat("Up", 40) + "Esc Esc",
       {},
       0.8},
      {"a full screen of text scrolled a line at a time, 40 times", "scrolls", "", LineScrolls(40), 0.8},
      {"a full-screen change", "full", "", RandomChanges(100, 1)},
  };
  for (int percent : {1, 10, 50, 100})
    list.push_back({Format("random changes of %d%% of the cells, 20 frames", percent), Format("random%d", percent), "",
                    RandomChanges(percent, 20)});
  return list;
}

}  // namespace

//   bench_terminal ISSUE_FOLDER            the byte counts, as table rows
//   bench_terminal record ISSUE_FOLDER OUT the menu run's screens as cells, for the peer
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "record" && argc == 4) {
    std::vector<Screen> screens = RecordRun(argv[2], Scenarios()[0].keys);
    return !screens.empty() && SaveCells(argv[3], screens) ? 0 : 1;
  }
  if (argc < 2 || argc > 4) {
    std::fprintf(
        stderr,
        "usage: bench_terminal ISSUE_FOLDER [NOTCURSES_PEER [NOTCURSES_RELEASED_PEER]] | record ISSUE_FOLDER OUT\n");
    return 2;
  }
  std::string issue = argv[1];
  std::string peer = argc > 2 ? argv[2] : "", released = argc > 3 ? argv[3] : "";
  char folder[] = "/tmp/bench-terminal-XXXXXX";
  if (!peer.empty() && !mkdtemp(folder)) peer.clear();
  std::string framesPath = std::string(folder) + "/frames";
  int status = 0;
  const char* only = std::getenv("BENCH_ONLY");  // a scenario's label: that one alone
  for (const Scenario& scenario : Scenarios()) {
    if (only && *only && scenario.label != only) continue;
    std::vector<Frame> frames = scenario.frames;
    if (!scenario.keys.empty()) {
      std::vector<Screen> screens = RecordRun(issue, scenario.keys);
      if (screens.empty()) {
        status = 1;
        continue;
      }
      frames.reserve(frames.size() + screens.size());
      for (const Screen& s : screens) frames.push_back(Compose(s));
    }
    bool blinks = false;
    for (const Frame& f : frames)
      for (const Cell& c : f.cells) blinks = blinks || c.blink;
    for (ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Cube256, ColourDepth::Sixteen}) {
      TerminalAbilities abilities;
      abilities.colours = depth;
      abilities.synchronizedUpdate = true;
      std::string capture = CapturePath(scenario.label, "bcnews", depth);
      Output ours = ThreeRuns([&](bool first) { return OursThroughPty(frames, abilities, first ? capture : ""); });
      abilities.synchronizedUpdate = false;
      Output plain = OursThroughPty(frames, abilities, "");
      capture = CapturePath(scenario.label, "ncurses", depth);
      Output curses = ThreeRuns([&](bool first) { return CursesThroughPty(frames, depth, first ? capture : ""); });
      std::string what = Format("%s, %s", scenario.name.c_str(),
                                depth == ColourDepth::TrueColour ? "24-bit colour"
                                : depth == ColourDepth::Cube256  ? "256 colours"
                                                                 : "16 colours");
      std::string oursBytes = Format("%llu B in %d frames (%llu B without synchronized update)",
                                     (unsigned long long)ours.bytes, ours.frames, (unsigned long long)plain.bytes);
      double ratio = double(ours.bytes) / double(curses.bytes);
      std::string cursesCpu = curses.ok ? Format("%.1f us", curses.cpuUs) : "not run";
      if (curses.ok)
        ReportRow("Terminal bytes, " + what, oursBytes, "ncurses",
                  Format("%llu B in %d frames", (unsigned long long)curses.bytes, curses.frames), Format("%.2f", ratio),
                  scenario.goal < 1 ? Format("<= %.1f", scenario.goal) : "< 1",
                  scenario.goal < 1 ? ratio <= scenario.goal : ratio < 1);
      else
        ReportRow("Terminal bytes, " + what, oursBytes, "ncurses",
                  "not run: no direct-colour terminal description (xterm-direct, Debian's ncurses-term)", "-", "",
                  false);
      std::string oursCpu = Format("%.1f us", ours.cpuUs);
      if (peer.empty()) {
        ReportRow("Terminal CPU a frame, " + what, oursCpu, "ncurses", cursesCpu,
                  curses.ok ? Format("%.2f", ours.cpuUs / curses.cpuUs) : "-", "", false);
        continue;
      }
      Output nc, ncReleased;
      if (SavePeerFrames(framesPath, frames, depth)) {
        capture = CapturePath(scenario.label, "notcurses", depth);
        nc = ThreeRuns([&](bool first) { return PeerRun(peer, framesPath, frames.size(), first ? capture : ""); });
        if (!released.empty()) ncReleased = PeerRun(released, framesPath, frames.size(), "");
      }
      if (!nc.ok) {
        ReportRow("Terminal, " + what, "-", "notcurses", "the peer failed", "-", "", false);
        status = 1;
        continue;
      }
      std::string note = blinks ? "; it has no blink: blinking cells steady" : "";
      double bytesRatio = double(ours.bytes) / double(nc.bytes);
      ReportRow("Terminal bytes, " + what, oursBytes, "notcurses",
                Format("%llu B in %d frames (as released: %s)%s", (unsigned long long)nc.bytes, nc.frames,
                       ncReleased.ok ? Format("%llu B", (unsigned long long)ncReleased.bytes).c_str() : "not run",
                       note.c_str()),
                Format("%.2f", bytesRatio), "< 1", bytesRatio < 1);
      double cpuRatio = ours.cpuUs / nc.cpuUs;
      ReportRow("Terminal CPU a frame, " + what, oursCpu, "notcurses",
                Format("%.1f us (ncurses %s)", nc.cpuUs, cursesCpu.c_str()), Format("%.2f", cpuRatio), "<= 1",
                cpuRatio <= 1);
    }
  }
  if (!peer.empty()) {
    unlink(framesPath.c_str());
    rmdir(folder);
  }
  return status;
}
