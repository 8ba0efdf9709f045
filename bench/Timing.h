// Timing for the benchmarks. The machines they run on are shared and noisy,
// so a figure is the best (or the median) of several rounds, and every
// benchmark compares its figure with a reference measured in the same run.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace bench {

// Seconds that `calls` calls of body take together.
template <class Body>
double Seconds(int calls, Body&& body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; i++) body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds that one call of body takes, the best of `rounds` rounds of
// `calls` calls each.
template <class Body>
double BestSecondsPerCall(int rounds, int calls, Body&& body) {
  double best = 1e300;
  for (int round = 0; round < rounds; round++) best = std::min(best, Seconds(calls, body) / calls);
  return best;
}

// The same for several bodies measured in turn within each round, so that a
// change in the machine's load touches all of them alike. The results come in
// the order of the bodies.
template <class... Bodies>
std::array<double, sizeof...(Bodies)> BestSecondsPerCallInterleaved(int rounds, int calls,
                                                                    Bodies&&... bodies) {
  std::array<double, sizeof...(Bodies)> best;
  best.fill(1e300);
  for (int round = 0; round < rounds; round++) {
    size_t i = 0;
    ((best[i] = std::min(best[i], Seconds(calls, bodies) / calls), i++), ...);
  }
  return best;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
