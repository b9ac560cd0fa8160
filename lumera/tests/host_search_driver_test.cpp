// The find component's data driver seen from the host: the host learns the component's wrapper from its
// Start, the host data component announces its point-of-interest drivers to it, and the map view model
// draws the component's layer from what the driver delivers for the view.
#include "component_fixture.h"

#include <host/datadrivers/driver_request.h>
#include <host/datadrivers/host_data_component.h>
#include <host/framework.h>
#include <plat/com/classreg.h>

#include <cstdio>
#include <fstream>

namespace lumera::testing {
namespace {

CLumeraComponent* FindComponent(host::Host& h) {
  for (host::ComponentEntry& e : h.framework().entries()) {
    plat::ComPtr<IQuorvel_Lumera_Component> face;
    if (SUCCEEDED(e.component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void())))
      return static_cast<CLumeraComponent*>(face.get());
  }
  return nullptr;
}

host::HostDataComponent* DataComponent(host::Host& h) {
  for (host::ComponentEntry& e : h.framework().entries())
    if (host::HostDataComponent* d = host::HostDataComponent::From(e.component.get())) return d;
  return nullptr;
}

void AddPoint(CSearchDataDriver& d, uint32_t key, double lon, double lat, const char* label) {
  PackedPoint p = PackDegrees({lon, lat});
  PackedPointAdapter adapter(1, &p);
  std::string text = label;
  QuorvelTextSlot slot{0, static_cast<int32_t>(text.size() + 1), text.data()};
  QuorvelMapRecord r;
  r.key = key;
  r.featureCode = 0x11070010u;
  r.texts = &slot;
  r.textCount = r.textSlots = 1;
  r.points = &adapter;
  r.pointCount = r.pointPlaces = 1;
  d.AddRecord(r, 0);
}

TEST(HostSearchDriver, LearnedTrackedAndDrawn) {
  RegisterComponentClass();
  std::string poi = ::testing::TempDir() + "host_search_driver_pois.txt";
  std::ofstream(poi) << "Harbour Cafe\t0x11070010\t50.0,8.0\nMuseum\t0x22000010\t50.02,8.0\n";
  host::HostConfig config;
  config.annotation_component = false;
  config.poi_file = poi;
  host::Host h(config);
  ASSERT_TRUE(h.start({host::kHostDataProgId, kLumeraComponentProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
  CLumeraComponent* find = FindComponent(h);
  host::HostDataComponent* data = DataComponent(h);
  ASSERT_NE(find, nullptr);
  ASSERT_NE(data, nullptr);

  // The host's list: the point-of-interest driver, then the find component's wrapper from its Start.
  ASSERT_EQ(h.data_drivers().size(), 2u);
  EXPECT_EQ(h.data_drivers()[0].usage, host::kPoiDriverUsage);
  EXPECT_EQ(h.data_drivers()[1].usage, 0x10000001u);
  plat::ComPtr<IUnknown> findWrapper;
  find->hostDataDriver()->QueryInterface(IID_IUnknown, findWrapper.put_void());
  EXPECT_EQ(h.data_drivers()[1].driver.get(), findWrapper.get());
  EXPECT_EQ(h.driver_events().back(), "DataDriverRemoved(" + std::to_string(find->componentCookie()) + ", none)");

  // The find component tracks the point-of-interest driver only: both sinks advised on it.
  EXPECT_EQ(find->trackedDriverCount(), 1u);
  EXPECT_TRUE(find->tracksDriver(data->PoiWrapperUnknown(0)));
  EXPECT_EQ(data->PoiWrapper(0)->SinkCount(), 2u);

  // The map view draws the component's layer from its driver.
  AddPoint(find->searchDataDriver(), 1, 8.0, 50.0, "Here");
  AddPoint(find->searchDataDriver(), 2, 100.0, 10.0, "Far away");
  auto* wrapper = static_cast<host::QuorvelFrameworkDataDriver*>(
      static_cast<IQuorvelFramework_DataDriver*>(static_cast<void*>(find->hostDataDriver())));
  host::RegisterDriverDrawing(h.map(), find->componentCookie(), wrapper);
  PackedPoint centre = PackDegrees({8.0, 50.0});
  h.map().primary().x = centre.x;
  h.map().primary().y = centre.y;
  h.map().redraw_component_layer(find->componentCookie());
  const auto& drawn = h.map().highlights(find->componentCookie()).records;
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].id, 1u);
  EXPECT_EQ(drawn[0].label, "Here");
  EXPECT_EQ(drawn[0].points, std::vector<PackedPoint>{centre});

  h.shutdown();
  EXPECT_EQ(data == nullptr, false);
  std::remove(poi.c_str());
}

TEST(HostSearchDriver, DetachedWrapperDeliversNothing) {
  host::RegisterHostDataClasses();
  plat::ComObject<CLumeraComponent>* component = nullptr;
  ASSERT_EQ(plat::CreateObject(&component), S_OK);
  AddPoint(component->searchDataDriver(), 1, 8.0, 50.0, "Here");
  auto* wrapper = static_cast<host::QuorvelFrameworkDataDriver*>(
      static_cast<IQuorvelFramework_DataDriver*>(static_cast<void*>(component->hostDataDriver())));
  plat::ComPtr<IUnknown> held(static_cast<IQuorvelFramework_DataDriver*>(wrapper));
  PackedPoint a = PackDegrees({7, 51}), b = PackDegrees({9, 49});
  std::vector<host::map::DrawRecord> records;
  EXPECT_EQ(host::FetchDriverRecords(wrapper, {a.x, a.y, b.x, b.y}, host::EverythingFilter(), nullptr, &records), 0);
  EXPECT_EQ(records.size(), 1u);
  // A request someone else has open stays open.
  QuorvelMapRecord other;
  QuorvelRequest open;
  open.output = &other;
  open.x1 = a.x;
  open.y1 = a.y;
  open.x2 = b.x;
  open.y2 = b.y;
  ASSERT_EQ(component->searchDataDriver().BeginRequest(&open, host::EverythingFilter(), nullptr), 0);
  EXPECT_EQ(host::FetchDriverRecords(wrapper, {a.x, a.y, b.x, b.y}, host::EverythingFilter(), nullptr, &records), -12);
  EXPECT_TRUE(component->searchDataDriver().active());
  EXPECT_EQ(component->searchDataDriver().EndRequest(0), 0);
  component->searchDataDriver().ClearRecords();
  EXPECT_EQ(host::FetchDriverRecords(wrapper, {a.x, a.y, b.x, b.y}, host::EverythingFilter(), nullptr, &records), -9);
  // The component detaches its driver at its end (wrapper slot 3 with null): nothing is drawn.
  component->Release();
  EXPECT_EQ(host::FetchDriverRecords(wrapper, {a.x, a.y, b.x, b.y}, host::EverythingFilter(), nullptr, &records), -4);
  EXPECT_TRUE(records.empty());
}

TEST(HostSearchDriver, ViewRectangles) {
  host::map::ViewState view;
  PackedPoint c = PackDegrees({179.99, 0});
  view.x = c.x;
  view.y = c.y;
  PackedRect r = host::ViewRectangle(view);
  EXPECT_GT(r.x1, r.x2);  // across the +-180 degree line
  EXPECT_LT(r.y1, r.y2);
  view.x = 0x80000000u;
  r = host::ViewRectangle(view);
  EXPECT_LT(r.x1, 0x80000000u);
  EXPECT_GT(r.x2, 0x80000000u);
}

}  // namespace
}  // namespace lumera::testing
