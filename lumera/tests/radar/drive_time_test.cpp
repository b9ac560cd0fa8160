// Drive-time texts of the Radar's destinations and route steps.
#include <lumera/component/drive_time.h>

#include <gtest/gtest.h>

#include <string>

namespace lumera {
namespace {

TEST(DriveTime, TextsAcrossTheBranches) {
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {
      {0, ""},
      {-5, ""},
      {1, "less than 1 min"},
      {59, "less than 1 min"},
      {60, "1 min"},
      {89, "1 min"},
      {90, "2 min"},  // an exact half minute rounds up
      {100, "2 min"},
      {150, "3 min"},
      {3599, "60 min"},
      {3600, "1 hr 0 min"},
      {3700, "1 hr 2 min"},
      {3725, "1 hr 2 min"},
      {3750, "1 hr 3 min"},
      {7169, "1 hr 59 min"},
      {7170, "2 hr 0 min"},  // a rounded 60 carries into the hour
      {7199, "2 hr 0 min"},
      {2147483647, "596523 hr 14 min"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(std::string(static_cast<const char*>(FormatDriveTime(k.seconds))), k.text) << k.seconds;
}

}  // namespace
}  // namespace lumera
