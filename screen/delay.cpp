// Calibrated delays on the monotonic clock. A delay unit is one forty-fourth
// of the timer tick, on any processor speed. The wait itself is handed to the
// front-end, which sleeps for the bulk of it and is exact at the end, so no
// core is kept busy; headless, the clock is virtual and a delay takes no time.
// On a real clock a delay allows for the system's lateness in waking the
// program, as learnt from the delays before it.
#include "screen/delay.h"

#include <algorithm>
#include <string>

#include "platform/pc.h"

namespace {

// A counting round here is one microsecond of the monotonic clock, so one
// tick holds about 54,925 rounds and a unit about 1,248: well inside the 16
// bits a unit's count must fit.
constexpr double kNanosecondsPerRound = 1000.0;
constexpr double kUnitsPerTick = 44.0;
constexpr double kNanosecondsPerUnit = 1e9 / (kUnitsPerTick * kTicksPerSecond);  // ~1,248,440

// A real clock's pauses end a little after their deadline (the time the
// system takes to wake the program, some 10 to 50 us): a delay aims that much
// early, so that delays keep their length on average, a one-unit delay too.
// The lateness is learnt from the pauses themselves; a virtual clock is never
// late, so its delays stay exact. Pauses that end much later (the program
// was not running) teach nothing.
constexpr int64_t kLatenessOutlier = 500'000;  // nanoseconds; later than this is not a wake-up's lateness

// The delays' state for the run.
struct DelayState {
  uint32_t roundsPerTick = 0;  // rounds of one timer tick; 0 = not yet calibrated
  int64_t lateness = 0;        // nanoseconds, 0..kLatenessOutlier: the smoothed lateness
};
DelayState gDelay;

// Pre: x >= 0. x to the nearest whole number, halves up (as the maths
// library's rounding does for such values, without needing it).
int64_t Nearest(double x) {
  auto whole = int64_t(x);
  return whole + (x - double(whole) >= 0.5 ? 1 : 0);
}

}  // namespace

void Calibrate() {
  gDelay.roundsPerTick = 0;
  PcSleepUntil(PcTickStart(PcTicks() + 1));  // the start of the next tick
  // The whole tick that has just begun is waited out, to the start of the
  // tick after the one now kept, as long as counting its rounds took. Nothing
  // is counted: a round being a fixed microsecond of the clock, a tick's
  // rounds are the constant below.
  uint32_t kept = PcTicks();
  PcSleepUntil(PcTickStart(kept + 1));
  gDelay.roundsPerTick = uint32_t(Nearest(1e9 / kTicksPerSecond / kNanosecondsPerRound));
}

uint32_t RoundsPerTick() { return gDelay.roundsPerTick; }

void ResetDelay() { gDelay = DelayState(); }

void Delay(uint16_t count) {
  if (count == 0) return;
  PcTrace("delay " + std::to_string(count));
  if (gDelay.roundsPerTick == 0) Calibrate();
  int64_t start = PcNow();
  int64_t length = Nearest(count * kNanosecondsPerUnit);
  int64_t& lateness = gDelay.lateness;
  int64_t aim = start + length - std::min(lateness, length / 8);
  PcSleepUntil(aim);
  int64_t late = PcNow() - aim;
  if (late >= 0 && late < kLatenessOutlier) lateness += (late - lateness) / 4;
}
