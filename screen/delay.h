// Calibrated delays: one unit is one forty-fourth of a timer tick (about 1.248 ms).
#pragma once

#include <cstdint>

// Waits count units; 0 returns at once. The first non-zero count calibrates.
void Delay(uint16_t count);

// Lines up with the start of the next timer tick and records the rounds of
// one tick.
void Calibrate();
// The rounds of one timer tick; 0 until calibrated.
uint32_t RoundsPerTick();
// Forgets the calibration, as at the start of a run.
void ResetDelay();
