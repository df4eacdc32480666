// Delay timing on the virtual clock: a count of 0 is free, the first non-zero
// count calibrates against the tick, a unit is a forty-fourth of a tick; on
// a clock that wakes late, delays allow for the lateness.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "platform/pc.h"
#include "screen/delay.h"
#include "entry/run.h"
#include "tests/support/test_pc.h"

namespace {

constexpr double kTickNs = 1e9 / kTicksPerSecond;

TestFrontEnd& Start() { return StartPc(); }

TEST(Delay, ZeroReturnsAtOnceWithoutCalibrating) {
  TestFrontEnd& fe = Start();
  fe.clock = 12'345;
  Delay(0);
  EXPECT_EQ(fe.clock, 12'345);
  EXPECT_EQ(RoundsPerTick(), 0u);
  EXPECT_TRUE(fe.sleeps.empty());
  EXPECT_EQ(fe.presents, 0);
  EXPECT_TRUE(fe.trace.empty());
}

// The first count lines up with the next tick, then calibrates over the
// whole tick after it, then waits its units: one to two ticks more than its
// units, from whatever phase of the tick it starts. On the headless
// front-end's clock, as a headless run sees it.
TEST(Delay, TheFirstCountCalibratesOverOneToTwoTicksFromAnyPhase) {
  const int64_t tick = PcTickStart(8) - PcTickStart(7);
  // Nanoseconds into tick 7: its start, just after, a quarter, half, three
  // quarters, its last nanosecond.
  for (int64_t phase : {int64_t(0), int64_t(1), tick / 4, tick / 2, tick * 3 / 4, tick - 1}) {
    for (uint16_t count : {uint16_t(1), uint16_t(10)}) {
      HeadlessFrontEnd fe({});
      PcAttachFrontEnd(&fe);
      ResetAll();
      const int64_t start = PcTickStart(7) + phase;
      PcSleepUntil(start);
      ASSERT_EQ(PcTicks(), 7u) << phase;
      Delay(count);
      const double toNextTick = double(PcTickStart(8) - start);
      const double first = double(fe.Now() - start);
      EXPECT_NEAR(first, toNextTick + kTickNs + count * kTickNs / 44, 2.0) << "phase " << phase << ", count " << count;
      EXPECT_GT(first - count * kTickNs / 44, kTickNs - 2) << phase;
      EXPECT_LE(first - count * kTickNs / 44, 2 * kTickNs + 2) << phase;
      EXPECT_GT(RoundsPerTick(), 0u);
      EXPECT_LT(RoundsPerTick(), 44u * 65536u);  // a unit's rounds fit 16 bits

      // Calibrated: later calls take just their units.
      int64_t before = fe.Now();
      Delay(count);
      EXPECT_NEAR(double(fe.Now() - before), count * kTickNs / 44, 1.0) << phase;
      PcAttachFrontEnd(nullptr);
    }
  }
}

TEST(Delay, FortyFourUnitsLastOneTick) {
  TestFrontEnd& fe = Start();
  Delay(1);
  for (uint16_t count : {uint16_t(44), uint16_t(440), uint16_t(65535)}) {
    int64_t before = fe.clock;
    Delay(count);
    EXPECT_NEAR(double(fe.clock - before), kTickNs * count / 44, 1.0) << count;
  }
  EXPECT_EQ(fe.trace.back(), "delay 65535");
  EXPECT_EQ(fe.trace.size(), 4u);
}

// A clock whose pauses end late, as a real one does: each by the wake-up
// lateness, and the pause given as an outlier by far more.
struct LateFrontEnd : TestFrontEnd {
  int64_t wakeLate = 20'000;  // nanoseconds every pause ends after its deadline
  int outlier = -1;           // the pause (counted from 0) that ends 5 ms late
  int pauses = 0;
  void Sleep(int64_t deadline) override {
    int64_t late = pauses++ == outlier ? 5'000'000 : wakeLate;
    clock = std::max(clock, deadline) + late;
  }
};

TEST(Delay, OnALateClockDelaysKeepTheirLengthAndAnOutlierTeachesNothing) {
  LateFrontEnd fe;
  fe.outlier = 17;  // the calibration's pauses are 0 and 1, the first delay's 2, lengths[i] is pause i + 3
  PcAttachFrontEnd(&fe);
  ResetAll();
  Delay(1);  // calibrates; the lateness is not yet known
  std::vector<int64_t> lengths;
  for (int i = 0; i < 30; ++i) {
    int64_t before = fe.clock;
    Delay(1);
    lengths.push_back(fe.clock - before);
  }
  const double unit = kTickNs / 44;
  EXPECT_GT(double(lengths[0]), unit + 10'000);   // at first the lateness shows
  EXPECT_NEAR(double(lengths[13]), unit, 1'000);  // then it is allowed for
  EXPECT_GT(lengths[14], 5'000'000);              // the outlier itself
  EXPECT_NEAR(double(lengths[15]), unit, 1'000);  // and the next delay is not cut short
  EXPECT_NEAR(double(lengths[29]), unit, 50);
  PcAttachFrontEnd(nullptr);
}

}  // namespace
