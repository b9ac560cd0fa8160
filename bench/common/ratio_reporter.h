// The console reporter of the benchmarks that print ratios: it keeps the time per item (from the
// items_per_second counter) of every run, by benchmark name, for the ratios printed at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> per_item_ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto items = r.counters.find("items_per_second");
      if (items != r.counters.end() && items->second.value > 0) per_item_ns[r.benchmark_name()] = 1e9 / items->second.value;
    }
  }
};

}  // namespace bench
