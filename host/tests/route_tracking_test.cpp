// The host's route tracking follows the active route of its route list (followed while calculated, along
// its shape), or the polyline a test sets in its place.
#include <host/framework.h>
#include <host/route_list.h>
#include <host/route_tracking.h>
#include <lumera/packed_points.h>
#include <toolkit/host_binding.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename I>
plat::ComPtr<I> FindService(host::Host& h, REFIID iid) {
  plat::ComPtr<I> p;
  toolkit::FindFrameworkService(iid, -1, h.framework_unknown(), p.put());
  return p;
}

QvMapPoint Packed(double lat, double lon) {
  const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  return {p.x, p.y};
}

host::HostConfig TrackingConfig() {
  host::HostConfig config;
  config.annotation_component = false;
  config.events_component = false;
  return config;
}

// What the GPS component and the Radar ask about the followed route, one pass over every slot.
struct Answers {
  LONG id = -2;
  HRESULT followedHr = E_UNEXPECTED;
  LONG following = -1;
  HRESULT segmentHr = E_UNEXPECTED;
  LONG segment = -1;
  QvMapPoint segmentEnd{0, 0};
  HRESULT nearestHr = E_UNEXPECTED;
  QvMapPoint nearest{0, 0};
  LONG hasShape = -1;
};

class Tracking : public ::testing::Test {
 protected:
  Tracking() : host_(TrackingConfig()) {
    track_ = FindService<IQuorvelFramework_TrackRoute>(host_, IID_IQuorvelFramework_TrackRoute);
    track2_ = FindService<IQuorvelFramework_TrackRoute2>(host_, IID_IQuorvelFramework_TrackRoute2);
    track3_ = FindService<IQuorvelFramework_TrackRoute3>(host_, IID_IQuorvelFramework_TrackRoute3);
    service20_ = FindService<IQuorvelFramework_HostService20>(host_, IID_IQuorvelFramework_HostService20);
  }
  // In the order of a tick that moved: slot 4, slot 7, HostService20 slot 6, slot 5, slot 17.
  Answers Ask(QvMapPoint at) {
    Answers a;
    EXPECT_EQ(track_->GetTrackedRoute(&a.id), S_OK);
    a.followedHr = track2_->IsRouteFollowed(a.id, &a.following, 0);
    a.nearestHr = service20_->NearestRoutePoint(a.id, static_cast<LONG>(at.x), static_cast<LONG>(at.y), &a.nearest);
    LONG buffer[30] = {};
    LONG b = -1;
    a.segmentHr = track_->FindRouteSegment(a.id, static_cast<LONG>(at.x), static_cast<LONG>(at.y), 1, buffer, &a.segment, &b);
    if (SUCCEEDED(a.segmentHr)) {
      EXPECT_EQ(track3_->GetSegmentEnd(a.segment, b, 0, &a.segmentEnd), S_OK);
    }
    EXPECT_EQ(service20_->HasFollowedShape(&a.hasShape), S_OK);
    return a;
  }
  host::Host host_;
  plat::ComPtr<IQuorvelFramework_TrackRoute> track_;
  plat::ComPtr<IQuorvelFramework_TrackRoute2> track2_;
  plat::ComPtr<IQuorvelFramework_TrackRoute3> track3_;
  plat::ComPtr<IQuorvelFramework_HostService20> service20_;
};

TEST_F(Tracking, TheActiveRoutesShapeWhileItIsCalculated) {
  ASSERT_TRUE(track_ && track2_ && track3_ && service20_);
  host::RouteList& routes = host_.routes().list();
  // No route at all.
  Answers none = Ask(Packed(47.17, 7.83));
  EXPECT_EQ(none.id, -1);
  EXPECT_EQ(none.followedHr, E_INVALIDARG);
  EXPECT_EQ(none.nearestHr, E_INVALIDARG);
  EXPECT_EQ(none.hasShape, 0);
  // A small route: west to east, then south.
  const QvMapPoint A = Packed(47.18, 7.82), B = Packed(47.18, 7.84), C = Packed(47.16, 7.84);
  const int32_t id = routes.add("Trip");
  routes.find(id)->shape = {{A.x, A.y}, {B.x, B.y}, {C.x, C.y}};
  routes.changed(id, host::kRouteStopsChanged);
  Answers uncalculated = Ask(Packed(47.181, 7.83));
  EXPECT_EQ(uncalculated.id, id);
  EXPECT_EQ(uncalculated.followedHr, S_OK);
  EXPECT_EQ(uncalculated.following, 0) << "an uncalculated route is not followed";
  EXPECT_EQ(uncalculated.nearestHr, E_INVALIDARG);
  EXPECT_EQ(uncalculated.segmentHr, E_INVALIDARG);
  EXPECT_EQ(uncalculated.hasShape, 0);
  routes.find(id)->calculated = true;
  routes.changed(id, host::kRouteCalculation);
  const struct {
    QvMapPoint at;
    LONG segment;
    QvMapPoint end;      // the far end of that segment
    QvMapPoint nearest;  // the route point nearest to `at`
    double slack;        // packed units
  } cases[] = {
      {Packed(47.181, 7.83), 0, B, Packed(47.18, 7.83), 2000},
      {Packed(47.17, 7.845), 1, C, Packed(47.17, 7.84), 2000},
      {Packed(47.18, 7.81), 0, B, A, 0},  // before the start: the start
      {Packed(47.15, 7.84), 1, C, C, 0},  // past the end: the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.segment << " " << c.slack);
    const Answers a = Ask(c.at);
    EXPECT_EQ(a.id, id);
    EXPECT_EQ(a.following, 1);
    ASSERT_EQ(a.segmentHr, S_OK);
    EXPECT_EQ(a.segment, c.segment);
    EXPECT_EQ(a.segmentEnd.x, c.end.x);
    EXPECT_EQ(a.segmentEnd.y, c.end.y);
    ASSERT_EQ(a.nearestHr, S_OK);
    EXPECT_NEAR(static_cast<double>(a.nearest.x), static_cast<double>(c.nearest.x), c.slack);
    EXPECT_NEAR(static_cast<double>(a.nearest.y), static_cast<double>(c.nearest.y), c.slack);
    EXPECT_EQ(a.hasShape, 1);
  }
  // Another route id is not the followed one; a segment past the shape has no end.
  LONG flag = -1;
  EXPECT_EQ(track2_->IsRouteFollowed(id + 1, &flag, 0), E_INVALIDARG);
  QvMapPoint end{};
  EXPECT_EQ(track3_->GetSegmentEnd(2, 0, 0, &end), E_INVALIDARG);
  // The route's calculation dropped (a stop edited): known, no longer followed.
  host_.routes().SetFinish(id, static_cast<LONG>(C.x), static_cast<LONG>(C.y));
  Answers edited = Ask(Packed(47.181, 7.83));
  EXPECT_EQ(edited.id, id);
  EXPECT_EQ(edited.following, 0);
  EXPECT_EQ(edited.hasShape, 0);
  // The route deleted: no route.
  routes.remove(id);
  EXPECT_EQ(Ask(Packed(47.181, 7.83)).id, -1);
}

TEST_F(Tracking, ATestPolylineStandsInForTheActiveRoute) {
  host::RouteList& routes = host_.routes().list();
  const QvMapPoint A = Packed(47.18, 7.82), B = Packed(47.18, 7.84);
  const int32_t id = routes.add("Trip");
  routes.find(id)->shape = {{A.x, A.y}, {B.x, B.y}};
  routes.find(id)->calculated = true;
  routes.changed(id, host::kRouteCalculation);
  // A line of its own, north to south, under another id, not followed.
  const QvMapPoint P = Packed(47.30, 7.90), Q = Packed(47.20, 7.90), R = Packed(47.10, 7.90);
  host_.route_tracking().set_route(7, {P, Q, R}, false);
  Answers set = Ask(Packed(47.15, 7.91));
  EXPECT_EQ(set.id, 7);
  EXPECT_EQ(set.following, 0);
  EXPECT_EQ(set.segment, 1);
  EXPECT_EQ(set.segmentEnd.x, R.x);
  EXPECT_EQ(set.segmentEnd.y, R.y);
  EXPECT_EQ(set.hasShape, 1);
  LONG flag = -1;
  EXPECT_EQ(track2_->IsRouteFollowed(id, &flag, 0), E_INVALIDARG) << "the list's route is not asked about";
  host_.route_tracking().set_following(true);
  EXPECT_EQ(Ask(Packed(47.15, 7.91)).following, 1);
  // Cleared: the active route again.
  host_.route_tracking().clear_route();
  Answers active = Ask(Packed(47.181, 7.83));
  EXPECT_EQ(active.id, id);
  EXPECT_EQ(active.following, 1);
  EXPECT_EQ(active.segment, 0);
  EXPECT_EQ(active.segmentEnd.x, B.x);
  EXPECT_EQ(active.segmentEnd.y, B.y);
}

}  // namespace
