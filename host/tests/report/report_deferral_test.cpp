// The host never calls the route report control from inside one of its events: a host action taken
// inside an event, the host's answer to the report's SetActiveRoute event, a drawn GPS fix (through the
// GPS host service's fix hook) and a route change of the host's list are posted to the report host's
// queue window and made after the event or tick returns, when the message pump delivers them. Checked
// on the real control, with the calls and events merged into one ordered log.
#include <gtest/gtest.h>

#include <host/report/report_host.h>
#include <host/testing/report_routes.h>
#include <host/ui_dump.h>
#include <plat/win/winuser.h>

#include "packed_origin.h"
#include "../../src/gps_services.h"
#include "report_control.h"

#include <string>
#include <vector>

namespace {

using host::report::ReportHost;
using host::report::ReportRule;
using host::report::RuleAction;
using namespace pellastor_tlb;

using host_report_testing::kU;
using host_report_testing::kX0;
using host_report_testing::kY0;

// The member calls ("call X", or "queued X" for a call asked for inside an event) and the events, in the
// order they happened.
std::vector<std::string> Merged(ReportHost& rh) {
  std::vector<std::string> out;
  const auto& log = rh.container().log;
  size_t c = 0;
  for (size_t e = 0; e <= log.size(); ++e) {
    for (; c < rh.calls.size() && rh.calls[c].eventsBefore == e; ++c)
      out.push_back((rh.calls[c].deferred ? "queued " : "call ") + rh.calls[c].name);
    if (e < log.size()) out.push_back(log[e].name);
  }
  return out;
}

// `want` appears in `seq` in this order (other entries between); the position after the last, else npos.
size_t FindInOrder(const std::vector<std::string>& seq, const std::vector<std::string>& want, size_t from = 0) {
  size_t at = from;
  for (const std::string& w : want) {
    while (at < seq.size() && seq[at] != w) ++at;
    if (at == seq.size()) return std::string::npos;
    ++at;
  }
  return at;
}

std::string Show(const std::vector<std::string>& seq) {
  std::string s;
  for (const std::string& x : seq) s += x + "\n";
  return s;
}

// The calls made in the middle of a load (its events run GetLineBearing ... GetPointDepartureTime without
// a break, so a call between them was made inside an event).
int CallsInsideLoads(ReportHost& rh) {
  int inside = 0;
  bool inLoad = false;
  for (const std::string& s : Merged(rh)) {
    if (s == "GetLineBearing") inLoad = true;
    if (s == "GetPointDepartureTime") inLoad = false;
    if (inLoad && s.rfind("call ", 0) == 0) ++inside;
  }
  return inside;
}

class ReportDeferral : public ::testing::Test {
 protected:
  void SetUp() override {
    host_report_testing::RegisterReportControl();
    top = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 400, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    ASSERT_TRUE(top);
    std::string error;
    ASSERT_TRUE(rh.Start(top, host::report::ReportSetup{}, &error)) << error;
    ASSERT_TRUE(rh.queueWindow());
  }
  void TearDown() override {
    rh.Shutdown();
    DestroyWindow(top);
  }
  HWND top{};
  ReportHost rh;
};

TEST_F(ReportDeferral, AHostActionInsideAnEventIsMadeAfterIt) {
  host::Route renamed = host::testing::GoldenHostRoute();
  renamed.name = "Renamed";
  // The host reacts to two events by calling the report: a refresh while the route's name is asked for,
  // and the GPS status while its point count is asked for.
  ReportRule refresh;
  refresh.id = kEv_GetLineText;
  refresh.action = RuleAction::CallBack;
  refresh.once = true;
  refresh.callback = [&] { rh.RefreshRoute(7, renamed); };
  ReportRule status;
  status.id = kEv_GetPointCount;
  status.action = RuleAction::CallBack;
  status.once = true;
  status.callback = [&] { rh.SetGpsStatus(true); };
  rh.container().rules = {refresh, status};

  rh.AddRoute(7, host::testing::GoldenHostRoute());
  // Nothing was made inside the load: the route data stayed as the load began, the status call waits.
  EXPECT_EQ(rh.container().counts[kEv_GetLineText], 1);
  EXPECT_EQ(rh.container().routes[7].name, "Trip");
  EXPECT_EQ(rh.Pending(), 2u);
  ASSERT_FALSE(rh.calls.empty());
  EXPECT_EQ(rh.calls.back().name, "SetGPSStatus");
  EXPECT_TRUE(rh.calls.back().deferred);

  host::PumpDue();  // the queue window's message
  EXPECT_EQ(rh.Pending(), 0u);
  EXPECT_EQ(rh.container().counts[kEv_GetLineText], 2);
  EXPECT_EQ(rh.container().routes[7].name, "Renamed");
  const std::vector<std::string> seq = Merged(rh);
  EXPECT_NE(FindInOrder(seq, {"call AddRoute", "GetLineBearing", "GetLineText", "GetPointCount", "queued SetGPSStatus",
                              "GetPointDepartureTime", "call RefreshRoute", "GetLineBearing", "GetLineText",
                              "GetPointDepartureTime", "call SetGPSStatus"}),
            std::string::npos)
      << Show(seq);
  EXPECT_EQ(CallsInsideLoads(rh), 0) << Show(seq);
  EXPECT_NE(host::DumpWindowTree(rh.window()).find("Renamed"), std::string::npos) << host::DumpWindowTree(rh.window());
}

// The report's SetActiveRoute event (the user moved to another route in the tree) answered with the host's
// SetActiveRoute: the call follows the event's return.
TEST_F(ReportDeferral, TheSetActiveRouteEventIsAnsweredAfterItReturns) {
  std::vector<std::string> order;
  rh.actions.activate = [&](LONG key) {
    order.push_back("activate " + std::to_string(key) + " at depth " + std::to_string(rh.container().eventDepth()));
    rh.SetActiveRoute(key);
  };
  rh.AddRoute(7, host::testing::GoldenHostRoute());
  host::Route other = host::testing::GoldenHostRoute();
  other.name = "Other";
  rh.AddRoute(8, other);
  rh.SetActiveRoute(7);
  host::PumpDue();
  const int32_t eventsBefore = rh.container().counts[kEv_SetActiveRoute];
  HWND holder = host::FindHolder(rh.window(), {18006});
  ASSERT_TRUE(holder);
  HWND tree = GetDlgItem(holder, 18006);
  SetFocus(tree);
  // To the other route's item, above or below as the report sorts them.
  SendMessageA(tree, WM_KEYDOWN, VK_DOWN, 0);
  if (rh.container().counts[kEv_SetActiveRoute] == eventsBefore) SendMessageA(tree, WM_KEYDOWN, VK_UP, 0);
  ASSERT_EQ(rh.container().counts[kEv_SetActiveRoute], eventsBefore + 1);
  EXPECT_TRUE(order.empty());  // not inside the event
  EXPECT_EQ(rh.container().activeRoute, 7);
  host::PumpDue();
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "activate 8 at depth 0");
  EXPECT_EQ(rh.container().activeRoute, 8);
  const std::vector<std::string> seq = Merged(rh);
  EXPECT_NE(FindInOrder(seq, {"SetActiveRoute", "call SetActiveRoute"}), std::string::npos) << Show(seq);
  EXPECT_EQ(rh.calls.back().name, "SetActiveRoute");
  EXPECT_FALSE(rh.calls.back().deferred);
}

// A fix the GPS component draws reaches the report through the GPS host service's fix hook, after the
// tick: the position and GPSTrackingUpdate are posted, and GetCurrentGPSTrackInfo answers the fix.
TEST_F(ReportDeferral, ADrawnFixIsFollowedAfterTheTick) {
  plat::ComObject<host::GpsServices>* services = nullptr;
  plat::CreateObject(&services);
  ASSERT_TRUE(services);
  const int32_t hook = services->add_fix_hook([&](const host::GpsServices::DrawnFix& f) { rh.PostFix(f.x, f.y); });
  rh.AddRoute(7, host::testing::GoldenHostRoute());
  rh.SetActiveRoute(7);
  rh.SetGpsStatus(true);
  rh.SetGpsTracking(true);
  host::PumpDue();
  const int32_t before = rh.container().counts[kEv_GetCurrentGPSTrackInfo];
  const size_t callsBefore = rh.calls.size();

  // The component's tick hands the fix to slot 3: nothing reaches the report inside it.
  ASSERT_EQ(services->SetPosition(double(kX0 + 3 * kU), double(kY0), 400.0, 90.0, 50.0, 3, 46000.5), S_OK);
  EXPECT_EQ(rh.container().counts[kEv_GetCurrentGPSTrackInfo], before);
  EXPECT_EQ(rh.calls.size(), callsBefore);
  EXPECT_FALSE(rh.container().position && rh.container().position->first == kX0 + 3 * kU);
  EXPECT_EQ(rh.Pending(), 1u);
  // A fix out of range reaches no hook.
  services->SetPosition(-1.0, double(kY0), 0, 0, 0, 3, 0);
  EXPECT_EQ(rh.Pending(), 1u);

  host::PumpDue();
  ASSERT_EQ(rh.calls.size(), callsBefore + 1);
  EXPECT_EQ(rh.calls.back().name, "GPSTrackingUpdate");
  ASSERT_EQ(rh.container().counts[kEv_GetCurrentGPSTrackInfo], before + 1);
  const std::vector<std::string> seq = Merged(rh);
  EXPECT_NE(FindInOrder(seq, {"call GPSTrackingUpdate", "GetCurrentGPSTrackInfo"}), std::string::npos) << Show(seq);
  // At shape point 3, B Road (leg 0, entry 1) with the rest of its shape.
  const host::report::ReportLogEntry* info = nullptr;
  for (const auto& e : rh.container().log)
    if (e.id == kEv_GetCurrentGPSTrackInfo) info = &e;
  ASSERT_TRUE(info);
  EXPECT_EQ(info->outputs.substr(0, 9), "-1, 0, 1,") << info->outputs;

  services->remove_fix_hook(hook);
  services->SetPosition(double(kX0), double(kY0), 0, 0, 0, 3, 0);
  EXPECT_EQ(rh.Pending(), 0u);
  services->Release();
}

// Route changes of the host's list reach the report after the caller returns: a stops change refreshes a
// held route, a rename renames it, a deletion removes it; a route the report does not hold is left alone.
TEST_F(ReportDeferral, RouteChangesArePosted) {
  rh.AddRoute(7, host::testing::GoldenHostRoute());
  rh.SetActiveRoute(7);
  host::PumpDue();
  const size_t callsBefore = rh.calls.size();
  host::Route changed = host::testing::GoldenHostRoute();
  changed.name = "Changed";
  rh.PostRouteChange(7, &changed, host::kRouteStopsChanged | host::kRouteCalculation);
  rh.PostRouteChange(9, &changed, host::kRouteStopsChanged);  // not held
  changed.name = "Named";
  changed.modified = 2'000'000;
  rh.PostRouteChange(7, &changed, host::kRouteRenamed);
  rh.PostActiveRoute(7);
  EXPECT_EQ(rh.calls.size(), callsBefore);
  host::PumpDue();
  std::vector<std::string> made;
  for (size_t i = callsBefore; i < rh.calls.size(); ++i) made.push_back(rh.calls[i].name);
  EXPECT_EQ(made, (std::vector<std::string>{"RefreshRoute", "UpdateRouteName", "SetActiveRoute"}));
  EXPECT_EQ(rh.container().routes.count(9), 0u);
  EXPECT_EQ(rh.container().routes[7].name, "Named");
  EXPECT_EQ(rh.container().routes[7].modified, 2'000'000);
  rh.PostRouteChange(7, nullptr, 0);
  host::PumpDue();
  EXPECT_EQ(rh.calls.back().name, "RemoveRoute");
  EXPECT_EQ(rh.container().routes.count(7), 0u);
  EXPECT_EQ(rh.container().activeRoute, 0);
  // Without a running report nothing is posted (a drive without the report).
  rh.Shutdown();
  rh.PostFix(kX0, kY0);
  rh.PostActiveRoute(7);
  EXPECT_EQ(rh.Pending(), 0u);
}

}  // namespace
