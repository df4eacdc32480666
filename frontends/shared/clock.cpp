/*
 * Reads and sleeps on the monotonic clock, which a change of the date does not move, and works out
 * blinking from the time since epoch alone, with no state kept here.
 */
#include "frontends/shared/clock.h"

#include <cerrno>

#include "platform/frontend.h"

int64_t MonotonicNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
}

timespec ToTimespec(int64_t nanoseconds) {
  return timespec{time_t(nanoseconds / kNanosecondsPerSecond), long(nanoseconds % kNanosecondsPerSecond)};
}

bool SleepOnClockUntil(int64_t deadline) {
  timespec t = ToTimespec(deadline);
  // The call returns its error instead of setting errno.
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != EINTR;
}

bool BlinkVisibleNow(int64_t epoch, int64_t now) { return BlinkVisibleAt(now - epoch); }

int64_t NextBlinkToggle(const ShownFrame& frame, int64_t epoch, int64_t now) {
  if (!frame.shown || frame.graphics || !frame.blinks) return kForever;
  int64_t since = now - epoch;
  // Strictly after now: at exactly 2 phases since epoch the answer is epoch plus 3 phases.
  return epoch + (since / kBlinkPhase + 1) * kBlinkPhase;
}

bool BlinkTurned(const ShownFrame& frame, int64_t epoch, int64_t now) {
  return NextBlinkToggle(frame, epoch, now) != kForever && BlinkVisibleNow(epoch, now) != frame.blinkVisible;
}
