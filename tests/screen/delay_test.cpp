// Delay timing on the virtual clock: a count of 0 is free, the first non-zero
// count calibrates against the tick, a unit is a forty-fourth of a tick; on
// a clock that wakes late, delays allow for the lateness.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/delay.h"
#include "tests/support/test_pc.h"

namespace {

constexpr double kTickNs = 1e9 / kTicksPerSecond;

TestFrontEnd& Start() {
  TestFrontEnd& fe = StartPc();
  ResetDelay();
  return fe;
}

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

TEST(Delay, TheFirstCountCalibratesFromTheNextTick) {
  TestFrontEnd& fe = Start();
  fe.clock = int64_t(kTickNs * 2.5);  // halfway through tick 2
  Delay(1);
  EXPECT_GT(RoundsPerTick(), 0u);
  EXPECT_LT(RoundsPerTick(), 44u * 65536u);  // a unit's rounds fit 16 bits
  EXPECT_NEAR(double(fe.clock - PcTickStart(3)), kTickNs / 44, 1.0);
  EXPECT_EQ(fe.trace, std::vector<std::string>{"delay 1"});

  // Calibrated: later calls take just their units.
  int64_t before = fe.clock;
  Delay(1);
  EXPECT_NEAR(double(fe.clock - before), kTickNs / 44, 1.0);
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
  fe.outlier = 16;  // the calibration's pause is 0, the first delay's 1, lengths[i] is pause i + 2
  PcAttachFrontEnd(&fe);
  PcReset();
  ResetDelay();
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
