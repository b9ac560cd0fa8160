/*
 * Plays a routing engine from data that a test supplies. Each interface method first logs its call
 * and runs the hook, then checks for a forced failure, then its pointers, and only then touches
 * state. CalculateRoute copies a scripted route into the current one, and the step, shape and
 * total getters read that copy, so they give empty or default answers until a calculation
 * succeeds. Stops, overlay and switches are public, so tests can inspect them directly.
 */
#include <host/testing/fake_router.h>
#include <host/testing/recording_services.h>

#include <plat/com/bstr.h>
#include <sarnex/sarnex.h>

#include <string>

namespace host::testing {

namespace {

std::string N(long v) { return std::to_string(v); }
// Coordinates use the full unsigned range but arrive as LONG; the cast logs -2147483648 as
// 2147483648.
std::string U(LONG v) { return std::to_string(static_cast<uint32_t>(v)); }

// Metres in an interface unit; false for a unit outside 0-3.
bool InUnit(double metres, LONG unit, double* out) {
  // For 1000 metres, unit 0 gives about 0.6215, unit 1 about 0.54 and unit 3 gives 1. An unknown
  // unit leaves the out value alone, which both distance getters rely on.
  switch (unit) {
    case 0: *out = metres * 0.0006215040397762585; return true;
    case 1: *out = metres * 0.0005400734499891985; return true;
    case 2: *out = metres; return true;
    case 3: *out = metres * 0.001; return true;
    default: return false;
  }
}

}  // namespace

FakeRouter::FakeRouter() { ++live_doubles(); }
FakeRouter::~FakeRouter() { --live_doubles(); }

std::vector<std::string> FakeRouter::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  // Matches by prefix, so "GetStep" also collects GetStepCount and GetStepName entries. Include
  // the bracket, as in "AddStop(", to get one method.
  for (const std::string& c : log)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

void FakeRouter::Call(const std::string& text) {
  log.push_back(text);
  // The hook runs before the failure check and before any state changes, so it can add a name to
  // `failing` and affect the very call that triggered it.
  if (hook) hook(text);
}

const FakeRouter::Step* FakeRouter::StepAt(LONG step) const {
  // The sign is tested before the cast, since a negative step would turn into a huge index. The
  // pointer is valid only until the next calculation replaces the current route.
  if (!hasRoute_ || step < 0 || static_cast<size_t>(step) >= current_.steps.size()) return nullptr;
  return &current_.steps[static_cast<size_t>(step)];
}

HRESULT FakeRouter::SetConnectivitySearch(VARIANT_BOOL on) {
  Call("SetConnectivitySearch(" + N(on) + ")");
  if (failing.count("SetConnectivitySearch")) return E_FAIL;
  // Only VARIANT_TRUE (-1) switches it on; a caller that passes 1 reads back VARIANT_FALSE.
  connectivity = on == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT FakeRouter::GetConnectivitySearch(VARIANT_BOOL* on) {
  Call("GetConnectivitySearch()");
  if (failing.count("GetConnectivitySearch")) return E_FAIL;
  if (!on) return E_POINTER;
  *on = connectivity;
  return S_OK;
}

HRESULT FakeRouter::AddStop(LONG x, LONG y, VARIANT_BOOL passThrough) {
  Call("AddStop(" + U(x) + "," + U(y) + "," + N(passThrough) + ")");
  if (failing.count("AddStop")) return E_FAIL;
  if (stops.size() >= 100) return E_FAIL;
  // The pass-through flag is not stored with the stop; it can be seen only in the log.
  stops.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
  return S_OK;
}

HRESULT FakeRouter::ClearStops() {
  Call("ClearStops()");
  if (failing.count("ClearStops")) return E_FAIL;
  // The current route survives, so the step getters still answer from it until the next
  // calculation.
  stops.clear();
  return S_OK;
}

HRESULT FakeRouter::GetStopCount(LONG* count) {
  Call("GetStopCount()");
  if (failing.count("GetStopCount")) return E_FAIL;
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(stops.size());
  return S_OK;
}

HRESULT FakeRouter::CalculateRoute(LONG mode, VARIANT_BOOL* ok) {
  Call("CalculateRoute(" + N(mode) + ")");
  if (failing.count("CalculateRoute")) return E_FAIL;
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  // The old route goes before the checks, so an unsuccessful calculation can't leave stale steps
  // behind. The returns above this point, for a forced failure or a null pointer, do keep it.
  hasRoute_ = false;
  current_ = Route{};
  // A bad mode or fewer than two stops still answers S_OK with ok false, and isn't counted in
  // `calculations`.
  if (mode < 0 || mode > 3 || stops.size() < 2) return S_OK;
  ++calculations;
  // Only the last stop, matched exactly, picks the route; the start and the stops between play no
  // part.
  auto it = routes.find({stops.back().x, stops.back().y});
  if (it == routes.end() || it->second.fails) return S_OK;
  // A copy, so scripting the destination again changes nothing until the next calculation.
  current_ = it->second;
  hasRoute_ = true;
  *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT FakeRouter::GetStepCount(LONG* count) {
  Call("GetStepCount()");
  if (failing.count("GetStepCount")) return E_FAIL;
  if (!count) return E_POINTER;
  *count = hasRoute_ ? static_cast<LONG>(current_.steps.size()) : 0;
  return S_OK;
}

HRESULT FakeRouter::GetStepName(LONG step, BSTR* name) {
  Call("GetStepName(" + N(step) + ")");
  if (failing.count("GetStepName")) return E_FAIL;
  if (!name) return E_POINTER;
  const Step* s = StepAt(step);
  *name = plat::bstr_from_cp1252(s ? s->name : std::string());
  return S_OK;
}

HRESULT FakeRouter::GetStepTime(LONG step, LONG* seconds) {
  Call("GetStepTime(" + N(step) + ")");
  if (failing.count("GetStepTime")) return E_FAIL;
  if (!seconds) return E_POINTER;
  const Step* s = StepAt(step);
  *seconds = s ? s->seconds : 0;
  return S_OK;
}

HRESULT FakeRouter::GetStepDistance(LONG step, LONG unit, double* distance) {
  Call("GetStepDistance(" + N(step) + "," + N(unit) + ")");
  if (failing.count("GetStepDistance")) return E_FAIL;
  if (!distance) return E_POINTER;
  const Step* s = StepAt(step);
  double value = 0.0;
  // Converting into a local first means that a bad step or unit leaves the caller's value as it
  // was, still with S_OK.
  if (s && InUnit(s->metres, unit, &value)) *distance = value;
  return S_OK;
}

HRESULT FakeRouter::GetStepShapeStart(LONG step, LONG* index) {
  Call("GetStepShapeStart(" + N(step) + ")");
  if (failing.count("GetStepShapeStart")) return E_FAIL;
  if (!index) return E_POINTER;
  const Step* s = StepAt(step);
  *index = s ? s->shapeStart : -1;
  return S_OK;
}

HRESULT FakeRouter::GetStepShapeEnd(LONG step, LONG* index) {
  Call("GetStepShapeEnd(" + N(step) + ")");
  if (failing.count("GetStepShapeEnd")) return E_FAIL;
  if (!index) return E_POINTER;
  const Step* s = StepAt(step);
  *index = s ? s->shapeEnd : -1;
  return S_OK;
}

HRESULT FakeRouter::GetRouteTime(LONG* seconds) {
  Call("GetRouteTime()");
  if (failing.count("GetRouteTime")) return E_FAIL;
  if (!seconds) return E_POINTER;
  *seconds = hasRoute_ ? current_.seconds : 0;
  return S_OK;
}

HRESULT FakeRouter::GetRouteDistance(LONG unit, double* distance) {
  Call("GetRouteDistance(" + N(unit) + ")");
  if (failing.count("GetRouteDistance")) return E_FAIL;
  if (!distance) return E_POINTER;
  const double metres = hasRoute_ ? current_.metres : 0.0;
  // The first conversion writes nothing for an unknown unit, so the second supplies miles: unit 9
  // on a 1000 m route gives about 0.6215.
  if (!InUnit(metres, unit, distance)) InUnit(metres, 0, distance);
  return S_OK;
}

HRESULT FakeRouter::GetShapePointCount(LONG* count) {
  Call("GetShapePointCount()");
  if (failing.count("GetShapePointCount")) return E_FAIL;
  if (!count) return E_POINTER;
  *count = hasRoute_ ? static_cast<LONG>(current_.shape.size()) : 0;
  return S_OK;
}

HRESULT FakeRouter::GetShapePoint(LONG index, geoPoint* point) {
  Call("GetShapePoint(" + N(index) + ")");
  if (failing.count("GetShapePoint")) return E_FAIL;
  if (!point) return E_POINTER;
  // Unlike the step getters, a bad index here is an error, and the point isn't written.
  if (!hasRoute_ || index < 0 || static_cast<size_t>(index) >= current_.shape.size()) return E_FAIL;
  *point = current_.shape[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT FakeRouter::ApplyRoadClassSet(LONG roadClass) {
  Call("ApplyRoadClassSet(" + N(roadClass) + ")");
  if (failing.count("ApplyRoadClassSet")) return E_FAIL;
  classSetsApplied.push_back(roadClass);
  return S_OK;
}

HRESULT FakeRouter::SetOverlayPath(LONG x1, LONG y1, LONG x2, LONG y2) {
  Call("SetOverlayPath(" + U(x1) + "," + U(y1) + "," + U(x2) + "," + U(y2) + ")");
  if (failing.count("SetOverlayPath")) return E_FAIL;
  // Set before the rules are read, so an area that a rule refuses is registered all the same.
  overlay = true;
  overlayRect = geoRect{{static_cast<uint32_t>(x1), static_cast<uint32_t>(y1)},
                        {static_cast<uint32_t>(x2), static_cast<uint32_t>(y2)}};
  const double area = geoArea(overlayRect, GEO_KILOMETERS);
  // Order decides: with limits 100 then 10, an area of 50 passes the first and takes the second's
  // answer. With 10 listed first, an area of 500 would never reach the 100 rule.
  for (const OverlayRule& rule : overlayRules)
    if (area > rule.aboveKm2) return rule.answer;
  return S_OK;
}

HRESULT FakeRouter::ClearOverlayPath() {
  Call("ClearOverlayPath()");
  if (failing.count("ClearOverlayPath")) return E_FAIL;
  // Only the flag is reset; overlayRect keeps the last area, so check the flag before using it.
  overlay = false;
  return S_OK;
}

}  // namespace host::testing
