// A fake routing engine for the find component's Radar tests: answers IQuorvelFramework_RoadRouter4
// (every version of the routing interface) from scripted routes, keeps the switches a caller changes
// as state, logs every call with its arguments and runs a test's hook inside any call.
//
// - Stops: at most 100 (AddStop answers E_FAIL beyond). CalculateRoute(mode 0-3) looks up the route
//   scripted for the last stop; none, or one marked failed, gives ok 0 and no current route.
// - Distances: scripted in metres and answered in the interface's units (0 miles, 1 nautical miles,
//   2 metres, 3 kilometres); GetStepDistance leaves the out value for another unit, GetRouteDistance
//   counts another unit as miles. Bad step indexes answer as the routing component does (name "",
//   time 0, shape indices -1, distance unchanged); GetShapePoint fails outside the shape.
// - SetOverlayPath answers from a table of area sizes (km2, geoArea): the first rule whose size the
//   area exceeds gives the answer; otherwise S_OK. Every call registers the area (overlay set);
//   ClearOverlayPath clears it.
// - Methods the Radar does not call answer E_NOTIMPL (logged). A method named in `failing` answers E_FAIL.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/kelvarn/road_router.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host::testing {

class FakeRouter : public plat::ComObjectRoot, public IQuorvelFramework_RoadRouter {
 public:
  QV_COM_MAP_BEGIN(FakeRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter, IQuorvelFramework_RoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter2, IQuorvelFramework_RoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter3, IQuorvelFramework_RoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter4, IQuorvelFramework_RoadRouter)
  QV_COM_MAP_END()

  struct Step {
    std::string name;
    LONG seconds = 0;
    double metres = 0.0;
    LONG shapeStart = 0;
    LONG shapeEnd = 0;
  };
  struct Route {
    bool fails = false;
    LONG seconds = 0;
    double metres = 0.0;
    std::vector<Step> steps;
    std::vector<geoPoint> shape;
  };
  struct OverlayRule {
    double aboveKm2 = 0.0;
    HRESULT answer = S_OK;
  };

  FakeRouter();
  ~FakeRouter();

  // The route to a destination point (the last stop).
  void ScriptRoute(uint32_t x, uint32_t y, Route route) { routes[{x, y}] = std::move(route); }

  std::map<std::pair<uint32_t, uint32_t>, Route> routes;
  std::vector<OverlayRule> overlayRules;
  // State a caller changes.
  VARIANT_BOOL connectivity = VARIANT_FALSE;
  bool overlay = false;
  geoRect overlayRect{};
  std::vector<LONG> classSetsApplied;
  std::vector<geoPoint> stops;
  int calculations = 0;
  // Methods (by name) that answer E_FAIL, writing nothing, after the call is logged and the hook ran.
  std::set<std::string> failing;
  // Every call: "Name(arg, ...)".
  std::vector<std::string> log;
  // Runs after a call is logged and before it answers.
  std::function<void(const std::string& call)> hook;
  // The calls whose name starts with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const;

  HRESULT SetConnectivitySearch(VARIANT_BOOL on) override;
  HRESULT GetConnectivitySearch(VARIANT_BOOL* on) override;
  HRESULT AddStop(LONG x, LONG y, VARIANT_BOOL passThrough) override;
  HRESULT ClearStops() override;
  HRESULT GetStopCount(LONG* count) override;
  HRESULT CalculateRoute(LONG mode, VARIANT_BOOL* ok) override;
  HRESULT GetStepCount(LONG* count) override;
  HRESULT GetStepName(LONG step, BSTR* name) override;
  HRESULT GetStepTime(LONG step, LONG* seconds) override;
  HRESULT GetStepDistance(LONG step, LONG unit, double* distance) override;
  HRESULT GetStepShapeStart(LONG step, LONG* index) override;
  HRESULT GetStepShapeEnd(LONG step, LONG* index) override;
  HRESULT GetRouteTime(LONG* seconds) override;
  HRESULT GetRouteDistance(LONG unit, double* distance) override;
  HRESULT GetShapePointCount(LONG* count) override;
  HRESULT GetShapePoint(LONG index, geoPoint* point) override;
  HRESULT ApplyRoadClassSet(LONG roadClass) override;
  HRESULT SetOverlayPath(LONG x1, LONG y1, LONG x2, LONG y2) override;
  HRESULT ClearOverlayPath() override;

  HRESULT SetLocalSearch(VARIANT_BOOL) override { return Other("SetLocalSearch"); }
  HRESULT GetLocalSearch(VARIANT_BOOL*) override { return Other("GetLocalSearch"); }
  HRESULT SetRetrievalParameter(SHORT) override { return Other("SetRetrievalParameter"); }
  HRESULT GetRetrievalParameter(SHORT*) override { return Other("GetRetrievalParameter"); }
  HRESULT SetLinkLimit(LONG) override { return Other("SetLinkLimit"); }
  HRESULT GetLinkLimit(LONG*) override { return Other("GetLinkLimit"); }
  HRESULT SetRoadClassMode(LONG) override { return Other("SetRoadClassMode"); }
  HRESULT GetRoadClassMode(LONG*) override { return Other("GetRoadClassMode"); }
  HRESULT SetRoadClassFeatures(LONG, LONG*, LONG) override { return Other("SetRoadClassFeatures"); }
  HRESULT GetFeatureRoadClass(LONG, LONG*, LONG*) override { return Other("GetFeatureRoadClass"); }
  HRESULT SetSearchLimitB(LONG) override { return Other("SetSearchLimitB"); }
  HRESULT GetSearchLimitB(LONG*) override { return Other("GetSearchLimitB"); }
  HRESULT SetSearchLimitB2(LONG) override { return Other("SetSearchLimitB2"); }
  HRESULT GetSearchLimitB2(LONG*) override { return Other("GetSearchLimitB2"); }
  HRESULT OpenNetwork(BSTR) override { return Other("OpenNetwork"); }
  HRESULT GetNetworkInfo(BSTR*) override { return Other("GetNetworkInfo"); }
  HRESULT SetSnapLimit(LONG) override { return Other("SetSnapLimit"); }
  HRESULT GetSnapLimit(LONG*) override { return Other("GetSnapLimit"); }
  HRESULT SetCacheOption(VARIANT_BOOL) override { return Other("SetCacheOption"); }
  HRESULT GetCacheOption(VARIANT_BOOL*) override { return Other("GetCacheOption"); }
  HRESULT SetCacheOption2(VARIANT_BOOL, LONG) override { return Other("SetCacheOption2"); }
  HRESULT GetCacheOption2(VARIANT_BOOL*, LONG*) override { return Other("GetCacheOption2"); }
  HRESULT SetNetworkFlag(VARIANT_BOOL) override { return Other("SetNetworkFlag"); }
  HRESULT GetNetworkFlag(VARIANT_BOOL*) override { return Other("GetNetworkFlag"); }
  HRESULT SetSnapLimit2(LONG) override { return Other("SetSnapLimit2"); }
  HRESULT GetSnapLimit2(LONG*) override { return Other("GetSnapLimit2"); }
  HRESULT SetSearchLimitA(LONG) override { return Other("SetSearchLimitA"); }
  HRESULT GetSearchLimitA(LONG*) override { return Other("GetSearchLimitA"); }
  HRESULT SetSearchLimitA2(LONG) override { return Other("SetSearchLimitA2"); }
  HRESULT GetSearchLimitA2(LONG*) override { return Other("GetSearchLimitA2"); }
  HRESULT SetSearchLimitA3(LONG) override { return Other("SetSearchLimitA3"); }
  HRESULT GetSearchLimitA3(LONG*) override { return Other("GetSearchLimitA3"); }
  HRESULT FindNearestNode(LONG, LONG, LONG, LONG, geoPoint*, LONG*, LONG*, LONG*) override { return Other("FindNearestNode"); }
  HRESULT RemoveStop(LONG) override { return Other("RemoveStop"); }
  HRESULT GetStop(LONG, geoPoint*, VARIANT_BOOL*) override { return Other("GetStop"); }
  HRESULT SetStopFlag(LONG, VARIANT_BOOL) override { return Other("SetStopFlag"); }
  HRESULT GetStopFlag(LONG, VARIANT_BOOL*) override { return Other("GetStopFlag"); }
  HRESULT GetRouteStopCount(LONG*) override { return Other("GetRouteStopCount"); }
  HRESULT GetRouteStop(LONG, geoPoint*) override { return Other("GetRouteStop"); }
  HRESULT GetStepHeading(LONG, LONG*) override { return Other("GetStepHeading"); }
  HRESULT GetStepRoadType(LONG, LONG*, LONG*) override { return Other("GetStepRoadType"); }
  HRESULT GetStepPoint(LONG, geoPoint*) override { return Other("GetStepPoint"); }
  HRESULT GetStepAttribute(LONG, LONG*) override { return Other("GetStepAttribute"); }
  HRESULT GetStepAttribute2(LONG, LONG*) override { return Other("GetStepAttribute2"); }
  HRESULT GetStepAttribute3(LONG, LONG*) override { return Other("GetStepAttribute3"); }
  HRESULT GetStepDistance2(LONG, LONG, double*) override { return Other("GetStepDistance2"); }
  HRESULT GetStepReference(LONG, LONG*) override { return Other("GetStepReference"); }
  HRESULT GetStep(LONG, LONG, RouteStepInfo*) override { return Other("GetStep"); }
  HRESULT HasStepReference(LONG, VARIANT_BOOL*) override { return Other("HasStepReference"); }
  HRESULT SetSearchOption(LONG) override { return Other("SetSearchOption"); }
  HRESULT GetSearchOption(LONG*) override { return Other("GetSearchOption"); }
  HRESULT SetSearchFlag(VARIANT_BOOL) override { return Other("SetSearchFlag"); }
  HRESULT GetSearchFlag(VARIANT_BOOL*) override { return Other("GetSearchFlag"); }
  HRESULT SetSearchFlag2(VARIANT_BOOL) override { return Other("SetSearchFlag2"); }
  HRESULT GetSearchFlag2(VARIANT_BOOL*) override { return Other("GetSearchFlag2"); }
  HRESULT SetSearchFlag3(VARIANT_BOOL) override { return Other("SetSearchFlag3"); }
  HRESULT GetSearchFlag3(VARIANT_BOOL*) override { return Other("GetSearchFlag3"); }
  HRESULT SetSearchFlag4(VARIANT_BOOL) override { return Other("SetSearchFlag4"); }
  HRESULT GetSearchFlag4(VARIANT_BOOL*) override { return Other("GetSearchFlag4"); }
  HRESULT LoadSpeedTable(BSTR) override { return Other("LoadSpeedTable"); }
  HRESULT ResetSpeedTable() override { return Other("ResetSpeedTable"); }
  HRESULT SetRoadTypeSpeeds(LONG, LONG, LONG) override { return Other("SetRoadTypeSpeeds"); }
  HRESULT GetRoadTypeSpeeds(LONG, LONG, SHORT*) override { return Other("GetRoadTypeSpeeds"); }
  HRESULT SetRoadTypePreference(LONG, LONG, LONG) override { return Other("SetRoadTypePreference"); }
  HRESULT GetRoadTypePreference(LONG, LONG, LONG*) override { return Other("GetRoadTypePreference"); }
  HRESULT SetProgressSink(IUnknown*) override { return Other("SetProgressSink"); }
  HRESULT ClearProgressSink() override { return Other("ClearProgressSink"); }
  HRESULT AddRoadEdit(kelvarn::RoadEdit*) override { return Other("AddRoadEdit"); }
  HRESULT RemoveRoadEdit(LONG) override { return Other("RemoveRoadEdit"); }
  HRESULT ClearRoadEdits() override { return Other("ClearRoadEdits"); }
  HRESULT GetRoadEditCount(LONG*) override { return Other("GetRoadEditCount"); }
  HRESULT GetRoadEdit(LONG, kelvarn::RoadEdit*) override { return Other("GetRoadEdit"); }
  HRESULT FindRoadEdit(kelvarn::RoadEdit*, LONG*) override { return Other("FindRoadEdit"); }
  HRESULT UpdateRoadEdit(kelvarn::RoadEdit*) override { return Other("UpdateRoadEdit"); }
  HRESULT GetLegEnds(LONG, geoPoint*, geoPoint*) override { return Other("GetLegEnds"); }
  HRESULT SetRoadFilter(LONG, LONG*) override { return Other("SetRoadFilter"); }
  HRESULT GetRoadFilter(LONG*) override { return Other("GetRoadFilter"); }
  HRESULT SetFeatureRoadClass(LONG, LONG) override { return Other("SetFeatureRoadClass"); }
  HRESULT RemoveFeatureRoadClass(LONG) override { return Other("RemoveFeatureRoadClass"); }
  HRESULT GetRoadClassFeatureCount(LONG, LONG*) override { return Other("GetRoadClassFeatureCount"); }
  HRESULT GetRoadClassFeatures(LONG, LONG*, LONG) override { return Other("GetRoadClassFeatures"); }
  HRESULT ClearRoadClassFeatures(LONG) override { return Other("ClearRoadClassFeatures"); }
  HRESULT SetLongLegOption(VARIANT_BOOL) override { return Other("SetLongLegOption"); }
  HRESULT GetLongLegOption(VARIANT_BOOL*) override { return Other("GetLongLegOption"); }

 private:
  void Call(const std::string& text);
  HRESULT Other(const char* name) {
    Call(std::string(name) + "()");
    return E_NOTIMPL;
  }
  const Step* StepAt(LONG step) const;
  bool hasRoute_ = false;
  Route current_;
};

}  // namespace host::testing
