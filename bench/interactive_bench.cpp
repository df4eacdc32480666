// The real program in a pseudo-terminal: the time from start to its first
// frame, from a key to the end of the frame that shows it, the CPU time and
// wake-ups while it waits, and its peak resident memory.
//   bench_interactive BCNEWS ISSUE_FOLDER [PEER FRAMES FLOOR]
// With a peer (the minimal curses program and the screens it is to show)
// the peer is measured alike, started and shown keys; the floor is a
// program that only writes one byte, the cost of exec itself.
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

// The share of one core used and the wake-ups per second over the seconds
// given, waiting untouched.
struct Idle {
  double share = 0, wakeups = 0;
};

Idle IdleCost(Session& s, int seconds) {
  int64_t cpu0 = s.CpuTime(), runs0 = s.Runs(), t0 = MonotonicNs();
  sleep(unsigned(seconds));
  int64_t cpu1 = s.CpuTime(), runs1 = s.Runs(), t1 = MonotonicNs();
  return {double(cpu1 - cpu0) / double(t1 - t0), double(runs1 - runs0) / (double(t1 - t0) * 1e-9)};
}

// Seconds from the start to the first byte of output, over several starts.
std::vector<double> FirstByte(const Program& p, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    Session s;
    if (!StartProgram(s, p)) break;
    int64_t first = s.FirstOutput(s.started() + 5 * kSecond);
    if (first > 0) times.push_back((first - s.started()) * 1e-9);
    s.Wait();
  }
  return times;
}

std::string Mebibytes(int64_t bytes) { return Format("%.2f MiB", double(bytes) / (1024.0 * 1024.0)); }

std::string Milliseconds(const std::vector<double>& t) {
  return Format("median %.3f ms, p99 %.3f ms", Median(t) * 1e3, Quantile(t, 0.99) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) {
    std::fprintf(stderr, "usage: bench_interactive BCNEWS ISSUE_FOLDER [PEER FRAMES FLOOR]\n");
    return 2;
  }
  Program ours{argv[1], argv[2], {}};
  bool havePeer = argc == 6;
  Program peer{havePeer ? argv[3] : "", argv[2], {havePeer ? argv[4] : ""}};
  Program floor{havePeer ? argv[5] : "", argv[2], {}};

  // Start-up: exec to the end of the title picture's frame, beside exec
  // itself (a program that writes one byte).
  std::vector<double> start = StartUp(ours, 41);
  if (start.empty()) return 1;
  std::string ourStart = Format("median %.2f ms", Median(start) * 1e3);
  if (havePeer) {
    std::vector<double> peerStart = StartUp(peer, 41), exec = FirstByte(floor, 41);
    if (!peerStart.empty() && !exec.empty()) {
      double e = Median(exec), o = Median(start), p = Median(peerStart);
      ReportRow("Start-up, exec to the end of the first frame (title picture)",
                Format("median %.2f ms (%.2f ms above exec)", o * 1e3, (o - e) * 1e3), "minimal ncurses program",
                Format("median %.2f ms (%.2f ms above exec)", p * 1e3, (p - e) * 1e3), Format("%.2f", o / p), "<= 1",
                o <= p);
      ReportRow("Start-up of a program that only writes one byte (the cost of exec)", Format("median %.2f ms", e * 1e3),
                "-", "-", "-", "", true);
    }
  } else {
    ReportRow("Start-up, exec to the end of the first frame (title picture)", ourStart, "-", "-", "-", "", true);
  }

  // Key to screen at the menu, then the idle cost in three places.
  Session s;
  if (!StartProgram(s, ours)) return 1;
  s.FrameEndAfter(s.started(), s.started() + 5 * kSecond);
  s.Type(" ");  // past the title picture
  s.WaitQuiet(300);
  std::vector<double> keys = KeyToScreen(s, 420);
  std::vector<double> peerKeys;
  int64_t peerPeak = -1;
  if (havePeer) {
    Session p;
    if (StartProgram(p, peer)) {
      p.FrameEndAfter(p.started(), p.started() + 5 * kSecond);
      p.WaitQuiet(100);
      peerKeys = KeyToScreen(p, 420);
      peerPeak = p.PeakResident();
    }
  }
  if (keys.empty()) return 1;
  double p99 = Quantile(keys, 0.99);
  ReportRow(Format("Key to screen, menu Down/Up (%zu keys)", keys.size()), Milliseconds(keys),
            peerKeys.empty() ? "-" : "minimal ncurses program", peerKeys.empty() ? "-" : Milliseconds(peerKeys),
            peerKeys.empty() ? "-" : Format("%.2f", p99 / Quantile(peerKeys, 0.99)), "p99 < 2 ms", p99 < 2e-3);

  // Idle: the menu (back on its first topic), an article, the windows page.
  for (int i = 0; i < 14; ++i) {
    s.Type(kUp);
    s.WaitQuiet(3);
  }
  s.WaitQuiet(200);
  constexpr int kIdleSeconds = 10;
  Idle menu = IdleCost(s, kIdleSeconds);
  s.Type(kEnter);
  s.WaitQuiet(500);
  Idle article = IdleCost(s, kIdleSeconds);
  s.Type(kEsc);
  s.WaitQuiet(500);
  for (int i = 0; i < 11; ++i) {
    s.Type(kDown);
    s.WaitQuiet(3);
  }
  s.Type(kEnter);
  s.WaitQuiet(1000);
  Idle page = IdleCost(s, kIdleSeconds);
  int64_t peak = s.PeakResident();
  s.Stop();
  const char* where[] = {"the menu", "an article", "the windows page"};
  Idle costs[] = {menu, article, page};
  for (int i = 0; i < 3; ++i) {
    bool none = costs[i].share < 0.000005 && costs[i].wakeups == 0;
    ReportRow(Format("Idle over %d s at %s, terminal", kIdleSeconds, where[i]),
              Format("%.3f%% of a core, %.1f wake-ups/s", costs[i].share * 100, costs[i].wakeups), "-", "-", "-",
              "0.000%, no wake-ups", none);
  }
  constexpr int64_t kPeakGoal = 3 * 1024 * 1024;
  ReportRow("Peak resident memory, the whole terminal session", Mebibytes(peak),
            peerPeak > 0 ? "minimal ncurses program" : "-", peerPeak > 0 ? Mebibytes(peerPeak) : "-",
            peerPeak > 0 ? Format("%.2f", double(peak) / double(peerPeak)) : "-", "<= 3 MiB",
            peak > 0 && peak <= kPeakGoal);
  return 0;
}
