// The one form in which every benchmark prints its ratios, so that scripts/bench can gather them from
// all the programs into its closing table. One line per ratio, on standard output:
//
//   RATIO | bench | data | compares | ours | baseline | ratio | aim | verdict
//
//   bench     the program's name without "bench_" ("route", "gps_decode"), as scripts/bench names it
//   data      what it ran on ("synthetic 1M, long, time (mode 3)", "Liechtenstein import", "4,000 rows")
//   compares  what the ratio divides, in words ("load through the store / plain read", "speed-up exact
//             / ours, median time"): ours / baseline, or baseline / ours where the aim is a speed-up
//   ours      our side's figure with its unit ("12.3 ms", "48.0 MB/s")
//   baseline  the baseline's or peer's figure with its unit
//   ratio     the ratio itself
//   aim       the bound the ratio should keep ("<= 2", ">= 50", "< 1"), or "-" when none is stated
//   verdict   "met" or "missed" against the aim (worked out here), "-" without an aim
//
// A program that cannot measure something it should (its data absent, a peer not installed) says so
// with PrintSkipped: the same form with "skipped: why" as the verdict. scripts/bench reads only the
// lines that begin "RATIO | " and shows them in its closing table; it counts a program that exits with
// a non-zero status, or that prints no such line, as FAILED (and `make bench` exits 1). A missed aim
// is reported and is no failure.
//
// Use: include "../common/ratio_line.h" and print each ratio once its two sides are measured, e.g. a
// benchmark of the work for one drawn GPS fix against its floor:
//
//   bench::PrintRatio({.bench = "follow", .data = "synthetic 100k, longest route",
//                      .compares = "work per drawn fix / distance-to-line floor",
//                      .ours = bench::Us(fixUs), .baseline = bench::Us(floorUs),
//                      .ratio = fixUs / floorUs, .aim = bench::NoAim()});
//
// Give every field, `.aim = bench::NoAim()` where no aim is stated (a left-out field draws a warning).
// The program's other readable lines (p95, memory, shares) stay beside the ratio lines as they are.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

// The bound a ratio should keep. An empty `op` means no aim was stated.
struct Aim {
  std::string op;  // "<=", "<", ">=" or ">"
  double bound = 0;
};

inline Aim AtMost(double bound) { return {"<=", bound}; }
inline Aim Below(double bound) { return {"<", bound}; }
inline Aim AtLeast(double bound) { return {">=", bound}; }
inline Aim Above(double bound) { return {">", bound}; }
inline Aim NoAim() { return {}; }

// A figure with two or three significant digits ("0.0123", "1.23", "12.3", "123", "12345").
inline std::string Figure(double v) {
  if (!std::isfinite(v)) return "-";
  char buf[48];
  const double a = std::fabs(v);
  if (a >= 100 || a == 0) std::snprintf(buf, sizeof buf, "%.0f", v);
  else if (a >= 10) std::snprintf(buf, sizeof buf, "%.1f", v);
  else if (a >= 0.1) std::snprintf(buf, sizeof buf, "%.2f", v);
  else std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}
inline std::string WithUnit(double v, const char* unit) { return Figure(v) + " " + unit; }
inline std::string Ns(double v) { return WithUnit(v, "ns"); }
inline std::string Us(double v) { return WithUnit(v, "us"); }
inline std::string Ms(double v) { return WithUnit(v, "ms"); }
inline std::string Seconds(double v) { return WithUnit(v, "s"); }
inline std::string MbPerSecond(double v) { return WithUnit(v, "MB/s"); }
inline std::string PerSecond(double v) { return WithUnit(v, "/s"); }

// Whether `ratio` keeps `aim` (a ratio that is not a number keeps none).
inline bool AimMet(const Aim& aim, double ratio) {
  if (!std::isfinite(ratio)) return false;
  if (aim.op == "<=") return ratio <= aim.bound;
  if (aim.op == "<") return ratio < aim.bound;
  if (aim.op == ">=") return ratio >= aim.bound;
  if (aim.op == ">") return ratio > aim.bound;
  return false;
}

// The aim as shown: "<= 2", ">= 50", "< 1", "-" without one.
inline std::string AimText(const Aim& aim) {
  if (aim.op.empty()) return "-";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %g", aim.op.c_str(), aim.bound);
  return buf;
}

struct Ratio {
  std::string bench;
  std::string data;
  std::string compares;
  std::string ours;
  std::string baseline;
  double ratio = 0;
  Aim aim;
};

namespace detail {
// A field of the line: the separator and line breaks replaced, empty as "-".
inline std::string Field(std::string s) {
  for (char& c : s)
    if (c == '|') c = '/';
    else if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s.empty() ? "-" : s;
}
inline void PrintLine(const std::string& bench, const std::string& data, const std::string& compares,
                      const std::string& ours, const std::string& baseline, const std::string& ratio,
                      const std::string& aim, const std::string& verdict) {
  std::printf("RATIO | %s | %s | %s | %s | %s | %s | %s | %s\n", Field(bench).c_str(), Field(data).c_str(),
              Field(compares).c_str(), Field(ours).c_str(), Field(baseline).c_str(), Field(ratio).c_str(),
              Field(aim).c_str(), Field(verdict).c_str());
  std::fflush(stdout);
}
}  // namespace detail

inline void PrintRatio(const Ratio& r) {
  const std::string verdict = r.aim.op.empty() ? "-" : AimMet(r.aim, r.ratio) ? "met" : "missed";
  detail::PrintLine(r.bench, r.data, r.compares, r.ours, r.baseline, Figure(r.ratio), AimText(r.aim), verdict);
}

// A ratio the program could not measure, with the reason; its aim, if any, is shown beside it.
inline void PrintSkipped(const std::string& bench, const std::string& data, const std::string& compares,
                         const std::string& why, const Aim& aim = {}) {
  detail::PrintLine(bench, data, compares, "-", "-", "-", AimText(aim), "skipped: " + why);
}

}  // namespace bench
