// The front-ends' time: the machine's monotonic clock, a pause on it, and the
// text page's blink timer. The terminal and the window run on this clock; the
// web page keeps its own (its pauses wait on the page's clock), the headless
// front-end a virtual one. All times are nanoseconds.
#pragma once

#include <time.h>

#include <cstdint>

#include "render/raster.h"

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;

// The monotonic clock now.
int64_t MonotonicNow();
// Nanoseconds in whole milliseconds, rounded up (a wait of poll's unit that
// does not end too soon).
constexpr int64_t WholeMilliseconds(int64_t nanoseconds) {
  return (nanoseconds + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond;
}

// A count of nanoseconds (a time of the clock, or a length) as a timespec.
timespec ToTimespec(int64_t nanoseconds);
// Sleeps on the clock itself until it reads deadline. True when the deadline
// came, false when a signal cut the sleep short.
bool SleepOnClockUntil(int64_t deadline);

// The blink timer: blinking cells turn at every kBlinkPhase counted from
// epoch, the clock time at which the front-end began showing the PC.
// Whether blinking cells show their character now.
bool BlinkVisibleNow(int64_t epoch, int64_t now);
// The next time at which the shown frame's blinking cells turn; kForever when
// the frame has none (no frame yet, the graphics screen, nothing blinks).
int64_t NextBlinkToggle(const ShownFrame& frame, int64_t epoch, int64_t now);
// True when the shown frame blinks and was drawn in the other phase than now's.
bool BlinkTurned(const ShownFrame& frame, int64_t epoch, int64_t now);
