/*
 * Runs a program under forkpty and times its output. A reader thread started by Start takes in the
 * output, answers terminal queries and records clock readings and counts under mutex_, signalling
 * arrived_ after each read; the waiting methods look at those records. Runs, CpuTime and
 * PeakResident read /proc by pid_ instead, so they must be called before Stop or Wait, which reap
 * the process and clear pid_.
 */
#include "bench/session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/timing.h"

namespace {

const std::string kFrameEnd = "\x1b[?2026l";
// What a terminal with synchronized update answers to the queries it knows:
// the mode as known and reset, and the device attributes (VT220 class, ANSI
// colour). The keyboard protocol and graphics queries go unanswered.
const std::string kModeQuery = "\x1b[?2026$p", kModeAnswer = "\x1b[?2026;2$y";
const std::string kAttributesQuery = "\x1b[c", kAttributesAnswer = "\x1b[?62;22c";

}  // namespace

bool Session::Start(const std::string& program, const std::string& folder, const std::string& term, std::string* error,
                    const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  // Read before the fork, so times measured from started() include fork and exec.
  started_ = MonotonicNs();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) {
    *error = std::string("forkpty: ") + std::strerror(errno);
    return false;
  }
  // A failed chdir or exec shows only as exit code 126 or 127 and a closed terminal; Start still
  // returns true.
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", term.c_str(), 1);
    unsetenv("COLORTERM");
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  reader_ = std::thread([this] { Read(); });
  return true;
}

// The program is stopped first because the reader sits in a blocking read, which ends once the
// other side of the terminal is closed. Only then can the thread be joined and master_ closed.
Session::~Session() {
  if (pid_ > 0) Stop();
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) close(master_);
}

void Session::Read() {
  char buf[65536];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Taken before the lock, so waiting for the mutex does not add to the measured time.
    int64_t now = MonotonicNs();
    std::lock_guard<std::mutex> lock(mutex_);
    if (n <= 0) {
      done_ = true;
      arrived_.notify_all();
      return;
    }
    lastOutput_ = now;
    if (firstOutput_ < 0) firstOutput_ = now;
    bytes_ += n;
    bells_ += std::count(buf, buf + n, '\a');
    // The last 16 bytes are put in front so that a sequence split between reads is found whole. A
    // match counts only if it ends beyond them: with five of the frame end's eight bytes in a full
    // tail, it starts at 11 and ends at 19, past 16, so it is new; one ending at 16 was counted
    // before.
    std::string seen = tail_ + std::string(buf, size_t(n));
    Answer(seen);
    for (size_t at = seen.find(kFrameEnd); at != std::string::npos; at = seen.find(kFrameEnd, at + 1))
      if (at + kFrameEnd.size() > tail_.size()) frameEnds_.push_back(now);  // not one seen before
    // Replaced only after both searches, which compare against the old tail's length.
    tail_ = seen.substr(seen.size() > 16 ? seen.size() - 16 : 0);
    arrived_.notify_all();
  }
}

// Pre: the mutex is held. Answers each query that the new output completes.
void Session::Answer(const std::string& seen) {
  auto answer = [&](const std::string& query, const std::string& reply) {
    for (size_t at = seen.find(query); at != std::string::npos; at = seen.find(query, at + 1))
      if (at + query.size() > tail_.size() && write(master_, reply.data(), reply.size()) < 0) return;
  };
  answer(kModeQuery, kModeAnswer);
  answer(kAttributesQuery, kAttributesAnswer);
}

void Session::Type(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) < 0) std::perror("bench: typing");
}

int64_t Session::FrameEndAfter(int64_t since, int64_t deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    for (int64_t t : frameEnds_)
      if (t > since) return t;
    if (done_ || MonotonicNs() >= deadline) return -1;
    // Waits in 5 ms slices so that the deadline is noticed even when no output comes.
    arrived_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void Session::WaitQuiet(int milliseconds) {
  const int64_t called = MonotonicNs();
  for (;;) {
    int64_t last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = std::max(lastOutput_, called);
    }
    int64_t quietFor = MonotonicNs() - last;
    if (quietFor >= int64_t(milliseconds) * 1000000) return;
    // Sleeps just the time still lacking, then looks again: with 300 ms asked and 120 ms quiet,
    // about 180 ms. Output in the meantime moves last and prolongs the wait.
    usleep(useconds_t((int64_t(milliseconds) * 1000000 - quietFor) / 1000 + 100));
  }
}

int64_t Session::OutputBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

int64_t Session::Bells() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bells_;
}

int64_t Session::FirstOutput(int64_t deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (firstOutput_ < 0 && !done_ && MonotonicNs() < deadline) arrived_.wait_for(lock, std::chrono::milliseconds(5));
  return firstOutput_;
}

int64_t Session::Runs() const {
  std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
  long long onCpu = 0, waiting = 0, runs = -1;
  schedstat >> onCpu >> waiting >> runs;
  return runs;
}

int64_t Session::PeakResident() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;  // in kB
  return -1;
}

int64_t Session::CpuTime() const {
  // The scheduler's own count, in nanoseconds; the tick-based one otherwise.
  std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
  long long onCpu = 0;
  if (schedstat >> onCpu) return onCpu;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The program's name stands in parentheses and may itself hold spaces or a ')', so splitting
  // starts after the last one. The first field kept is then the file's third, which puts fields 14
  // and 15 at indices 11 and 12.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = close + 2; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += line[i];
    }
  }
  // Fields 14 and 15 of the file, utime and stime, in clock ticks.
  if (fields.size() < 13) return 0;
  long ticks = sysconf(_SC_CLK_TCK);
  // At 100 ticks a second a tick is 10,000,000 ns, so 3 user and 2 system ticks give 50 ms.
  return (std::stoll(fields[11]) + std::stoll(fields[12])) * (1000000000LL / ticks);
}

int Session::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  return Wait();
}

int Session::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Once reaped, the number may be given to another process; clearing it keeps a later Stop or the
  // destructor from signalling that one.
  pid_ = -1;
  return status;
}
