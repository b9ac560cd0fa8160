/*
 * Stands in for the report's host: it takes the report's events through Invoke and writes the
 * replies into their by-reference arguments. An event that opens properly is logged, then offered
 * to the test's rules in order, and the first match settles it. With no match, Answer looks the
 * route up in the test's map and writes a found flag followed by the values. Tests steer it
 * through the public maps and rules, and read the logs afterwards.
 */
#include "model_container.h"

namespace pellastor::testing {

namespace {

using namespace pellastor_tlb;

// Writes the MBR outputs that follow the flag at index f.
void WriteMbr(const EventCall& c, size_t f, const RouteMbr& m) {
  // The caller has already written the flag at f. The corners follow in the order north-west,
  // south-east, latitude before longitude, and the inverse mark comes last as a VARIANT_BOOL,
  // where true is -1.
  c.WriteLong(f + 1, m.nw_lat);
  c.WriteLong(f + 2, m.nw_lon);
  c.WriteLong(f + 3, m.se_lat);
  c.WriteLong(f + 4, m.se_lon);
  c.WriteShort(f + 5, m.inverse ? -1 : 0);
}

}  // namespace

HRESULT ModelContainer::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  EventCall call;
  // A call that cannot be opened goes to refusals alone, so log and cookies stay in step, one
  // cookie for each logged id.
  if (const HRESULT hr = EventCall::Open(id, params, call); FAILED(hr)) {
    refusals.push_back(hr);
    return hr;
  }
  log.push_back(id);
  cookies.push_back(call.Cookie());
  const char shape = call.event().shape;
  // The route key is argument 1, so an index exists only where the flag comes later than argument
  // 2. An 'I' event with its flag at 4 yields a from argument 2 and b from argument 3; with its
  // flag at 3 it yields just a.
  const bool indexed = (shape == 'I' || shape == 'L' || shape == 'P') && call.FirstOutput() > 2;
  const std::optional<LONG> a = indexed ? std::optional<LONG>(call.InLong(2)) : std::nullopt;
  const std::optional<LONG> b = shape == 'I' && call.FirstOutput() > 3 ? std::optional<LONG>(call.InLong(3)) : std::nullopt;
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    // An index set in a rule is compared with an optional, so a rule that asks for an index never
    // matches an event that has none.
    if (it->id != id || (it->a && it->a != a) || (it->b && it->b != b)) continue;
    // Both are copied because erase destroys the rule. Erasing before the answer runs also means
    // that an event fired from inside the answer cannot match the same one-time rule again.
    const Action action = it->action;
    const auto answer = it->answer;
    if (it->once) rules.erase(it);
    if (action == Action::Fail) call.WriteShort(call.FirstOutput(), 0);
    // An Answer rule with an empty function writes nothing, just as Ignore does.
    if (action == Action::Answer && answer) answer(call);
    return S_OK;
  }
  Answer(call);
  return S_OK;
}

// Replies from the test's data when no rule has matched.
void ModelContainer::Answer(const EventCall& c) {
  const DISPID id = c.event().id;
  // Handled before the route lookup because its argument 1 is a place id, not a route key. It has
  // no flag: the text goes straight to argument 2, empty for an unknown id.
  if (id == kEv_GetPlaceName) {
    const auto it = place_names.find(c.InLong(1));
    c.WriteText(2, it == place_names.end() ? "" : it->second);
    return;
  }
  const char shape = c.event().shape;
  if (shape == 'O') return;
  const auto route = routes.find(c.RouteKey());
  const size_t f = c.FirstOutput();
  if (route == routes.end()) {
    c.WriteShort(f, 0);
    return;
  }
  const CRouteLine& r = route->second;
  const CRouteLeg* leg = nullptr;
  const CItinEntry* e = nullptr;
  const CRoutePoint* p = nullptr;
  if (shape == 'L' && f > 2) leg = r.GetLeg(c.InLong(2));
  // Here argument 2 is a leg key, while for 'L' it is a leg index. An unknown key gives -1 from
  // FindLegByKey and must end as not found.
  if (shape == 'I') {
    leg = r.GetLeg(r.FindLegByKey(c.InLong(2)));
    if (leg && f > 3) e = leg->GetItin(c.InLong(3));
  }
  if (shape == 'P' && f > 2) p = r.GetPoint(c.InLong(2));
  // The switch below dereferences leg, e and p unchecked, so this test must cover whatever an
  // event names. A flag at 2 means that the route alone is asked for, and an 'I' event with its
  // flag at 3 needs a leg but no entry.
  const bool found = (shape == 'R') || (shape == 'L' && (f == 2 || leg)) || (shape == 'P' && (f == 2 || p)) ||
                     (shape == 'I' && leg && (f == 3 || e));
  c.WriteShort(f, found ? -1 : 0);
  if (!found) return;
  const size_t o = f + 1;
  switch (id) {
    case kEv_GetLineText: c.WriteText(o, static_cast<const char*>(r.m_strText)); break;
    case kEv_GetLineDisplayed: c.WriteShort(o, r.m_bDisplayed ? -1 : 0); break;
    case kEv_GetLineDistance: c.WriteDouble(o, r.m_fDistance); break;
    case kEv_GetLineTime: c.WriteLong(o, r.m_nTime); break;
    case kEv_GetLineBearing: c.WriteDouble(o, r.m_fBearing); break;
    case kEv_GetLineDateCreated: c.WriteLong(o, r.m_nDateCreated); break;
    case kEv_GetLineDateLastModified: c.WriteLong(o, r.m_nDateLastModified); break;
    case kEv_GetLineCurrentPointIndex: c.WriteLong(o, r.m_nCurrentPointIndex); break;
    case kEv_GetLineIsWaypointList: c.WriteShort(o, r.m_bIsWaypointList ? -1 : 0); break;
    case kEv_GetLineMBR: WriteMbr(c, f, r.m_mbr); break;
    case kEv_GetLegCount: c.WriteLong(o, r.GetLegCount()); break;
    case kEv_GetLegText: c.WriteText(o, static_cast<const char*>(leg->m_strText)); break;
    case kEv_GetLegKey: c.WriteLong(o, leg->m_nKey); break;
    case kEv_GetLegKVID: c.WriteShort(o, static_cast<SHORT>(leg->m_nKVID)); break;
    case kEv_GetLegRouteType: c.WriteShort(o, static_cast<SHORT>(leg->m_nRouteType)); break;
    case kEv_GetLegDistance: c.WriteDouble(o, leg->m_fDistance); break;
    case kEv_GetLegTime: c.WriteLong(o, leg->m_nTime); break;
    case kEv_GetLegBearing: c.WriteDouble(o, leg->m_fBearing); break;
    case kEv_GetLegTimeFromStart: c.WriteLong(o, leg->m_nTimeFromStart); break;
    case kEv_GetLegDistanceFromStart: c.WriteDouble(o, leg->m_fDistanceFromStart); break;
    case kEv_GetLegMBR: WriteMbr(c, f, leg->m_mbr); break;
    case kEv_GetItinCount: c.WriteLong(o, leg->GetItinCount()); break;
    case kEv_GetItinName: c.WriteText(o, static_cast<const char*>(e->m_strName)); break;
    case kEv_GetItinRoadType: c.WriteShort(o, static_cast<SHORT>(e->m_nRoadType)); break;
    case kEv_GetRoadTypeModifier: c.WriteShort(o, static_cast<SHORT>(e->m_nRoadTypeModifier)); break;
    case kEv_GetItinDistance: c.WriteDouble(o, e->m_fDistance); break;
    case kEv_GetItinTime: c.WriteLong(o, e->m_nTime); break;
    case kEv_GetItinDirection: c.WriteShort(o, static_cast<SHORT>(e->m_nDirection)); break;
    case kEv_GetItinBearing: c.WriteDouble(o, e->m_fBearing); break;
    case kEv_GetItinHeadBearing: c.WriteDouble(o, e->m_fHeadBearing); break;
    case kEv_GetItinTailBearing: c.WriteDouble(o, e->m_fTailBearing); break;
    case kEv_GetItinCfcc: c.WriteLong(o, e->m_nCfcc); break;
    case kEv_GetItinPlaceID: c.WriteLong(o, e->m_nPlaceID); break;
    case kEv_GetItinExitID: c.WriteLong(o, e->m_nExitID); break;
    case kEv_GetItinStopIndex: c.WriteLong(o, e->m_nStopIndex); break;
    case kEv_GetItinTimeFromStart: c.WriteLong(o, e->m_nTimeFromStart); break;
    case kEv_GetItinDistanceFromStart: c.WriteDouble(o, e->m_fDistanceFromStart); break;
    case kEv_GetItinMBR: WriteMbr(c, f, e->m_mbr); break;
    case kEv_GetItinStartGeo:
      // Y goes out before X, matching the latitude-first order of the MBR. The cast keeps the 32
      // bits, so 0xAD000000 arrives as a negative LONG.
      c.WriteLong(o, static_cast<LONG>(e->m_nStartY));
      c.WriteLong(o + 1, static_cast<LONG>(e->m_nStartX));
      break;
    case kEv_GetPointCount: c.WriteLong(o, r.GetPointCount()); break;
    case kEv_GetPointGeoPoint:
      c.WriteLong(o, static_cast<LONG>(p->m_nY));
      c.WriteLong(o + 1, static_cast<LONG>(p->m_nX));
      break;
    case kEv_GetPointText: c.WriteText(o, static_cast<const char*>(p->m_strText)); break;
    case kEv_GetPointNote: c.WriteText(o, static_cast<const char*>(p->m_strNote)); break;
    case kEv_GetPointKey: c.WriteLong(o, p->m_nKey); break;
    case kEv_GetPointType: c.WriteShort(o, static_cast<SHORT>(p->m_nType)); break;
    case kEv_GetPointPlaceID: c.WriteLong(o, p->m_nPlaceID); break;
    case kEv_GetPointExitID: c.WriteLong(o, p->m_nExitID); break;
    case kEv_GetPointReferenceNumber: c.WriteLong(o, p->m_nReferenceNumber); break;
    case kEv_GetPointAttribute: c.WriteLong(o, p->m_nAttribute); break;
    case kEv_GetPointDuration: c.WriteLong(o, p->m_nDuration); break;
    case kEv_GetPointDepartureTime: c.WriteLong(o, p->m_nDepartureTime); break;
    default: break;  // feature codes: the flag only
  }
}

}  // namespace pellastor::testing
