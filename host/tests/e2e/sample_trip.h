// The fixture of the trip tests on the sample data's own trip (DIR/trip.txt): skipped without the sample
// network or the trip; each run gets scratch and documents folders of its own and the virtual clock,
// which the drive steps with the test's clock.
#pragma once

#include <host/scenario/trip.h>
#include <host/scenario/trip_facts.h>
#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace e2e {

class SampleTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string trip = std::string(QV_SAMPLE_DATA) + "/trip.txt";
    if (!std::filesystem::exists(std::string(QV_SAMPLE_DATA) + "/network/manifest.txt") ||
        !std::filesystem::exists(trip))
      GTEST_SKIP() << "no sample network or trip in " << QV_SAMPLE_DATA;
    std::string why;
    ASSERT_TRUE(host::scenario::ReadTripFacts(trip, &facts_, &why)) << why;
  }

  // The options of a run as `qvhost demo` runs the trip, under the test's clock.
  host::scenario::TripOptions Options() {
    host::scenario::TripOptions options;
    options.data_dir = QV_SAMPLE_DATA;
    const std::string run = std::to_string(++runs_);
    options.scratch_dir = scratch_.make_dir("scratch" + run).string();
    options.docs_dir = scratch_.make_dir("docs" + run).string();
    options.virtual_clock = true;
    options.drive.advance_clock = [this](uint32_t ms) { clock_.advance(ms); };
    return options;
  }

  // Runs the trip; what it printed is kept in printed_.
  host::scenario::TripRecord RunWith(const host::scenario::TripOptions& options) {
    std::ostringstream out;
    host::scenario::TripRecord record = host::scenario::RunTrip(facts_, options, out);
    printed_ = out.str();
    return record;
  }

  plat::testing::VirtualClock clock_;
  plat::testing::ScratchDir scratch_;
  host::scenario::TripFacts facts_;
  std::string printed_;
  int runs_ = 0;
};

}  // namespace e2e
