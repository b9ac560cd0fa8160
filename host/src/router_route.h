// Routing through the routing component, as the find component does: the host starts its data
// component and "Quorvel.TB2003.Kelvarn" together, finds IQuorvelFramework_RoadRouter4 by the walk over
// the component list, enters the stops and reads the route back through the interface. qvhost route,
// the demo's route steps and the tests share it.
#pragma once

#include <host/datadrivers/folder_service.h>
#include <host/framework.h>
#include <plat/com/unknown.h>
#include <plat/sys/sequence.h>
#include <typelibs/kelvarn/road_router.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace host {

// The registry key that qvhost hands the routing component with Notify 7, when it exists.
inline constexpr char kRoutingKeyPath[] = "Software\\Quorvel\\Routing";

// Hands the routing component started in `host` the routing key of the registry (Notify 7), when the
// registry has that key.
void NotifyRoutingKey(Host& host);

// A running host with the data component and the routing component.
class RouterSession {
 public:
  RouterSession();
  ~RouterSession();
  RouterSession(const RouterSession&) = delete;
  RouterSession& operator=(const RouterSession&) = delete;

  // Starts both over DIR (the folder service gives DIR/network/...). False with a message: the
  // component not registered, the network that did not open (naming DIR/network/connectivity), the
  // roads file the data component could not read.
  bool Open(const std::string& data_dir, std::string* error);
  void Close();

  Host& host() { return *host_; }
  IQuorvelFramework_RoadRouter* router() const { return router_.get(); }
  IQuorvelKelvarn_RouteStatus* status() const { return status_.get(); }
  FolderService* folders() const { return folders_; }

 private:
  std::unique_ptr<Host> host_;
  FolderService* folders_ = nullptr;
  plat::ComPtr<IQuorvelFramework_RoadRouter> router_;
  plat::ComPtr<IQuorvelKelvarn_RouteStatus> status_;
};

struct RouteRequest {
  std::vector<geoPoint> stops;
  std::vector<bool> pass;  // per stop: a pass-through stop
  LONG mode = 3;
  LONG unit = 3;           // interface unit of the distances read (3 kilometres)
  IUnknown* progress = nullptr;  // a progress sink to install, or null
  // When set: each call that sets up and calculates the route, in order ("ApplyRoadClassSet(1)",
  // "ClearStops()", "AddStop(x, y, pass)", "CalculateRoute(3)").
  plat::SequencedLog<std::string>* calls = nullptr;
};

struct RouteStepRead {
  std::string name;
  double distance = 0;  // in the request's unit
  LONG time = 0;
  LONG heading = 0;
  RouteStepInfo info{};  // GetStep with unit 2 (metres); info.name is freed and left null
  LONG shapeStart = -1, shapeEnd = -1;
  LONG elapsedTime = 0;        // GetStepAttribute3: seconds from the route's start
  double elapsedDistance = 0;  // GetStepDistance2 in the request's unit
  LONG reference = -1;         // GetStepReference: the leg at a leg's first step, else -1
};

struct RouteRead {
  bool ok = false;
  LONG status = 0;
  int failingLeg = 0;  // the last leg that was searched
  std::vector<LONG> legSearches;
  std::vector<RouteStepRead> steps;
  double distance = 0;  // in the request's unit
  double metres = 0;
  LONG time = 0;
  LONG stepCount = 0;
  std::vector<geoPoint> shape;
  std::vector<geoPoint> routeStops;  // GetRouteStop: the route's stops, pass-through stops merged away
  std::string damage;  // status 24: the damaged file, record and rule (GetNetworkDamage)
};

// ApplyRoadClassSet 1-9, ClearStops, AddStop per stop, CalculateRoute; then the route (or the status
// and the failing leg) read through the interface. False when the interface refused a call.
bool RouteThroughRouter(IQuorvelFramework_RoadRouter* router, IQuorvelKelvarn_RouteStatus* status,
                        const RouteRequest& request, RouteRead* out);

// Why a calculation ended without a route, in a plain sentence; `leg` is the failing leg.
std::string RouteStatusSentence(uint32_t status, int leg);

// Prints the route as qvhost route does (text with the unit's label, or JSON); true for a route.
bool PrintRouteRead(const RouteRead& r, bool json, const char* unitLabel, std::ostream& out);

}  // namespace host
