// Terminal output: the bytes that the project's frame writer and a curses
// library send to a pseudo-terminal for the same sequence of screens.
//
// The screens come from scripted runs of the program (bench/screens.h).
// Both writers are then handed the same
// 80x25 frames, in the same colours, one after the other, and the bytes that
// reach the other end of the pseudo-terminal are counted from the first
// frame to the last: start-up and closing sequences are left out for both.
//   bench_terminal ISSUE_FOLDER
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
#include "bench/report.h"
#include "bench/screens.h"
#include "platform/pc.h"
#include "platform/terminal/abilities.h"
#include "platform/terminal/frame.h"
#include "platform/terminal/writer.h"

namespace {

struct Output {
  uint64_t bytes = 0;  // from the first frame's first byte to the last frame's last
  int frames = 0;      // frames that wrote anything
};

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
  for (const Frame& next : frames) {
    FindChanges(last, next, &changes);
    std::string out;
    WriteFrame(last, next, changes, abilities, &state, &out);
    if (!out.empty()) ++o.frames;
    pty.Write(out);
    last = next;
  }
  o.bytes = pty.Settle() - before;
  return o;
}

// A colour code as the curses library numbers colours: the sixteen ANSI
// colours for the sixteen-colour depth, the 256-colour index as it is.
int CursesColour(ColourDepth depth, int code) {
  if (depth == ColourDepth::Cube256) return code;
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
  SCREEN* screen = newterm("xterm-256color", out, in);
  if (!screen) return {};
  set_term(screen);
  SetUpCurses();
  refresh();  // the library's own start-up: not counted
  Output o;
  uint64_t before = pty.Settle();
  CursesPainter painter(depth);
  for (const Frame& f : frames) {
    painter.Paint(f);
    uint64_t seen = pty.Settle(0);
    wnoutrefresh(stdscr);
    doupdate();
    if (pty.Settle(5) != seen) ++o.frames;
  }
  o.bytes = pty.Settle() - before;
  endwin();
  delscreen(screen);
  std::fclose(out);
  std::fclose(in);
  return o;
}

std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key + " ";
  return s;
}

struct Scenario {
  const char* name;   // for the table
  const char* label;  // for the capture files' names
  std::string keys;
};

// With BENCH_CAPTURE set to a folder, the bytes each writer sent are kept
// there, one file per run, for a look at what the difference is made of.
std::string CapturePath(const char* label, const char* writer, ColourDepth depth) {
  const char* folder = std::getenv("BENCH_CAPTURE");
  if (!folder || !*folder) return "";
  return Format("%s/%s-%s-%s.bytes", folder, label, writer, depth == ColourDepth::Cube256 ? "256" : "16");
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

// Each run passes the title picture with a key and ends with Esc in the menu.
std::vector<Scenario> Scenarios() {
  return {
      {"menu: 14 Downs and back up", "menu", "Space " + Repeat("Down", 14) + Repeat("Up", 14) + "Esc"},
      {"article paged to its end", "article", "Space Enter " + Repeat("PgDn", 8) + "Esc Esc"},
      {"the three pages", "pages", "Space " + Repeat("Down", 11) + "Enter " + Repeat("Space", 4) + Repeat("Down", 12) +
                                       "Enter Space " + Repeat("Down", 14) + "Enter Space Esc"},
  };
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_terminal ISSUE_FOLDER | record ISSUE_FOLDER OUT\n");
    return 2;
  }
  std::string issue = argv[1];
  int status = 0;
  for (const Scenario& scenario : Scenarios()) {
    std::vector<Screen> screens = RecordRun(issue, scenario.keys);
    if (screens.empty()) {
      status = 1;
      continue;
    }
    std::vector<Frame> frames;
    for (const Screen& s : screens) frames.push_back(Compose(s));
    for (ColourDepth depth : {ColourDepth::Cube256, ColourDepth::Sixteen}) {
      TerminalAbilities abilities;
      abilities.colours = depth;
      abilities.synchronizedUpdate = true;
      Output ours = OursThroughPty(frames, abilities, CapturePath(scenario.label, "bcnews", depth));
      abilities.synchronizedUpdate = false;
      Output plain = OursThroughPty(frames, abilities, "");
      Output curses = CursesThroughPty(frames, depth, CapturePath(scenario.label, "ncurses", depth));
      std::string measure = Format("Terminal bytes, %s, %s", scenario.name,
                                   depth == ColourDepth::Cube256 ? "256 colours" : "16 colours");
      double ratio = double(ours.bytes) / double(curses.bytes);
      ReportRow(measure, Format("%llu B in %d frames (%llu B without synchronized update)",
                                (unsigned long long)ours.bytes, ours.frames, (unsigned long long)plain.bytes),
                "ncurses", Format("%llu B in %d frames", (unsigned long long)curses.bytes, curses.frames),
                Format("%.2f", ratio), "< 1", ratio < 1);
    }
  }
  return status;
}
