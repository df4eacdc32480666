// The front-end interface: what shows the emulated PC to a person (a terminal,
// a window) or to a test (headless). A handful of verbs: the clock, present a
// frame, pause until a deadline, wait for input up to a deadline.
//
// The PC calls Present before every wait, so a front-end shows every step of
// an animation. Keys reach the PC through PcKeyStroke and PcKeyPressOnly,
// called by the front-end from within Sleep or WaitInput.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

// Why the program waits for input.
enum class WaitKind {
  Poll,      // a poll found the keyboard queue empty; the deadline is the next tick when the program
             // watches the clock, else kForever
  Key,       // blocked until a key is queued
  KeyPress,  // blocked until the next key press
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual int64_t Now() = 0;                                    // monotonic clock, nanoseconds
  virtual void Present() {}                                     // show the PC's screen as it is now
  virtual void Sleep(int64_t deadline) = 0;                     // a timed pause; return at the deadline
  virtual void WaitInput(WaitKind kind, int64_t deadline) = 0;  // return when input came or at the deadline
  virtual void Trace(const std::string&) {}                     // one line of the run's trace
  virtual void Bell() {}                                        // sound the bell
  virtual bool IsConsole() { return false; }                    // a person at a console reads and types here
  virtual bool Monochrome() { return false; }  // shows no colours: the PC is to have a monochrome display
  virtual void Close() {}                      // give the display back (terminal restored)
};
