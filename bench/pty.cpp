/*
 * Counts the bytes that reach the master end of a pseudo-terminal. Callers write to slave_, by
 * Write or through TerminalFd, while the thread that Open starts last empties master_ and adds to
 * the atomic bytes_. Settle polls that counter, the one sign a caller has that the reader has
 * caught up.
 */
#include "bench/pty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "bench/timing.h"

bool CountingPty::Open(int columns, int rows, std::string* error, const std::string& capture) {
  if (!capture.empty()) capture_ = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  winsize size{};
  size.ws_col = uint16_t(columns);
  size.ws_row = uint16_t(rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    *error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  // Raw mode turns output processing off, so a newline is not expanded to CR LF and the count
  // matches what was written.
  termios t;
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  reader_ = std::thread([this] { Drain(); });
  return true;
}

CountingPty::~CountingPty() {
  // The reader is joined before its descriptors close; poll's 10 ms timeout lets it notice stop_
  // even when nothing arrives.
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  if (capture_ >= 0) close(capture_);
}

void CountingPty::Drain() {
  char buf[65536];
  while (!stop_) {
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      bytes_ += uint64_t(n);
      if (capture_ >= 0 && write(capture_, buf, size_t(n)) != n) capture_ = -1;
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) return;
  }
}

void CountingPty::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(slave_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

uint64_t CountingPty::Settle(int quietMilliseconds) {
  uint64_t seen = bytes_;
  int64_t quietSince = MonotonicNs();
  // A quiet time of 0 returns the present count at once.
  while (MonotonicNs() - quietSince < int64_t(quietMilliseconds) * 1000000) {
    usleep(2000);
    uint64_t now = bytes_;
    if (now != seen) {
      seen = now;
      quietSince = MonotonicNs();
    }
  }
  return seen;
}
