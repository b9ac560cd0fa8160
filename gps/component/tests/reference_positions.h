// The positions of a capture's reference decoding (its ".chk" file of JSON reports) and the check that
// positions seen follow them.
#pragma once

#include <plat/testing/environment.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gps::component::testing {

using LatLon = std::pair<double, double>;

// The TPV positions (latitude, longitude) of a reference decoding, in order.
inline std::vector<LatLon> ReferencePositions(const std::string& chk) {
  std::vector<LatLon> out;
  std::istringstream in(plat::testing::ScratchDir::read_file(chk));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '{') continue;
    const auto j = nlohmann::json::parse(line);
    if (j.value("class", "") == "TPV" && j.contains("lat") && j.contains("lon"))
      out.emplace_back(j["lat"].get<double>(), j["lon"].get<double>());
  }
  return out;
}

// Each position equals a reference position within 1e-6 degrees, in the reference's order (a position may
// repeat).
inline ::testing::AssertionResult InReferenceOrder(const std::vector<LatLon>& seen, const std::vector<LatLon>& reference) {
  size_t next = 0;
  for (const auto& [lat, lon] : seen) {
    while (next < reference.size() &&
           (std::fabs(reference[next].first - lat) > 1e-6 || std::fabs(reference[next].second - lon) > 1e-6))
      ++next;
    if (next == reference.size())
      return ::testing::AssertionFailure() << "position " << std::setprecision(10) << lat << ", " << lon
                                           << " in order in the reference (" << seen.size() << " seen)";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gps::component::testing
