// The real program run in a pseudo-terminal, with this side playing the
// terminal: it answers the start-up queries as a terminal with synchronized
// update would, types keys, and notes when each frame's output ends (the
// synchronized update's closing CSI ? 2026 l).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class Session {
 public:
  // Starts the program in the folder, in an 80x25 terminal of type term.
  // started is the clock reading just before the program was started.
  bool Start(const std::string& program, const std::string& folder, const std::string& term, std::string* error,
             const std::vector<std::string>& arguments = {});
  ~Session();

  int64_t started() const { return started_; }
  void Type(const std::string& bytes);
  // The end of the first frame that ends after the clock reading since;
  // -1 when none has come by the deadline.
  int64_t FrameEndAfter(int64_t since, int64_t deadline);
  // Waits until no output has arrived for the quiet time, counted from the
  // call at the earliest (so a key typed just before has time to answer).
  void WaitQuiet(int milliseconds);
  // The CPU time the program has used so far (user and system), nanoseconds.
  int64_t CpuTime() const;
  // How often the scheduler has run the program so far (each wake-up is one).
  int64_t Runs() const;
  // The program's peak resident memory so far, bytes.
  int64_t PeakResident() const;
  // The bytes of output so far, and the bell characters among them.
  int64_t OutputBytes();
  int64_t Bells();
  // The first output's clock reading; -1 when none has come by the deadline.
  int64_t FirstOutput(int64_t deadline);
  // Ends the program (a termination signal) and waits for it; its exit status.
  int Stop();
  // Waits for the program to end by itself; its exit status.
  int Wait();

 private:
  void Read();
  void Answer(const std::string& seen);

  pid_t pid_ = -1;
  int master_ = -1;
  int64_t started_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<int64_t> frameEnds_;  // clock readings, in order
  int64_t lastOutput_ = 0;          // clock reading of the last output
  int64_t firstOutput_ = -1;        // clock reading of the first output
  int64_t bytes_ = 0, bells_ = 0;   // output bytes so far, and bell characters among them
  std::string tail_;                // the last bytes seen, for sequences split across reads
  bool done_ = false;               // the program's side of the terminal closed
};
