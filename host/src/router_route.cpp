/*
 * Drives a route calculation through the routing component's COM interface and turns the outcome
 * into text or JSON. RouterSession starts the host, obtains the router and status interfaces and
 * holds them until Close. RouteThroughRouter enters the stops on that router, calculates, and
 * copies the answers into a plain RouteRead, which PrintRouteRead formats without going back to
 * the component. A refused call and a calculation without a route are kept apart: the first
 * returns false, the second returns true with ok unset and a status to explain.
 */
#include "router_route.h"

#include <gps_sample/drive_capture.h>
#include <host/datadrivers/host_data_component.h>
#include <host/user_messages.h>
#include <kelvarn/route_engine.h>
#include <kelvarn/route_state.h>
#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/sys/registry.h>
#include <toolkit/host_binding.h>

#include <cstdio>

namespace host {

namespace {

// Indexed by a step's heading value, clockwise from west in steps of 45 degrees: 0 is west, 2
// north, 4 east.
const char* const kHeadings[8] = {"west", "north-west", "north", "north-east", "east", "south-east", "south", "south-west"};

// Latitude comes first, and the brackets make the result a JSON array as it stands, so the JSON
// output inserts it unquoted.
std::string LatLon(const geoPoint& p) {
  lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{p.x, p.y});
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%.7f, %.7f]", d.lat, d.lon);
  return buf;
}

}  // namespace

void NotifyRoutingKey(Host& host) {
  HKEY key{};
  // The key is opened only to learn whether it exists. The component is given the path as UTF-16
  // text, not this handle.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoutingKeyPath, 0, KEY_READ, &key) != 0) return;
  RegCloseKey(key);
  std::u16string path(u"Software\\Quorvel\\Routing");
  for (ComponentEntry& e : host.framework().entries())
    if (e.prog_id == "Quorvel.TB2003.Kelvarn") host.notify(e.cookie, 7, path.data());
}

RouterSession::RouterSession() = default;
RouterSession::~RouterSession() { Close(); }

// After a false return the session may hold a started host and interfaces; Close or the destructor
// releases them.
bool RouterSession::Open(const std::string& data_dir, std::string* error) {
  HostConfig config;
  config.settings_folder = data_dir;
  config.events_component = true;
  host_ = std::make_unique<Host>(config);
  folders_ = ProvideDataFolders(host_->framework(), data_dir);
  bool started = host_->start({kHostDataProgId, "Quorvel.TB2003.Kelvarn"});
  if (!started) {
    *error = host_->errors().empty() ? "the components could not be started" : host_->errors().front();
    return false;
  }
  NotifyRoutingKey(*host_);
  IUnknown* found = nullptr;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_RoadRouter4, -1, host_->framework_unknown(), &found);
  if (found == nullptr) {
    *error = "no component answers the routing interface";
    return false;
  }
  // The pointer was asked for by the RoadRouter4 interface ID, which is what makes this cast from
  // IUnknown valid. Attach takes over the reference the search returned.
  router_.Attach(static_cast<IQuorvelFramework_RoadRouter*>(found));
  router_->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, status_.put_void());
  VARIANT_BOOL open = VARIANT_FALSE;
  // A missing status interface, a failed call and a network reported as closed all count as not
  // open.
  if (!status_ || FAILED(status_->GetNetworkOpen(&open)) || open != VARIANT_TRUE) {
    // The component says only that the open failed: the road-network library, opening the same folder
    // here, names the file and the reason.
    const std::string folder = data_dir + "/network/connectivity";
    kelvarn::RouteStateContainer probe;
    // This second open serves only the message. If it succeeds, there is no reason to quote and
    // the text falls back to the folder name.
    std::string why = probe.OpenNetwork(folder) ? std::string() : probe.network().LastError();
    *error = "the road network could not be opened: " + (why.empty() ? folder : printable_paths(why));
    return false;
  }
  // An open network is not enough: a load error in a data component also fails the session. From
  // gives null for entries of other kinds, which are passed over.
  for (ComponentEntry& e : host_->framework().entries()) {
    HostDataComponent* data = HostDataComponent::From(e.component.get());
    if (data != nullptr && !data->LoadError().empty()) {
      *error = data->LoadError();
      return false;
    }
  }
  return true;
}

void RouterSession::Close() {
  // Both interfaces are released before the host shuts down, because they belong to components it
  // runs. Calling this again does nothing, so an explicit Close followed by the destructor is
  // fine.
  status_.reset();
  router_.reset();
  if (host_) host_->shutdown();
  host_.reset();
  folders_ = nullptr;
}

bool RouteThroughRouter(IQuorvelFramework_RoadRouter* router, IQuorvelKelvarn_RouteStatus* status,
                        const RouteRequest& request, RouteRead* out) {
  *out = RouteRead{};
  if (request.progress != nullptr && FAILED(router->SetProgressSink(request.progress))) return false;
  // Each call is noted before it is made, so a refused AddStop or CalculateRoute is the last entry
  // in the log.
  const auto note = [&request](std::string call) {
    if (request.calls != nullptr) request.calls->push_back(std::move(call));
  };
  for (LONG c = 1; c <= 9; ++c) {
    note("ApplyRoadClassSet(" + std::to_string(c) + ")");
    router->ApplyRoadClassSet(c);
  }
  note("ClearStops()");
  if (FAILED(router->ClearStops())) return false;
  for (size_t i = 0; i < request.stops.size(); ++i) {
    // The pass list may be shorter than the stops; a stop without an entry is an ordinary one.
    // With three stops and pass {false, true}, the third is added with 0.
    bool pass = i < request.pass.size() && request.pass[i];
    note("AddStop(" + std::to_string(request.stops[i].x) + ", " + std::to_string(request.stops[i].y) + ", " +
         (pass ? "1" : "0") + ")");
    if (FAILED(router->AddStop(static_cast<LONG>(request.stops[i].x), static_cast<LONG>(request.stops[i].y),
                               pass ? VARIANT_TRUE : VARIANT_FALSE)))
      return false;
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  note("CalculateRoute(" + std::to_string(request.mode) + ")");
  // The return code tells whether the call went through, and `ok` whether it produced a route.
  if (FAILED(router->CalculateRoute(request.mode, &ok))) return false;
  if (request.progress != nullptr) router->ClearProgressSink();
  out->ok = ok == VARIANT_TRUE;
  if (status != nullptr) {
    status->GetRouteStatus(&out->status);
    if (out->status == static_cast<LONG>(kelvarn::kStatusNetworkDamaged)) {
      BSTR damage = nullptr;
      if (SUCCEEDED(status->GetNetworkDamage(&damage))) out->damage = plat::bstr_to_cp1252(damage);
      // The string belongs to the caller. SysFreeString accepts null, so this also covers a call
      // that set nothing.
      SysFreeString(damage);
    }
    // There is no call for the number of legs here, so legs are asked for from 0 up until the
    // answer is something other than S_OK.
    for (LONG leg = 0;; ++leg) {
      LONG s = -1;
      if (status->GetLegSearch(leg, &s) != S_OK) break;
      out->legSearches.push_back(s);
      // A value of -1 marks a leg without a search, so the last other value wins: searches 0, 2,
      // -1 leave failingLeg at 1. If no leg was searched it stays 0.
      if (s != -1) out->failingLeg = static_cast<int>(leg);
    }
  }
  if (!out->ok) return true;
  router->GetStepCount(&out->stepCount);
  for (LONG i = 0; i < out->stepCount; ++i) {
    RouteStepRead s;
    BSTR name = nullptr;
    router->GetStepName(i, &name);
    s.name = plat::bstr_to_cp1252(name);
    SysFreeString(name);
    router->GetStepDistance(i, request.unit, &s.distance);
    router->GetStepTime(i, &s.time);
    router->GetStepHeading(i, &s.heading);
    router->GetStep(i, 2, &s.info);
    // GetStep hands over its own copy of the name, already read above. Freeing it and clearing the
    // pointer keeps the stored step from carrying a dangling one.
    SysFreeString(s.info.name);
    s.info.name = nullptr;
    router->GetStepShapeStart(i, &s.shapeStart);
    router->GetStepShapeEnd(i, &s.shapeEnd);
    router->GetStepAttribute3(i, &s.elapsedTime);
    router->GetStepDistance2(i, request.unit, &s.elapsedDistance);
    router->GetStepReference(i, &s.reference);
    out->steps.push_back(std::move(s));
  }
  router->GetRouteDistance(request.unit, &out->distance);
  // Read in metres (unit 2) whatever unit was requested, because the JSON output reports metres.
  router->GetRouteDistance(2, &out->metres);
  router->GetRouteTime(&out->time);
  LONG stops = 0;
  router->GetRouteStopCount(&stops);
  for (LONG i = 0; i < stops; ++i) {
    geoPoint p{};
    // A point that is not answered with S_OK is left out, so the list can be shorter than the
    // count.
    if (router->GetRouteStop(i, &p) == S_OK) out->routeStops.push_back(p);
  }
  LONG shapes = 0;
  router->GetShapePointCount(&shapes);
  for (LONG i = 0; i < shapes; ++i) {
    geoPoint p{};
    if (router->GetShapePoint(i, &p) == S_OK) out->shape.push_back(p);
  }
  return true;
}

std::string RouteStatusSentence(uint32_t status, int leg) {
  // Legs count from 0 but stops are named from 1: leg 2 runs from stop 3 to stop 4.
  std::string a = std::to_string(leg + 1), b = std::to_string(leg + 2);
  switch (status) {
    case 1: return "the calculation was cancelled";
    case 2: return "no road network is open";
    case 4: return "no search can take the leg from stop " + a + " to stop " + b +
                   " (both the nearby-road search and the road network search must be switched on)";
    case 5: return "a route needs at least two stops";
    // Status 6 concerns the stop where the leg starts, status 7 the one where it ends.
    case 6: return "no road found near stop " + a;
    case 7: return "no road found near stop " + b;
    case 10: return "no route found from stop " + a + " to stop " + b +
                    " within the largest search area: the roads around them reach no junction of the road network";
    case 11: return "no roads found around stop " + a + " and stop " + b + ", or too many to load";
    case 14: return "stop " + a + " and stop " + b + " are not connected through the road network";
    case 13: return "not enough memory for the search from stop " + a + " to stop " + b;
    case 23: return "too many roads around stop " + a + " and stop " + b + " (more than 30000)";
    case 24: return "the road network's files are damaged where the search from stop " + a + " to stop " + b +
                    " went";
    default: return "the search from stop " + a + " to stop " + b + " ended with status " + std::to_string(status);
  }
}

bool PrintRouteRead(const RouteRead& r, bool json, const char* unitLabel, std::ostream& out) {
  if (!r.ok) {
    std::string why = RouteStatusSentence(static_cast<uint32_t>(r.status), r.failingLeg);
    if (!r.damage.empty()) why += ": " + r.damage;
    if (json)
      out << "{\"status\": " << r.status << ", \"message\": " << gps_sample::JsonString(why) << "}\n";
    else
      out << "no route: " << why << " (status " << r.status << ")\n";
    return false;
  }
  if (json) out << "{\"status\": 0, \"steps\": [";
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const RouteStepRead& s = r.steps[i];
    // A heading outside 0 to 7 prints as an empty string instead of reading past the table.
    const char* h = s.heading >= 0 && s.heading < 8 ? kHeadings[s.heading] : "";
    if (json) {
      const RouteStepInfo& f = s.info;
      // Distances here come from `info`, which was read in metres; the text form below uses
      // s.distance in the requested unit.
      out << (i ? ", " : "") << "{\"name\": " << gps_sample::JsonString(s.name) << ", \"metres\": " << f.distance
          << ", \"seconds\": " << s.time << ", \"heading\": " << gps_sample::JsonString(h) << ", \"class\": " << f.roadClass
          << ", \"kind\": " << f.roadKind << ", \"point\": " << LatLon(f.point) << ", \"attribute\": " << f.attribute
          << ", \"attribute2\": " << f.attribute2 << ", \"reference\": " << f.reference
          << ", \"elapsed_seconds\": " << f.elapsedTime << ", \"elapsed_metres\": " << f.elapsedDistance
          << ", \"shape_start\": " << s.shapeStart << ", \"shape_end\": " << s.shapeEnd << "}";
    } else {
      char line[512];
      // The name is padded to 40 characters but not cut there, so a longer one pushes the columns
      // right; snprintf bounds the whole line to the buffer.
      std::snprintf(line, sizeof line, "%3zu  %-40s %8.3f %s %6ld s  %s\n", i + 1, s.name.c_str(), s.distance, unitLabel,
                    static_cast<long>(s.time), h);
      out << line;
    }
  }
  if (json) {
    out << "], \"metres\": " << r.metres << ", \"seconds\": " << r.time << ", \"shape\": [";
    for (size_t i = 0; i < r.shape.size(); ++i) out << (i ? ", " : "") << LatLon(r.shape[i]);
    out << "]}\n";
  } else {
    char line[160];
    // Adding 30 before dividing rounds to the nearest minute: 89 s gives 1 min, 90 s gives 2.
    std::snprintf(line, sizeof line, "total: %.3f %s, %ld s (%ld min), %ld steps\n", r.distance, unitLabel,
                  static_cast<long>(r.time), static_cast<long>((r.time + 30) / 60), static_cast<long>(r.stepCount));
    out << line;
  }
  return true;
}

}  // namespace host
