// Taking and giving back the terminal, and the signals that may end, stop or
// resize the program. Everything a signal handler touches is a plain static
// record, and the handlers call only write, tcsetattr, sigaction, sigprocmask
// and raise, which are safe there.
#include "frontends/terminal/tty.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <string>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "frontends/shared/clock.h"

namespace {

constexpr size_t kRestoreBytes = 512;                             // room for every mode's off bytes
constexpr int64_t kDrainWait = 200 * kNanosecondsPerMillisecond;  // to wait for the cursor report at the end

// Signals whose default action ends the program (the real-time ones too, in
// InstallHandlers): the terminal is put back, then the signal takes its
// course (the handler that was there before, usually the default). SIGPIPE is
// ignored instead: a write to a terminal gone away fails and ends the program.
constexpr int kEndSignals[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                               SIGFPE,    SIGILL,  SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGXCPU,
                               SIGVTALRM, SIGXFSZ, SIGSYS,  SIGTRAP, SIGPWR,  SIGIO,   SIGSTKFLT};
// The faults a program cannot go on after: handled even when found ignored.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Signals with news for the waits, and the stop.
constexpr int kNewsSignals[] = {SIGWINCH, SIGCONT};

struct TtyState {
  int inFd = -1, outFd = -1;            // the terminal's input and output
  int writeFd = -1;                     // where the output is written: outFd's terminal opened anew, not blocking
  volatile sig_atomic_t cutShort = 0;   // 1 while a write is under way, and after one left unfinished
  termios saved{};                      // the settings found at the start
  termios raw{};                        // the settings while the program runs
  volatile sig_atomic_t taken = 0;      // 1 from TakeTerminal to ReleaseTerminal
  volatile sig_atomic_t restored = 0;   // 1 while the terminal is given back (at a stop, or at the end)
  volatile sig_atomic_t news = 0;       // SignalNews bits not yet taken
  int wake[2] = {-1, -1};               // the self-pipe: handlers write, the waits poll
  char restore[2][kRestoreBytes] = {};  // the off bytes, newest mode first; two copies
  size_t restoreLength[2] = {0, 0};     // bytes used in each copy
  volatile sig_atomic_t current = 0;    // the copy that the handlers read: 0 or 1
  volatile sig_atomic_t inUpdate = 0;   // 1 while a frame's synchronized update is being written
  std::string setup;                    // every mode's on bytes, in order, for a retake
  struct sigaction before[NSIG] = {};   // the actions found for the signals handled
  bool handled[NSIG] = {};              // which signals have our handler
};

TtyState& Tty() {
  static TtyState state;
  return state;
}

// Writes what the terminal takes now: on a descriptor that does not block,
// what it cannot take is dropped, so that a handler never waits.
void WriteRaw(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= size_t(n);
  }
}

// The terminal given back; safe in a signal handler. CAN first, so that the
// terminal drops a sequence that an interrupted frame left unfinished.
void RestoreNow() {
  TtyState& t = Tty();
  if (!t.taken || t.restored) return;
  t.restored = 1;
  int c = t.current;
  WriteRaw(t.writeFd, "\x18", 1);
  if (t.inUpdate) WriteRaw(t.writeFd, "\x1b[?2026l", 8);
  WriteRaw(t.writeFd, t.restore[c], t.restoreLength[c]);
  tcsetattr(t.inFd, TCSANOW, &t.saved);
}

void Wake(int bits) {
  int saved = errno;
  TtyState& t = Tty();
  t.news = t.news | bits;
  if (t.wake[1] >= 0) {
    ssize_t ignored = write(t.wake[1], "!", 1);  // a full pipe wakes the waits already
    (void)ignored;
  }
  errno = saved;
}

void OnEnd(int sig) {
  RestoreNow();
  sigaction(sig, &Tty().before[sig], nullptr);  // the signal's own course
  raise(sig);                                   // delivered when this handler returns
}

void OnNews(int sig) { Wake(sig == SIGWINCH ? kResized : kContinued); }

void OnStop(int) {
  int saved = errno;
  RestoreNow();
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  errno = saved;
  Wake(kContinued);
}

void Handle(int sig, void (*handler)(int), int flags, bool keepIgnored) {
  TtyState& t = Tty();
  struct sigaction a {};
  sigaction(sig, nullptr, &t.before[sig]);
  if (keepIgnored && t.before[sig].sa_handler == SIG_IGN) return;  // nohup and the like
  a.sa_handler = handler;
  a.sa_flags = flags;
  sigemptyset(&a.sa_mask);
  sigaction(sig, &a, nullptr);
  t.handled[sig] = true;
}

bool IsFault(int sig) {
  for (int fault : kFaultSignals)
    if (sig == fault) return true;
  return false;
}

void InstallHandlers() {
  for (int sig : kEndSignals) Handle(sig, OnEnd, 0, !IsFault(sig));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnEnd, 0, true);
  for (int sig : kNewsSignals) Handle(sig, OnNews, SA_RESTART, false);
  Handle(SIGTSTP, OnStop, SA_RESTART, true);
  Handle(SIGPIPE, SIG_IGN, 0, false);
}

void RemoveHandlers() {
  TtyState& t = Tty();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!t.handled[sig]) continue;
    sigaction(sig, &t.before[sig], nullptr);
    t.handled[sig] = false;
  }
}

termios RawSettings(const termios& saved) {
  termios r = saved;
  r.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  r.c_oflag &= ~tcflag_t(OPOST);
  r.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  r.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  r.c_cflag |= CS8;
  r.c_cc[VMIN] = 1;
  r.c_cc[VTIME] = 0;
  return r;
}

// Writes the bytes as the terminal takes them, for at most wait; false when
// it did not take them all in that time or failed.
bool WriteWithin(int fd, const std::string& bytes, int64_t wait) {
  int64_t end = MonotonicNow() + wait;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    int64_t now = MonotonicNow();
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || now >= end) return false;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, int(WholeMilliseconds(end - now)));
  }
  return true;
}

// Reads and drops input until the cursor report (CSI row ; col R) or the wait ends.
void DrainUntilCursorReport(int fd) {
  int64_t end = MonotonicNow() + kDrainWait;
  bool inReport = false;
  for (int64_t now = MonotonicNow(); now < end; now = MonotonicNow()) {
    pollfd p{fd, POLLIN, 0};
    int ms = int(WholeMilliseconds(end - now));
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 0x1B) inReport = true;
      else if (inReport && buf[i] == 'R') return;
    }
  }
}

}  // namespace

bool TakeTerminal(int inFd, int outFd, std::string* error) {
  TtyState& t = Tty();
  if (t.taken) return true;
  if (tcgetattr(inFd, &t.saved) != 0) {
    *error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(t.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  t.inFd = inFd;
  t.outFd = outFd;
  // The output opened anew, so that it can be written without blocking
  // (and a write that waits can watch the input) while the shell's own
  // description of the terminal keeps its flags; outFd itself where it cannot.
  char name[256];
  t.writeFd = ttyname_r(outFd, name, sizeof name) == 0 ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (t.writeFd < 0) t.writeFd = outFd;
  t.cutShort = 0;
  t.raw = RawSettings(t.saved);
  t.restoreLength[0] = t.restoreLength[1] = 0;
  t.current = 0;
  t.setup.clear();
  t.news = 0;
  t.restored = 0;
  t.taken = 1;
  InstallHandlers();
  if (tcsetattr(inFd, TCSANOW, &t.raw) != 0) {
    *error = std::string("cannot set the terminal to raw input: ") + std::strerror(errno);
    ReleaseTerminal(false);
    return false;
  }
  return true;
}

bool AddTerminalMode(const std::string& on, const std::string& off) {
  TtyState& t = Tty();
  int c = t.current, next = 1 - c;
  if (off.size() + t.restoreLength[c] > kRestoreBytes) return false;
  std::memcpy(t.restore[next], off.data(), off.size());
  std::memcpy(t.restore[next] + off.size(), t.restore[c], t.restoreLength[c]);
  t.restoreLength[next] = off.size() + t.restoreLength[c];
  t.current = next;  // the handlers read the new copy from here on
  t.setup += on;
  return on.empty() || WriteTerminal(on.data(), on.size());
}

void ReleaseTerminal(bool drainInput) {
  TtyState& t = Tty();
  if (!t.taken) return;
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);  // a signal now finds the terminal given back
  if (!t.restored) {
    int c = t.current;
    std::string off = t.cutShort ? std::string("\x18") + (t.inUpdate ? "\x1b[?2026l" : "") : "";  // a frame cut short
    off.append(t.restore[c], t.restoreLength[c]);
    WriteWithin(t.writeFd, off, kDrainWait);
    if (drainInput && WriteWithin(t.writeFd, "\x1b[6n", kDrainWait)) DrainUntilCursorReport(t.inFd);
  }
  tcsetattr(t.inFd, TCSANOW, &t.saved);
  t.restored = 1;
  RemoveHandlers();
  close(t.wake[0]);
  close(t.wake[1]);
  t.wake[0] = t.wake[1] = -1;
  if (t.writeFd != t.outFd) close(t.writeFd);
  t.writeFd = -1;
  t.taken = 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SetUpdateOpen(bool open) { Tty().inUpdate = open ? 1 : 0; }

int SignalFd() { return Tty().wake[0]; }

int TakeSignalNews() {
  TtyState& t = Tty();
  char buf[64];
  while (t.wake[0] >= 0 && read(t.wake[0], buf, sizeof buf) > 0) {
  }
  sigset_t news, before;
  sigemptyset(&news);
  for (int sig : kNewsSignals) sigaddset(&news, sig);
  sigprocmask(SIG_BLOCK, &news, &before);
  int bits = t.news;
  t.news = 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return bits;
}

bool SuspendProgram() {
  if (!Tty().handled[SIGTSTP]) return false;
  raise(SIGTSTP);  // the handler gives the terminal back and stops
  return true;
}

bool RetakeTerminal() {
  TtyState& t = Tty();
  if (!t.taken) return false;
  if (tcsetattr(t.inFd, TCSANOW, &t.raw) != 0 && errno == EIO) return false;
  if (!t.restored) return true;  // stopped without giving the terminal back: its modes are still on
  t.restored = 0;
  return WriteTerminal(t.setup.data(), t.setup.size());
}

bool WriteTerminal(const char* data, size_t size, const std::function<void()>& onInput) {
  TtyState& t = Tty();
  t.cutShort = 1;  // stays so if onInput ends the program in the middle
  while (size > 0) {
    ssize_t n = write(t.writeFd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p[2] = {{t.writeFd, POLLOUT, 0}, {t.inFd, POLLIN, 0}};
      int ready = poll(p, onInput ? 2 : 1, -1);
      if (ready > 0 && (p[1].revents & POLLIN) && onInput) onInput();
      continue;
    }
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  t.cutShort = 0;
  return true;
}

bool TerminalSize(int* columns, int* rows) {
  winsize ws{};
  TtyState& t = Tty();
  if ((ioctl(t.outFd, TIOCGWINSZ, &ws) == 0 || ioctl(t.inFd, TIOCGWINSZ, &ws) == 0) && ws.ws_col > 0 && ws.ws_row > 0) {
    *columns = ws.ws_col;
    *rows = ws.ws_row;
    return true;
  }
  *columns = 80;
  *rows = 25;
  return false;
}
