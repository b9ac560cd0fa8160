// The order of calls across components during the trip on the sample data: the host's logs (lifecycle,
// search services, route editor and route list, routing calls, report calls and events, map view, route
// tracking) and message spies on the windows the user works, merged by the process-wide sequence and
// compared step by step with tables of the expected entries.
#include <host/framework.h>
#include <host/map/map_geometry.h>
#include <host/map/map_model.h>
#include <host/report/report_host.h>
#include <host/route_tracking.h>
#include <host/scenario/trip.h>
#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>
#include <plat/testing/win.h>
#include <plat/win/commctrl.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "../../src/gps_services.h"
#include "../../qvhost/search_setup.h"
#include "order_table.h"
#include "sample_trip.h"

namespace {

using e2e::Expected;
using e2e::SampleTripTest;
using plat::testing::MergedLog;
using plat::testing::MessageSpy;
using plat::testing::SequencedLine;

// A window below `top` (at any depth) with the control id; null when none.
HWND FindControl(HWND top, int id) {
  for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) return c;
    if (HWND inner = FindControl(c, id)) return inner;
  }
  return HWND{};
}

// The list views below `top`, at any depth.
std::vector<HWND> ListViews(HWND top) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::string(cls) == "SysListView32") out.push_back(c);
    for (HWND inner : ListViews(c)) out.push_back(inner);
  }
  return out;
}

// A typed character as the spy's text shows it: "WM_CHAR 'O'", "WM_CHAR 0x08".
std::string CharText(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return plat::format("WM_CHAR '%c'", static_cast<char>(c));
  return plat::format("WM_CHAR 0x%02X", static_cast<unsigned>(c));
}

std::string SpyText(const MessageSpy::Entry& e) {
  switch (e.msg.message) {
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case LVM_DELETEALLITEMS: return "LVM_DELETEALLITEMS";
    case LVM_INSERTITEMA: return "LVM_INSERTITEMA";
    default: break;
  }
  if (e.msg.message == WM_CHAR) return CharText(static_cast<unsigned char>(e.msg.wParam));
  if (e.msg.message == WM_KEYDOWN) return plat::format("WM_KEYDOWN 0x%02X", static_cast<unsigned>(e.msg.wParam));
  return plat::testing::SpyEntryText(e);
}

// What the test saw of the trip: each step's merged log, the drawn fixes, the view after each fix's tick.
class TripWatch {
 public:
  void Before(const std::string& heading, const host::scenario::TripView& v) {
    begin_[heading] = plat::NextSequence();
    if (heading == "Find the destination" && v.host) {
      // The input box and the edit inside it, which takes the typed characters.
      if (HWND box = FindControl(v.host->top_window(), kInputBox)) {
        spies_.push_back({"input box", std::make_unique<MessageSpy>(box)});
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
          spies_.push_back({"input box", std::make_unique<MessageSpy>(c)});
      }
      if (HWND list = FindControl(v.host->top_window(), kQuickSearchList))
        spies_.push_back({"QuickSearch list", std::make_unique<MessageSpy>(list)});
    }
    if (heading == "The directions" && v.report) {
      if (HWND tree = FindControl(v.report->window(), kRouteTree))
        spies_.push_back({"route tree", std::make_unique<MessageSpy>(tree)});
      for (HWND list : ListViews(v.report->window())) spies_.push_back({"report list", std::make_unique<MessageSpy>(list)});
    }
    if (heading == "Drive it" && v.host) {
      if (HWND start = FindControl(v.host->top_window(), kStartStop))
        spies_.push_back({"Start GPS", std::make_unique<MessageSpy>(start)});
      if (HWND track = v.report ? FindControl(v.report->window(), kGpsTrack) : HWND{})
        spies_.push_back({"GPS Track", std::make_unique<MessageSpy>(track)});
      host_ = v.host;
      hook_ = host_->gps_services().add_fix_hook([this](const host::GpsServices::DrawnFix& f) { Drawn(f); });
    }
  }
  void After(const std::string& heading, const host::scenario::TripView& v) {
    const uint64_t end = plat::NextSequence();
    if (host_ && heading == "Drive it") {
      Drawn(std::nullopt);
      host_->gps_services().remove_fix_hook(hook_);
      host_ = nullptr;
    }
    MergedLog m;
    if (v.host) {
      host::Host& h = *v.host;
      m.add_records("lifecycle", h.record(), [](const host::CallRecord& c) { return c.seq; },
                    [](const host::CallRecord& c) { return c.text(); });
      m.add("component list", h.framework().component_list_log());
      m.add("routes", h.routes().log());
      m.add("routes read", h.routes().reads());
      m.add("tracking", h.route_tracking().log);
      m.add("map view", h.map().view_log(), [](const host::map::MapCall& c) { return c.text; });
    }
    if (v.search) m.add("search", v.search->services().log());
    if (v.routing_calls) m.add("routing", *v.routing_calls);
    if (v.report) {
      m.add("report call", v.report->calls,
            [](const host::report::ReportCallEntry& c) { return c.name + (c.deferred ? " queued" : ""); });
      m.add("report window", v.report->window_calls);
      m.add("report event", v.report->container().log, [](const host::report::ReportLogEntry& e) { return e.name; });
      for (const std::string& e : v.report->container().errors) report_errors_.push_back(heading + ": " + e);
      track_info_.clear();
      for (const host::report::ReportLogEntry& e : v.report->container().log.items())
        if (e.name == "GetCurrentGPSTrackInfo") track_info_.push_back(e);
    }
    for (const auto& [name, spy] : spies_) m.add(name, *spy, SpyText);
    m.add("fix", fixes_);
    steps_[heading] = e2e::Between(m.lines(), begin_[heading], end);
    spies_.clear();
  }

  const std::vector<SequencedLine>& Of(const std::string& heading) { return steps_[heading]; }
  // The drawn fixes whose tick left the fix's position outside the primary view.
  const std::vector<std::string>& outside() const { return outside_; }
  const std::vector<std::string>& report_errors() const { return report_errors_; }
  const std::vector<host::report::ReportLogEntry>& track_info() const { return track_info_; }

 private:
  static constexpr int kInputBox = 435;
  static constexpr int kQuickSearchList = 445;
  static constexpr int kRouteTree = 18006;
  static constexpr int kStartStop = 224;  // "Start GPS" / "Stop GPS" on the GPS control's Settings pane
  static constexpr int kGpsTrack = 18018;  // the report's "GPS Track"

  // A fix drawn (none: the drive ended): the previous fix's tick is over, its position must lie in the
  // view its pans left.
  void Drawn(std::optional<host::GpsServices::DrawnFix> f) {
    if (last_) {
      const host::map::ViewState& view = host_->map().primary();
      double px = 0, py = 0;
      host::map::PackedToPixel(view, last_->x, last_->y, &px, &py);
      if (px < 0 || py < 0 || px > view.width || py > view.height)
        outside_.push_back(plat::format("fix %zu at (%u, %u): pixel (%.0f, %.0f) of %dx%d", fixes_.size() - 1, last_->x,
                                        last_->y, px, py, view.width, view.height));
    }
    last_ = f;
    if (f) fixes_.push_back(std::to_string(f->x) + ", " + std::to_string(f->y));
  }

  std::map<std::string, uint64_t> begin_;
  std::map<std::string, std::vector<SequencedLine>> steps_;
  std::vector<std::pair<std::string, std::unique_ptr<MessageSpy>>> spies_;  // the window's name, its spy
  host::Host* host_ = nullptr;
  int32_t hook_ = 0;
  plat::SequencedLog<std::string> fixes_;
  std::optional<host::GpsServices::DrawnFix> last_;
  std::vector<std::string> outside_;
  std::vector<std::string> report_errors_;
  std::vector<host::report::ReportLogEntry> track_info_;
};

class TripOrderTest : public SampleTripTest {
 protected:
  host::scenario::TripRecord Run() {
    host::scenario::TripOptions options = Options();
    options.observer.before_step = [this](size_t, const std::string& h, const auto& v) { watch_.Before(h, v); };
    options.observer.after_step = [this](size_t, const std::string& h, const auto& v) { watch_.After(h, v); };
    return RunWith(options);
  }

  TripWatch watch_;
};

// The components in list order as the trip starts them, with their cookies.
const char* const kData = "Quorvel.Host.Data.1 #3 ";
const char* const kRouter = "Quorvel.TB2003.Kelvarn #4 ";
const char* const kGps = "Quorvel.TB2003.GPS #5 ";
const char* const kFind = "Quorvel.TB2003.Lumera_Component #6 ";

std::vector<Expected> Lifecycle(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::vector<Expected> out;
  for (const auto& [component, call] : rows) out.push_back({"lifecycle", std::string(component) + call});
  return out;
}

// Start: every component created and in the list before the first Connect; Connect, then Start, in list
// order; the find component's Connect walks the component list; each control made from the ProgID its
// component reports, its window made and attached.
const std::vector<Expected> kStartLifecycle = [] {
  std::vector<Expected> t = Lifecycle({
      {"Quorvel.TB2003.Brevand.1 #1 ", "in-process map annotation component = 0x00000000"},
      {"Quorvel.Host.Events #2 ", "in-process host events component = 0x00000000"},
      {"Quorvel.Host.Data.1 #-1 ", "CoCreateInstance(*"},
      {kData, "SetCookie(3) = 0x00000000"},
      {"Quorvel.TB2003.Kelvarn #-1 ", "CoCreateInstance(*"},
      {kRouter, "SetCookie(4) = 0x00000000"},
      {"Quorvel.TB2003.GPS #-1 ", "CoCreateInstance(*"},
      {kGps, "SetCookie(5) = 0x00000000"},
      {"Quorvel.TB2003.Lumera_Component #-1 ", "CoCreateInstance(*"},
      {kFind, "SetCookie(6) = 0x00000000"},
      {kData, "Connect = 0x00000000"},
      {kRouter, "Connect = 0x00000000"},
      {kGps, "Connect = 0x00000000"},
  });
  // The find component's Connect: the whole list, from the first entry to the sixth.
  t.push_back({"component list", "GetCount() -> 6"});
  for (int i = 0; i < 6; ++i)
    t.push_back({"component list", "GetItem(" + std::to_string(i) + ") -> #" + std::to_string(i + 1)});
  for (const Expected& e : Lifecycle({
           {kFind, "Connect = 0x00000000"},
           {kData, "Start = 0x00000000"},
           {kRouter, "Start = 0x00000000"},
           {kGps, "Start = 0x00000000"},
           {kFind, "Start = 0x00000000"},
           {kGps, "GetControlInfo(0) caption 212 control Quorvel.TB2003.GPS_Control.1 = 0x00000000"},
           {kGps, "SetSite = 0x00000000"},
           {kGps, "CreateControlWindow(*"},
           {kGps, "AttachControl(0, 1) = 0x00000000"},
           {kFind, "GetControlInfo(0) caption 201 control Quorvel.TB2003.Lumera_Control.1 = 0x00000000"},
           {kFind, "SetSite = 0x00000000"},
           {kFind, "CreateControlWindow(*"},
           {kFind, "AttachControl(0, 2) = 0x00000000"},
       }))
    t.push_back(e);
  return t;
}();

// The route report's set-up, in the control's order (the values are in the Start record).
const std::vector<Expected> kReportSetup = {
    {"report call", "ControlCookie"},
    {"report window", "CreateControlWindow = 0x00000000"},
    {"report call", "SetRegPath"},
    {"report call", "SetColors"},
    {"report call", "SetUnitSystem"},
    {"report call", "SetBearingType"},
    {"report call", "SetDatum"},
    {"report call", "SetLLF"},
    {"report call", "SetStatePlaneZone"},
    {"report call", "SetNavPackageType"},
    {"report call", "SetProduct"},
    {"report call", "SetStdCtrlHeight"},
    {"report call", "SetStdMenuFontSize"},
    {"report call", "InitializeWindow"},
};

// Find: after the typed characters and ENTER, the classifier, the place parser and the executor; the
// result listed and double-clicked; then the route editor gets the finish (slot 30) and its name (slot 34).
const std::vector<Expected> kFindAfterEnter = {
    {"input box", "WM_KEYDOWN 0x0D"},
    {"search", "classifier 3 *"},
    {"search", "parser 3 *"},
    {"search", "executor 9 *"},
    // The QuickSearch list shows the one result, which is double-clicked.
    {"QuickSearch list", "LVM_DELETEALLITEMS"},
    {"QuickSearch list", "LVM_INSERTITEMA"},
    {"QuickSearch list", "WM_LBUTTONDOWN"},
    {"routes", "SetFinish(1, *"},
    {"routes", "NameFinish(1, *"},
};

// Route: road classes, the stops, the calculation; then the change told to the components and read back.
const std::vector<Expected> kRouteCalls = [] {
  std::vector<Expected> t;
  for (int c = 1; c <= 9; ++c) t.push_back({"routing", "ApplyRoadClassSet(" + std::to_string(c) + ")"});
  t.push_back({"routing", "ClearStops()"});
  t.push_back({"routing", "AddStop(*"});  // the start
  t.push_back({"routing", "AddStop(*"});  // the finish
  t.push_back({"routing", "CalculateRoute(3)"});
  t.push_back({"lifecycle", "host events #-1 route changed(1, 1, 8) = 0x00000000"});
  // The find component's OnRouteChanged reads the active route back (the only component that reads the
  // route list): its current route becomes 1, calculated.
  t.push_back({"routes read", "GetActiveRouteId() -> 1"});
  t.push_back({"routes read", "GetRouteName(1)"});
  t.push_back({"routes read", "IsCalculated(1) -> 1"});
  return t;
}();

// Directions: the loader's events for a route of `legs` legs of `entries` entries each and `points`
// points.
std::vector<Expected> LoaderEvents(int legs, int entries, int points) {
  static const char* const kLine[] = {"GetLineBearing", "GetLineCurrentPointIndex", "GetLineDateCreated",
                                      "GetLineDateLastModified", "GetLineDisplayed", "GetLineDistance",
                                      "GetLineIsWaypointList", "GetLineMBR", "GetLineText", "GetLineTime", "GetLegCount"};
  static const char* const kLeg[] = {"GetLegBearing", "GetLegDistance", "GetLegDistanceFromStart", "GetLegMBR",
                                     "GetLegRouteType", "GetLegKVID", "GetLegText", "GetLegTime",
                                     "GetLegTimeFromStart", "GetLegKey", "GetItinCount"};
  static const char* const kEntry[] = {
      "GetItinBearing", "GetItinHeadBearing", "GetItinTailBearing", "GetItinCfcc", "GetItinDirection",
      "GetItinDistance", "GetItinDistanceFromStart", "GetItinExitID", "GetPlaceName", "GetItinMBR", "GetItinName",
      "GetItinPlaceID", "GetPlaceName", "GetItinRoadType", "GetItinStopIndex", "GetItinTime",
      "GetItinTimeFromStart", "GetRoadTypeModifier", "GetItinStartGeo"};
  static const char* const kPoint[] = {"GetPointExitID", "GetPointGeoPoint", "GetPointKey", "GetPointNote",
                                       "GetPointPlaceID", "GetPointText", "GetPointReferenceNumber", "GetPointType",
                                       "GetPointAttribute", "GetPointDuration", "GetPointDepartureTime"};
  std::vector<Expected> t = {{"report call", "AddRoute"}};
  for (const char* e : kLine) t.push_back({"report event", e});
  for (int leg = 0; leg < legs; ++leg) {
    for (const char* e : kLeg) t.push_back({"report event", e});
    for (int k = 0; k < entries; ++k)
      for (const char* e : kEntry) t.push_back({"report event", e});
  }
  t.push_back({"report event", "GetPointCount"});
  for (int p = 0; p < points; ++p)
    for (const char* e : kPoint) t.push_back({"report event", e});
  return t;
}

// A stop along the way: the query set up with the active route and its shape, the user asked, then the
// executor's corridor query and the search run.
const std::vector<Expected> kAlongTheWay = {
    {"search", "parser 3 *"},
    {"search", "query 74 SetRouteId(1)"},
    {"search", "query 58 SetRouteShape(*"},
    {"lifecycle", "host #-1 message box(Find: Find items along *"},
    {"search", "executor 9 corridor(route 1, *"},
    {"search", "executor 9 RunQuery(*"},
};

// Directions: the leg item clicked, the report's list emptied (then a row inserted per row shown).
const std::vector<Expected> kLegClick = {
    {"route tree", "WM_LBUTTONDOWN"}, {"route tree", "WM_LBUTTONUP"}, {"report list", "LVM_DELETEALLITEMS"}};

// Drive: "Start GPS" clicked, the first fix drawn; the report told the GPS is on, then "GPS Track"
// clicked, and the report asks where the position is on the route.
const std::vector<Expected> kDriveStart = {
    {"Start GPS", "WM_LBUTTONDOWN"}, {"Start GPS", "WM_LBUTTONUP"},
    {"fix", "*"},
    {"report call", "SetGPSStatus"},
    {"GPS Track", "WM_LBUTTONDOWN"}, {"GPS Track", "WM_LBUTTONUP"},
    {"report event", "GetCurrentGPSTrackInfo"},
};

// Drive: one tick's route-aware pan, on the route and off it (the nearest route point beyond the
// tolerance: the plain pan, no segment asked for).
const std::vector<Expected> kPanOnRoute = {
    {"tracking", "TrackRoute 4"}, {"tracking", "TrackRoute2 7"}, {"tracking", "HostService20 6"},
    {"tracking", "TrackRoute 5"}, {"tracking", "TrackRoute3 17"},
};
const std::vector<Expected> kPanOffRoute = {
    {"tracking", "TrackRoute 4"}, {"tracking", "TrackRoute2 7"}, {"tracking", "HostService20 6"}};

// Shut down: in reverse list order the controls' events 4 and 2, then Stop, then Disconnect.
const std::vector<Expected> kShutdown = Lifecycle({
    {kFind, "ControlEvent(2, 4) = 0x00000000"},
    {kFind, "ControlEvent(2, 2) = 0x00000000"},
    {kGps, "ControlEvent(1, 4) = 0x00000000"},
    {kGps, "ControlEvent(1, 2) = 0x00000000"},
    {kFind, "Stop = 0x00000000"},
    {kGps, "Stop = 0x00000000"},
    {kRouter, "Stop = 0x00000000"},
    {kData, "Stop = 0x00000000"},
    {kFind, "Disconnect = 0x00000000"},
    {kGps, "Disconnect = 0x00000000"},
    {kRouter, "Disconnect = 0x00000000"},
    {kData, "Disconnect = 0x00000000"},
});

// The events the report declares but never fires.
const char* const kNeverFired[] = {"GetLegFeatureCode", "GetLineFeatureCode", "GetPointFeatureCode", "SetCurrentPointIndex"};

// The table's entries in order in the log; otherwise the table beside the log.
::testing::AssertionResult InOrder(const std::vector<Expected>& table, const std::vector<SequencedLine>& log) {
  const std::string shown = e2e::MatchInOrder(table, log);
  if (shown.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shown;
}

std::vector<Expected> Then(std::vector<Expected> a, const std::vector<Expected>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rows a list spied as `source` was given after it was last emptied.
size_t RowsInserted(const std::vector<SequencedLine>& log, const std::string& source) {
  size_t rows = 0;
  for (const SequencedLine& l : log) {
    if (l.source == source && l.text == "LVM_DELETEALLITEMS") rows = 0;
    if (l.source == source && l.text == "LVM_INSERTITEMA") ++rows;
  }
  return rows;
}

// The numbers in a report event's outputs ("-1, 0, 4, 25.8066, 5773").
std::vector<double> Numbers(const std::string& outputs) {
  std::vector<double> out;
  std::istringstream in(outputs);
  for (std::string n; std::getline(in, n, ',');) out.push_back(std::strtod(n.c_str(), nullptr));
  return out;
}

TEST_F(TripOrderTest, EachStepCallsTheComponentsInOrder) {
  const host::scenario::TripRecord r = Run();
  SCOPED_TRACE(printed_);
  ASSERT_TRUE(host::scenario::TripSucceeded(r));

  // 1. Start.
  const std::vector<SequencedLine>& start = watch_.Of("Start the host");
  EXPECT_TRUE(InOrder(kStartLifecycle, start));
  EXPECT_TRUE(InOrder(kReportSetup, start));
  EXPECT_EQ(e2e::CountMatching(start, "component list", "GetCount() -> *"),
            e2e::CountMatching(start, "component list", "GetCount() -> 6"))
      << "a walk found the list incomplete";
  for (const char* call : {"SetBearingType(10041)", "SetNavPackageType(2)", "SetProduct(0)"})
    EXPECT_NE(std::find(r.start.report_setup.begin(), r.start.report_setup.end(), call), r.start.report_setup.end()) << call;
  EXPECT_EQ(watch_.report_errors(), std::vector<std::string>{}) << "events with another cookie, or refused";

  // 2. Find.
  std::vector<Expected> typed;
  for (char c : plat::utf8_to_cp1252(facts_.destination_text))
    typed.push_back({"input box", CharText(static_cast<unsigned char>(c))});
  EXPECT_TRUE(InOrder(Then(typed, kFindAfterEnter), watch_.Of("Find the destination")));
  EXPECT_EQ(RowsInserted(watch_.Of("Find the destination"), "QuickSearch list"), r.find.rows.size());

  // 3. Route.
  const std::vector<SequencedLine>& route = watch_.Of("Route to it");
  EXPECT_TRUE(InOrder(kRouteCalls, route));
  EXPECT_EQ(e2e::CountMatching(route, "routing", "AddStop(*"), 2u);

  // 4. Directions: one leg of the route's steps, the start and the finish as points.
  ASSERT_GT(r.route.step_count, 0);
  const std::vector<SequencedLine>& directions = watch_.Of("The directions");
  EXPECT_TRUE(InOrder(LoaderEvents(1, r.route.step_count, 2), directions));
  // The leg clicked in the route tree, then the list emptied and filled, one row inserted per row shown.
  std::vector<Expected> click = kLegClick;
  click.insert(click.end(), r.directions.rows.size(), {"report list", "LVM_INSERTITEMA"});
  EXPECT_TRUE(InOrder(click, directions));
  EXPECT_EQ(RowsInserted(directions, "report list"), r.directions.rows.size());
  EXPECT_EQ(e2e::CountMatching(directions, "report event", "GetItinStartGeo"), static_cast<size_t>(r.route.step_count));
  for (const char* step : {"Start the host", "Find the destination", "Route to it", "The directions",
                           "A stop along the way", "Drive it"})
    for (const char* never : kNeverFired) EXPECT_EQ(e2e::CountMatching(watch_.Of(step), "report event", never), 0u) << step;

  // 5. A stop along the way.
  EXPECT_TRUE(InOrder(kAlongTheWay, watch_.Of("A stop along the way")));
  EXPECT_EQ(e2e::CountMatching(watch_.Of("A stop along the way"), "search",
                              "query 58 SetRouteShape(" + std::to_string(r.stop.corridor_shape) + ")"),
            1u);

  // 6. Drive: each drawn fix's tick (from the fix to the next) pans route-aware in the order of the
  // route-tracking calls, the plain pan off the route; the fix stays in the view its pans left.
  const std::vector<SequencedLine>& drive = watch_.Of("Drive it");
  EXPECT_TRUE(InOrder(kDriveStart, drive));
  std::vector<std::vector<SequencedLine>> ticks(1);
  for (const SequencedLine& l : drive) {
    if (l.source == "fix") ticks.emplace_back();
    ticks.back().push_back(l);
  }
  ASSERT_EQ(ticks.size(), r.drive.fixes.size() + 1);
  // ticks[k] follows the drawn fix k - 1 of the record (ticks[0]: the drive's start).
  size_t panned = 0, offRoute = 0;
  for (size_t k = 0; k < ticks.size(); ++k) {
    const std::vector<SequencedLine>& tick = ticks[k];
    const host::scenario::DrivenFix* fix = k > 0 ? &r.drive.fixes[k - 1] : nullptr;
    if (fix) {
      EXPECT_EQ(tick.front().text, std::to_string(fix->x) + ", " + std::to_string(fix->y)) << "tick " << k;
    }
    const bool moved = e2e::CountMatching(tick, "map view", "ViewChanged(*") > 0;
    if (!moved && e2e::CountMatching(tick, "tracking", "*") == 0) continue;
    const bool on = e2e::CountMatching(tick, "tracking", "TrackRoute 5") > 0;
    std::vector<Expected> table = on ? kPanOnRoute : kPanOffRoute;
    if (moved) table.push_back({"map view", "ViewChanged(5, *"});
    EXPECT_TRUE(InOrder(table, tick)) << "tick " << k;
    EXPECT_EQ(e2e::CountMatching(tick, "tracking", "TrackRoute 4"), 1u) << "tick " << k;
    if (!on) {
      EXPECT_EQ(e2e::CountMatching(tick, "tracking", "TrackRoute3 17"), 0u) << "tick " << k;
    }
    // The component's own off-route test and the record's measure share the tolerance; a fix near it
    // may fall either side, so each implies the other only one way.
    if (fix && fix->on_route) {
      EXPECT_TRUE(on) << "tick " << k << ": " << fix->km << " km off the route";
    }
    if (fix && !on) {
      EXPECT_FALSE(fix->on_route) << "tick " << k;
    }
    panned += moved;
    offRoute += !on;
  }
  EXPECT_GT(panned, r.drive.fixes.size() / 2);
  EXPECT_GT(offRoute, 0u);
  EXPECT_EQ(watch_.outside(), std::vector<std::string>{});
  // GetCurrentGPSTrackInfo: (leg, entry) never goes back while on the route (off it the distance is -1).
  ASSERT_FALSE(watch_.track_info().empty());
  std::pair<double, double> last{-1, -1};
  size_t offAnswers = 0;
  for (const host::report::ReportLogEntry& e : watch_.track_info()) {
    const std::vector<double> n = Numbers(e.outputs);
    ASSERT_EQ(n.size(), 5u) << e.outputs;
    if (n[3] < 0) {
      ++offAnswers;
      continue;
    }
    const std::pair<double, double> now{n[1], n[2]};
    EXPECT_GE(now, last) << e.outputs;
    last = now;
  }
  EXPECT_GT(offAnswers, 0u);

  // 7. Shut down (the host is gone after it: its record of the step).
  std::vector<SequencedLine> shutdown;
  for (const std::string& line : r.shutdown.lifecycle) shutdown.push_back({shutdown.size(), "lifecycle", line});
  EXPECT_TRUE(InOrder(kShutdown, shutdown));
}

}  // namespace
