// The host's route list: the routes the user plans, the active route and the route selection, and the
// services that edit them (IQuorvelFramework_RouteEditor, IQuorvelFramework_ActiveRoute).
//
// Route ids count from 1 and are never reused while the host runs; 0 means "no route" to the components.
// Positions are packed map coordinates. A route has a start and a finish (stops of kind 0 with their
// name; unset: position 0, 0), stops between them in order, a calculated flag (cleared by any edit) and
// its shape points. A route also keeps its creation and last-change times (seconds since 1970), whether
// it is displayed, and the result of its last calculation (CalculateHostRoute in route_calculation.h).
//
// Route changes are told through two hooks (the host fires them through its events component as
// IQuorvelFramework_RouteChangeSink): changed(present, id, bits) with bits 0x1 renamed, 0x2 stops
// changed, 0x8 calculated or its calculation dropped (present 1), or present 0 and bits 0 when the route
// is deleted; active_changed(id) when another route (0: none) becomes the active route. Before each of
// them, and after a route is shown or hidden (set_displayed, which the components are not told), the
// redraw hook lets the host bring its own views of the list up to date (its map, route_map.h).
//
// Route editing (IQuorvelFramework_RouteEditor slots 39 and 71-73): setting 1, "recalculate after each
// edit", exists (slot 71 answers 1 for it, 0 for any other) and is 0 until slot 72 sets it; while it is
// non-zero every edit of a route's stops recalculates the route. Slot 39 recalculates a route of the list
// through `calculate` (the host's: CalculateHostRoute over the routing component the framework finds,
// mode 3): S_OK with a route, S_FALSE when none was found (the route stays uncalculated), E_FAIL without
// a router, E_INVALIDARG for a route not in the list. IQuorvelFramework_ActiveRoute slot 7 answers 1 for
// a calculated route, else 0.
//
// IQuorvelFramework_Routes reads the list: slot 3 the active route's id (0 none), slots 4 and 5 a route's
// shape points (count; point by index, E_INVALIDARG past the end), slot 6 its name, slot 7 whether it is
// calculated (1 or 0); a route not in the list answers E_INVALIDARG.
#pragma once

#include <plat/com/unknown.h>
#include <plat/sys/sequence.h>
#include <typelibs/host/framework.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct RouteStop {
  int32_t kind = 0;  // 0 start or finish, 1 and 2 the stop kinds of the route editor
  uint32_t x = 0;
  uint32_t y = 0;
  std::string name;
  std::string note;
  int32_t stay = 0;   // seconds spent at the stop
  bool pass = false;  // the route passes through without a break
};

// One step of a calculated route, as the routing component answers it.
struct RouteStep {
  std::string name;
  int32_t roadClass = 0;  // 1-14, 0 unknown
  int32_t roadKind = 0;   // 0-7
  int32_t heading = 0;    // sector 0-7
  int32_t seconds = 0;
  uint32_t x = 0, y = 0;  // where the step begins
  double km = 0;
  int32_t elapsedSeconds = 0;  // from the route's start to the step
  double elapsedKm = 0;
  int32_t shapeStart = -1, shapeEnd = -1;  // the step's range of the route's shape points
  int32_t leg = 0;                         // index of the leg (between result stops) it belongs to
};

// What the last calculation gave: the route's own stops (pass-through stops merged away), its steps and
// totals. The shape points are the route's `shape`.
struct RouteResult {
  std::vector<std::pair<uint32_t, uint32_t>> stops;
  std::vector<int32_t> stopOrigins;  // per result stop, its index in the route's stop list
  std::vector<RouteStep> steps;  // in route order: their legs never decrease
  double km = 0;
  int32_t seconds = 0;
};

struct Route {
  int32_t id = 0;
  std::string name;
  bool calculated = false;
  bool displayed = true;
  int64_t created = 0;   // seconds since 1970
  int64_t modified = 0;  // seconds since 1970
  RouteStop start;
  RouteStop finish;
  std::vector<RouteStop> stops;
  std::vector<std::pair<uint32_t, uint32_t>> shape;
  RouteResult result;  // meaningful while `calculated`
  // Start, the stops between, finish: the route's stop list in order.
  std::vector<const RouteStop*> AllStops() const;
};

// The bits of a route change.
inline constexpr int32_t kRouteRenamed = 0x1;
inline constexpr int32_t kRouteStopsChanged = 0x2;
inline constexpr int32_t kRouteCalculation = 0x8;

class RouteList {
 public:
  // A new route (and the active one when none is); answers its id.
  int32_t add(std::string name);
  Route* find(int32_t id);
  const std::vector<Route>& routes() const { return routes_; }
  int32_t active() const { return active_; }
  // Another active route fires active_changed; the same one nothing.
  void set_active(int32_t id);
  // Renames a route (bit 0x1); false for a route not in the list.
  bool rename(int32_t id, std::string name);
  // Deletes a route (present 0); the active route's deletion makes the first remaining route (or none)
  // active. False for a route not in the list.
  bool remove(int32_t id);
  // Tells that a route changed (bits as above), for changes made on the Route itself.
  void changed(int32_t id, int32_t bits);
  // Shows or hides a route on the map; false for a route not in the list.
  bool set_displayed(int32_t id, bool displayed);
  std::function<void(int16_t present, int32_t id, int32_t bits)> on_changed;
  std::function<void(int32_t id)> on_active_changed;
  std::function<void()> on_redraw;
  int32_t selection() const { return selection_; }
  void set_selection(int32_t s) { selection_ = s; }
  // Applications of the selection (ActiveRoute's apply).
  int32_t applied() const { return applied_; }
  void apply() { ++applied_; }

 private:
  std::vector<Route> routes_;
  int32_t next_id_ = 1;
  int32_t active_ = 0;
  int32_t selection_ = 0;
  int32_t applied_ = 0;
};

// The two route services over one list, each call noted in `log` ("SetStart(1, x, y)").
class RouteService : public plat::ComObjectRoot,
                     public IQuorvelFramework_RouteEditor,
                     public IQuorvelFramework_ActiveRoute,
                     public IQuorvelFramework_Routes {
 public:
  QV_COM_MAP_BEGIN(RouteService)
  QV_COM_ENTRY(IID_IQuorvelFramework_RouteEditor, IQuorvelFramework_RouteEditor)
  QV_COM_ENTRY(IID_IQuorvelFramework_ActiveRoute, IQuorvelFramework_ActiveRoute)
  QV_COM_ENTRY(IID_IQuorvelFramework_Routes, IQuorvelFramework_Routes)
  QV_COM_MAP_END()

#define QV_ROUTE_PLACEHOLDER(n) \
  HRESULT Placeholder##n() override { return E_NOTIMPL; }
  QV_ROUTE_PLACEHOLDER(3) QV_ROUTE_PLACEHOLDER(4) QV_ROUTE_PLACEHOLDER(5) QV_ROUTE_PLACEHOLDER(6)
  QV_ROUTE_PLACEHOLDER(7) QV_ROUTE_PLACEHOLDER(8) QV_ROUTE_PLACEHOLDER(9) QV_ROUTE_PLACEHOLDER(10)
  QV_ROUTE_PLACEHOLDER(11) QV_ROUTE_PLACEHOLDER(12) QV_ROUTE_PLACEHOLDER(13) QV_ROUTE_PLACEHOLDER(14)
  QV_ROUTE_PLACEHOLDER(15) QV_ROUTE_PLACEHOLDER(16) QV_ROUTE_PLACEHOLDER(18) QV_ROUTE_PLACEHOLDER(19)
  QV_ROUTE_PLACEHOLDER(20) QV_ROUTE_PLACEHOLDER(21) QV_ROUTE_PLACEHOLDER(22) QV_ROUTE_PLACEHOLDER(23)
  QV_ROUTE_PLACEHOLDER(24) QV_ROUTE_PLACEHOLDER(25) QV_ROUTE_PLACEHOLDER(26) QV_ROUTE_PLACEHOLDER(27)
  QV_ROUTE_PLACEHOLDER(28) QV_ROUTE_PLACEHOLDER(31) QV_ROUTE_PLACEHOLDER(32) QV_ROUTE_PLACEHOLDER(35)
  QV_ROUTE_PLACEHOLDER(36) QV_ROUTE_PLACEHOLDER(37) QV_ROUTE_PLACEHOLDER(38)
  QV_ROUTE_PLACEHOLDER(40) QV_ROUTE_PLACEHOLDER(41) QV_ROUTE_PLACEHOLDER(42) QV_ROUTE_PLACEHOLDER(43)
  QV_ROUTE_PLACEHOLDER(44) QV_ROUTE_PLACEHOLDER(45) QV_ROUTE_PLACEHOLDER(46) QV_ROUTE_PLACEHOLDER(47)
  QV_ROUTE_PLACEHOLDER(48) QV_ROUTE_PLACEHOLDER(49) QV_ROUTE_PLACEHOLDER(50) QV_ROUTE_PLACEHOLDER(51)
#undef QV_ROUTE_PLACEHOLDER

  // RouteEditor: the active route's id (0 none); an unknown route id answers E_INVALIDARG.
  HRESULT GetCurrentRouteId(LONG* routeId) override;
  HRESULT SetStart(LONG routeId, LONG x, LONG y) override;
  HRESULT SetFinish(LONG routeId, LONG x, LONG y) override;
  HRESULT NameStart(LONG routeId, BSTR name) override;
  HRESULT NameFinish(LONG routeId, BSTR name) override;
  // position -1 appends; kind 1 or 2.
  HRESULT InsertStop(LONG routeId, LONG a, LONG position, LONG x, LONG y, LONG kind, BSTR name, LONG b) override;
  HRESULT RecalculateRoute(LONG routeId) override;
  HRESULT HasEditSetting(LONG setting, LONG* exists) override;
  HRESULT SetEditSetting(LONG setting, LONG value) override;
  HRESULT GetEditSetting(LONG setting, LONG* value) override;
  // ActiveRoute
  HRESULT SetSelection(LONG selection) override;
  HRESULT GetSelection(LONG* selection) override;
  HRESULT Apply() override;
  HRESULT IsRouteCalculated(LONG routeId, LONG* calculated) override;
  // Routes
  HRESULT GetActiveRouteId(LONG* routeId) override;
  HRESULT GetShapeCount(LONG routeId, LONG* count) override;
  HRESULT GetShapePoint(LONG routeId, LONG index, QvMapPoint* point) override;
  HRESULT GetRouteName(LONG routeId, BSTR* name) override;
  HRESULT IsCalculated(LONG routeId, SHORT* calculated) override;

  RouteList& list() { return list_; }
  plat::SequencedLog<std::string>& log() { return log_; }
  // The reads through IQuorvelFramework_Routes, but the shape points: "GetActiveRouteId() -> 1",
  // "IsCalculated(1) -> 1", "GetShapeCount(1) -> 96", "GetRouteName(1)".
  const plat::SequencedLog<std::string>& reads() const { return reads_; }
  // Calculates a route in place: S_OK with a route, S_FALSE without one, a failure when it could not be
  // asked. Unset: E_FAIL.
  std::function<HRESULT(Route&)> calculate;
  LONG recalculate_after_edit() const { return recalculate_after_edit_; }

 private:
  HRESULT Note(std::string call, HRESULT hr);
  // After an edit of a route's stops: the change told (0x2, and 0x8 when a calculation was dropped) and,
  // with setting 1 on, the route recalculated.
  void Edited(Route& r, bool wasCalculated);
  HRESULT Calculate(Route& r);
  RouteList list_;
  plat::SequencedLog<std::string> log_;
  plat::SequencedLog<std::string> reads_;
  LONG recalculate_after_edit_ = 0;
};

}  // namespace host
