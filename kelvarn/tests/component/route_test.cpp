// Routes through the interface: the same route as the engine driven directly, GetStep against the
// single getters, the units, progress and cancel, a sink that calls back into the component, the
// overlay face, and road-filter handles saved and set again.
#include "router_fixture.h"

#include <host/datadrivers/route_progress_sink.h>
#include <plat/com/bstr.h>
#include <qvfc/qvfc.h>
#include <roaddata/fake_road_driver.h>

namespace kelvarn {
namespace {

using testing::HostedRouter;

// From kTown0, kNear is the short leg, 124655 units away in x, and kTown2 the long one, 6980144
// units away in x.
constexpr geoPoint kTown0{2213084231u, 1751720580u};
constexpr geoPoint kNear{2212959576u, 1751629753u};
constexpr geoPoint kTown2{2220064375u, 1752226230u};

// Starts a hosted router with its road driver for each test. When SetUp skips or fails, the test
// body does not run, so r_ is set wherever a test uses it.
class Route : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveSynth10k()) GTEST_SKIP() << "no synth_10k fixture";
    ASSERT_TRUE(h_.Start());
    r_ = h_.router();
  }
  VARIANT_BOOL Calculate(std::vector<geoPoint> stops, LONG mode = 3) {
    // The stops of an earlier call would otherwise stay in front of the new ones, and tests call
    // this several times on one router.
    r_->ClearStops();
    for (const geoPoint& p : stops) r_->AddStop(static_cast<LONG>(p.x), static_cast<LONG>(p.y), VARIANT_FALSE);
    // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the flag
    // unwritten fails either comparison. The HRESULT is S_OK even when no route is found; the flag
    // alone tells that.
    VARIANT_BOOL ok = 5;
    EXPECT_EQ(r_->CalculateRoute(mode, &ok), S_OK);
    return ok;
  }
  HostedRouter h_;
  // Borrowed from h_, which owns the router; not to be used after h_.Shutdown().
  IQuorvelFramework_RoadRouter* r_ = nullptr;
};

// The engine as qvhost drove it before the component existed.
struct DirectEngine {
  CRouteEngine engine;
  roaddata::FakeRoadDriver roads;
  // Sets by hand what the component sets up when it connects and adopts a driver: network, speed
  // table, road driver, both searches on and road class mode 1. If one of these differed, the
  // comparison of routes would no longer be between like and like.
  DirectEngine() {
    engine.OpenNetwork((testing::Synth10k() / "connectivity").string());
    engine.LoadSpeedTable((testing::Synth10k() / "routing/Speed.tbl").string());
    std::string error;
    // EXPECT and not ASSERT, because a constructor cannot hold the return that ASSERT makes.
    EXPECT_TRUE(roads.Load((testing::Synth10k() / "roads/HostRoads.qrd").string(), &error)) << error;
    engine.state().AddDriver(&roads);
    engine.SetLocalSearch(true);
    engine.SetConnectivitySearch(true);
    engine.SetRoadClassMode(1);
  }
};

TEST_F(Route, TheInterfaceGivesTheEnginesRoutes) {
  for (auto stops : {std::vector<geoPoint>{kTown0, kNear}, std::vector<geoPoint>{kTown0, kTown2}}) {
    for (LONG mode : {0, 3}) {
      ASSERT_EQ(Calculate(stops, mode), VARIANT_TRUE);
      // A new engine for each pair of stops and mode, so that it starts without stops or results
      // from the round before.
      DirectEngine d;
      for (const geoPoint& p : stops) d.engine.AddStop(p.x, p.y);
      ASSERT_TRUE(d.engine.CalculateRoute(static_cast<int16_t>(mode)));
      LONG steps = 0, shapes = 0, time = 0;
      r_->GetStepCount(&steps);
      r_->GetShapePointCount(&shapes);
      r_->GetRouteTime(&time);
      // Fatal, since the loop below runs to this count on both sides.
      ASSERT_EQ(steps, d.engine.GetStepCount());
      EXPECT_EQ(shapes, d.engine.GetShapePointCount());
      EXPECT_EQ(static_cast<uint32_t>(time), d.engine.GetRouteTime());
      double metres = 0;
      r_->GetRouteDistance(2, &metres);
      // The units are numbered differently: metres are 2 at the interface and 3 in the engine. The
      // values must be equal to the last bit, not merely close.
      EXPECT_EQ(metres, d.engine.GetRouteDistance(3));
      for (LONG i = 0; i < steps; ++i) {
        RouteStepInfo info{};
        ASSERT_EQ(r_->GetStep(i, 2, &info), S_OK);
        EXPECT_EQ(plat::bstr_to_cp1252(info.name), d.engine.GetStepName(i));
        EXPECT_EQ(static_cast<uint32_t>(info.time), d.engine.GetStepTime(i));
        EXPECT_EQ(info.distance, d.engine.GetStepDistance(i, 3));
        EXPECT_EQ(info.heading, d.engine.GetStepHeading(i));
        EXPECT_EQ(info.reference, d.engine.GetStepReference(i));
        EXPECT_EQ(info.elapsedDistance, d.engine.GetStepDistance2(i, 3));
        // The step's name belongs to the caller and has to be freed for each step.
        SysFreeString(info.name);
        LONG s = 0, e = 0;
        r_->GetStepShapeStart(i, &s);
        r_->GetStepShapeEnd(i, &e);
        EXPECT_EQ(s, d.engine.GetStepShapeStart(i));
        EXPECT_EQ(e, d.engine.GetStepShapeEnd(i));
      }
      for (LONG i = 0; i < shapes; ++i) {
        geoPoint p{};
        uint32_t x = 0, y = 0;
        r_->GetShapePoint(i, &p);
        d.engine.GetShapePoint(i, &x, &y);
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
      }
    }
  }
}

TEST_F(Route, GetStepEqualsTheSingleGettersAndTheUnits) {
  ASSERT_EQ(Calculate({kTown0, kNear}), VARIANT_TRUE);
  LONG steps = 0;
  r_->GetStepCount(&steps);
  ASSERT_GT(steps, 0);
  // From metres to units 0 to 3. 1500 metres are 1500 in unit 2, 1.5 in unit 3 and about 0.932 in
  // unit 0, miles. Unit 7 in the loop has no factor and tests the out-of-range case.
  const double factors[4] = {0.0006215040397762585, 0.0005400734499891985, 1.0, 0.001};
  for (LONG i = 0; i < steps; ++i) {
    for (LONG unit : {0, 1, 2, 3, 7}) {
      RouteStepInfo info{};
      ASSERT_EQ(r_->GetStep(i, unit, &info), S_OK);
      BSTR name = nullptr;
      LONG heading = 0, time = 0, cls = 0, kind = 0, a1 = 0, a2 = 0, ref = 0, elapsed = 0;
      geoPoint p{};
      // dist starts at -1, which no distance can be, so a call that does not write it can be
      // recognised.
      double dist = -1, dist2 = 0, metres = 0;
      r_->GetStepName(i, &name);
      r_->GetStepHeading(i, &heading);
      r_->GetStepTime(i, &time);
      r_->GetStepRoadType(i, &cls, &kind);
      r_->GetStepPoint(i, &p);
      r_->GetStepDistance(i, unit, &dist);
      r_->GetStepAttribute(i, &a1);
      r_->GetStepAttribute2(i, &a2);
      r_->GetStepReference(i, &ref);
      // Despite its name this getter gives the time elapsed up to the step, the same value as
      // elapsedTime in the struct.
      r_->GetStepAttribute3(i, &elapsed);
      r_->GetStepDistance2(i, unit, &dist2);
      r_->GetStepDistance(i, 2, &metres);
      EXPECT_EQ(plat::bstr_to_cp1252(info.name), plat::bstr_to_cp1252(name));
      EXPECT_EQ(info.heading, heading);
      EXPECT_EQ(info.time, time);
      EXPECT_EQ(info.roadClass, cls);
      EXPECT_EQ(info.roadKind, kind);
      EXPECT_EQ(info.point, p);
      EXPECT_EQ(info.attribute, a1);
      EXPECT_EQ(info.attribute2, a2);
      EXPECT_EQ(info.reference, ref);
      EXPECT_EQ(info.elapsedTime, elapsed);
      EXPECT_EQ(info.elapsedDistance, dist2);
      // The two distance getters part ways beyond unit 3: GetStepDistance leaves the output alone,
      // GetStepDistance2 falls back to miles.
      if (unit <= 3) {
        EXPECT_EQ(info.distance, dist);
        EXPECT_DOUBLE_EQ(dist, metres * factors[unit]);
      } else {
        EXPECT_EQ(dist, -1);  // left as it was
        double miles = 0;
        r_->GetStepDistance2(i, 0, &miles);
        EXPECT_EQ(dist2, miles);  // counted as miles
      }
      SysFreeString(name);
      SysFreeString(info.name);
    }
  }
  double miles = 0, metres = 0;
  // The whole route treats an unknown unit as GetStepDistance2 does: 7 comes back as miles.
  r_->GetRouteDistance(7, &miles);
  r_->GetRouteDistance(2, &metres);
  EXPECT_DOUBLE_EQ(miles, metres * factors[0]);
}

TEST_F(Route, FailuresGiveTheirStatusAndLeg) {
  plat::ComPtr<IQuorvelKelvarn_RouteStatus> st;
  r_->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, st.put_void());
  // The second point cannot be routed to, which gives status 7. Two stops make one leg, so leg 0
  // has a search to report and leg 1 is already out of range.
  ASSERT_EQ(Calculate({kTown0, geoPoint{2213075920u, 1750703277u}}), VARIANT_FALSE);
  LONG status = 0, search = 0;
  st->GetRouteStatus(&status);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(st->GetLegSearch(0, &search), S_OK);
  EXPECT_NE(search, -1);
  EXPECT_EQ(st->GetLegSearch(1, &search), E_INVALIDARG);
  // A single stop makes no leg at all and has a status of its own, 5.
  ASSERT_EQ(Calculate({kTown0}), VARIANT_FALSE);
  st->GetRouteStatus(&status);
  EXPECT_EQ(status, 5);
}

TEST_F(Route, ProgressRunsFromZeroToHundredAndCancels) {
  plat::ComObject<host::RouteProgressSink>* sink = nullptr;
  plat::CreateObject(&sink);
  plat::ComPtr<IUnknown> held;
  // Attach takes over the reference that came with CreateObject without adding another, so held
  // alone keeps the sink alive while the raw pointer is used.
  held.Attach(static_cast<IQuorvelFramework_RouteProgressSink*>(sink));
  ASSERT_EQ(r_->SetProgressSink(held.get()), S_OK);
  ASSERT_EQ(Calculate({kTown0, kTown2}), VARIANT_TRUE);
  const std::vector<LONG>& seen = sink->reports();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  // The last report is left out, as it is checked above to be 100: with four reports the pairs 0-1
  // and 1-2 are compared.
  for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  // 65535 to the first report only (the 0 of the start): no stop.
  size_t calls = 0;
  sink->OnReport([&](LONG, SHORT* cancel) {
    // -1 as a SHORT has the bits 0xFFFF, the 65535 of the comments here.
    if (calls++ == 0) *cancel = static_cast<SHORT>(-1);
  });
  EXPECT_EQ(Calculate({kTown0, kTown2}), VARIANT_TRUE);
  // 65535 at a later report: cancelled.
  calls = 0;
  sink->OnReport([&](LONG, SHORT* cancel) {
    // calls counts from 0, so this answers the second report. Set against the case before, it
    // shows that only reports after the opening 0 can cancel.
    if (calls++ == 1) *cancel = static_cast<SHORT>(-1);
  });
  EXPECT_EQ(Calculate({kTown0, kTown2}), VARIANT_FALSE);
  plat::ComPtr<IQuorvelKelvarn_RouteStatus> st;
  r_->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, st.put_void());
  LONG status = 0;
  st->GetRouteStatus(&status);
  EXPECT_EQ(status, 1);
  // A sink without the interface: the old one goes, nothing new, S_OK.
  EXPECT_EQ(r_->SetProgressSink(r_), S_OK);
  calls = 0;
  EXPECT_EQ(Calculate({kTown0, kNear}), VARIANT_TRUE);
  // The callback is still installed on the old sink, so a count of 0 shows that the component no
  // longer reports to it.
  EXPECT_EQ(calls, 0u);
}

TEST_F(Route, ASinkCallingBackIsRefusedAndQueued) {
  plat::ComObject<host::RouteProgressSink>* sink = nullptr;
  plat::CreateObject(&sink);
  plat::ComPtr<IUnknown> held;
  held.Attach(static_cast<IQuorvelFramework_RouteProgressSink*>(sink));
  r_->SetProgressSink(held.get());
  std::vector<HRESULT> answers;
  bool closed = false;
  sink->OnReport([&](LONG percent, SHORT*) {
    // The opening report is passed over; the calls back are made from the later ones, with the
    // calculation under way.
    if (percent == 0) return;
    VARIANT_BOOL ok = 0;
    answers.push_back(r_->ClearStops());
    answers.push_back(r_->CalculateRoute(3, &ok));
    answers.push_back(r_->ClearProgressSink());
    // The callback runs at each report, but the driver can be closed only once.
    if (!closed) {
      closed = true;
      h_.data()->CloseDriver();  // the driver closes while the calculation uses it
    }
  });
  // The route has to succeed although its driver closes halfway: the close waits until the
  // calculation no longer needs the driver.
  EXPECT_EQ(Calculate({kTown0, kNear}), VARIANT_TRUE);
  // Without this, a sink that was never called would let the loop below pass with nothing checked.
  ASSERT_FALSE(answers.empty());
  for (HRESULT hr : answers) EXPECT_EQ(hr, E_FAIL);
  // The close was carried out after the calculation.
  EXPECT_EQ(h_.impl()->AdoptedDriverCount(), 0u);
  LONG count = 0;
  r_->GetStopCount(&count);
  // Both stops are still there, so the refused ClearStops changed nothing before it answered
  // E_FAIL.
  EXPECT_EQ(count, 2);
}

TEST_F(Route, OverlayPointsNeverPassTheLastCount) {
  // The overlay is taken from the component itself, because QueryInterface on the router refuses
  // that interface.
  IQuorvelFramework_RoadOverlay* o = h_.impl()->Overlay();
  plat::ComPtr<IUnknown> refused;
  EXPECT_EQ(r_->QueryInterface(IID_IQuorvelFramework_RoadOverlay, refused.put_void()), E_NOINTERFACE);
  EXPECT_EQ(o->LoadArea(nullptr), E_FAIL);
  geoRect rect{{kTown0.x - 20000, kTown0.y - 20000}, {kTown0.x + 20000, kTown0.y + 20000}};
  ASSERT_EQ(o->LoadArea(&rect), S_OK);
  // id starts at 99 so that the first item's id, 0, is seen to have been written.
  ULONG id = 99, pair[2] = {kTown0.x, kTown0.y};
  EXPECT_EQ(o->AddPoint(nullptr, &id), E_FAIL);
  // A missing input answers E_FAIL, a missing place for the result E_POINTER; GetPoints below
  // makes the same distinction.
  EXPECT_EQ(o->AddPoint(pair, nullptr), E_POINTER);
  EXPECT_EQ(o->AddPolyline(pair, 0, &id), E_FAIL);
  ASSERT_EQ(o->AddPoint(pair, &id), S_OK);
  EXPECT_EQ(id, 0u);
  LONG count = -5;
  // An unknown id is no error, but nothing is written: count keeps its -5. A caller has to preset
  // the count to notice this.
  EXPECT_EQ(o->GetPointCount(12345, &count), S_OK);
  EXPECT_EQ(count, -5);
  ASSERT_EQ(o->GetPointCount(id, &count), S_OK);
  EXPECT_EQ(count, 1);
  ULONG target[2] = {kTown0.x + 3000, kTown0.y + 3000};
  EXPECT_EQ(o->Update(id, nullptr), E_FAIL);
  ASSERT_EQ(o->Update(id, target), S_OK);
  // The item may have grown: only the one point asked for is written, the guard words stay.
  ULONG out[6] = {0, 0, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
  // GetPoints writes no more points than the last GetPointCount reported. That was 1, so only
  // out[0] and out[1] may change, even if the Update has lengthened the item.
  ASSERT_EQ(o->GetPoints(id, out), S_OK);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(out[i], 0xDEADBEEFu);
  EXPECT_EQ(o->GetPoints(id, nullptr), E_POINTER);
  EXPECT_EQ(o->Remove(777), S_OK);
  EXPECT_EQ(o->Clear(), S_OK);
}

// Radii far beyond the network: each distinct tile is examined once, so these finish at once with the
// answers of the smallest radius that covers the whole network (512 tiles a side at 9 key bits).
TEST_F(Route, HugeRadiiFinishWithTheCoveringRadiusAnswers) {
  geoPoint node{}, cover{};
  LONG d = 0, i1 = 0, i2 = 0, cd = 0, c1 = 0, c2 = 0;
  const LONG x = static_cast<LONG>(kTown0.x), y = static_cast<LONG>(kTown0.y);
  // Differs from the next call only in the fourth argument, so it is that limit which is refused
  // and not the huge radius.
  EXPECT_EQ(r_->FindNearestNode(x, y, 0x7FFFFFFF, 0x7FFFFFFF, &node, &d, &i1, &i2), E_FAIL);
  ASSERT_EQ(r_->FindNearestNode(x, y, 0x7FFFFFFF, 20000, &node, &d, &i1, &i2), S_OK);
  // 1100 is more than the 512 tiles of a side, so this call gives the reference answer that the
  // huge radius has to match.
  ASSERT_EQ(r_->FindNearestNode(x, y, 1100, 20000, &cover, &cd, &c1, &c2), S_OK);
  EXPECT_EQ(node, cover);
  EXPECT_EQ(d, cd);
  EXPECT_EQ(i1, c1);
  auto route = [&](LONG rings) {
    // The limit stays in the component until it is set again, so each run sets its own before
    // calculating. Time and step count together stand for the route in the comparisons.
    r_->SetSnapLimit2(rings);
    EXPECT_EQ(Calculate({kTown0, kTown2}, 0), VARIANT_TRUE) << rings;
    LONG time = 0, steps = 0;
    r_->GetRouteTime(&time);
    r_->GetStepCount(&steps);
    return std::make_pair(time, steps);
  };
  auto covering = route(256);
  EXPECT_EQ(route(0x7FFFFFFF), covering);
  // A negative limit has to behave like the covering one too, and not as a search of no tiles.
  EXPECT_EQ(route(-1), covering);
}

TEST_F(Route, OverlayPathCodes) {
  // This corner of the coordinate space holds no roads, which has its own code instead of a plain
  // E_FAIL.
  EXPECT_EQ(r_->SetOverlayPath(10, 10, 20, 20), KELVARN_E_NO_ROADS);
  EXPECT_EQ(r_->SetOverlayPath(static_cast<LONG>(kTown0.x - 3000), static_cast<LONG>(kTown0.y - 3000),
                               static_cast<LONG>(kTown0.x + 3000), static_cast<LONG>(kTown0.y + 3000)),
            S_OK);
  EXPECT_EQ(Calculate({kTown0, kNear}), VARIANT_TRUE);
  EXPECT_EQ(r_->ClearOverlayPath(), S_OK);
}

// A host saves the road filter, sets its own, and restores what it saved: every handle it was given
// still filters the roads, so short legs, long legs and overlay loads keep finding them. The component
// destroys its own filters, and the filter it holds, when it goes; a caller's filter it no longer holds
// is left to the caller.
TEST_F(Route, SavedRoadFiltersCanBeSetAgain) {
  // Uses the filter in force in three ways: a short leg, a long leg and an overlay load. The
  // overlay is cleared at the end so that the next round starts without it; step names the filter
  // in a failure message.
  auto routes = [&](const char* step) {
    EXPECT_EQ(Calculate({kTown0, kNear}), VARIANT_TRUE) << step << ": short leg";
    EXPECT_EQ(Calculate({kTown0, kTown2}), VARIANT_TRUE) << step << ": long leg";
    EXPECT_EQ(r_->SetOverlayPath(static_cast<LONG>(kTown0.x - 3000), static_cast<LONG>(kTown0.y - 3000),
                                 static_cast<LONG>(kTown0.x + 3000), static_cast<LONG>(kTown0.y + 3000)),
              S_OK)
        << step << ": overlay";
    EXPECT_EQ(r_->ClearOverlayPath(), S_OK);
  };
  routes("own filters");
  LONG first = 0;
  ASSERT_EQ(r_->GetRoadFilter(&first), S_OK);
  ASSERT_NE(first, 0);
  HFILTER mine = FilterCreate(QVFC_KIND_INCLUDE);
  ASSERT_GT(mine, 0);
  ASSERT_EQ(FilterAdd(mine, 0x11070000u), 0);  // every road
  LONG old = 0;
  // old receives the handle that mine replaces, so there are two saved handles to restore: the one
  // read and the one replaced.
  ASSERT_EQ(r_->SetRoadFilter(mine, &old), S_OK);
  ASSERT_NE(old, 0);
  routes("the caller's filter");
  const struct {
    LONG filter;
    const char* step;
  } restores[] = {{first, "the filter read back"}, {old, "the filter set replaced"}, {0, "0 (own filters)"}};
  for (const auto& s : restores) {
    ASSERT_EQ(r_->SetRoadFilter(s.filter, nullptr), S_OK);
    LONG now = -1;
    r_->GetRoadFilter(&now);
    // Right after 0 is set, the getter gives 0 as well. The component's own handle shows again
    // only after routes has run, which is why own is read after the loop.
    EXPECT_EQ(now, s.filter) << s.step;
    routes(s.step);
  }
  LONG own = 0;
  r_->GetRoadFilter(&own);
  EXPECT_EQ(own, first);  // 0 brought back the filter made at the start, not a new one
  // Shutdown has to come before the checks, since the component's filters live until it goes.
  // FilterGetType gives 0 for a handle that no longer has a filter.
  h_.Shutdown();
  EXPECT_EQ(FilterGetType(first), 0) << "the own filter of network 1 outlived the component";
  EXPECT_EQ(FilterGetType(old), 0) << "the own filter of network 2 outlived the component";
  EXPECT_EQ(FilterGetType(mine), QVFC_KIND_INCLUDE) << "a filter no longer held was destroyed";
  // The component let go of mine at the first restore, so destroying it is left to this test and
  // has to succeed.
  EXPECT_EQ(FilterDestroy(mine), 0);
}

TEST(RoadFilterLifetime, TheFilterHeldAtTheEndGoesWithTheComponent) {
  if (!testing::HaveSynth10k()) GTEST_SKIP() << "no synth_10k fixture";
  HostedRouter h;
  ASSERT_TRUE(h.Start());
  HFILTER mine = FilterCreate(QVFC_KIND_INCLUDE);
  ASSERT_GT(mine, 0);
  // Unlike in the test before, mine is still the filter in force at Shutdown. The component then
  // destroys it, and the caller must not do so again.
  ASSERT_EQ(h.router()->SetRoadFilter(mine, nullptr), S_OK);
  h.Shutdown();
  EXPECT_EQ(FilterGetType(mine), 0);
}

}  // namespace
}  // namespace kelvarn
