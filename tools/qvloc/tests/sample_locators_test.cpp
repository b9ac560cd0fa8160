// The locator files of the build tree's sample data folder (the sample_data fixture) open cleanly with
// the locators: one Place set whose blocks all decode, SpLoc sources of disjoint ranges, IDName names.
#include "fake_locator_host.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SampleLocators, OpenAndRead) {
  const std::string folder = std::string(QVLOC_SAMPLE_DATA) + "/reference";
  if (!std::filesystem::exists(folder + "/Place.idx")) GTEST_SKIP() << "no locator files in " << folder;
  ambrel_testing::FakeLocatorHost host;
  host.placesTimestamp = host.spatialTimestamp = 1;
  CString error;
  CQVLPlace places(&host);
  places.AddSource(folder.c_str(), error);
  ASSERT_EQ(error, "");
  EXPECT_TRUE(places.TestPlaceTable(error));
  EXPECT_GT(places.GetRecordCount(), 0u);
  CQVLSpatial points(&host);
  points.AddSource(folder.c_str(), error);
  ASSERT_EQ(error, "");
  // qvloc geo writes three sources per layer, qvloc synth one.
  EXPECT_EQ(points.GetSourceCount(), std::filesystem::exists(folder + "/geo-report.tsv") ? 6 : 2);
  CQVLResult r;
  EXPECT_TRUE(points.FindRecordByID(200001, r, error));
  CQVLIDName names(&host);
  names.AddSource(folder.c_str(), error);
  CString name;
  EXPECT_EQ(names.LookupName(400000, name, error), 1);
}
