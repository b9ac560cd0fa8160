// The host pieces the Radar calls: the route button's caption, the toggle command, the top window for
// the file dialog and HostService19 (recorded, scriptable) and its keyboard focus at start; route editing
// (setting 1, recalculation, the calculated flag) and the route changes fired through the events
// component; the route shape handles and the followed shape of the route tracking; the point collection
// read as a result item; the fixed-position GPS stand-in; the place object's phone and region.
#include <host/events/host_events.h>
#include <host/fixed_gps.h>
#include <host/framework.h>
#include <host/route_tracking.h>
#include <host/search/point_collection.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <host/search/type_catalog.h>

#include "../src/gps_services.h"

#include <ambrel/qvl_codes.h>
#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/com/connpoint.h>
#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>
#include <sarnex/sarnex.h>
#include <plat/win/winuser.h>
#include <toolkit/host_binding.h>
#include <typelibs/lumera/radar_categories.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes over the BSTR and frees it, so a caller may pass each one only once. Tests that reuse a
// variable let the next call fill it again before they read it.
std::string Text(BSTR b) {
  std::string s = plat::bstr_to_cp1252(b);
  SysFreeString(b);
  return s;
}

// Leaves the annotation component out of every host made here. The events component comes in only
// on request: the route change tests need it, because their sink is advised on it.
host::HostConfig Plain(bool events = false) {
  host::HostConfig config;
  config.annotation_component = false;
  config.events_component = events;
  return config;
}

// Compares the whole recorded text, arguments and answers included, so a change in how the host
// words a record breaks these checks. It tells only that the call happened, not how often or in
// which order.
bool Recorded(host::Host& h, const std::string& call) {
  for (const host::CallRecord& r : h.record())
    if (r.call == call) return true;
  return false;
}

// A service as a component finds it: the walk from the framework.
template <typename I>
plat::ComPtr<I> Find(host::Host& h, REFIID iid) {
  // The result of the walk is dropped, so a caller learns of a missing service only from the
  // pointer. That is why the tests assert the pointer before using it.
  plat::ComPtr<I> p;
  toolkit::FindFrameworkService(iid, -1, h.framework_unknown(), p.put());
  return p;
}

TEST(RadarHost, ButtonCaptionIsRecorded) {
  host::Host h(Plain());
  auto button = Find<IQuorvelFramework_RadarRouteHost>(h, IID_IQuorvelFramework_RadarRouteHost);
  ASSERT_TRUE(button);
  // Two captions are set so that the list checked below shows each one appended in order, not just
  // the latest kept.
  EXPECT_EQ(button->SetButtonCaption(Bstr("Interrupt")), S_OK);
  EXPECT_EQ(button->SetButtonCaption(Bstr("Cancel")), S_OK);
  EXPECT_EQ(h.gps_services().captions, (std::vector<std::string>{"Interrupt", "Cancel"}));
  EXPECT_TRUE(Recorded(h, "radar button caption(Cancel)"));
}

TEST(RadarHost, ToggleCommandIsEmptyUntilScripted) {
  host::Host h(Plain());
  auto menu = Find<IQuorvelFramework_CommandMenu>(h, IID_IQuorvelFramework_CommandMenu);
  ASSERT_TRUE(menu);
  BSTR text = nullptr, text2 = nullptr;
  // The numbers start at 7 so that the zeros expected below can only come from the call having
  // written them.
  LONG n[5] = {7, 7, 7, 7, 7};
  ASSERT_EQ(menu->GetRadarToggleCommand(&text, &text2, &n[0], &n[1], &n[2], &n[3], &n[4]), S_OK);
  // COM treats a null BSTR as an empty text, so the text comparison alone might not show the
  // difference. The pointer is therefore checked first.
  ASSERT_NE(text, nullptr);  // an empty text, given
  EXPECT_EQ(Text(text), "");
  EXPECT_EQ(Text(text2), "");
  for (LONG v : n) EXPECT_EQ(v, 0);
  // The seven scripted values come back in the order of the output parameters: the two texts, then
  // the five numbers. The record checked at the end lists them in that order too.
  h.gps_services().radar_toggle = {"Night mode", "Toggle night colours", 115, 1, 2, 3, 4};
  ASSERT_EQ(menu->GetRadarToggleCommand(&text, &text2, &n[0], &n[1], &n[2], &n[3], &n[4]), S_OK);
  EXPECT_EQ(Text(text), "Night mode");
  EXPECT_EQ(Text(text2), "Toggle night colours");
  EXPECT_EQ((std::vector<LONG>(n, n + 5)), (std::vector<LONG>{115, 1, 2, 3, 4}));
  EXPECT_EQ(menu->GetRadarToggleCommand(&text, nullptr, &n[0], &n[1], &n[2], &n[3], &n[4]), E_POINTER);
  EXPECT_TRUE(Recorded(h, "radar toggle command() -> Night mode, Toggle night colours, 115, 1, 2, 3, 4"));
}

TEST(RadarHost, FileDialogAndHostService19AnswerTheTopWindow) {
  host::Host h(Plain());
  ASSERT_NE(h.top_window(), nullptr);
  EXPECT_EQ(GetFocus(), h.top_window());  // the host is in front
  auto dialog = Find<IQuorvelFramework_FileDialog>(h, IID_IQuorvelFramework_FileDialog);
  auto windows = Find<IQuorvelFramework_HostService19>(h, IID_IQuorvelFramework_HostService19);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(windows);
  HWND w = nullptr;
  EXPECT_EQ(dialog->DialogOwner(2, &w), S_OK);
  EXPECT_EQ(w, h.top_window());
  // Cleared because it still holds the top window from the dialog's answer, which would let the
  // next check pass without the call writing anything.
  w = nullptr;
  EXPECT_EQ(windows->GetHostWindow(&w, 6), S_OK);
  EXPECT_EQ(w, h.top_window());
  // The window still holds the answer of the call before, so the null found next shows that a
  // refused number also clears the output.
  EXPECT_EQ(windows->GetHostWindow(&w, 5), E_INVALIDARG);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(windows->GetHostWindow(nullptr, 6), E_POINTER);
  EXPECT_TRUE(Recorded(h, "file dialog(2)"));
  EXPECT_TRUE(Recorded(h, "host window(6)"));
  // Scripted: another window, then a failure with no window.
  HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // The scripted window takes the place of the host's own in the answer. The scripted result set
  // afterwards governs both services, and a failure gives no window even though one is still
  // scripted.
  h.gps_services().owner_window = other;
  EXPECT_EQ(windows->GetHostWindow(&w, 6), S_OK);
  EXPECT_EQ(w, other);
  h.gps_services().owner_result = E_FAIL;
  EXPECT_EQ(dialog->DialogOwner(1, &w), E_FAIL);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(windows->GetHostWindow(&w, 6), E_FAIL);
  EXPECT_EQ(w, nullptr);
  DestroyWindow(other);
}

// ---- Route editing and route changes ----

class RouteSink : public plat::ComObjectRoot, public IQuorvelFramework_RouteChangeSink {
 public:
  QV_COM_MAP_BEGIN(RouteSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_RouteChangeSink, IQuorvelFramework_RouteChangeSink)
  QV_COM_MAP_END()
  HRESULT OnRouteChanged(SHORT present, LONG routeId, LONG bits) override {
    // Each change is kept as text, so the tests can compare whole sequences of events, order
    // included, with plain lists of strings.
    calls.push_back("changed(" + std::to_string(present) + ", " + std::to_string(routeId) + ", " + std::to_string(bits) + ")");
    // The hook runs after the change is recorded. Whatever the hook's own edits fire is therefore
    // listed behind the change that started it.
    if (hook) hook();
    return S_OK;
  }
  std::function<void()> hook;  // runs inside each change, as a sink that edits the list
  HRESULT OnRouteUpdated(LONG a, LONG routeId) override {
    calls.push_back("updated(" + std::to_string(a) + ", " + std::to_string(routeId) + ")");
    return S_OK;
  }
  std::vector<std::string> calls;
};

// Gives each test a host with the events component and one sink advised on it. A test edits routes
// through the list or the service, then calls Take to read what was fired since the last look.
class RouteChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asserted first, since the lines below go through this pointer to advise the sink.
    ASSERT_NE(h_.events(), nullptr);
    ASSERT_EQ(plat::CreateObject(&sink_), S_OK);
    ASSERT_EQ(plat::com_advise(h_.events()->GetControllingUnknown(), sink_->GetControllingUnknown(),
                               IID_IQuorvelFramework_RouteChangeSink, &cookie_),
              S_OK);
    EXPECT_EQ(h_.events()->sink_count(IID_IQuorvelFramework_RouteChangeSink), 1u);
  }
  void TearDown() override {
    // Unadvising comes before the release because the connection holds a reference of its own.
    // Once it is gone the test's reference must be the last, so a count other than 0 means that
    // something still holds the sink.
    EXPECT_EQ(plat::com_unadvise(h_.events()->GetControllingUnknown(), IID_IQuorvelFramework_RouteChangeSink, cookie_),
              S_OK);
    EXPECT_EQ(sink_->Release(), 0u);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> c;
    // The swap leaves the sink's list empty, so each check sees only the changes fired since the
    // last one.
    c.swap(sink_->calls);
    return c;
  }
  // A calculator that makes a two-point route (or none when told).
  void ScriptCalculation() {
    // Stands in for a routing component. It counts each call, the failing ones too. With fail_ set
    // it clears the shape and the flag and answers S_FALSE; otherwise the shape is simply the
    // start and the finish.
    h_.routes().calculate = [this](host::Route& r) -> HRESULT {
      ++calculations_;
      r.calculated = !fail_;
      r.shape.clear();
      if (!fail_) r.shape = {{r.start.x, r.start.y}, {r.finish.x, r.finish.y}};
      return fail_ ? S_FALSE : S_OK;
    };
  }
  host::Host h_{Plain(true)};
  plat::ComObject<RouteSink>* sink_ = nullptr;
  DWORD cookie_ = 0;
  int calculations_ = 0;
  bool fail_ = false;
};

TEST_F(RouteChanges, EachChangeFiresItsBits) {
  host::RouteList& list = h_.routes().list();
  host::RouteService& edit = h_.routes();
  ScriptCalculation();
  // Route numbers start at 1. Adding a route fires no change of its own: the first add is heard
  // only because the active route goes from none to 1, and the second is silent because route 1
  // stays active.
  const int32_t a = list.add("A");
  EXPECT_EQ(Take(), (std::vector<std::string>{"updated(0, 1)"}));  // the first route becomes the active one
  const int32_t b = list.add("B");
  EXPECT_EQ(Take(), std::vector<std::string>{});
  // The rows run in order on the same two routes, and each builds on the state left by the one
  // before. Bits are added together: inserting a stop into the route calculated a row earlier
  // fires 10, which is 2 for the stops and 8 for the calculation lost with them. Moving or
  // reordering a row changes what the later ones fire.
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> fired;
  } cases[] = {
      {"rename", [&] { list.rename(a, "A2"); }, {"changed(1, 1, 1)"}},
      {"start of an uncalculated route", [&] { edit.SetStart(a, 10, 20); }, {"changed(1, 1, 2)"}},
      {"a stop's name", [&] { edit.NameFinish(a, Bstr("End")); }, {"changed(1, 1, 2)"}},
      {"calculated", [&] { edit.RecalculateRoute(a); }, {"changed(1, 1, 8)"}},
      {"stop of a calculated route", [&] { edit.InsertStop(a, 1, -1, 5, 5, 1, Bstr("S"), 0); },
       {"changed(1, 1, 10)"}},
      {"another active route", [&] { list.set_active(b); }, {"updated(0, 2)"}},
      {"the same active route", [&] { list.set_active(b); }, {}},
      {"deleted, not active", [&] { list.remove(a); }, {"changed(0, 1, 0)"}},
      {"the active one deleted", [&] { list.remove(b); }, {"changed(0, 2, 0)", "updated(0, 0)"}},
      {"an unknown route", [&] { list.rename(9, "x"); edit.SetStart(9, 1, 1); }, {}},
  };
  for (const auto& c : cases) {
    c.act();
    EXPECT_EQ(Take(), c.fired) << c.what;
  }
  EXPECT_TRUE(Recorded(h_, "route changed(0, 2, 0)"));
  EXPECT_TRUE(Recorded(h_, "active route(0)"));
}

TEST_F(RouteChanges, SettingOneRecalculatesAfterEachEdit) {
  host::RouteService& edit = h_.routes();
  const int32_t id = edit.list().add("Trip");
  LONG exists = -1, value = -1, calculated = -1;
  EXPECT_EQ(edit.HasEditSetting(1, &exists), S_OK);
  EXPECT_EQ(exists, 1);
  // Asking whether an unknown setting exists succeeds and answers 0, while reading or writing it
  // is refused with E_INVALIDARG.
  EXPECT_EQ(edit.HasEditSetting(2, &exists), S_OK);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(edit.GetEditSetting(1, &value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(edit.GetEditSetting(2, &value), E_INVALIDARG);
  EXPECT_EQ(edit.SetEditSetting(2, 1), E_INVALIDARG);
  // Without a routing component nothing can be calculated.
  EXPECT_EQ(edit.RecalculateRoute(id), E_FAIL);
  // An unknown route is told apart from a route that cannot be calculated: E_INVALIDARG here,
  // E_FAIL above.
  EXPECT_EQ(edit.RecalculateRoute(id + 5), E_INVALIDARG);
  EXPECT_EQ(edit.IsRouteCalculated(id, &calculated), S_OK);
  EXPECT_EQ(calculated, 0);
  EXPECT_EQ(edit.IsRouteCalculated(id + 5, &calculated), E_INVALIDARG);
  ScriptCalculation();
  // The calculator is now in place, so a count still at 0 shows that the edit did not ask for a
  // calculation, and not that it had none to call.
  EXPECT_EQ(edit.SetFinish(id, 30, 40), S_OK);
  EXPECT_EQ(calculations_, 0);  // setting 1 is off
  // Drops the changes fired by adding the route and setting its finish, so that the next check
  // holds only those of the inserted stop.
  Take();
  EXPECT_EQ(edit.SetEditSetting(1, 1), S_OK);
  EXPECT_EQ(edit.GetEditSetting(1, &value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(edit.InsertStop(id, 1, -1, 5, 5, 2, Bstr("Fuel"), 0), S_OK);
  EXPECT_EQ(calculations_, 1);
  // The edit is fired first and the recalculation second. The first carries 2 and not 10, because
  // the route had not been calculated before the stop went in and so had nothing to lose.
  EXPECT_EQ(Take(), (std::vector<std::string>{"changed(1, 1, 2)", "changed(1, 1, 8)"}));
  EXPECT_EQ(edit.IsRouteCalculated(id, &calculated), S_OK);
  EXPECT_EQ(calculated, 1);
  // A calculation that finds no route drops the old one.
  fail_ = true;
  // The calculator's S_FALSE reaches the caller unchanged. Bit 8 fires here as well, since the
  // flag goes from 1 back to 0.
  EXPECT_EQ(edit.RecalculateRoute(id), S_FALSE);
  EXPECT_EQ(Take(), (std::vector<std::string>{"changed(1, 1, 8)"}));
  EXPECT_EQ(edit.IsRouteCalculated(id, &calculated), S_OK);
  EXPECT_EQ(calculated, 0);
  EXPECT_EQ(edit.SetEditSetting(1, 0), S_OK);
  EXPECT_EQ(edit.SetStart(id, 1, 1), S_OK);
  // One calculation came from the inserted stop and one from the direct call. With the setting off
  // again, the new start adds none.
  EXPECT_EQ(calculations_, 2);
}

// SetStart fires its change before it recalculates, and the sink edits the list in between. A
// pointer or reference to the route held across that call may then be stale, so the service has to
// reach the route by its number afterwards.
TEST_F(RouteChanges, ASinkThatEditsTheListDuringAChange) {
  host::RouteService& edit = h_.routes();
  ScriptCalculation();
  const int32_t first = edit.list().add("First");
  const int32_t trip = edit.list().add("Trip");
  ASSERT_EQ(edit.SetEditSetting(1, 1), S_OK);
  int added = 0;
  sink_->hook = [&] {
    // The edits below fire changes themselves, which run this hook again. The counter lets only
    // the first run edit; without it each nested change would add routes and start another round.
    if (added++ > 0) return;
    edit.list().remove(first);  // the routes after it move
    for (int i = 0; i < 64; ++i) edit.list().add("More");  // the list grows past its room
  };
  Take();
  ASSERT_EQ(edit.SetStart(trip, 1, 2), S_OK);
  // The hook refers to local variables of this test, so it is removed before they go out of scope
  // and before later changes could call it.
  sink_->hook = nullptr;
  const host::Route* r = edit.list().find(trip);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->calculated);
  EXPECT_EQ(r->start.x, 1u);
  EXPECT_EQ(calculations_, 1);
  const std::vector<std::string> fired = Take();
  ASSERT_FALSE(fired.empty());
  // Only the two ends are compared, because the changes fired by the sink's own edits lie between
  // them. The edited route is number 2, the second one added, and keeps that number although route
  // 1 is gone.
  EXPECT_EQ(fired.front(), "changed(1, 2, 2)");
  EXPECT_EQ(fired.back(), "changed(1, 2, 8)");
}

TEST_F(RouteChanges, TheRouteListReadsThroughRoutes) {
  auto routes = Find<IQuorvelFramework_Routes>(h_, IID_IQuorvelFramework_Routes);
  ASSERT_TRUE(routes);
  LONG id = -1, count = -1;
  EXPECT_EQ(routes->GetActiveRouteId(&id), S_OK);
  EXPECT_EQ(id, 0);  // none
  const int32_t trip = h_.routes().list().add("Trip");
  // The shape is put straight into the list without a calculation. The route therefore has two
  // shape points and still reads as not calculated below: the flag is kept apart from the shape.
  h_.routes().list().find(trip)->shape = {{5, 6}, {7, 8}};
  EXPECT_EQ(routes->GetActiveRouteId(&id), S_OK);
  EXPECT_EQ(id, trip);
  EXPECT_EQ(routes->GetShapeCount(trip, &count), S_OK);
  EXPECT_EQ(count, 2);
  QvMapPoint p{};
  EXPECT_EQ(routes->GetShapePoint(trip, 1, &p), S_OK);
  EXPECT_EQ(p.x, 7u);
  EXPECT_EQ(p.y, 8u);
  // With two points the valid indexes are 0 and 1, so 2 is the first one refused.
  EXPECT_EQ(routes->GetShapePoint(trip, 2, &p), E_INVALIDARG);
  BSTR name = nullptr;
  EXPECT_EQ(routes->GetRouteName(trip, &name), S_OK);
  EXPECT_EQ(Text(name), "Trip");
  SHORT calculated = -1;
  EXPECT_EQ(routes->IsCalculated(trip, &calculated), S_OK);
  EXPECT_EQ(calculated, 0);
  EXPECT_EQ(routes->IsCalculated(trip + 1, &calculated), E_INVALIDARG);
  EXPECT_EQ(routes->GetShapeCount(trip + 1, &count), E_INVALIDARG);
}

// ---- Route tracking: shape handles and the followed shape ----

TEST(RadarHost, ShapeHandlesAndSegments) {
  host::Host h(Plain());
  host::RouteList& list = h.routes().list();
  const int32_t id = list.add("Shaped");
  const int32_t bare = list.add("Bare");
  auto packed = [](double lat, double lon) {
    const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
    return QvMapPoint{p.x, p.y};
  };
  // The line runs 0.02 degree east from A to B, then 0.02 degree south from B to C. Segment 0 is
  // thus the eastward leg and segment 1 the southward one.
  const QvMapPoint A = packed(47.18, 7.82), B = packed(47.18, 7.84), C = packed(47.16, 7.84);
  list.find(id)->shape = {{A.x, A.y}, {B.x, B.y}, {C.x, C.y}};
  auto track = Find<IQuorvelFramework_TrackRoute>(h, IID_IQuorvelFramework_TrackRoute);
  auto follow = Find<IQuorvelFramework_HostService20>(h, IID_IQuorvelFramework_HostService20);
  ASSERT_TRUE(track);
  ASSERT_TRUE(follow);
  LONG handle = 0, other = 0;
  ASSERT_EQ(track->GetRouteShapeHandle(id, &handle), S_OK);
  EXPECT_NE(handle, 0);
  // A route that exists but has no shape is refused in the same way as the unknown number 77, so a
  // handle is given only where there is a shape to follow.
  EXPECT_EQ(track->GetRouteShapeHandle(bare, &other), E_INVALIDARG);
  EXPECT_EQ(track->GetRouteShapeHandle(77, &other), E_INVALIDARG);
  EXPECT_EQ(track->GetRouteShapeHandle(id, nullptr), E_POINTER);
  // Nearest segment and the point on it (within about 20 m of the plane answer; an end point exactly).
  const struct {
    // The second row lies 0.005 degree east of the leg from B to C, so its nearest point has the
    // same latitude on longitude 7.84. The last row lies south of C, where the nearest point of
    // the line is C itself; that is why rows ending at an end point allow no slack.
    QvMapPoint at;
    LONG segment;
    QvMapPoint point;
    double slack;
  } cases[] = {
      {packed(47.181, 7.83), 0, packed(47.18, 7.83), 2000},
      {packed(47.17, 7.845), 1, packed(47.17, 7.84), 2000},
      {packed(47.18, 7.81), 0, A, 0},  // before the start: the end point
      {packed(47.15, 7.84), 1, C, 0},
  };
  for (const auto& c : cases) {
    // The service takes signed coordinates, while packed ones can pass the signed range, as
    // 2213084231 in the manifest further down does. The casts carry the same 32 bits across.
    const LONG x = static_cast<LONG>(c.at.x), y = static_cast<LONG>(c.at.y);
    LONG a = -1, b = -1;
    ASSERT_EQ(follow->NearestShapeSegment(handle, x, y, 0, 0, &a, &b), S_OK);
    EXPECT_EQ(a, c.segment) << c.segment;
    EXPECT_EQ(b, 0);
    QvMapPoint p{0, 0};
    // The pair of numbers answered by the first call goes into the second as it came, which is how
    // the two calls are meant to be chained.
    ASSERT_EQ(follow->NearestPointOnSegment(handle, a, b, x, y, &p), S_OK);
    EXPECT_NEAR(static_cast<double>(p.x), static_cast<double>(c.point.x), c.slack) << c.segment;
    EXPECT_NEAR(static_cast<double>(p.y), static_cast<double>(c.point.y), c.slack) << c.segment;
  }
  LONG a = 0, b = 0;
  QvMapPoint p{};
  // Only one handle was given out above, so the next number names no shape.
  EXPECT_EQ(follow->NearestShapeSegment(handle + 1, 0, 0, 0, 0, &a, &b), E_INVALIDARG);
  // Three points make two segments, 0 and 1, so 2 is the first number past the end.
  EXPECT_EQ(follow->NearestPointOnSegment(handle, 2, 0, 0, 0, &p), E_INVALIDARG);
  EXPECT_EQ(follow->NearestPointOnSegment(handle, -1, 0, 0, 0, &p), E_INVALIDARG);
  // The followed route's shape: two points at least.
  LONG has = -1;
  EXPECT_EQ(follow->HasFollowedShape(&has), S_OK);
  EXPECT_EQ(has, 0);
  h.route_tracking().set_route(id, {{1, 1}});
  EXPECT_EQ(follow->HasFollowedShape(&has), S_OK);
  EXPECT_EQ(has, 0);
  h.route_tracking().set_route(id, {{1, 1}, {2, 2}});
  EXPECT_EQ(follow->HasFollowedShape(&has), S_OK);
  EXPECT_EQ(has, 1);
  // The two-point shape is still set, so the E_FAIL that follows comes from the script and not
  // from the state of the route.
  h.route_tracking().fail_slot(103);
  EXPECT_EQ(follow->HasFollowedShape(&has), E_FAIL);
  // A deleted route's handle names nothing.
  list.remove(id);
  EXPECT_EQ(follow->NearestShapeSegment(handle, 0, 0, 0, 0, &a, &b), E_INVALIDARG);
}

// ---- The point collection ----

TEST(RadarHost, PointCollectionReadsLikeAResultItem) {
  host::Host h(Plain());  // registers the class
  plat::ComPtr<IQuorvelFramework_PointCollection> points;
  ASSERT_EQ(CoCreateInstance(CLSID_QuorvelFrameworkPointCollection, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IQuorvelFramework_PointCollection, points.put_void()),
            S_OK);
  plat::ComPtr<IQuorvelFramework_ResultItem> item;
  ASSERT_EQ(points->QueryInterface(IID_IQuorvelFramework_ResultItem, item.put_void()), S_OK);
  LONG type = 0, count = -1;
  SHORT has = -1;
  EXPECT_EQ(item->GetTypeCode(&type), S_OK);  // no code yet: 0, still drawn as a highlight
  EXPECT_EQ(type, 0);
  EXPECT_EQ(item->HasPosition(&has), S_OK);
  EXPECT_EQ(has, 0);
  const lumera::PackedPoint a = lumera::PackDegrees({7.82, 47.18}), b = lumera::PackDegrees({7.83, 47.17});
  // The first point is the north-west one and the second lies 0.01 degree east and south of it.
  // The rectangle read below therefore starts at the first point and ends at the second.
  EXPECT_EQ(points->AddPoint(static_cast<LONG>(a.x), static_cast<LONG>(a.y)), S_OK);
  EXPECT_EQ(points->AddPoint(static_cast<LONG>(b.x), static_cast<LONG>(b.y)), S_OK);
  EXPECT_EQ(points->SetFeatureCode(0x08813C26), S_OK);
  EXPECT_EQ(item->GetTypeCode(&type), S_OK);
  EXPECT_EQ(type, 0x08813C26);
  EXPECT_EQ(item->GetFeatureCode(&type), S_OK);
  EXPECT_EQ(type, 0x08813C26);
  EXPECT_EQ(item->GetShapeCount(0, &count), S_OK);
  EXPECT_EQ(count, 2);
  // All points belong to shape 0. Asking for the count of another shape succeeds with 0, while
  // asking for a point of it is refused.
  EXPECT_EQ(item->GetShapeCount(1, &count), S_OK);
  EXPECT_EQ(count, 0);
  QvMapPoint p{};
  EXPECT_EQ(item->GetShapePoint(0, 1, &p), S_OK);
  EXPECT_EQ(p.x, b.x);
  EXPECT_EQ(p.y, b.y);
  EXPECT_EQ(item->GetShapePoint(0, 2, &p), E_INVALIDARG);
  EXPECT_EQ(item->GetShapePoint(1, 0, &p), E_INVALIDARG);
  EXPECT_EQ(item->HasPosition(&has), S_OK);
  EXPECT_EQ(has, 1);
  BSTR icon = nullptr, country = nullptr, region = nullptr;
  EXPECT_EQ(item->GetIconFileName(&icon), S_OK);
  EXPECT_EQ(Text(icon), "");
  EXPECT_EQ(item->GetRegionCodes(&country, &region), S_OK);
  EXPECT_EQ(Text(country), "");
  EXPECT_EQ(Text(region), "");
  QvMapRect r{};
  EXPECT_EQ(item->GetRect(&r), S_OK);
  EXPECT_EQ(r.x1, a.x);
  EXPECT_EQ(r.x2, b.x);
  EXPECT_EQ(r.y1, a.y);
  EXPECT_EQ(r.y2, b.y);
  // The item's position is the first point added, not the middle of the rectangle.
  EXPECT_EQ(item->GetPoint(&p), S_OK);
  EXPECT_EQ(p.x, a.x);
  // The cap on points.
  auto* own = dynamic_cast<host::search::PointCollectionObject*>(points.get());
  ASSERT_NE(own, nullptr);
  HRESULT hr = S_OK;
  while (hr == S_OK) hr = points->AddPoint(1, 1);
  // The two points added earlier count towards the cap. The size checked next equals the cap
  // exactly, so the refused point was not stored.
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_EQ(own->points().size(), host::search::PointCollectionObject::kMaxPoints);
}

// ---- The GPS stand-in ----

TEST(RadarHost, FixedGpsAnswersReceiverOne) {
  host::SetFixedGpsPosition({true, 47.1786, 7.8237, 3});
  host::Host h(Plain());
  ASSERT_TRUE(h.start({host::kFixedGpsProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
  host::SetFixedGpsPosition({});
  auto status = Find<IQuorvel_GPS_Status>(h, IID_IQuorvel_GPS_Status);
  auto advanced = Find<IQuorvel_GPS_Advanced>(h, IID_IQuorvel_GPS_Advanced);
  ASSERT_TRUE(status);
  ASSERT_TRUE(advanced);
  host::FixedGps* gps = host::FixedGps::From(status.get());
  ASSERT_NE(gps, nullptr);
  LONG tracking = -1;
  SHORT s = -1, s2 = -1;
  double lat = 0, lon = 0;
  EXPECT_EQ(status->IsTracking(1, &tracking), S_OK);
  EXPECT_EQ(tracking, 1);
  EXPECT_EQ(status->Status(1, &s), S_OK);
  // Both interfaces are asked because they must answer from the same receiver state.
  EXPECT_EQ(advanced->Status(1, &s2), S_OK);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(s2, 3);
  EXPECT_EQ(status->Latitude(1, &lat), S_OK);
  EXPECT_EQ(status->Longitude(1, &lon), S_OK);
  EXPECT_DOUBLE_EQ(lat, 47.1786);
  EXPECT_DOUBLE_EQ(lon, 7.8237);
  // Only receiver 1 exists, so any value asked of number 2 is refused.
  EXPECT_EQ(status->Latitude(2, &lat), E_INVALIDARG);
  EXPECT_EQ(status->IsTracking(1, nullptr), E_POINTER);
  // Scripted: status 1 at another place, then no position.
  gps->set_position(-90.0, 180.0, 1);
  EXPECT_EQ(status->Status(1, &s), S_OK);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(status->Longitude(1, &lon), S_OK);
  EXPECT_EQ(lon, 180.0);
  // Losing the position is no error for IsTracking, which succeeds with 0, while Latitude has
  // nothing to give and fails.
  gps->clear_position();
  EXPECT_EQ(status->IsTracking(1, &tracking), S_OK);
  EXPECT_EQ(tracking, 0);
  EXPECT_EQ(status->Latitude(1, &lat), E_FAIL);
  INT count = -1;
  EXPECT_EQ(advanced->SatCount(1, &count), S_OK);
  EXPECT_EQ(count, 0);
  // Both interfaces record into one list: the first entry came through the status interface and
  // the last through the advanced one.
  EXPECT_EQ(gps->calls().front(), "IsTracking(1)");
  EXPECT_EQ(gps->calls().back(), "SatCount(1)");
  // A stand-in made without a given position has none.
  plat::ComPtr<IQuorvel_GPS_Status> fresh;
  ASSERT_EQ(CoCreateInstance(host::CLSID_HostFixedGps, nullptr, CLSCTX_INPROC_SERVER, IID_IQuorvel_GPS_Status,
                             fresh.put_void()),
            S_OK);
  EXPECT_EQ(fresh->IsTracking(1, &tracking), S_OK);
  EXPECT_EQ(tracking, 0);
}

// ---- The place object ----

TEST(RadarHost, PlaceObjectGivesItsRegionAndNoPhone) {
  host::search::SearchScript script;
  std::string error;
  // Each line gives the two corners of a box as latitude and longitude, then the name, and after a
  // bar the region. The second line has no bar, which is the case of a place without a region.
  ASSERT_TRUE(script.Parse("place-at 43.5 -70.4 43.8 -70.1 Portland | ME\nplace-at 44.0 -69.0 44.2 -68.8 Rockland\n",
                           &error))
      << error;
  plat::ComObject<host::search::SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  // The services are handed the script's address. The script is declared before them and they are
  // released at the end of the test, so it outlives their use of it.
  services->SetScript(&script);
  const struct {
    double lat, lon;
    const char* name;
    const char* region;
  } cases[] = {{43.66, -70.25, "Portland", "ME"}, {44.1, -68.9, "Rockland", ""}};
  for (const auto& c : cases) {
    const lumera::PackedPoint at = lumera::PackDegrees({c.lon, c.lat});
    IUnknown* place = nullptr;
    ASSERT_EQ(services->GetPlaceAt(static_cast<LONG>(at.x), static_cast<LONG>(at.y), &place), S_OK);
    plat::ComPtr<IQuorvelFramework_PlaceObject> object;
    ASSERT_EQ(place->QueryInterface(IID_IQuorvelFramework_PlaceObject, object.put_void()), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(object->GetName(0, &text), S_OK);
    EXPECT_EQ(Text(text), c.name);
    ASSERT_EQ(object->GetPhone(&text), S_OK);
    // A place without a phone still gives an allocated empty text, not a null pointer.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(text), "");
    IUnknown* regionObject = nullptr;
    // The region object is given even when the script names no region; its name is then empty.
    ASSERT_EQ(object->GetRegion(&regionObject), S_OK);
    plat::ComPtr<IQuorvelFramework_PlaceRegion> region;
    ASSERT_EQ(regionObject->QueryInterface(IID_IQuorvelFramework_PlaceRegion, region.put_void()), S_OK);
    ASSERT_EQ(region->GetRegionName(&text), S_OK);
    EXPECT_EQ(Text(text), c.region);
    EXPECT_EQ(object->GetRegion(nullptr), E_POINTER);
    // The smart pointer holds a second reference, so it lets go before the count is checked. A
    // count of 0 then shows that the place keeps no hold on the region object it handed out.
    region.reset();
    EXPECT_EQ(regionObject->Release(), 0u);
    object.reset();
    EXPECT_EQ(place->Release(), 0u);
  }
  EXPECT_EQ(services->Release(), 0u);
}

}  // namespace

// ---- The find component's installation defaults ----

namespace {

TEST(RadarHost, InstallationDefaultsEnableTheRadarWithEveryCategory) {
  std::ifstream in(QV_LUMERA_DEFAULTS, std::ios::binary);
  ASSERT_TRUE(in) << QV_LUMERA_DEFAULTS;
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The sandbox has to exist before the import, so that the imported values go into it, and it
  // stays in place until the key is closed.
  plat::testing::RegistrySandbox sandbox;
  std::string error;
  ASSERT_EQ(plat::import_registry_text(text, &error), 0) << error;
  HKEY key{};
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                          "Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component\\AppDefaults", 0, KEY_READ,
                          &key),
            0);
  for (const auto& [name, expected] : {std::pair<const char*, uint32_t>{"ENABLE_RADAR", 1u}, {"RADAR_OPTIONS", 0xFFFFFFFFu}}) {
    // The size is set anew for each value because the query reads it as the room in the buffer and
    // overwrites it with the length found.
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), 0) << name;
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
    // RADAR_OPTIONS is expected with all 32 bits set, which as a signed number is -1; both sides
    // are cast the same way.
    EXPECT_EQ(static_cast<int32_t>(value), static_cast<int32_t>(expected)) << name;
  }
  RegCloseKey(key);
}

}  // namespace

// ---- The Radar's sample points of interest (tools/radar-pois) ----

namespace {

// The named points of the sample network's manifest (qvnet synth --nodes 3000 --seed 1).
constexpr char kManifest[] =
    "generator = qvnet synth\n"
    "special.interchange_zero = 2212751818,1751456835\n"
    "special.interchange = 2216082384,1751475054\n"
    "special.kind2 = 2212918024,1751652760\n"
    "special.kind3 = 2212984507,1751607547\n"
    "point.town.0 = 2213084231,1751720580\n"
    "point.stop.vertex = 2212951266,1751630153\n"
    "point.stop.segment = 2212959576,1751629753\n"
    "point.stop.beyond_end = 2212984507,1751569869\n"
    "point.stop.far = 2213075920,1750703277\n";

struct PoiRow {
  std::string name, name2, phone;
  uint32_t fc = 0;
  geoPoint at{};
};

// Checks the header and the fixed columns of the table and returns its rows. A row with a wrong
// number of cells is reported as a failure and left out.
std::vector<PoiRow> ReadPoiRows(const std::string& text) {
  std::vector<PoiRow> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "kind\tid\tname\tcountry\tstate\tfc\tlat\tlon\tname2\tphone");
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream cells(line);
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    // Reading cell by cell gives nothing after a final tab, so a row whose last column, the phone,
    // is empty would come out as nine cells. The missing empty cell is put back here.
    if (line.back() == '\t') f.emplace_back();
    EXPECT_EQ(f.size(), 10u) << line;
    // The reads below go up to the tenth cell, so a short row has to be skipped even though the
    // failure is already noted.
    if (f.size() != 10) continue;
    EXPECT_EQ(f[0], "point");
    EXPECT_EQ(f[3], "CH");
    PoiRow r;
    r.name = f[2];
    r.name2 = f[8];
    r.phone = f[9];
    r.fc = static_cast<uint32_t>(std::stoul(f[5], nullptr, 16));
    // The table has latitude before longitude, but the packing takes longitude first, hence cell 7
    // before cell 6.
    const lumera::PackedPoint p = lumera::PackDegrees({std::stod(f[7]), std::stod(f[6])});
    r.at = {p.x, p.y};
    rows.push_back(r);
  }
  return rows;
}

TEST(RadarSamplePois, AroundTheFirstTown) {
  plat::testing::ScratchDir dir;
  // The tool reads the manifest from this place below the directory it is given, so the file must
  // be there before the run.
  dir.write_file("network/manifest.txt", kManifest);
  const std::string run = std::string(QV_RADAR_POIS_PATH) + " " + dir.path().string();
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::filesystem::path tsv = dir / "poi/radar-pois.tsv";
  const std::vector<PoiRow> rows = ReadPoiRows(plat::testing::ScratchDir::read_file(tsv));
  ASSERT_EQ(rows.size(), 10u);
  const geoPoint town{2213084231u, 1751720580u}, interchange{2216082384u, 1751475054u};
  // Three miles in kilometres, about 4.83, to compare with distances that are in kilometres too.
  const double radiusKm = 3 * 1.609344;
  std::set<long> within;  // the gas stations' distances in whole hundreds of metres
  int beyond = 0, withName2 = 0, withPhone = 0;
  std::map<std::pair<uint32_t, uint32_t>, std::set<uint32_t>> byPoint;
  for (const PoiRow& r : rows) {
    EXPECT_NE(r.fc, 0x08813C2Au) << r.name;
    // Rows are grouped by their exact packed coordinates, so two kinds count as sharing a place
    // only when both numbers are the same.
    byPoint[{r.at.x, r.at.y}].insert(r.fc);
    withName2 += !r.name2.empty();
    withPhone += !r.phone.empty();
    // The counts above take in every row; from here on only the gas stations are measured against
    // the radius.
    if (r.fc != 0x08813C26u) continue;
    const double km = geoDistance(town, r.at);
    if (km <= radiusKm)
      within.insert(std::lround(km * 10));
    else
      ++beyond;
  }
  // Being a set, it counts stations at about the same distance once: 1.21 km and 1.24 km both
  // become 12. Four entries therefore mean four clearly different distances, not just four
  // stations.
  EXPECT_GE(within.size(), 4u);
  EXPECT_EQ(beyond, 1);
  EXPECT_GT(withName2, 0);
  EXPECT_LT(withName2, 10);
  EXPECT_GT(withPhone, 0);
  EXPECT_LT(withPhone, 10);
  // Exactly one place carries these two codes together and no third one.
  EXPECT_EQ(std::count_if(byPoint.begin(), byPoint.end(),
                          [](const auto& p) { return p.second == std::set<uint32_t>{0x08813C26u, 0x08813DF5u}; }),
            1);
  auto at = [&](uint32_t fc) {
    return std::find_if(rows.begin(), rows.end(), [&](const PoiRow& r) { return r.fc == fc; });
  };
  // Asserted and not just expected, because the next line reads through the iterator.
  ASSERT_NE(at(0x08813DF4u), rows.end());
  // The distance is in kilometres, so the limit is one metre, which leaves room for rounding in
  // the written degrees.
  EXPECT_LT(geoDistance(at(0x08813DF4u)->at, interchange), 0.001);
  EXPECT_NE(at(0x08813CA0u), rows.end());
  EXPECT_NE(at(0x08813D24u), rows.end());
  // A second run with the same manifest leaves the file as it was; a manifest without a point is refused.
  const auto stamp = std::filesystem::last_write_time(tsv);
  ASSERT_EQ(std::system(run.c_str()), 0);
  // The same time stamp means the second run did not write the file again, even with the same
  // content.
  EXPECT_EQ(std::filesystem::last_write_time(tsv), stamp);
  dir.write_file("network/manifest.txt", "point.town.0 = 2213084231,1751720580\n");
  const std::string refused = run + " 2>" + (dir / "err.txt").string();
  // The manifest now has only the town. The tool must fail and name the missing point, so its
  // error output is sent to a file that can be read back.
  EXPECT_NE(std::system(refused.c_str()), 0);
  EXPECT_NE(plat::testing::ScratchDir::read_file(dir / "err.txt").find("no point.stop.vertex"), std::string::npos);
}

}  // namespace

// ---- The type table's rows of the Radar's categories ----

namespace {

TEST(RadarTypeRows, EveryCategoryCodeIsNamedWithAnIcon) {
  plat::testing::ScratchDir dir;
  const std::filesystem::path reference = QV_AMBREL_REFERENCE;
  // The catalog is opened on the directory above "reference", so the table and the icons are
  // copied into that layout first.
  dir.write_file("reference/LocatorCodes.tab", plat::testing::ScratchDir::read_file(reference / "LocatorCodes.tab"));
  for (const auto& entry : std::filesystem::directory_iterator(reference / "icons"))
    dir.write_file("reference/icons/" + entry.path().filename().string(),
                   plat::testing::ScratchDir::read_file(entry.path()));
  host::search::TypeCatalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.Open(dir.path().string(), &error)) << error;
  ASSERT_TRUE(catalog.on());
  for (const lumera::RadarCategory& category : lumera::kRadarCategories) {
    for (uint32_t code : category.Codes()) {
      // Both strings are made anew for each code, so a text left by the code before cannot hide
      // one that is missing.
      std::string name, icon;
      EXPECT_TRUE(catalog.Name(code, &name)) << std::hex << code;
      EXPECT_FALSE(name.empty()) << std::hex << code;
      EXPECT_TRUE(catalog.IconFile(code, &icon)) << std::hex << code;
      EXPECT_FALSE(icon.empty()) << std::hex << code;
    }
  }
  std::string name;
  ASSERT_TRUE(catalog.Name(lumera::kExitServicesCode, &name));
  EXPECT_EQ(name, "Exit Services");
  // The exit kinds lie below Exit Services, the gas stations of the truck services not.
  for (uint32_t code : {0x08813DF4u, 0x08813DF5u, 0x08813DFAu}) {
    // The code must sit at the subtype level, and cutting it back to the type level must give Exit
    // Services.
    EXPECT_EQ(QVLGetTypecodeLevelFC(code), QVL_LEVEL_SUBTYPE) << std::hex << code;
    EXPECT_EQ(QVLGetLevelFC(QVL_LEVEL_TYPE, code), lumera::kExitServicesCode) << std::hex << code;
    EXPECT_TRUE(QVLIsParentCode(code, lumera::kExitServicesCode)) << std::hex << code;
  }
  EXPECT_FALSE(QVLIsParentCode(0x08813C26u, lumera::kExitServicesCode));
  // Exit Services has a parent of its own, so the parent check also holds one level further up.
  EXPECT_TRUE(QVLIsParentCode(lumera::kExitServicesCode, 0x08813C00u));
}

}  // namespace
