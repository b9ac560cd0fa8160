// The Radar end to end, driven as a user drives it: the host starts its data component (a point-of-interest
// table of its own with gas stations around a town of a synthetic region), the routing component over that
// region and the find component with its real control; the Radar tab is opened, the category chosen, the
// radius typed and Search clicked. The listed destinations are routed as a direct route through the
// routing interface routes them, their directions have a line per step, the highlight records follow the
// point collections the pane hands over, and Insert Stop puts the origin and the destination into the
// host's active route.
#include "data/liechtenstein_radar.h"

#include "../../../host/src/network_manifest.h"
#include "../component_fixture.h"

#include <host/map/map_model.h>
#include <host/ui_dump.h>
#include <lumera/control/lumera_control.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/win.h>
#include <plat/testing/win_lists.h>
#include <plat/win/responders.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace lumera::testing {
namespace {

constexpr uint32_t kGasStationCode = 0x08813C26;
constexpr int kRadarTab = 430, kInsertStop = 406, kSearch = 433, kRadius = 460, kDestinationList = 462;
constexpr int kDescription = 465, kInfo = 466, kDirections = 467, kCategory = 470;

struct Station {
  const char* name;
  double north, east;  // degrees from the town
};
// Four stations within a mile or so of the town and one well outside the 3-mile radius; the table also
// holds a point of another kind at the town itself.
constexpr Station kStations[] = {{"North Fuel", 0.004, 0.001},
                                 {"East Fuel", -0.001, 0.006},
                                 {"South Fuel", -0.006, -0.002},
                                 {"West Fuel", 0.002, -0.009},
                                 {"Far Fuel", 0.3, 0.3}};

class RadarIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path region = QVNET_FIXTURES "/synth_10k";
    const std::string manifest = (region / "manifest.txt").string();
    geoPoint town{};
    ASSERT_TRUE(host::ManifestPoint(manifest, "town.0", &town)) << "no synthetic region at " << region
                                                                 << " (the CTest fixture synth_10k makes it)";
    origin_ = {town.x, town.y};
    const DoublePair at = UnpackDegrees(origin_);
    std::ostringstream table;
    table.precision(9);
    for (const Station& s : kStations)
      table << s.name << "\t0x" << std::hex << kGasStationCode << std::dec << "\t" << at.lat + s.north << ","
            << at.lon + s.east << "\n";
    table << "Town Hall\t0x08813C10\t" << at.lat << "," << at.lon << "\n";
    std::ofstream(scratch_ / "pois.txt") << table.str();
    std::filesystem::create_directory_symlink(region, scratch_ / "network");
    scratch_.make_dir("edits");

    // The find component installed: its defaults in the registry.
    std::ifstream defaults(LUMERA_DEFAULTS_PATH, std::ios::binary);
    ASSERT_TRUE(defaults) << LUMERA_DEFAULTS_PATH;
    const std::string defaultsText((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>());
    std::string error;
    ASSERT_EQ(plat::import_registry_text(defaultsText, &error), 0) << error;
    routerClass_ = RegisterOverlayRecordingRouter();
    RegisterComponentClass();
    host::HostConfig config;
    config.settings_folder = scratch_.path().string();
    config.poi_file = (scratch_ / "pois.txt").string();
    config.annotation_component = false;
    config.events_component = true;
    host_ = std::make_unique<host::Host>(config);
    host::ProvideDataFolders(host_->framework(), scratch_.path().string())
        ->SetToken("?ProductData.RoutingRoadEdits", (scratch_ / "edits").string());
    plat::CreateObject(&control_);
    host_->use_control(kLumeraComponentProgId, static_cast<IQuorvel_Lumera_Control*>(control_));
    ASSERT_TRUE(host_->start({host::kHostDataProgId, kelvarn::kKelvarnIndependentProgId, kLumeraComponentProgId}))
        << (host_->errors().empty() ? "" : host_->errors()[0]);
    for (host::ComponentEntry& e : host_->framework().entries()) {
      if (e.prog_id == kelvarn::kKelvarnIndependentProgId)
        e.component->QueryInterface(IID_IQuorvelFramework_RoadRouter4, router_.put_void());
      plat::ComPtr<IQuorvel_Lumera_Component> face;
      if (SUCCEEDED(e.component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void())))
        component_ = static_cast<CLumeraComponent*>(face.get());
    }
    ASSERT_TRUE(router_) << "the routing component answers no routing interface";
    ASSERT_NE(component_, nullptr);
    host_->map().change_centre(0, origin_.x, origin_.y, true);
    // The user's route tab: a route named and made active, from the town to the next one, calculated.
    trip_ = host_->routes().list().add("Trip");
    geoPoint next{};
    ASSERT_TRUE(host::ManifestPoint(manifest, "town.1", &next));
    host::RouteService& routes = host_->routes();
    ASSERT_EQ(routes.SetStart(trip_, static_cast<LONG>(town.x), static_cast<LONG>(town.y)), S_OK);
    ASSERT_EQ(routes.SetFinish(trip_, static_cast<LONG>(next.x), static_cast<LONG>(next.y)), S_OK);
    ASSERT_EQ(routes.RecalculateRoute(trip_), S_OK);
    plat::win::SetMessageBoxResponder([this](const plat::win::MessageBoxShown& box) {
      boxes_.push_back(box.text);
      return (box.style & 0xF) == MB_YESNO ? IDYES : plat::win::DefaultMessageBoxAnswer(box.style);
    });
  }
  void TearDown() override {
    plat::win::SetMessageBoxResponder(nullptr);
    router_.reset();
    if (host_) host_->shutdown();
    host_.reset();
    if (control_) control_->Release();
    if (routerClass_) plat::revoke_inproc_class(routerClass_);
  }

  HWND pane() { return host::FindHolder(host_->top_window(), {kDestinationList, kDescription}); }
  HWND child(int id) { return GetDlgItem(pane(), id); }
  std::string text_of(int id) {
    char text[8192] = "";
    GetWindowTextA(child(id), text, sizeof text);
    return text;
  }
  // Opens the Radar tab, chooses Gas Stations, types the radius in miles and clicks Search.
  void SearchGasStations(const char* radius) {
    const HWND holder = host::FindHolder(host_->top_window(), {kRadarTab});
    ASSERT_TRUE(holder);
    plat::testing::click(GetDlgItem(holder, kRadarTab));
    plat::testing::pump();
    ASSERT_TRUE(pane()) << "the Radar pane is shown";
    const HWND category = child(kCategory);
    const LRESULT item = SendMessageA(category, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>("Gas Stations"));
    ASSERT_GE(item, 0) << "the category box offers Gas Stations";
    plat::testing::choose_combo_item(category, static_cast<int>(item));
    plat::testing::focus(child(kRadius));
    SendMessageA(child(kRadius), EM_SETSEL, 0, -1);
    plat::testing::type_text(radius);
    plat::testing::pump();
    plat::testing::click(child(kSearch));
    plat::testing::pump();
  }
  std::vector<std::string> RowNames() {
    std::vector<std::string> out;
    for (const plat::win::ListRow& row : plat::testing::list_rows(child(kDestinationList)))
      out.push_back(row.texts.at(0));
    return out;
  }

  plat::testing::RegistrySandbox registry_{""};
  plat::testing::ScratchDir scratch_;
  DWORD routerClass_ = 0;
  std::unique_ptr<host::Host> host_;
  plat::ComObject<CLumeraControl>* control_ = nullptr;
  plat::ComPtr<IQuorvelFramework_RoadRouter> router_;
  CLumeraComponent* component_ = nullptr;
  PackedPoint origin_{};
  int32_t trip_ = 0;
  std::vector<std::string> boxes_;
};

TEST_F(RadarIntegration, SearchListsRoutesHighlightsAndInsertsAStop) {
  SearchGasStations("3");
  // The destinations: the four stations within the radius, no more.
  std::vector<std::string> names = RowNames();
  const std::set<std::string> listed(names.begin(), names.end());
  EXPECT_EQ(listed, (std::set<std::string>{"North Fuel", "East Fuel", "South Fuel", "West Fuel"}));
  ASSERT_EQ(names.size(), 4u);
  const std::vector<RadarDestination*>& got = *component_->state().pItins;
  ASSERT_EQ(got.size(), names.size());

  // Each routed one as a direct route over the run's last overlay; directions one line per step.
  const auto& impl = *static_cast<OverlayRecordingRouter*>(static_cast<kelvarn::CRoadRouter*>(router_.get()));
  ASSERT_TRUE(SUCCEEDED(impl.overlayResult)) << std::hex << impl.overlayResult;
  const PackedRect area = impl.overlay;
  size_t routed = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const RadarDestination& d = *got[i];
    EXPECT_EQ(names[i], static_cast<const char*>(d.candidate.name)) << "the list keeps the run's order";
    if (!d.routed) continue;
    ++routed;
    double metres = -1;
    LONG seconds = -1;
    ASSERT_TRUE(DirectRoute(router_.get(), origin_, DestinationPoint(d), area, &metres, &seconds)) << names[i];
    EXPECT_NEAR(d.distance, metres, 1.0) << names[i];
    LONG steps = 0;
    router_->GetStepCount(&steps);
    EXPECT_EQ(d.directions.size(), static_cast<size_t>(steps)) << names[i];
    // The pane's Directions text: the destination's lines, one a line.
    plat::testing::select_row(child(kDestinationList), static_cast<int>(i));
    plat::testing::click(child(kDirections));
    plat::testing::pump();
    std::vector<std::string> lines;
    std::istringstream text(text_of(kDescription));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    size_t nonEmpty = 0;
    for (const CString& line : d.directions) nonEmpty += line.IsEmpty() ? 0 : 1;
    EXPECT_EQ(lines.size(), nonEmpty) << names[i] << ": " << text_of(kDescription);
    plat::testing::click(child(kInfo));
    plat::testing::pump();
    EXPECT_NE(text_of(kDescription).find(names[i]), std::string::npos) << names[i];
  }
  EXPECT_GT(routed, 0u) << "no station was routed";

  // The highlights: the selected destination's shape, then every destination's end point.
  const int selected = 1;
  plat::testing::select_row(child(kDestinationList), selected);
  plat::testing::pump();
  std::vector<std::vector<PackedPoint>> want;
  if (got[selected]->shape.GetSize() > 0)
    want.emplace_back(got[selected]->shape.GetData(), got[selected]->shape.GetData() + got[selected]->shape.GetSize());
  for (const RadarDestination* d : got)
    if (d->shape.GetSize() > 0) want.push_back({d->shape[d->shape.GetSize() - 1]});
  std::vector<std::vector<PackedPoint>> shown;
  const SearchRecordStore& store = component_->searchDataDriver().records();
  for (uint32_t i = 0; i < store.size(); ++i) {
    const StoredMapRecord* r = store.at(i);
    std::vector<PackedPoint> points;
    for (uint32_t k = 0; k < r->points.GetSize(); ++k) points.push_back(r->points[k]);
    shown.push_back(points);
  }
  EXPECT_EQ(shown, want);

  // Insert Stop: answered Yes, the origin and the destination go into the active route.
  LONG calculated = 0;
  ASSERT_EQ(host_->routes().list().active(), trip_);
  ASSERT_EQ(host_->routes().IsRouteCalculated(trip_, &calculated), S_OK);
  ASSERT_EQ(calculated, 1) << "the route tab's route is calculated";
  boxes_.clear();
  plat::testing::click(child(kInsertStop));
  plat::testing::pump();
  ASSERT_EQ(boxes_.size(), 1u) << "the question";
  EXPECT_NE(boxes_[0].find("Trip"), std::string::npos) << boxes_[0];
  const host::Route* trip = host_->routes().list().find(trip_);
  ASSERT_NE(trip, nullptr);
  const PackedPoint target = DestinationPoint(*got[selected]);
  // The route's own stops between its start and finish: the map centre, then the destination.
  ASSERT_EQ(trip->stops.size(), 2u);
  EXPECT_EQ(trip->stops[0].name, "Map Center");
  EXPECT_EQ(trip->stops[0].x, origin_.x);
  EXPECT_EQ(trip->stops[0].y, origin_.y);
  EXPECT_EQ(trip->stops[1].name, names[selected]);
  EXPECT_EQ(trip->stops[1].x, target.x);
  EXPECT_EQ(trip->stops[1].y, target.y);
}

}  // namespace
}  // namespace lumera::testing
