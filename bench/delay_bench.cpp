// Timing: the real length of Delay(n) against its nominal length (n units of
// a forty-fourth of a timer tick), and of the windows page's first window
// growing open, on the terminal front-end's clock and its way of pausing.
// The front-end needs a terminal, so the measuring runs in a pseudo-terminal
// of its own: bench_delay starts itself there and prints what it measured.
//   bench_delay
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/report.h"
#include "bench/session.h"
#include "bench/timing.h"
#include "platform/pc.h"
#include "frontends/terminal/terminal.h"
#include "screen/delay.h"
#include "screen/windows.h"

namespace {

constexpr double kUnitNs = 1e9 / (44.0 * kTicksPerSecond);  // one delay unit, ~1.248 ms
constexpr double kGoal = 0.02;                              // within 2% of nominal
constexpr int kRounds = 40;

struct Wait {
  double seconds;  // clock time the wait took
  double cpu;      // CPU time this process used meanwhile, seconds
};

std::string Row(const std::string& measure, const std::vector<Wait>& waits, double nominalSeconds) {
  std::vector<double> lengths, shares;
  for (const Wait& w : waits) {
    lengths.push_back(w.seconds);
    shares.push_back(w.cpu / w.seconds);
  }
  double median = Median(lengths), ratio = median / nominalSeconds;
  double share = Median(shares);
  bool met = ratio >= 1 - kGoal && ratio <= 1 + kGoal && share < 0.1;
  return Format(
      "ROW|%s|median %.3f ms (max %.3f), CPU %.1f%% of the wait|nominal|%.3f ms|%.3f|within 2%%, no spinning|%s\n",
      measure.c_str(), median * 1e3, Quantile(lengths, 1.0) * 1e3, share * 100, nominalSeconds * 1e3, ratio,
      met ? "met" : "NOT MET");
}

// In the pseudo-terminal: the terminal front-end attached, the measures
// written to the file.
int Measure(const std::string& outPath) {
  std::string error;
  std::unique_ptr<FrontEnd> frontEnd = CreateTerminalFrontEnd(TerminalOptions(), &error);
  if (!frontEnd) {
    std::fprintf(stderr, "bench_delay: %s\n", error.c_str());
    return 1;
  }
  PcAttachFrontEnd(frontEnd.get());
  PcReset();
  std::string report;
  Delay(1);  // the calibration, as the first window's opening does it
  for (uint16_t n : {1, 5, 10, 20, 44}) {
    std::vector<Wait> waits;
    for (int i = 0; i < kRounds; ++i) {
      int64_t t0 = MonotonicNs(), c0 = ProcessCpuNs();
      Delay(n);
      int64_t t1 = MonotonicNs(), c1 = ProcessCpuNs();
      waits.push_back({(t1 - t0) * 1e-9, (c1 - c0) * 1e-9});
    }
    report += Row(Format("Delay(%u)", n), waits, n * kUnitNs * 1e-9);
  }
  // The windows page's first window: a Delay(1), then twelve steps of 10.
  std::vector<Wait> waits;
  for (int i = 0; i < kRounds / 4; ++i) {
    int64_t t0 = MonotonicNs(), c0 = ProcessCpuNs();
    OpenWindow(5, 7, 15, 70, 20, 8, 2, 10);
    int64_t t1 = MonotonicNs(), c1 = ProcessCpuNs();
    CloseWindow(0);
    waits.push_back({(t1 - t0) * 1e-9, (c1 - c0) * 1e-9});
  }
  report += Row("Windows page's first window growing open (121 units)", waits, 121 * kUnitNs * 1e-9);
  frontEnd->Close();
  PcAttachFrontEnd(nullptr);
  std::ofstream(outPath) << report;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "measure") return Measure(argv[2]);
  char path[] = "/tmp/bench-delay-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  Session s;
  std::string error;
  if (!s.Start("/proc/self/exe", ".", "xterm-256color", &error, {"measure", path})) {
    std::fprintf(stderr, "bench_delay: %s\n", error.c_str());
    return 1;
  }
  int status = s.Wait();
  std::ifstream in(path);
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    std::printf("%s\n", line.c_str());
    any = true;
  }
  unlink(path);
  return status == 0 && any ? 0 : 1;
}
