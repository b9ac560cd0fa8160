// Test helper: a packed point from degrees.
#pragma once

#include <sarnex/sarnex.h>

#include <gtest/gtest.h>

namespace sarnex_test {

inline geoPoint P(double lat, double lon) {
  geoPoint p{};
  EXPECT_EQ(geoPointFromDegrees(lat, lon, &p), 0);
  return p;
}

}  // namespace sarnex_test
