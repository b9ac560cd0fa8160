// CRouteEngine: the inner router. It owns the routing machinery (search record stores, the
// connectivity network, the retrieved networks, the searchers and the route state), keeps the stops
// (at most 100) and the legs of the last calculation, and answers the route's steps, shape and totals.
//
// Points are (x, y) packed map coordinates everywhere: AddStop(x, y) gives back (x, y) from GetStop,
// GetRouteStop, GetStepPoint and GetShapePoint. Distances come in units 0 miles, 1 kilometres,
// 2 nautical miles, 3 metres.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <kelvarn/connectivity_search.h>
#include <kelvarn/link_network.h>
#include <kelvarn/local_search.h>
#include <kelvarn/road_following.h>
#include <kelvarn/road_overlay.h>
#include <kelvarn/route_leg.h>
#include <kelvarn/route_state.h>
#include <kelvarn/transition_search.h>

namespace kelvarn {

inline constexpr int32_t kMaxStops = 100;
inline constexpr uint32_t kLongLegMetres = 32180;
inline constexpr uint32_t kStatusNoNetwork = 2;
inline constexpr uint32_t kStatusNoSearch = 4;
inline constexpr uint32_t kStatusTooFewStops = 5;
// The calculation met a record of the road network that breaks what its files promise (the store's
// Damage names it): no route is answered over it.
inline constexpr uint32_t kStatusNetworkDamaged = 24;

class CRouteEngine {
 public:
  explicit CRouteEngine(NetworkFileSystem* files = nullptr);
  CRouteEngine(const CRouteEngine&) = delete;
  CRouteEngine& operator=(const CRouteEngine&) = delete;

  RouteStateContainer& state() { return state_; }
  const RouteStateContainer& state() const { return state_; }

  // Stops.
  bool AddStop(uint32_t x, uint32_t y, uint8_t flag = 0);
  bool GetStop(int32_t index, uint32_t* x, uint32_t* y, uint8_t* flag) const;
  bool SetStopFlag(int32_t index, uint8_t flag);
  bool GetStopFlag(int32_t index, uint8_t* flag) const;
  bool RemoveStop(int32_t index);
  void ClearStops() { stops_.clear(); }
  int32_t GetStopCount() const { return static_cast<int32_t>(stops_.size()); }

  // Forwarders of the routing interface: the speed table, the search values and limits, the route
  // options, the road-class tables and the road edits of the route state.
  bool LoadSpeedTable(const std::string& path) { return state_.speeds().LoadSpeedTableFile(path); }
  void ResetSpeedTable() { state_.speeds().ResetSpeedTable(); }
  bool SetRoadTypeSpeeds(uint32_t type, uint32_t speed) { return state_.speeds().SetRoadTypeSpeeds(type, speed); }
  bool GetRoadTypeSpeeds(uint32_t type, uint16_t* speed) const { return state_.speeds().GetRoadTypeSpeeds(type, speed); }
  bool SetRoadTypePreference(uint32_t type, uint32_t p) { return state_.speeds().SetRoadTypePreference(type, p); }
  bool GetRoadTypePreference(uint32_t type, uint8_t* p) const { return state_.speeds().GetRoadTypePreference(type, p); }
  void SetRetrievalParameter(uint16_t v) { state_.values().retrievalParameter = v; }
  uint16_t GetRetrievalParameter() const { return state_.values().retrievalParameter; }
  void SetLinkLimit(uint32_t v) { state_.values().linkDistanceLimit = v; }
  uint32_t GetLinkLimit() const { return state_.values().linkDistanceLimit; }
  void SetSnapLimit(uint32_t v) { state_.values().snapDistance = v; }
  uint32_t GetSnapLimit() const { return state_.values().snapDistance; }
  void SetSnapLimit2(uint32_t v) { state_.values().snapRadius = v; }
  uint32_t GetSnapLimit2() const { return state_.values().snapRadius; }
  void SetNetworkFlag(bool on) { state_.values().networkFlag = on; }
  bool GetNetworkFlag() const { return state_.values().networkFlag; }
  // Setting a cache option also forgets the stops attached to the connectivity network.
  void SetCacheOption(bool on);
  bool GetCacheOption() const { return state_.values().cacheOption; }
  void SetCacheOption2(bool on, int32_t value);
  void GetCacheOption2(bool* on, int32_t* value) const;
  void SetLocalSearch(bool on) { state_.values().localSearch = on; }
  bool GetLocalSearch() const { return state_.values().localSearch; }
  void SetConnectivitySearch(bool on) { state_.values().connectivitySearch = on; }
  bool GetConnectivitySearch() const { return state_.values().connectivitySearch; }
  void SetSearchLimitA(uint32_t v) { state_.values().limitA = v; }
  uint32_t GetSearchLimitA() const { return state_.values().limitA; }
  void SetSearchLimitA2(uint32_t v) { state_.values().limitA2 = v; }
  uint32_t GetSearchLimitA2() const { return state_.values().limitA2; }
  void SetSearchLimitA3(uint32_t v) { state_.values().limitA3 = v; }
  uint32_t GetSearchLimitA3() const { return state_.values().limitA3; }
  void SetSearchLimitB(uint32_t v) { state_.values().limitB = v; }
  uint32_t GetSearchLimitB() const { return state_.values().limitB; }
  void SetSearchLimitB2(uint32_t v) { state_.values().limitB2 = v; }
  uint32_t GetSearchLimitB2() const { return state_.values().limitB2; }
  void SetSearchOption(uint32_t v) { state_.values().searchOption = v; }
  uint32_t GetSearchOption() const { return state_.values().searchOption; }
  void SetSearchFlag(bool on) { state_.values().searchFlag = on; }
  bool GetSearchFlag() const { return state_.values().searchFlag; }
  void SetSearchFlag2(bool on) { state_.values().searchFlag2 = on; }
  bool GetSearchFlag2() const { return state_.values().searchFlag2; }
  void SetSearchFlag3(bool on) { state_.values().searchFlag3 = on; }
  bool GetSearchFlag3() const { return state_.values().searchFlag3; }
  void SetSearchFlag4(bool on) { state_.values().searchFlag4 = on; }
  bool GetSearchFlag4() const { return state_.values().searchFlag4; }
  void SetProgressSink(ProgressFunction fn, void* context) { state_.SetProgressCallback(fn, context); }
  void ClearProgressSink() { state_.SetProgressCallback(nullptr, nullptr); }
  void SetRoadClassMode(int mode) { state_.features().SetRoadClassMode(mode); }
  int GetRoadClassMode() const { return state_.features().GetRoadClassMode(); }
  bool GetFeatureRoadClass(uint32_t code, uint8_t* cls) const {
    return state_.features().GetFeatureRoadClass(code, cls);
  }
  void SetFeatureRoadClass(uint32_t code, uint8_t type) { state_.features().SetFeatureRoadClass(code, type); }
  void RemoveFeatureRoadClass(uint32_t code) { state_.features().RemoveFeatureRoadClass(code); }
  void SetRoadClassFeatures(uint8_t type, const uint32_t* codes, int32_t n) { state_.features().SetRoadClassFeatures(type, codes, n); }
  uint32_t GetRoadClassFeatureCount(uint8_t type) { return state_.features().GetRoadClassFeatureCount(type); }
  uint32_t GetRoadClassFeatures(uint8_t type, uint32_t* codes, uint32_t max) { return state_.features().GetRoadClassFeatures(type, codes, max); }
  void ClearRoadClassFeatures(uint8_t type) { state_.features().ClearRoadClassFeatures(type); }
  bool ApplyRoadClassSet(int set) { return state_.features().ApplyRoadClassSet(set); }
  bool AddRoadEdit(RoadEdit* e) { return state_.edits().AddRoadEdit(e); }
  void RemoveRoadEdit(uint32_t id) { state_.edits().RemoveRoadEdit(id); }
  void ClearRoadEdits() { state_.edits().ClearRoadEdits(); }
  uint32_t GetRoadEditCount() { return state_.edits().GetRoadEditCount(); }
  bool GetRoadEdit(uint32_t index, RoadEdit* out) { return state_.edits().GetRoadEdit(index, out); }
  bool FindRoadEdit(RoadEdit* e, uint32_t* index) { return state_.edits().FindRoadEdit(e, index); }
  bool UpdateRoadEdit(const RoadEdit& e) { return state_.edits().UpdateRoadEdit(e); }
  bool FindNearestNode(const geoPoint& p, int radiusTiles, uint32_t minDistance, CRoadNetwork::NearestNode* out) {
    return state_.network().SearchNearestNode(p, radiusTiles, minDistance, out);
  }
  // Both retrieved networks take the filter with the same arguments; the answer is the second's.
  void SetRoadFilter(HFILTER filter, HFILTER* old) {
    retrieved1_.SetRoadFilter(filter, old);
    retrieved2_.SetRoadFilter(filter, old);
  }
  HFILTER GetRoadFilter() const { return retrieved1_.GetRoadFilter(); }

  // Opens the connectivity network (9 tile-key bits): status 0 and open, or status 3 and false.
  bool OpenNetwork(const std::string& folder);

  // Calculation. The caller's mode 0 distance, 1 preferences, 2 preferences with the class-bit
  // override, 3 time; any other value as 1. Damage of the road network met on the way ends it with
  // false and status kStatusNetworkDamaged, whatever the leg's search found.
  bool CalculateRoute(int16_t mode);
  void BuildLegs();
  bool IsLongLeg(int32_t leg) const;
  bool SearchShortLeg(int32_t leg);
  // The long-leg search through transition nodes: the roads around each stop, the stored network between
  // them. Needs both the local and the connectivity search switched on (else status 4). False with the
  // status: 1 cancelled, 10 no transition node reached, 11 the road retrieval failed, 13 or 14 from the
  // search over the stored network.
  bool SearchLongLeg(int32_t leg);
  // The route-result pass over each long leg (on by default): the road-following pass that lays each
  // step onto the host's roads of its name. A hook set here runs in its place (tests); it answers false
  // when the stop flag ended it.
  void SetRouteResultPass(bool on) { resultPass_ = on; }
  bool GetRouteResultPass() const { return resultPass_; }
  void SetRoadFollowing(std::function<bool(RouteLeg*)> pass) { roadFollowing_ = std::move(pass); }
  // The minimum counts of transition nodes (1..49, both sides alike); false and unchanged otherwise.
  bool SetMinTransitionNodes(uint32_t possible, uint32_t actual);
  uint32_t Status() const { return status_; }
  // Forces every leg onto the short-leg search over the roads of the rectangle (retrieved now), until
  // ClearOverlayPath.
  bool SetOverlayPath(const geoPoint& c1, const geoPoint& c2);
  // The same, answering the link count of the retrieval and its status (23: more than 30000 roads).
  uint32_t SetOverlayPath(const geoPoint& c1, const geoPoint& c2, uint32_t* status);
  void ClearOverlayPath();
  uint32_t SearchMode() const { return searchMode_; }
  // The road-following pass over leg i, with the roads loaded into retrieved network 1. False only when
  // it was cancelled (status 1); a step whose road load fails keeps its shape and the status stays.
  bool FollowNamedRoads(int32_t leg);
  // Test hook: the search each leg took last (2 short, 3 long).
  const std::vector<int32_t>& LegSearches() const { return legSearches_; }
  // Test hook: the local searcher (its cost and path after a short leg).
  const CLocalSearch& LocalSearcher() const { return local_; }
  CRetrievedNetwork& LocalNetwork() { return retrieved1_; }
  // The component's overlay of added points and links. It loads through retrieved network 2, so a
  // load never replaces the roads of an overlay path held in retrieved network 1.
  CRoadOverlay& RoadOverlay() { return roadOverlay_; }
  // Test hooks: the two stop-side searchers of long legs and the connectivity searcher.
  CTransitionSearch& StartSideSearcher() { return startSide_; }
  CTransitionSearch& EndSideSearcher() { return endSide_; }
  CConnectivitySearch& ConnectivitySearcher() { return connectivitySearch_; }
  CFileNetwork& ConnectivityNetwork() { return connectivity_; }

  // Route stops and leg ends.
  int32_t GetRouteStopCount() const { return static_cast<int32_t>(legs_.size()) + 1; }
  bool GetRouteStop(int32_t index, uint32_t* x, uint32_t* y) const;
  bool GetLegEnds(int32_t index, geoPoint* start, geoPoint* end) const;
  const std::vector<RouteLeg>& Legs() const { return legs_; }

  // Steps by route-wide index; outside the route: 0, empty name, 255 road type, -1 heading.
  int32_t GetStepCount() const { return static_cast<int32_t>(totals_.steps); }
  std::string GetStepName(int32_t i);
  int32_t GetStepHeading(int32_t i);
  uint32_t GetStepTime(int32_t i);
  uint8_t GetStepRoadType(int32_t i);
  bool GetStepPoint(int32_t i, uint32_t* x, uint32_t* y);
  double GetStepDistance(int32_t i, int32_t unit);
  double GetStepDistance2(int32_t i, int32_t unit);
  uint32_t GetStepAttribute(int32_t i);
  uint32_t GetStepAttribute2(int32_t i);
  uint32_t GetStepAttribute3(int32_t i);
  int32_t GetStepShapeStart(int32_t i);
  int32_t GetStepShapeEnd(int32_t i);
  int32_t GetStepReference(int32_t i);
  bool HasStepReference(int32_t i);
  int32_t GetShapePointCount() const { return static_cast<int32_t>(totals_.shapePoints); }
  bool GetShapePoint(int32_t i, uint32_t* x, uint32_t* y) const;
  uint32_t GetRouteTime() const { return totals_.time; }
  double GetRouteDistance(int32_t unit) const;

  static double ConvertMetres(uint32_t metres, int32_t unit);

 private:
  struct Stop {
    uint32_t x, y;
    uint8_t byte;
    uint8_t flag;
  };
  const RouteStep* StepAt(int32_t i);
  int32_t StepShapeIndex(int32_t i, bool last);
  void ResetResult();

  // Wiring: the local and the connectivity searcher share store 1 (they never run at once); the start
  // side searches retrieved network 1 with store 2, the end side retrieved network 2 with store 3.
  RouteStateContainer state_;
  CNetworkRecordCache store1_, store2_, store3_;
  CFileNetwork connectivity_;
  CRetrievedNetwork retrieved1_, retrieved2_;
  CLocalSearch local_;
  CTransitionSearch startSide_, endSide_;
  CConnectivitySearch connectivitySearch_;
  CRoadOverlay roadOverlay_{&retrieved2_};
  std::vector<Stop> stops_;
  std::vector<RouteLeg> legs_;
  std::vector<int32_t> legSearches_;
  uint32_t searchMode_ = 0;
  uint32_t status_ = 0;
  RouteTotals totals_;
  int32_t cachedIndex_ = -1;
  const RouteStep* cachedStep_ = nullptr;
  bool forcedLocal_ = false;
  bool resultPass_ = true;
  std::function<bool(RouteLeg*)> roadFollowing_;
};

}  // namespace kelvarn
