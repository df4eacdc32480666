// The articles that cost the most to show, beside an ordinary one, in the
// real program in a pseudo-terminal: an article of bell characters and one of
// form feeds (40 lines of 25,000 each and the line's number, a megabyte, as
// much as the string memory holds), each the first topic of a copy of the
// issue. For each: the time from each Down to the end of the frame it
// brought, and the bytes written and the bells among them a key (the opening
// and the Downs).
//   bench_articles BCNEWS ISSUE_FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/report.h"
#include "bench/session.h"
#include "bench/timing.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kSecond = 1000000000;
constexpr int kLines = 40, kLineLength = 25000, kDowns = 20;
const std::string kDown = "\x1b[B";

struct Cost {
  bool ok = false;
  std::vector<double> downs;                // seconds from each Down to the end of its frame
  double bytesPerKey = 0, bellsPerKey = 0;  // over the opening and the Downs
};

// The first topic's article replaced by lines of the byte (0: as it is).
Cost Measure(const std::string& program, const std::string& issue, char fill) {
  Cost cost;
  fs::path folder = fs::temp_directory_path() / ("bench-articles-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& e : fs::directory_iterator(issue)) fs::copy_file(e.path(), folder / e.path().filename());
  if (fill != 0) {
    std::ofstream out(folder / "array.txt", std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kLines; ++i) out << std::string(kLineLength, fill) << "line " << i + 1 << "\r\n";
  }
  {
    Session s;
    std::string error;
    if (!s.Start(program, folder.string(), "xterm-256color", &error)) {
      std::fprintf(stderr, "bench_articles: %s\n", error.c_str());
    } else {
      s.FrameEndAfter(s.started(), s.started() + 5 * kSecond);
      s.Type(" ");  // past the title picture, to the menu on its first topic
      s.WaitQuiet(300);
      int64_t bytes0 = s.OutputBytes(), bells0 = s.Bells();
      int64_t sent = MonotonicNs();
      s.Type("\r");
      int64_t end = s.FrameEndAfter(sent, sent + 60 * kSecond);
      s.WaitQuiet(100);
      for (int i = 0; end > 0 && i < kDowns; ++i) {
        int64_t down = MonotonicNs();
        s.Type(kDown);
        int64_t shown = s.FrameEndAfter(down, down + 60 * kSecond);
        if (shown < 0) break;
        cost.downs.push_back((shown - down) * 1e-9);
        s.WaitQuiet(3);
      }
      s.WaitQuiet(100);
      cost.ok = end > 0 && int(cost.downs.size()) == kDowns;
      cost.bytesPerKey = double(s.OutputBytes() - bytes0) / (kDowns + 1);
      cost.bellsPerKey = double(s.Bells() - bells0) / (kDowns + 1);
      s.Stop();
    }
  }
  fs::remove_all(folder);
  return cost;
}

std::string Shown(const Cost& c) {
  return Format("Down median %.3f ms; %.0f B and %.1f bells a key", Median(c.downs) * 1e3, c.bytesPerKey,
                c.bellsPerKey);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_articles BCNEWS ISSUE_FOLDER\n");
    return 2;
  }
  std::string program = fs::absolute(argv[1]).string(), issue = argv[2];
  Cost ordinary = Measure(program, issue, 0);
  if (!ordinary.ok) return 1;
  struct Kind {
    char fill;
    const char* name;
  } kinds[] = {{'\x0c', "form feeds"}, {'\x07', "bell characters"}};
  for (const Kind& k : kinds) {
    Cost c = Measure(program, issue, k.fill);
    if (!c.ok) {
      ReportRow(Format("Article of %s (%d lines of %d), open and %d Downs", k.name, kLines, kLineLength, kDowns),
                "no frame within 60 s", "-", "-", "-", "", false);
      continue;
    }
    // Form feeds: a redraw as fast as an ordinary article's. Bells: one a
    // frame at most (their time is the time to read 450,000 bytes a redraw).
    double ratio = Median(c.downs) / Median(ordinary.downs);
    bool bells = k.fill == '\x07';
    ReportRow(Format("Article of %s (%d lines of %d), open and %d Downs", k.name, kLines, kLineLength, kDowns),
              Shown(c), "the first article as it is", Shown(ordinary), Format("%.2f", ratio),
              bells ? "<= 1 bell a key" : "Down <= 2x", bells ? c.bellsPerKey <= 1 : ratio <= 2);
  }
  return 0;
}
