// Real routes on the sample region: a three-stop route calculated through the routing component with
// CalculateHostRoute and loaded by the report through the container stand-in; qvhost report and the
// demo step.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <host/cli.h>
#include <host/report/direct_copy.h>
#include <host/report/report_host.h>
#include <host/report/report_link.h>
#include <host/route_calculation.h>
#include <lumera/packed_points.h>
#include <plat/base/hresult.h>
#include <plat/sys/dl.h>
#include <plat/testing/environment.h>
#include <plat/win/winuser.h>

#include "../../src/router_route.h"
#include "register_kelvarn.h"
#include "report_control.h"
#include "same_route.h"

namespace {

namespace fs = std::filesystem;
using host::report::Place;

// Returns the first place with that name, or nullptr. The pointer goes into the caller's vector,
// so it lasts only while that vector is left unchanged.
const Place* Find(const std::vector<Place>& places, const std::string& name) {
  for (const Place& p : places)
    if (p.name == name) return &p;
  return nullptr;
}

// Formats a place as the command line takes it: latitude first, then longitude, although the
// packed pair is x, then y.
std::string Degrees(const Place& p) {
  const lumera::DoublePair d = lumera::UnpackDegrees({p.x, p.y});
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7f,%.7f", d.lat, d.lon);
  return buf;
}

class ReportRoute : public ::testing::Test {
 protected:
  // GTEST_SKIP leaves SetUp at once and the test body does not run, so without the sample network
  // nothing below is reached. The three name checks are what let the tests dereference Find's
  // result without testing it again.
  void SetUp() override {
    if (!fs::exists(data + "/network/manifest.txt")) GTEST_SKIP() << "no sample network in " << data;
    RegisterKelvarnForTest();
    places = host::report::LoadManifestPlaces(data + "/network/manifest.txt");
    ASSERT_NE(Find(places, "town.0"), nullptr);
    ASSERT_NE(Find(places, "stop.segment"), nullptr);
    ASSERT_NE(Find(places, "town.2"), nullptr);
  }
  host::Route ThreeStops() const {
    host::Route r;
    r.id = 1;
    r.name = "Three";
    // The index decides where a stop goes: 0 is the start, 2 the finish, and 1 is appended to the
    // stops between them. The conditional evaluates one branch only, so emplace_back runs just for
    // the middle stop.
    int i = 0;
    for (const char* name : {"town.0", "stop.segment", "town.2"}) {
      const Place& p = *Find(places, name);
      host::RouteStop s;
      s.x = p.x;
      s.y = p.y;
      s.name = name;
      (i == 0 ? r.start : i == 2 ? r.finish : r.stops.emplace_back()) = s;
      ++i;
    }
    return r;
  }
  std::string data = QV_SAMPLE_DATA;
  std::vector<Place> places;
};

// Checks the report against a second source. The route is calculated into the host's record and
// loaded through the events, while the same stops are routed again directly to give the reference
// steps.
TEST_F(ReportRoute, ACalculatedRouteLoadsAsTheRouterGaveIt) {
  host::RouterSession session;
  std::string error;
  ASSERT_TRUE(session.Open(data, &error)) << error;
  host::Route route = ThreeStops();
  host::HostRouteStatus status;
  ASSERT_TRUE(host::CalculateHostRoute(session.router(), session.status(), route, 3, &status));
  ASSERT_TRUE(status.ok) << host::HostRouteSentence(status);
  ASSERT_TRUE(route.calculated);
  // The steps as qvhost route reads them.
  host::RouteRequest request;
  // The reference request takes its stops from the calculated route, so both runs start from the
  // same packed points. All three pass flags are false, so the middle stop splits the route into
  // two legs.
  for (const host::RouteStop* s : route.AllStops()) request.stops.push_back({s->x, s->y});
  request.pass.assign(3, false);
  host::RouteRead read;
  ASSERT_TRUE(host::RouteThroughRouter(session.router(), session.status(), request, &read));

  host::report::ReportLink link;
  link.container().routes[1] = route;
  link.container().places = places;
  pellastor::CRouteLine line;
  ASSERT_TRUE(link.Load(1, &line)) << link.container().LastFailure();
  ASSERT_EQ(line.GetLegCount(), 2);
  ASSERT_EQ(line.GetPointCount(), 3);
  EXPECT_STREQ(line.GetPoint(1)->m_strText, "stop.segment");
  EXPECT_NEAR(line.m_fDistance, read.distance, 1e-9);
  // These start at -1 so that a first entry at zero passes. They are not reset between legs, and
  // neither is step: the times and distances count from the route's start, and the first entry of
  // leg 1 follows the last step of leg 0.
  LONG lastTime = -1;
  double lastKm = -1;
  size_t step = 0;
  for (int32_t l = 0; l < 2; ++l) {
    const pellastor::CRouteLeg& leg = *line.GetLeg(l);
    double sum = 0;
    ASSERT_GT(leg.GetItinCount(), 0);
    for (int32_t k = 0; k < leg.GetItinCount(); ++k, ++step) {
      const pellastor::CItinEntry& e = *leg.GetItin(k);
      sum += e.m_fDistance;
      // Stops before the index leaves the reference steps if the report holds more entries. The
      // check after the loops catches the opposite case, fewer entries than steps.
      ASSERT_LT(step, read.steps.size());
      EXPECT_STREQ(e.m_strName, read.steps[step].name.c_str());
      geoPoint p{};
      ASSERT_EQ(session.router()->GetStepPoint(static_cast<LONG>(step), &p), S_OK);
      EXPECT_EQ(e.m_nStartX, p.x);
      EXPECT_EQ(e.m_nStartY, p.y);
      EXPECT_GE(e.m_nTimeFromStart, lastTime);
      EXPECT_GE(e.m_fDistanceFromStart, lastKm);
      lastTime = e.m_nTimeFromStart;
      lastKm = e.m_fDistanceFromStart;
    }
    EXPECT_NEAR(leg.m_fDistance, sum, 1e-9);
  }
  EXPECT_EQ(step, read.steps.size());
  host_report_testing::ExpectSameRoute(line, host::report::CopyHostRoute(1, route, places));
}

struct Outcome {
  int rc;
  std::string out, err;
};

// Runs qvhost within the test's own process, so a control registered by the test is visible to it.
// The arguments are taken by value because the data directory and the subcommand are put in front
// of them.
Outcome Qvhost(const std::string& data, std::vector<std::string> args) {
  std::ostringstream out, err;
  args.insert(args.begin(), {"--data", data, "report"});
  const int rc = host::run_qvhost(args, out, err);
  return {rc, out.str(), err.str()};
}

using host_report_testing::RegisterReportControl;

// Goes through the exit codes: 1 when the control is not registered, 0 for a printed list, 3 when
// the report fails to load the route, 2 for bad arguments. The first run has to come before
// RegisterReportControl, or the unregistered case could not be seen.
TEST_F(ReportRoute, QvhostReport) {
  const std::string a = "town.0@" + Degrees(*Find(places, "town.0"));
  // Given without a name, unlike the other two, so the list is expected to call it "Stop 2".
  const std::string b = Degrees(*Find(places, "stop.segment"));
  const std::string c = "Far@" + Degrees(*Find(places, "town.2"));
  Outcome r = Qvhost(data, {"--stop", a, "--stop", b, "--stop", c});
  EXPECT_EQ(r.rc, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Quorvel.TB2003.Pellastor.1 is not registered in "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("libpellastor.so of this build serves it: qvhost --registry "), std::string::npos) << r.err;
  RegisterReportControl();
  r = Qvhost(data, {"--stop", a, "--stop", b, "--stop", c});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\tTurn\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  1\tDepart town.0 ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  2\tDepart Stop 2 ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  3\tArrive at Far\t"), std::string::npos) << r.out;

  // A pass-through stop is merged away: one leg between the two route stops.
  r = Qvhost(data, {"--stop", a, "--pass", b, "--stop", c});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Depart Stop 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  2\tArrive at Far\t"), std::string::npos) << r.out;

  // The part after @ picks the leg key and the entry: 2,2 fails entry 2 of the leg with key 2, and
  // other entries are answered as usual.
  r = Qvhost(data, {"--stop", a, "--stop", b, "--stop", c, "--fail", "GetItinName@2,2"});
  EXPECT_EQ(r.rc, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("the report did not load route 1: GetItinName (leg key 2, entry 2) failed"), std::string::npos)
      << r.out;
  // An event can also be given by number. With no @ part the rule is tied to no leg, so the load
  // already fails at leg 0.
  r = Qvhost(data, {"--stop", a, "--stop", c, "--fail", "21"});  // GetLegRouteType
  EXPECT_EQ(r.rc, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("GetLegRouteType (leg 0) failed"), std::string::npos) << r.out;

  // The control is registered by now, so exit code 2 comes from the arguments and not from a
  // missing control. Among the cases are a single stop, a stop that is not a coordinate pair, an
  // unknown event name, an event number just past the table, a pass-through stop in first place
  // and an option without its value.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--stop", a}, std::vector<std::string>{"--stop", "north", "--stop", b},
        std::vector<std::string>{"--stop", a, "--stop", b, "--fail", "GetNothing"},
        std::vector<std::string>{"--stop", a, "--stop", b, "--fail", "GetItinName@x"},
        std::vector<std::string>{"--stop", a, "--stop", b, "--fail", "67"},
        std::vector<std::string>{"--stop", a, "--stop", b, "--mode", "4"},
        std::vector<std::string>{"--pass", b, "--stop", a}, std::vector<std::string>{"--stop", a, "--stop"},
        std::vector<std::string>{"--stop", a, "--stop", b, "--units", "4"},
        std::vector<std::string>{"--stop", a, "--stop", b, "--bearing", "north"},
        std::vector<std::string>{"--stop", a, "--stop", b, "--leg", "0"},
        std::vector<std::string>{"--stop", a, "--stop", b, "--turns"}}) {
    r = Qvhost(data, args);
    EXPECT_EQ(r.rc, 2) << args.back();
    EXPECT_NE(r.err.find("qvhost: report: "), std::string::npos) << r.err;
  }
}

// The host drives the control: set-up, events applied after they return, the line query answered by
// adding every route again, the GPS update, and shutdown.
TEST_F(ReportRoute, ReportHostDrivesTheControl) {
  RegisterReportControl();
  host::RouterSession session;
  std::string error;
  ASSERT_TRUE(session.Open(data, &error)) << error;
  host::Route route = ThreeStops();
  host::HostRouteStatus status;
  ASSERT_TRUE(host::CalculateHostRoute(session.router(), session.status(), route, 3, &status));
  HWND top = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 400, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  {
    // Declared in an inner block so that the host is gone before its parent window is destroyed.
    host::report::ReportHost rh;
    rh.container().places = places;
    std::vector<std::string> applied;
    // These handlers only record and make no calls on the report, so they cannot add events to the
    // counts checked below.
    rh.actions.mbr = [&](LONG, LONG, LONG, LONG) { applied.push_back("mbr"); };
    rh.actions.activate = [&](LONG key) { applied.push_back("active " + std::to_string(key)); };
    ASSERT_TRUE(rh.Start(top, host::report::ReportSetup{}, &error)) << error;
    rh.AddRoute(5, route);
    rh.SetActiveRoute(5);
    // One load asks for the route's name once, so this count serves as the number of loads. Making
    // the route active adds none.
    EXPECT_EQ(rh.container().counts[pellastor_tlb::kEv_GetLineText], 1);
    // The line query: nothing is added inside the event; Pump adds the route again.
    ASSERT_EQ(rh.Call(7, {}), S_OK);
    // The query has already ended while the name count is still 1, which shows that the route was
    // not added inside the event.
    EXPECT_EQ(rh.container().counts[pellastor_tlb::kEv_EndLineQuery], 1);
    EXPECT_EQ(rh.container().counts[pellastor_tlb::kEv_GetLineText], 1);
    rh.Pump();
    EXPECT_EQ(rh.container().counts[pellastor_tlb::kEv_GetLineText], 2);
    // The GPS update asks the host for the track info at its position.
    rh.SetActiveRoute(5);
    // The container needs both an active route and a position to give track info, so both are set
    // before tracking is turned on.
    rh.SetGpsPosition(route.start.x, route.start.y);
    rh.SetGpsStatus(true);
    rh.SetGpsTracking(true);
    // Only a lower bound, so the test does not depend on how many of the calls above make the
    // report ask.
    EXPECT_GE(rh.container().counts[pellastor_tlb::kEv_GetCurrentGPSTrackInfo], 1);
    rh.Shutdown();
    EXPECT_EQ(rh.window(), HWND{});
  }
  DestroyWindow(top);
}

// The step in the output of the demo run that ctest's fixture demo_output made.
TEST_F(ReportRoute, DemoStep) {
  const std::string text = plat::testing::ScratchDir::read_file(QV_DEMO_OUTPUT "/demo.txt");
  ASSERT_FALSE(text.empty()) << "no " QV_DEMO_OUTPUT "/demo.txt: run this test through ctest";
  // The title is searched for without its step number, so renumbering the demo's steps does not
  // break the test.
  const size_t at = text.find(". Route report\n");
  ASSERT_NE(at, std::string::npos) << text;
  // The step runs up to the next heading. If it is the last one, find gives npos and substr simply
  // stops at the end of the text.
  const std::string step = text.substr(at, text.find("\n== ", at + 1) - at);
  const size_t gps = step.find("the GPS position in the middle of leg 2");
  ASSERT_NE(gps, std::string::npos) << step;
  // The output is split where the position is set, so the plain list and the list with the GPS row
  // can be checked apart.
  const std::string list = step.substr(0, gps), following = step.substr(gps);
  for (const char* row : {"Depart town.0", "Depart stop.segment", "Arrive at town.2"})
    EXPECT_NE(list.find(row), std::string::npos) << row << "\n" << step;
  EXPECT_EQ(list.find("\n  > "), std::string::npos) << "no GPS row before the position is set";
  // The GPS row lies after leg 2's departure.
  const size_t depart2 = following.find("Depart stop.segment"), row = following.find("\n  > ");
  ASSERT_NE(row, std::string::npos) << following;
  EXPECT_LT(depart2, row) << following;
  for (const char* field : {"Next turn: ", "Distance to turn: ", "Distance to finish: ", "Time to finish: "})
    EXPECT_NE(following.find(field), std::string::npos) << field << "\n" << following;
  // The position lies in the middle of leg 2, so the report has to follow the route here.
  EXPECT_EQ(following.find("Off Route"), std::string::npos) << following;
}

}  // namespace
