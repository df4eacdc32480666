// A pseudo-terminal whose reading end is drained by a thread of its own, so
// that a writer never blocks on a full buffer, and which counts what arrives.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

class CountingPty {
 public:
  // Opens a pseudo-terminal of the size given, its terminal end in raw mode.
  // With a capture path, every byte that arrives is also written there.
  bool Open(int columns, int rows, std::string* error, const std::string& capture = "");
  ~CountingPty();

  int TerminalFd() const { return slave_; }  // where a program writes
  // Writes all the bytes to the terminal end.
  void Write(const std::string& bytes);
  // Waits until nothing has arrived for the quiet time, then returns the
  // bytes read so far.
  uint64_t Settle(int quietMilliseconds = 30);

 private:
  void Drain();

  int master_ = -1, slave_ = -1;
  int capture_ = -1;
  std::atomic<uint64_t> bytes_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};
