// Clocks and order statistics for the benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

inline int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// CPU time of this process (user and system), nanoseconds.
inline int64_t ProcessCpuNs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The value below which the fraction q (0..1) of the samples lie; samples
// must not be empty.
inline double Quantile(std::vector<double> samples, double q) {
  std::sort(samples.begin(), samples.end());
  size_t i = size_t(std::lround(q * double(samples.size() - 1)));
  return samples[std::min(i, samples.size() - 1)];
}
inline double Median(const std::vector<double>& samples) { return Quantile(samples, 0.5); }
