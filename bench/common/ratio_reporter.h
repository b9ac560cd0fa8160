// The console reporter of the benchmarks that print ratios: it keeps the time per item (from the
// items_per_second counter) and the bytes a second (bytes_per_second) of every run, by benchmark name,
// for the ratios printed at the end. Colours only on a terminal, as the default reporter has them.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> per_item_ns;
  std::map<std::string, double> bytes_per_second;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto items = r.counters.find("items_per_second");
      if (items != r.counters.end() && items->second.value > 0) per_item_ns[r.benchmark_name()] = 1e9 / items->second.value;
      const auto bytes = r.counters.find("bytes_per_second");
      if (bytes != r.counters.end() && bytes->second.value > 0)
        bytes_per_second[r.benchmark_name()] = bytes->second.value;
    }
  }
};

}  // namespace bench
