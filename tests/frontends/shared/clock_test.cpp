/*
 * Tests blink timing with times passed in as plain numbers, so those results do not depend on when
 * the test runs; only the last test reads the real monotonic clock.
 */
#include "frontends/shared/clock.h"

#include <gtest/gtest.h>

#include "platform/frontend.h"

namespace {

ShownFrame BlinkingText(bool drawnVisible) {
  ShownFrame f;
  f.shown = true;
  f.blinks = true;
  f.blinkVisible = drawnVisible;
  return f;
}

TEST(BlinkTimer, TurnsAtEachPhaseCountedFromTheEpoch) {
  const int64_t epoch = 5'000'000'000;
  ShownFrame f = BlinkingText(true);
  EXPECT_EQ(NextBlinkToggle(f, epoch, epoch), epoch + kBlinkPhase);
  EXPECT_EQ(NextBlinkToggle(f, epoch, epoch + kBlinkPhase - 1), epoch + kBlinkPhase);
  // A time exactly on a boundary belongs to the new phase, so the next toggle is a whole phase
  // later, not the same instant again.
  EXPECT_EQ(NextBlinkToggle(f, epoch, epoch + kBlinkPhase), epoch + 2 * kBlinkPhase);
  EXPECT_TRUE(BlinkVisibleNow(epoch, epoch + kBlinkPhase - 1));
  EXPECT_FALSE(BlinkVisibleNow(epoch, epoch + kBlinkPhase));
}

TEST(BlinkTimer, NeverForAFrameWithoutBlinkingCells) {
  ShownFrame none;  // nothing shown yet
  ShownFrame graphics = BlinkingText(true);
  graphics.graphics = true;
  ShownFrame still = BlinkingText(true);
  still.blinks = false;
  for (const ShownFrame* f : {&none, &graphics, &still}) {
    EXPECT_EQ(NextBlinkToggle(*f, 0, 123), kForever);
    EXPECT_FALSE(BlinkTurned(*f, 0, kBlinkPhase));
  }
}

TEST(BlinkTimer, TurnedOnlyWhenTheFrameWasDrawnInTheOtherPhase) {
  EXPECT_FALSE(BlinkTurned(BlinkingText(true), 0, kBlinkPhase - 1));
  EXPECT_TRUE(BlinkTurned(BlinkingText(true), 0, kBlinkPhase));
  // One phase after the epoch the text is hidden, and this frame was already drawn hidden, so
  // nothing has turned.
  EXPECT_FALSE(BlinkTurned(BlinkingText(false), 0, kBlinkPhase));
}

TEST(MonotonicClock, SleepsUntilTheDeadline) {
  int64_t deadline = MonotonicNow() + 2 * kNanosecondsPerMillisecond;
  // A false return means the deadline may not have been reached, so the call is repeated with the
  // same absolute deadline.
  while (!SleepOnClockUntil(deadline)) {
  }
  EXPECT_GE(MonotonicNow(), deadline);
  timespec t = ToTimespec(3 * kNanosecondsPerSecond + 7);
  EXPECT_EQ(t.tv_sec, 3);
  EXPECT_EQ(t.tv_nsec, 7);
}

}  // namespace
