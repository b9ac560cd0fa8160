// The best wall time of several runs of a piece of work, in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>

template <typename F>
double BestMs(F&& run, int times = 5) {
  double best = 1e300;
  for (int i = 0; i < times; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}
