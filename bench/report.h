// The benchmarks' one output form: each figure is a line of the table that
// bench/run prints, fields separated by '|':
//   ROW|measure|our value|peer|peer value|ratio|goal|verdict
// Values carry their units; the ratio is ours over the peer's, "-" where
// there is no peer.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string Format(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

inline void ReportRow(const std::string& measure, const std::string& ours, const std::string& peer,
                      const std::string& peerValue, const std::string& ratio, const std::string& goal, bool met) {
  std::printf("ROW|%s|%s|%s|%s|%s|%s|%s\n", measure.c_str(), ours.c_str(), peer.c_str(), peerValue.c_str(),
              ratio.c_str(), goal.c_str(),
              goal.empty() ? "-"
              : met        ? "met"
                           : "NOT MET");
  std::fflush(stdout);
}
