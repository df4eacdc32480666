// Delay timing on the virtual clock: a count of 0 is free, the first non-zero
// count calibrates against the tick, a unit is a forty-fourth of a tick.
#include <gtest/gtest.h>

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

}  // namespace
