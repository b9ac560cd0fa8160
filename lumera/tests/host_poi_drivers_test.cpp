// The host's point-of-interest drivers announced to the find component by the host's data component,
// and their data connections answering the region query as the Radar calls it.
#include "component_fixture.h"

#include <host/datadrivers/host_data_component.h>
#include <host/datadrivers/poi_table.h>
#include <wendle/wendle.h>

#include <string>
#include <vector>

namespace lumera::testing {
namespace {

using plat::ComObject;

// Runs a tab-separated table through ParsePoiFile, hands the records to a host data component and
// checks what the find component tracks and what a region query returns. The fixture puts both
// components on one framework's entry list, then the first test connects, starts, queries and
// disconnects in that order, since each step relies on the sinks or sources the one before set up.
// Two plain tests need no components: they check the parser's accepted forms and exact error
// texts, and the table source's answer to a reversed box.
constexpr char kFixture[] =
    "# name\tcode\tposition\ttexts\n"
    "Harbour Cafe\t0x11070010\t50.0,8.0\tCafe\tQuay 1\tTown\t555-1\n"
    "Station Diner\t0x11070010\t50.05,8.0\n"
    "Museum\t0x22000010\t50.02,8.0\n"
    "Far Inn\t0x11070010\t51.0,8.0\n";

// Release returns the count left after undoing the AddRef, so the result is the number of
// references held before the call.
ULONG DriverRefs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

class HostPoiDriversTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    host::RegisterHostDataClasses();
    ASSERT_EQ(plat::CreateObject(&data_), S_OK);
    std::vector<host::PoiRecord> records;
    std::string error;
    ASSERT_TRUE(host::ParsePoiFile(kFixture, &records, &error)) << error;
    data_->AddPoiDriver("Fixture", std::move(records));
    data_->SetRoadUsage(0x04000000u);
    host::ComponentEntry e;
    e.component = data_->GetControllingUnknown();
    e.prog_id = host::kHostDataProgId;
    // add_entry returns the cookie under which the framework lists the entry, and the component
    // has to be told it.
    data_->SetCookie(fw_->add_entry(std::move(e)));
    host::ComponentEntry self;
    self.component = component_->GetControllingUnknown();
    self.prog_id = kLumeraComponentProgId;
    c().SetCookie(fw_->add_entry(std::move(self)));
  }
  void TearDown() override {
    // The entries hold references to both components, so they are dropped before the fixture gives
    // up its own on data_.
    fw_->entries().clear();
    data_->Release();
    ComponentTest::TearDown();
  }
  ComObject<host::HostDataComponent>* data_ = nullptr;
};

std::vector<std::string> Names(const CArray<WDLPOIInfo, WDLPOIInfo&>& found) {
  std::vector<std::string> names;
  for (int i = 0; i < found.GetSize(); ++i) names.push_back(std::string(static_cast<const char*>(found[i].name)));
  return names;
}

TEST_F(HostPoiDriversTest, AnnouncedTrackedAndQueried) {
  // Connecting first puts the component's sink on the host's driver list, so it is there to hear
  // what Start announces.
  c().Connect(fw());
  EXPECT_EQ(data_->ListSinkCount(), 1u);
  data_->Start();  // no roads file: the point-of-interest driver only
  ASSERT_EQ(data_->PoiDriverCount(), 1u);
  IUnknown* poi = data_->PoiWrapperUnknown(0);
  ASSERT_NE(poi, nullptr);
  EXPECT_TRUE(c().tracksDriver(poi));
  EXPECT_EQ(data_->PoiWrapper(0)->SinkCount(), 2u);
  // A component that joins later hears the announcement again; still tracked once.
  data_->ComponentAdded(9);
  EXPECT_EQ(c().trackedDriverCount(), 1u);
  // A second advise for the same driver would have raised this above 2.
  EXPECT_EQ(data_->PoiWrapper(0)->SinkCount(), 2u);

  CArray<WDLRegionSource*, WDLRegionSource*> sources;
  c().DataConnections(sources);
  ASSERT_EQ(sources.GetSize(), 1);
  EXPECT_EQ(sources[0], static_cast<WDLRegionSource*>(data_->PoiSource(0)));

  // The Radar's call: 10 km around the harbour, restaurants only, nearest first.
  HFILTER restaurants = FilterCreate(QVFC_KIND_INCLUDE);
  FilterAdd(restaurants, 0x11070000u);
  CArray<WDLPOIInfo, WDLPOIInfo&> origins, found;
  CArray<geoRect, geoRect&> rects;
  WDLPOIInfo origin;
  // PackDegrees takes longitude first, while the table's positions are written latitude first:
  // "50.0,8.0" is this same point.
  PackedPoint o = PackDegrees({8.0, 50.0});
  origin.rect = geoRect{{o.x, o.y}, {o.x, o.y}};
  origins.Add(origin);
  CString error;
  int32_t n = WendleRegionQuery(sources, 50, rects, 10.0, restaurants, 0, origins, found, error, nullptr, nullptr, 1, 1,
                                nullptr);
  EXPECT_EQ(n, 2) << static_cast<const char*>(error);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"Harbour Cafe", "Station Diner"}));
  EXPECT_EQ(std::string(static_cast<const char*>(found[0].info[1])), "Quay 1");
  // The diner lies 0.05 degrees of latitude north on the same meridian: 0.05 x 111.2 km is about
  // 5.56 km.
  EXPECT_NEAR(found[1].distance, 5.56, 0.05);
  // Without the filter the museum counts; the inn 111 km away never does.
  found.RemoveAll();
  n = WendleRegionQuery(sources, 50, rects, 10.0, 0, 0, origins, found, error, nullptr, nullptr, 1, 1, nullptr);
  // The museum is 0.02 degrees away, about 2.2 km, so it sorts between the cafe at 0 and the diner
  // at 5.56.
  EXPECT_EQ(Names(found), (std::vector<std::string>{"Harbour Cafe", "Museum", "Station Diner"}));
  FilterDestroy(restaurants);

  // The host's Disconnect closes its drivers: the component lets them go.
  host::QuorvelFrameworkDataDriver* wrapper = data_->PoiWrapper(0);
  // Keeps the wrapper alive past Disconnect, so its sink count can still be read through the raw
  // pointer.
  plat::ComPtr<IUnknown> held(poi);
  data_->Disconnect();
  EXPECT_EQ(c().trackedDriverCount(), 0u);
  EXPECT_EQ(wrapper->SinkCount(), 0u);
  EXPECT_EQ(DriverRefs(poi), 1u);  // only this test's reference is left
  c().Disconnect();
  EXPECT_EQ(data_->ListSinkCount(), 0u);
}

TEST(PoiFile, ParsesAndRefuses) {
  std::vector<host::PoiRecord> records;
  std::string error;
  // Covers a CRLF ending, a skipped blank line, decimal and hexadecimal codes, and a position
  // given as one point or as two corners.
  ASSERT_TRUE(host::ParsePoiFile("A\t12\t10,20\r\n\nB\t0x10\t-10,-20,10,20\tx\ty\tz\tw\n", &records, &error));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].featureCode, 12u);
  EXPECT_EQ(records[0].rect.p1.x, records[0].rect.p2.x);
  EXPECT_EQ(records[1].featureCode, 0x10u);
  EXPECT_LT(records[1].rect.p1.x, records[1].rect.p2.x);
  EXPECT_LT(records[1].rect.p1.y, records[1].rect.p2.y);
  EXPECT_EQ(records[1].texts[3], "w");
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"A\t12\n", "line 1: expected 3 to 7 tab-separated fields"},
      {"#\n\tA\t1\t1,1\n", "line 2: the name is empty"},
      {"A\t0x1ffffffff\t1,1\n", "line 1: the feature code is not a 32-bit number"},
      {"A\tabc\t1,1\n", "line 1: the feature code is not a 32-bit number"},
      {"A\t1\t1\n", "line 1: the position is not LAT,LON or LAT1,LON1,LAT2,LON2"},
      {"A\t1\t1,x\n", "line 1: the position has a value that is not a number"},
      {"A\t1\t91,0\n", "line 1: the position lies outside the world"},
      {"A\t1\t0,180\n", "line 1: the position lies outside the world"},
      {"A\t1\t1,1\t1\t2\t3\t4\t5\n", "line 1: expected 3 to 7 tab-separated fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with one record to show that a refused file leaves the caller's list at its old size.
    std::vector<host::PoiRecord> kept(1);
    EXPECT_FALSE(host::ParsePoiFile(c.text, &kept, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(kept.size(), 1u);
  }
}

TEST(PoiFile, SourceRefusesABadBox) {
  host::PoiTableSource source({});
  CArray<WDLPOIInfo, WDLPOIInfo&> found;
  CString error;
  // The first corner's x is greater than the second's. The table is empty, so -1 with an error
  // text tells a refusal apart from a query that finds nothing.
  EXPECT_EQ(source.QueryRegion(geoRect{{0x90000000u, 0x80000000u}, {0x80000000u, 0x80000000u}}, 0, found, error), -1);
  EXPECT_FALSE(error.IsEmpty());
}

}  // namespace
}  // namespace lumera::testing
