// Calibrated delays: one unit is one forty-fourth of a timer tick (about 1.248 ms).
#pragma once

#include <cstdint>

// Waits count units; 0 returns at once. The first non-zero count calibrates
// first, so it lasts one to two ticks more than its units.
void Delay(uint16_t count);

// Lines up with the start of the next timer tick, waits out the whole tick
// after it (one to two ticks in all) and records the rounds of one tick.
void Calibrate();
// The rounds of one timer tick; 0 until calibrated.
uint32_t RoundsPerTick();
// Forgets the calibration, as at the start of a run.
void ResetDelay();
