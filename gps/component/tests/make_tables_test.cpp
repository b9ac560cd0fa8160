// The make tables and the geoid grid's answers.
#include <gps/component/geoid_grid.h>
#include <gps/component/make_tables.h>

#include <gtest/gtest.h>

namespace gps::component {
namespace {

// Compares the make and protocol lookups with full expected tables, then checks that the geoid
// grid answers not covered throughout. The tables include values outside the known rows, where the
// lookups fall back to protocol 0 and make 2.
TEST(MakeTables, EveryRowFromMinusOneToSixteen) {
  //                        make/protocol: -1  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16
  const int32_t protocolForMake[] = {0, 0, 2, 0, 0, 0, 1, 3, 5, 0, 0, 0, 6, 7, 0, 0, 0, 0};
  const int32_t makeForProtocol[] = {2, 2, 5, 1, 6, 10, 7, 11, 12, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  const bool takesStart[] = {true, true, true, false, false, false, false, true, true,
                             false, false, false, false, true, false, true, true, true};
  // The tables start at -1, hence the index v + 1: make 1 reads entry 2, which is protocol 2.
  for (int32_t v = -1; v <= 16; ++v) {
    EXPECT_EQ(ProtocolForMake(v), protocolForMake[v + 1]) << "make " << v;
    EXPECT_EQ(MakeForProtocol(v), makeForProtocol[v + 1]) << "protocol " << v;
    EXPECT_EQ(MakeTakesStartPosition(v), takesStart[v + 1]) << "make " << v;
  }
}

TEST(MakeTables, NotInversesOfEachOther) {
  // Protocol 4 gives make 10, but make 10 gives protocol 0, so a round trip can lose the value.
  EXPECT_EQ(ProtocolForMake(10), 0);
  EXPECT_EQ(MakeForProtocol(4), 10);
  EXPECT_EQ(ProtocolForMake(14), 0);  // no make leads to protocol 8
}

TEST(GeoidGrid, NothingIsCovered) {
  CGeoidGrid grid;
  const double outside[][2] = {{91, 0}, {-91, 0}, {0, -400}, {0, 370}, {0, 721}};
  for (const auto& p : outside) EXPECT_EQ(grid.GetHeight(p[0], p[1]), kGeoidNotCovered);
  // Sweeps ordinary positions too, poles and wrapped longitudes included.
  for (double lat = -90; lat <= 90; lat += 15) {
    for (double lon = -360; lon <= 720; lon += 30) EXPECT_EQ(grid.GetHeight(lat, lon), kGeoidNotCovered);
  }
  EXPECT_EQ(grid.GetHeight(10, -10), kGeoidNotCovered);  // taken as 350
}

}  // namespace
}  // namespace gps::component
