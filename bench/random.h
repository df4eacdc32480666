// The benchmarks' made-up data come from one fixed pseudo-random sequence
// (xorshift32), the same on every run.
#pragma once

#include <cstdint>

struct Random {
  uint32_t state = 2463534242u;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};
