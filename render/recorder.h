// A recording of a run: the frames a front-end presents, each at its time.
// The terminal front-end records the bytes it writes itself; headless runs
// hand each presented frame to one of these.
#pragma once

#include <cstdint>
#include <string>

class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  // The PC's screen as it is now, presented at time (nanoseconds of the
  // recording's clock, from 0, never going back).
  virtual void Frame(int64_t time) = 0;
  // The end of the run at time: the screen as the program left it is the
  // last frame. Writes what is still to be written; false with the reason.
  virtual bool Finish(int64_t time, std::string* error) = 0;
};

// A wait for a key takes no time on the headless clock; in a recording it
// takes this long, as if the key were typed at that pace, so that every
// screen the keys lead to stays in sight. It is also how long the last frame
// is held.
constexpr int64_t kRecordedKeyPause = 600'000'000;  // nanoseconds
