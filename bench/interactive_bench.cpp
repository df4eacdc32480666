// The real program in a pseudo-terminal: the time from start to its first
// frame, from a key to the end of the frame that shows it, and the CPU time
// it uses while it waits.
//   bench_interactive BCNEWS ISSUE_FOLDER [PEER FRAMES]
// With a peer (the curses reference program and the screens it is to show),
// the peer is measured alike: started, shown keys, left waiting.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/report.h"
#include "bench/session.h"
#include "bench/timing.h"

namespace {

constexpr int64_t kSecond = 1000000000;
const char kTerm[] = "xterm-256color";
const std::string kDown = "\x1b[B", kUp = "\x1b[A", kEnter = "\r", kEsc = "\x1b";

struct Program {
  std::string path, folder;
  std::vector<std::string> arguments;
};

bool StartProgram(Session& s, const Program& p) {
  std::string error;
  if (!s.Start(p.path, p.folder, kTerm, &error, p.arguments)) {
    std::fprintf(stderr, "bench_interactive: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Seconds from the start to the end of the first frame, over several starts.
std::vector<double> StartUp(const Program& p, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    Session s;
    if (!StartProgram(s, p)) break;
    int64_t end = s.FrameEndAfter(s.started(), s.started() + 5 * kSecond);
    if (end > 0) times.push_back((end - s.started()) * 1e-9);
    s.Stop();
  }
  return times;
}

// Seconds from each key to the end of the frame it brought, the menu's Down
// and Up in turn: fourteen down, fourteen up.
std::vector<double> KeyToScreen(Session& s, int keys) {
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    const std::string& key = (i / 14) % 2 == 0 ? kDown : kUp;
    int64_t sent = MonotonicNs();
    s.Type(key);
    int64_t end = s.FrameEndAfter(sent, sent + kSecond);
    if (end < 0) break;
    times.push_back((end - sent) * 1e-9);
    s.WaitQuiet(3);
  }
  return times;
}

// The share of one core used over the seconds given, waiting untouched.
double IdleShare(Session& s, int seconds) {
  int64_t cpu0 = s.CpuTime(), t0 = MonotonicNs();
  sleep(unsigned(seconds));
  int64_t cpu1 = s.CpuTime(), t1 = MonotonicNs();
  return double(cpu1 - cpu0) / double(t1 - t0);
}

std::string Milliseconds(const std::vector<double>& t) {
  return Format("median %.3f ms, p99 %.3f ms", Median(t) * 1e3, Quantile(t, 0.99) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: bench_interactive BCNEWS ISSUE_FOLDER [PEER FRAMES]\n");
    return 2;
  }
  Program ours{argv[1], argv[2], {}};
  bool havePeer = argc == 5;
  Program peer{havePeer ? argv[3] : "", argv[2], {"peer", havePeer ? argv[4] : ""}};

  // Start-up: exec to the end of the title picture's frame.
  std::vector<double> start = StartUp(ours, 21);
  std::vector<double> peerStart = havePeer ? StartUp(peer, 21) : std::vector<double>();
  if (start.empty()) return 1;
  if (havePeer && !peerStart.empty())
    ReportRow("Start-up, exec to the first frame (title picture)", Format("median %.2f ms", Median(start) * 1e3),
              "ncurses program", Format("median %.2f ms", Median(peerStart) * 1e3),
              Format("%.2f", Median(start) / Median(peerStart)), "", true);
  else
    ReportRow("Start-up, exec to the first frame (title picture)", Format("median %.2f ms", Median(start) * 1e3),
              "-", "-", "-", "", true);

  // Key to screen at the menu, then the idle cost in three places.
  Session s;
  if (!StartProgram(s, ours)) return 1;
  s.FrameEndAfter(s.started(), s.started() + 5 * kSecond);
  s.Type(" ");  // past the title picture
  s.WaitQuiet(300);
  std::vector<double> keys = KeyToScreen(s, 420);
  std::vector<double> peerKeys;
  if (havePeer) {
    Session p;
    if (StartProgram(p, peer)) {
      p.FrameEndAfter(p.started(), p.started() + 5 * kSecond);
      p.WaitQuiet(100);
      peerKeys = KeyToScreen(p, 420);
    }
  }
  if (keys.empty()) return 1;
  double p99 = Quantile(keys, 0.99);
  ReportRow(Format("Key to screen, menu Down/Up (%zu keys)", keys.size()), Milliseconds(keys),
            peerKeys.empty() ? "-" : "ncurses program", peerKeys.empty() ? "-" : Milliseconds(peerKeys),
            peerKeys.empty() ? "-" : Format("%.2f", p99 / Quantile(peerKeys, 0.99)), "p99 < 2 ms", p99 < 2e-3);

  // Idle: the menu (back on its first topic), an article, the windows page.
  for (int i = 0; i < 14; ++i) {
    s.Type(kUp);
    s.WaitQuiet(3);
  }
  s.WaitQuiet(200);
  constexpr int kIdleSeconds = 10;
  double menu = IdleShare(s, kIdleSeconds);
  s.Type(kEnter);
  s.WaitQuiet(500);
  double article = IdleShare(s, kIdleSeconds);
  s.Type(kEsc);
  s.WaitQuiet(500);
  for (int i = 0; i < 11; ++i) {
    s.Type(kDown);
    s.WaitQuiet(3);
  }
  s.Type(kEnter);
  s.WaitQuiet(1000);
  double page = IdleShare(s, kIdleSeconds);
  s.Stop();
  const char* where[] = {"the menu", "an article", "the windows page"};
  double shares[] = {menu, article, page};
  for (int i = 0; i < 3; ++i)
    ReportRow(Format("Idle CPU over %d s at %s, terminal", kIdleSeconds, where[i]),
              Format("%.3f%% of a core", shares[i] * 100), "-", "-", "-", "< 0.5%", shares[i] < 0.005);
  return 0;
}
