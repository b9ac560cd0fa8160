// CRoadRouter's routing interface: each method checks the engine, then its pointers, loads the road
// edits where it must, converts the interface's codes and forwards to the engine.
#include <kelvarn_component/road_router.h>
#include <kelvarn_component/router_conversions.h>

#include <plat/com/bstr.h>

#include <vector>

namespace kelvarn {

namespace {
// The casts keep the bit pattern, so a coordinate above 2147483647 travels through the interface
// as a negative LONG: -1 arrives as 4294967295.
geoPoint PointOf(LONG x, LONG y) { return geoPoint{static_cast<uint32_t>(x), static_cast<uint32_t>(y)}; }
}  // namespace

// Returns from the enclosing method, so it fits only methods that return HRESULT. It expands to a
// bare if without a semicolon: write it as a statement of its own, not as the body of another if
// that has an else.
#define KELVARN_READY() \
  if (!Ready()) return E_FAIL
// Where it follows KELVARN_READY, a null pointer on a router that is not ready answers E_FAIL, not
// E_POINTER. It must come before the first write through p.
#define KELVARN_OUT(p) \
  if ((p) == nullptr) return E_POINTER

// Setter and getter pairs over one engine value of a LONG, SHORT or VARIANT_BOOL.
#define KELVARN_LONG_PAIR(Name, Type)                          \
  HRESULT CRoadRouter::Set##Name(LONG value) {                 \
    KELVARN_READY();                                           \
    engine_->Set##Name(static_cast<Type>(value));              \
    return S_OK;                                               \
  }                                                            \
  HRESULT CRoadRouter::Get##Name(LONG* value) {                \
    KELVARN_READY();                                           \
    KELVARN_OUT(value);                                        \
    *value = static_cast<LONG>(engine_->Get##Name());          \
    return S_OK;                                               \
  }
// The flags go through BoolIn and BoolOut because VARIANT_TRUE is -1: a plain cast of a C++ true
// would hand the host 1, which fails a comparison with VARIANT_TRUE.
#define KELVARN_BOOL_PAIR(Name)                                \
  HRESULT CRoadRouter::Set##Name(VARIANT_BOOL on) {            \
    KELVARN_READY();                                           \
    engine_->Set##Name(BoolIn(on));                            \
    return S_OK;                                               \
  }                                                            \
  HRESULT CRoadRouter::Get##Name(VARIANT_BOOL* on) {           \
    KELVARN_READY();                                           \
    KELVARN_OUT(on);                                           \
    *on = BoolOut(engine_->Get##Name());                       \
    return S_OK;                                               \
  }

// Step getters of one LONG value, the engine's answer for a bad step included.
#define KELVARN_STEP_LONG(Method)                              \
  HRESULT CRoadRouter::Method(LONG step, LONG* value) {        \
    KELVARN_READY();                                           \
    KELVARN_OUT(value);                                        \
    *value = static_cast<LONG>(engine_->Method(step));         \
    return S_OK;                                               \
  }

// These getters do not check the step and answer S_OK for a bad one too, so a caller has to bound
// it with GetStepCount. GetStep below relies on them not failing once the router is ready.
KELVARN_STEP_LONG(GetStepTime)
KELVARN_STEP_LONG(GetStepAttribute)
KELVARN_STEP_LONG(GetStepAttribute2)
KELVARN_STEP_LONG(GetStepAttribute3)
KELVARN_STEP_LONG(GetStepShapeStart)
KELVARN_STEP_LONG(GetStepShapeEnd)
KELVARN_STEP_LONG(GetStepReference)

KELVARN_BOOL_PAIR(LocalSearch)
KELVARN_LONG_PAIR(LinkLimit, uint32_t)
KELVARN_LONG_PAIR(SearchLimitB, uint32_t)
KELVARN_LONG_PAIR(SearchLimitB2, uint32_t)
KELVARN_BOOL_PAIR(ConnectivitySearch)
KELVARN_LONG_PAIR(SnapLimit, uint32_t)
KELVARN_BOOL_PAIR(CacheOption)
KELVARN_BOOL_PAIR(NetworkFlag)
KELVARN_LONG_PAIR(SnapLimit2, uint32_t)
KELVARN_LONG_PAIR(SearchLimitA, uint32_t)
KELVARN_LONG_PAIR(SearchLimitA2, uint32_t)
KELVARN_LONG_PAIR(SearchLimitA3, uint32_t)
KELVARN_LONG_PAIR(SearchOption, uint32_t)
KELVARN_BOOL_PAIR(SearchFlag)
KELVARN_BOOL_PAIR(SearchFlag2)
KELVARN_BOOL_PAIR(SearchFlag3)
KELVARN_BOOL_PAIR(SearchFlag4)

HRESULT CRoadRouter::SetRetrievalParameter(SHORT value) {
  KELVARN_READY();
  // The value keeps its 16 bits both ways: -1 goes to the engine as 65535, and the getter's cast
  // turns it back into -1.
  engine_->SetRetrievalParameter(static_cast<uint16_t>(value));
  return S_OK;
}

HRESULT CRoadRouter::GetRetrievalParameter(SHORT* value) {
  KELVARN_READY();
  KELVARN_OUT(value);
  *value = static_cast<SHORT>(engine_->GetRetrievalParameter());
  return S_OK;
}

HRESULT CRoadRouter::SetRoadClassMode(LONG mode) {
  KELVARN_READY();
  // Another mode is dropped without an error: after SetRoadClassMode(5) the call answers S_OK and
  // the earlier mode still holds.
  if (mode == 0 || mode == 1) engine_->SetRoadClassMode(mode);
  return S_OK;
}

HRESULT CRoadRouter::GetRoadClassMode(LONG* mode) {
  KELVARN_READY();
  KELVARN_OUT(mode);
  int m = engine_->GetRoadClassMode();
  // When the engine holds some other mode, *mode keeps what the caller put there although the
  // answer is S_OK, so the caller should set it beforehand.
  if (m == 0 || m == 1) *mode = m;
  return S_OK;
}

HRESULT CRoadRouter::SetRoadClassFeatures(LONG roadClass, LONG* codes, LONG count) {
  KELVARN_READY();
  // A null list is an error only when the count promises entries; null with a count of 0 goes on
  // to the next line and succeeds.
  if (codes == nullptr && count >= 1) return E_POINTER;
  // An empty list changes nothing: it does not clear the class, which is the work of
  // ClearRoadClassFeatures. A class that ClassIn turns into 0 is passed over in the same way.
  if (count < 1 || ClassIn(roadClass) == 0) return S_OK;
  std::vector<uint32_t> list(codes, codes + count);
  engine_->SetRoadClassFeatures(ClassIn(roadClass), list.data(), count);
  return S_OK;
}

// The second value is 0 whatever the code, and is written even when the lookup then fails;
// roadClass is written only on success.
HRESULT CRoadRouter::GetFeatureRoadClass(LONG code, LONG* roadClass, LONG* second) {
  KELVARN_READY();
  KELVARN_OUT(roadClass);
  KELVARN_OUT(second);
  *second = 0;
  uint8_t c = 0;  // a code stored with class 0 answers 0
  // E_FAIL means the engine has no class for the code, which keeps that case apart from a code
  // stored with class 0.
  if (!engine_->GetFeatureRoadClass(static_cast<uint32_t>(code), &c)) return E_FAIL;
  *roadClass = c;
  return S_OK;
}

HRESULT CRoadRouter::OpenNetwork(BSTR folder) {
  KELVARN_READY();
  return plat::com_guard([&] {
    std::string f = plat::bstr_to_cp1252(folder);
    // One trailing separator is removed, so "D:\Maps\" and "D:\Maps" open under the same folder
    // text. The test for an empty string must come first, as back() on one is undefined.
    if (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    // S_OK says only that the open was attempted. GetNetworkInfo tells the outcome: it gives an
    // empty folder when no network is open.
    engine_->OpenNetwork(f);
    return S_OK;
  });
}

HRESULT CRoadRouter::GetNetworkInfo(BSTR* folder) {
  KELVARN_READY();
  KELVARN_OUT(folder);
  // The folder of a failed open is not an open network.
  std::string f = engine_->state().NetworkOpen() ? engine_->state().GetNetworkFolder() : std::string();
  BSTR b = plat::bstr_from_cp1252(f);
  // A null BSTR is a valid empty string in COM, so null counts as a failed allocation only when
  // there was text to convert. On success the caller owns the string and frees it.
  if (b == nullptr && !f.empty()) return E_OUTOFMEMORY;
  *folder = b;
  return S_OK;
}

HRESULT CRoadRouter::SetCacheOption2(VARIANT_BOOL on, LONG value) {
  KELVARN_READY();
  engine_->SetCacheOption2(BoolIn(on), value);
  return S_OK;
}

HRESULT CRoadRouter::GetCacheOption2(VARIANT_BOOL* on, LONG* value) {
  KELVARN_READY();
  KELVARN_OUT(on);
  KELVARN_OUT(value);
  bool b = false;
  int32_t v = 0;
  engine_->GetCacheOption2(&b, &v);
  *on = BoolOut(b);
  *value = v;
  return S_OK;
}

HRESULT CRoadRouter::FindNearestNode(LONG x, LONG y, LONG radius, LONG minimum, geoPoint* node, LONG* distance,
                                     LONG* id1, LONG* id2) {
  KELVARN_READY();
  KELVARN_OUT(node);
  KELVARN_OUT(distance);
  KELVARN_OUT(id1);
  KELVARN_OUT(id2);
  CRoadNetwork::NearestNode found;
  // The four outputs are written only after a hit, so on E_FAIL the caller's values are unchanged.
  // A negative minimum becomes a very large unsigned one through the cast.
  if (!engine_->FindNearestNode(PointOf(x, y), radius, static_cast<uint32_t>(minimum), &found)) return E_FAIL;
  *node = found.point;
  *distance = static_cast<LONG>(found.distance);
  *id1 = static_cast<LONG>(found.id1);
  *id2 = static_cast<LONG>(found.id2);
  return S_OK;
}

HRESULT CRoadRouter::AddStop(LONG x, LONG y, VARIANT_BOOL passThrough) {
  KELVARN_READY();
  // The engine keeps the flag as a byte, so any true VARIANT_BOOL is reduced to 1 here; GetStop
  // and GetStopFlag read every nonzero byte as true.
  return engine_->AddStop(static_cast<uint32_t>(x), static_cast<uint32_t>(y), BoolIn(passThrough) ? 1 : 0) ? S_OK
                                                                                                           : E_FAIL;
}

HRESULT CRoadRouter::RemoveStop(LONG index) {
  KELVARN_READY();
  return engine_->RemoveStop(index) ? S_OK : E_FAIL;
}

HRESULT CRoadRouter::ClearStops() {
  KELVARN_READY();
  engine_->ClearStops();
  return S_OK;
}

HRESULT CRoadRouter::GetStopCount(LONG* count) {
  KELVARN_READY();
  KELVARN_OUT(count);
  *count = engine_->GetStopCount();
  return S_OK;
}

HRESULT CRoadRouter::GetStop(LONG index, geoPoint* point, VARIANT_BOOL* passThrough) {
  KELVARN_READY();
  KELVARN_OUT(point);
  KELVARN_OUT(passThrough);
  uint32_t x = 0, y = 0;
  uint8_t flag = 0;
  if (!engine_->GetStop(index, &x, &y, &flag)) return E_FAIL;
  *point = geoPoint{x, y};
  *passThrough = BoolOut(flag != 0);
  return S_OK;
}

HRESULT CRoadRouter::SetStopFlag(LONG index, VARIANT_BOOL passThrough) {
  KELVARN_READY();
  return engine_->SetStopFlag(index, BoolIn(passThrough) ? 1 : 0) ? S_OK : E_FAIL;
}

HRESULT CRoadRouter::GetStopFlag(LONG index, VARIANT_BOOL* passThrough) {
  KELVARN_READY();
  KELVARN_OUT(passThrough);
  uint8_t flag = 0;
  if (!engine_->GetStopFlag(index, &flag)) return E_FAIL;
  *passThrough = BoolOut(flag != 0);
  return S_OK;
}

// The HRESULT tells whether the call could be made and *ok whether a route was found: no route, or
// a mode outside 0-3, is S_OK with VARIANT_FALSE.
HRESULT CRoadRouter::CalculateRoute(LONG mode, VARIANT_BOOL* ok) {
  KELVARN_READY();
  KELVARN_OUT(ok);
  // Comes before the mode check, so a call with a refused mode still loads the edits.
  EnsureEditsLoaded();
  if (mode < 0 || mode > 3) {
    *ok = VARIANT_FALSE;
    return S_OK;
  }
  // The host's progress sink is called from inside: everything it calls back is refused or queued.
  busy_ = true;
  // The narrowing cast loses nothing, as the mode is known to be 0 to 3 here.
  bool found = engine_->CalculateRoute(static_cast<int16_t>(mode));
  // Must be cleared before the deferred calls run below: methods such as SetLongLegOption answer
  // E_FAIL while it is set.
  busy_ = false;
  *ok = BoolOut(found);
  SayCalculationProblems();
  // Runs last, when *ok already holds this calculation's result, so a deferred call that changes
  // the engine cannot alter the answer.
  RunDeferred();
  return S_OK;
}

HRESULT CRoadRouter::GetRouteStopCount(LONG* count) {
  KELVARN_READY();
  KELVARN_OUT(count);
  *count = engine_->GetRouteStopCount();
  return S_OK;
}

HRESULT CRoadRouter::GetRouteStop(LONG index, geoPoint* point) {
  KELVARN_READY();
  KELVARN_OUT(point);
  uint32_t x = 0, y = 0;
  // A bad index leaves *point as it was and still answers S_OK, unlike GetShapePoint, which
  // answers E_FAIL.
  if (engine_->GetRouteStop(index, &x, &y)) *point = geoPoint{x, y};
  return S_OK;
}

HRESULT CRoadRouter::GetStepCount(LONG* count) {
  KELVARN_READY();
  KELVARN_OUT(count);
  *count = engine_->GetStepCount();
  return S_OK;
}

HRESULT CRoadRouter::GetStepName(LONG step, BSTR* name) {
  KELVARN_READY();
  KELVARN_OUT(name);
  std::string text = engine_->GetStepName(step);
  BSTR b = plat::bstr_from_cp1252(text);
  if (b == nullptr && !text.empty()) return E_OUTOFMEMORY;
  *name = b;
  return S_OK;
}

HRESULT CRoadRouter::GetStepHeading(LONG step, LONG* heading) {
  KELVARN_READY();
  KELVARN_OUT(heading);
  // Kept signed because a negative answer marks a missing step; the caller then gets 2 instead.
  int32_t h = engine_->GetStepHeading(step);
  *heading = h < 0 ? 2 : h;  // a step that does not exist
  return S_OK;
}

HRESULT CRoadRouter::GetStepRoadType(LONG step, LONG* roadClass, LONG* roadKind) {
  KELVARN_READY();
  KELVARN_OUT(roadClass);
  KELVARN_OUT(roadKind);
  // One engine value holds both class and kind; it is split here, and RoadTypeIn joins the two
  // again for the speed and preference methods.
  SplitRoadType(engine_->GetStepRoadType(step), roadClass, roadKind);
  return S_OK;
}

HRESULT CRoadRouter::GetStepPoint(LONG step, geoPoint* point) {
  KELVARN_READY();
  KELVARN_OUT(point);
  uint32_t x = 0, y = 0;
  // As in GetRouteStop, a bad step answers S_OK and leaves the point unchanged.
  if (engine_->GetStepPoint(step, &x, &y)) *point = geoPoint{x, y};
  return S_OK;
}

HRESULT CRoadRouter::GetStepDistance(LONG step, LONG unit, double* distance) {
  KELVARN_READY();
  KELVARN_OUT(distance);
  int32_t u = EngineUnit(unit);
  // A unit EngineUnit does not know comes back negative, and *distance is then left alone.
  // GetStepDistance2 and GetRouteDistance fall back to miles instead.
  if (u >= 0) *distance = engine_->GetStepDistance(step, u);
  return S_OK;
}

HRESULT CRoadRouter::GetStepDistance2(LONG step, LONG unit, double* distance) {
  KELVARN_READY();
  KELVARN_OUT(distance);
  *distance = engine_->GetStepDistance2(step, EngineUnitOrMiles(unit));
  return S_OK;
}

// Fills the structure through the single getters. info->name is overwritten, not freed, so a
// caller that reuses the structure must free the old string first. With an unknown unit, distance
// keeps its old content while elapsedDistance comes in miles.
HRESULT CRoadRouter::GetStep(LONG step, LONG unit, RouteStepInfo* info) {
  KELVARN_READY();
  KELVARN_OUT(info);
  HRESULT hr = GetStepName(step, &info->name);
  // Only the name can fail at this point, for want of memory. The other getters answer S_OK once
  // the router is ready, and the addresses of the members are not null.
  if (FAILED(hr)) return hr;
  GetStepHeading(step, &info->heading);
  GetStepTime(step, &info->time);
  GetStepRoadType(step, &info->roadClass, &info->roadKind);
  GetStepPoint(step, &info->point);
  GetStepDistance(step, unit, &info->distance);
  GetStepAttribute(step, &info->attribute);
  GetStepAttribute2(step, &info->attribute2);
  GetStepReference(step, &info->reference);
  GetStepAttribute3(step, &info->elapsedTime);
  GetStepDistance2(step, unit, &info->elapsedDistance);
  return S_OK;
}

HRESULT CRoadRouter::GetRouteTime(LONG* seconds) {
  KELVARN_READY();
  KELVARN_OUT(seconds);
  *seconds = static_cast<LONG>(engine_->GetRouteTime());
  return S_OK;
}

HRESULT CRoadRouter::GetRouteDistance(LONG unit, double* distance) {
  KELVARN_READY();
  KELVARN_OUT(distance);
  *distance = engine_->GetRouteDistance(EngineUnitOrMiles(unit));
  return S_OK;
}

HRESULT CRoadRouter::GetShapePointCount(LONG* count) {
  KELVARN_READY();
  KELVARN_OUT(count);
  *count = engine_->GetShapePointCount();
  return S_OK;
}

HRESULT CRoadRouter::GetShapePoint(LONG index, geoPoint* point) {
  KELVARN_READY();
  KELVARN_OUT(point);
  uint32_t x = 0, y = 0;
  if (!engine_->GetShapePoint(index, &x, &y)) return E_FAIL;
  *point = geoPoint{x, y};
  return S_OK;
}

// The engine answers -1 for a step without a reference; every other value, 0 included, counts as
// one.
HRESULT CRoadRouter::HasStepReference(LONG step, VARIANT_BOOL* has) {
  KELVARN_READY();
  KELVARN_OUT(has);
  *has = BoolOut(engine_->GetStepReference(step) != -1);
  return S_OK;
}

HRESULT CRoadRouter::LoadSpeedTable(BSTR path) {
  KELVARN_READY();
  return plat::com_guard([&]() -> HRESULT {
    std::string file = plat::bstr_to_cp1252(path);
    // An empty path selects the default table, Speed.tbl in the folder the token resolves to: a
    // folder "C:\Data" gives "C:\Data\Speed.tbl". If the token does not resolve, the call fails
    // before the engine is asked to load anything.
    if (file.empty()) {
      std::string folder;
      if (!ResolveFolderToken("?ProductData.RoutingSpeedTable", false, &folder)) return E_FAIL;
      file = folder + "\\Speed.tbl";
    }
    return engine_->LoadSpeedTable(file) ? S_OK : E_FAIL;
  });
}

HRESULT CRoadRouter::ResetSpeedTable() {
  KELVARN_READY();
  engine_->ResetSpeedTable();
  return S_OK;
}

HRESULT CRoadRouter::SetRoadTypeSpeeds(LONG roadClass, LONG roadKind, LONG speed) {
  KELVARN_READY();
  // The LONG goes over unchanged: the table refuses anything outside 1-32767.
  return engine_->SetRoadTypeSpeeds(RoadTypeIn(roadClass, roadKind), static_cast<uint32_t>(speed)) ? S_OK : E_FAIL;
}

HRESULT CRoadRouter::GetRoadTypeSpeeds(LONG roadClass, LONG roadKind, SHORT* speed) {
  KELVARN_READY();
  KELVARN_OUT(speed);
  uint16_t s = 0;
  // The cast to SHORT below keeps the value, as speeds set through SetRoadTypeSpeeds stay within
  // 32767.
  if (!engine_->GetRoadTypeSpeeds(RoadTypeIn(roadClass, roadKind), &s)) return E_FAIL;
  *speed = static_cast<SHORT>(s);
  return S_OK;
}

HRESULT CRoadRouter::SetRoadTypePreference(LONG roadClass, LONG roadKind, LONG preference) {
  KELVARN_READY();
  return engine_->SetRoadTypePreference(RoadTypeIn(roadClass, roadKind), PreferenceIn(preference)) ? S_OK : E_FAIL;
}

HRESULT CRoadRouter::GetRoadTypePreference(LONG roadClass, LONG roadKind, LONG* preference) {
  KELVARN_READY();
  KELVARN_OUT(preference);
  uint8_t stored = 0;
  if (!engine_->GetRoadTypePreference(RoadTypeIn(roadClass, roadKind), &stored)) return E_FAIL;
  PreferenceOut(stored, preference);  // a stored scenic leaves the value as it was
  return S_OK;
}

HRESULT CRoadRouter::AddRoadEdit(RoadEdit* edit) {
  KELVARN_READY();
  KELVARN_OUT(edit);
  // The stored edits have to be in memory before the list is changed or read, so that the new edit
  // joins them; the other edit methods, ClearRoadEdits aside, do the same.
  EnsureEditsLoaded();
  engine_->AddRoadEdit(edit);
  return S_OK;
}

HRESULT CRoadRouter::RemoveRoadEdit(LONG id) {
  KELVARN_READY();
  EnsureEditsLoaded();
  engine_->RemoveRoadEdit(static_cast<uint32_t>(id));
  return S_OK;
}

HRESULT CRoadRouter::ClearRoadEdits() {
  KELVARN_READY();
  // A clear before any load stands for the load: the file is not read over the cleared list later.
  if (!engine_->state().edits().Loaded()) editsClearedAsLoad_ = true;
  engine_->ClearRoadEdits();
  return S_OK;
}

HRESULT CRoadRouter::GetRoadEditCount(LONG* count) {
  KELVARN_READY();
  KELVARN_OUT(count);
  EnsureEditsLoaded();
  *count = static_cast<LONG>(engine_->GetRoadEditCount());
  return S_OK;
}

HRESULT CRoadRouter::GetRoadEdit(LONG index, RoadEdit* edit) {
  KELVARN_READY();
  KELVARN_OUT(edit);
  EnsureEditsLoaded();
  // A negative index is stopped here because the cast would make it a huge one: -1 would ask for
  // entry 4294967295. The edit is then unchanged and the answer is S_OK.
  if (index >= 0) engine_->GetRoadEdit(static_cast<uint32_t>(index), edit);
  return S_OK;
}

HRESULT CRoadRouter::FindRoadEdit(RoadEdit* edit, LONG* index) {
  KELVARN_READY();
  KELVARN_OUT(edit);
  KELVARN_OUT(index);
  EnsureEditsLoaded();
  uint32_t i = 0;
  // S_OK does not mean found: without a match *index keeps its value, so a caller can preset -1
  // and test for it.
  if (engine_->FindRoadEdit(edit, &i)) *index = static_cast<LONG>(i);
  return S_OK;
}

HRESULT CRoadRouter::UpdateRoadEdit(RoadEdit* edit) {
  KELVARN_READY();
  KELVARN_OUT(edit);
  EnsureEditsLoaded();
  engine_->UpdateRoadEdit(*edit);
  return S_OK;
}

HRESULT CRoadRouter::GetLegEnds(LONG leg, geoPoint* first, geoPoint* second) {
  KELVARN_READY();
  KELVARN_OUT(first);
  KELVARN_OUT(second);
  return engine_->GetLegEnds(leg, first, second) ? S_OK : E_FAIL;
}

HRESULT CRoadRouter::SetRoadFilter(LONG filter, LONG* old) {
  KELVARN_READY();
  HFILTER previous = 0;
  engine_->SetRoadFilter(filter, &previous);
  // The old filter is optional, so null is accepted here; the engine gets the address of a local
  // in either case.
  if (old != nullptr) *old = previous;
  return S_OK;
}

HRESULT CRoadRouter::GetRoadFilter(LONG* filter) {
  KELVARN_READY();
  KELVARN_OUT(filter);
  *filter = engine_->GetRoadFilter();
  return S_OK;
}

HRESULT CRoadRouter::SetFeatureRoadClass(LONG code, LONG roadClass) {
  KELVARN_READY();
  // A class that ClassIn turns into 0 is passed on, whereas the methods that work on a whole class
  // skip 0.
  engine_->SetFeatureRoadClass(static_cast<uint32_t>(code), ClassIn(roadClass));
  return S_OK;
}

HRESULT CRoadRouter::RemoveFeatureRoadClass(LONG code) {
  KELVARN_READY();
  engine_->RemoveFeatureRoadClass(static_cast<uint32_t>(code));
  return S_OK;
}

HRESULT CRoadRouter::GetRoadClassFeatureCount(LONG roadClass, LONG* count) {
  // The pointer is tested before the engine here and in GetRoadClassFeatures, so null answers
  // E_POINTER even when the router is not ready.
  KELVARN_OUT(count);
  KELVARN_READY();
  uint8_t c = ClassIn(roadClass);
  *count = c == 0 ? 0 : static_cast<LONG>(engine_->GetRoadClassFeatureCount(c));
  return S_OK;
}

HRESULT CRoadRouter::GetRoadClassFeatures(LONG roadClass, LONG* codes, LONG max) {
  KELVARN_OUT(codes);
  KELVARN_READY();
  uint8_t c = ClassIn(roadClass);
  // Has to precede the vector: a negative max cast to size_t would ask for an enormous buffer.
  if (max <= 0 || c == 0) return S_OK;
  std::vector<uint32_t> found(static_cast<size_t>(max));
  uint32_t n = engine_->GetRoadClassFeatures(c, found.data(), static_cast<uint32_t>(max));
  // The number written is not reported: with max 10 and three codes, codes[3] to codes[9] keep
  // their content, so the caller needs GetRoadClassFeatureCount as well. The loop depends on n
  // being no greater than max.
  for (uint32_t i = 0; i < n; ++i) codes[i] = static_cast<LONG>(found[i]);
  return S_OK;
}

HRESULT CRoadRouter::ClearRoadClassFeatures(LONG roadClass) {
  KELVARN_READY();
  uint8_t c = ClassIn(roadClass);
  if (c != 0) engine_->ClearRoadClassFeatures(c);
  return S_OK;
}

HRESULT CRoadRouter::ApplyRoadClassSet(LONG roadClass) {
  KELVARN_READY();
  if (ClassIn(roadClass) != 0) engine_->ApplyRoadClassSet(roadClass);
  return S_OK;
}

HRESULT CRoadRouter::SetOverlayPath(LONG x1, LONG y1, LONG x2, LONG y2) {
  KELVARN_READY();
  uint32_t status = 0;
  uint32_t links = engine_->SetOverlayPath(PointOf(x1, y1), PointOf(x2, y2), &status);
  // The status is tested before the link count; in the other order a refused area that yields no
  // links would be reported as having no roads.
  if (status == 23) return KELVARN_E_AREA_TOO_LARGE;
  if (links == 0) return KELVARN_E_NO_ROADS;
  return S_OK;
}

HRESULT CRoadRouter::ClearOverlayPath() {
  KELVARN_READY();
  engine_->ClearOverlayPath();
  return S_OK;
}

HRESULT CRoadRouter::SetLongLegOption(VARIANT_BOOL on) {
  // Without an engine the option is accepted and dropped, where KELVARN_READY would answer E_FAIL;
  // the getter then reports VARIANT_TRUE, whatever was set.
  if (!engine_) return S_OK;
  if (busy_) return E_FAIL;
  engine_->SetRouteResultPass(BoolIn(on));
  return S_OK;
}

HRESULT CRoadRouter::GetLongLegOption(VARIANT_BOOL* on) {
  KELVARN_OUT(on);
  if (!engine_) {
    *on = VARIANT_TRUE;
    return S_OK;
  }
  // Tested after the engine check, so E_FAIL here means a calculation is running, and *on is not
  // written.
  if (busy_) return E_FAIL;
  *on = BoolOut(engine_->GetRouteResultPass());
  return S_OK;
}

}  // namespace kelvarn
