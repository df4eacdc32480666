// The third peer of the terminal output benchmark: a terminal-rendering
// library, given the same frames as the project's writer and the curses
// library, on a pseudo-terminal of its own that answers its start-up
// queries. It paints the changed cells of each frame into its standard
// plane and renders once a frame; the bytes after its start-up are counted
// and the CPU time of the render measured (in the thread that renders).
//   bench_notcurses_peer FRAMES
// FRAMES (written by bench_terminal): four 32-bit words, width, height,
// frame count and depth (0 24-bit, 1 256 colours, 2 sixteen), then each
// frame's cells row after row as four 32-bit words: glyph, foreground and
// background (0xRRGGBB, or a palette index) and blink. Prints one line:
//   bytes frames cpu_ns
// The library has no blink attribute: blinking cells show steady.
#include <notcurses/notcurses.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

struct Frames {
  uint32_t width = 0, height = 0, count = 0, depth = 0;
  std::vector<uint32_t> words;  // count * width * height * 4
};

bool Load(const char* path, Frames* f) {
  FILE* in = std::fopen(path, "rb");
  if (!in) return false;
  uint32_t header[4];
  bool ok = std::fread(header, sizeof header, 1, in) == 1;
  if (ok) {
    f->width = header[0], f->height = header[1], f->count = header[2], f->depth = header[3];
    f->words.resize(size_t(f->count) * f->width * f->height * 4);
    ok = std::fread(f->words.data(), 4, f->words.size(), in) == f->words.size();
  }
  std::fclose(in);
  return ok;
}

int64_t ThreadCpuNs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// In the child, on the pseudo-terminal: start-up, then the frames. Reports
// "S" once started (its output drained) and "E cpu_ns" at the end on report.
int RunPeer(const Frames& f, int report) {
  std::setlocale(LC_ALL, "C.UTF-8");  // its own is not set (NCOPTION_INHIBIT_SETLOCALE): UTF-8, as the others write
  notcurses_options options{};
  options.termtype = "xterm-256color";
  options.flags = NCOPTION_SUPPRESS_BANNERS | NCOPTION_INHIBIT_SETLOCALE | NCOPTION_NO_QUIT_SIGHANDLERS |
                  NCOPTION_NO_WINCH_SIGHANDLER;
  notcurses* nc = notcurses_core_init(&options, stdout);
  if (!nc) return 1;
  ncplane* plane = notcurses_stdplane(nc);
  notcurses_render(nc);
  std::fflush(stdout);
  tcdrain(1);
  if (write(report, "S", 1) != 1) return 1;
  usleep(50000);  // the counter settles on the start-up's bytes
  size_t cells = size_t(f.width) * f.height;
  int64_t cpu = 0;
  for (uint32_t n = 0; n < f.count; ++n) {
    const uint32_t* frame = f.words.data() + n * cells * 4;
    const uint32_t* last = n > 0 ? frame - cells * 4 : nullptr;
    for (size_t i = 0; i < cells; ++i) {
      const uint32_t* c = frame + i * 4;
      if (last && std::memcmp(c, last + i * 4, 16) == 0) continue;
      uint64_t channels = 0;
      if (f.depth == 0) {
        ncchannels_set_fg_rgb(&channels, c[1]);
        ncchannels_set_bg_rgb(&channels, c[2]);
      } else {
        ncchannels_set_fg_palindex(&channels, c[1]);
        ncchannels_set_bg_palindex(&channels, c[2]);
      }
      ncplane_set_channels(plane, channels);
      ncplane_putwc_yx(plane, int(i / f.width), int(i % f.width), wchar_t(c[0]));
    }
    int64_t start = ThreadCpuNs();  // the render alone: painting the plane is the caller's composing
    notcurses_render(nc);
    cpu += ThreadCpuNs() - start;
  }
  std::fflush(stdout);
  tcdrain(1);
  char line[64];
  int length = std::snprintf(line, sizeof line, "E %lld\n", (long long)cpu);
  if (write(report, line, size_t(length)) != length) return 1;
  usleep(50000);
  notcurses_stop(nc);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Frames f;
  if (argc != 2 || !Load(argv[1], &f)) {
    std::fprintf(stderr, "usage: bench_notcurses_peer FRAMES\n");
    return 2;
  }
  winsize size{};
  size.ws_col = uint16_t(f.width);
  size.ws_row = uint16_t(f.height);
  int master = -1, slave = -1, pipe_[2];
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || pipe(pipe_) != 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    close(master);
    close(pipe_[0]);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    close(slave);
    // The library sends 24-bit colour only where the environment says the
    // terminal takes it; else it takes the nearest of the 256.
    if (f.depth == 0) setenv("COLORTERM", "truecolor", 1);
    else unsetenv("COLORTERM");
    _exit(RunPeer(f, pipe_[1]));
  }
  close(slave);
  close(pipe_[1]);
  // The terminal's side: counts, and answers the cursor and device queries.
  uint64_t bytes = 0, started = 0, ended = 0;
  std::string tail, report;
  bool isStarted = false, isEnded = false, open = true;
  // With BENCH_CAPTURE_FILE naming a file, the bytes counted go there too.
  const char* capturePath = std::getenv("BENCH_CAPTURE_FILE");
  FILE* capture = capturePath && *capturePath ? std::fopen(capturePath, "wb") : nullptr;
  // Reads what has come within the time; false when nothing came.
  auto readMaster = [&](int milliseconds) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0 || !(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR)) open = false;
      return false;
    }
    char buf[65536];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      if (errno != EINTR && errno != EAGAIN) open = false;
      return false;
    }
    bytes += uint64_t(n);
    if (capture && isStarted && !isEnded) std::fwrite(buf, 1, size_t(n), capture);
    tail.append(buf, size_t(n));
    for (size_t at; (at = tail.find("\x1b[6n")) != std::string::npos;) {
      tail.erase(0, at + 4);
      if (write(master, "\x1b[1;1R", 6) != 6) open = false;
    }
    for (size_t at; (at = tail.find("\x1b[c")) != std::string::npos;) {
      tail.erase(0, at + 3);
      if (write(master, "\x1b[?62;22c", 9) != 9) open = false;
    }
    if (tail.size() > 8) tail.erase(0, tail.size() - 8);
    return true;
  };
  while (open && !isEnded) {
    pollfd p{pipe_[0], POLLIN, 0};
    readMaster(0);
    if (poll(&p, 1, 5) <= 0) continue;
    char buf[64];
    ssize_t n = read(pipe_[0], buf, sizeof buf);
    if (n <= 0) break;
    report.append(buf, size_t(n));
    while (readMaster(20)) {
    }  // what was written before the report, read whole
    if (!isStarted && report.find('S') != std::string::npos) isStarted = true, started = bytes;
    if (!isEnded && report.find('\n') != std::string::npos) isEnded = true, ended = bytes;
  }
  while (open && readMaster(100)) {
  }  // the library's closing, not counted
  if (capture) std::fclose(capture);
  int status = 0;
  waitpid(child, &status, 0);
  size_t e = report.find('E');
  if (!isEnded || e == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  std::printf("%llu %u %s", (unsigned long long)(ended - started), f.count, report.c_str() + e + 2);
  return 0;
}
