/*
 * Plays the container's side of the report's events. Invoke opens each call, logs it and looks for
 * a rule that overrides the reply; without one, Answer fills the outputs from the routes, places
 * and position held here. Events that only tell something go through Notify to the observer.
 * Invoke can be re-entered from a rule's callback, so it tracks its depth and calls eventsDone
 * when the outermost event ends. LastFailure reads the resulting log backwards.
 */
#include <host/report/report_container.h>

#include <plat/com/bstr.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "route_facts.h"

namespace host::report {

namespace {

using namespace pellastor_tlb;
using pellastor::EventCall;

// f is the index of the success flag, and the box takes the five outputs after it: with f = 2 they
// are arguments 3 to 7. Booleans go out as -1 or 0.
void WriteMbr(const EventCall& c, size_t f, const pellastor::RouteMbr& m) {
  c.WriteLong(f + 1, m.nw_lat);
  c.WriteLong(f + 2, m.nw_lon);
  c.WriteLong(f + 3, m.se_lat);
  c.WriteLong(f + 4, m.se_lon);
  c.WriteShort(f + 5, m.inverse ? -1 : 0);
}

// The shapes whose events carry a route key. Invoke reads RouteKey only for these.
bool IsRouteShape(char shape) { return shape == 'I' || shape == 'L' || shape == 'R' || shape == 'P'; }

// The outputs of an event as the container left them.
std::string Outputs(const EventCall& c) {
  std::string out;
  for (size_t i = c.FirstOutput(); i < c.count(); ++i) {
    const VARIANT& v = c.Arg(i);
    // Arguments without a target are skipped, so a position in the text is not necessarily an
    // output index.
    if (!(v.vt & VT_BYREF) || !v.byref) continue;
    if (!out.empty()) out += ", ";
    switch (v.vt & ~VT_BYREF) {
      case VT_I2: out += std::to_string(*v.piVal); break;
      case VT_I4: out += std::to_string(*v.plVal); break;
      case VT_R8: {
        char buf[40];
        // Six significant digits: 12.3456789 is logged as 12.3457.
        std::snprintf(buf, sizeof buf, "%.6g", *static_cast<double*>(v.byref));
        out += buf;
        break;
      }
      case VT_BSTR: out += "\"" + plat::bstr_to_cp1252(*v.pbstrVal) + "\""; break;
      default: break;
    }
  }
  return out;
}

}  // namespace

// Reads lines such as "point.Harbor = 120,340" into a place named Harbor at x 120, y 340. Other
// lines are skipped, and an unreadable file gives an empty list. File order matters, because
// GetPlaceName looks names up by 1-based position in the places.
std::vector<Place> LoadManifestPlaces(const std::string& manifest) {
  std::vector<Place> places;
  std::ifstream in(manifest);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("point.", 0) != 0) continue;
    const size_t eq = line.find(" = ");
    unsigned x = 0, y = 0;
    if (eq == std::string::npos || std::sscanf(line.c_str() + eq + 3, "%u,%u", &x, &y) != 2) continue;
    places.push_back({line.substr(6, eq - 6), x, y});
  }
  return places;
}

HRESULT ReportContainer::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  EventCall call;
  // A call that cannot be opened is kept in refusals only; it is neither counted nor logged.
  if (const HRESULT hr = EventCall::Open(id, params, call); FAILED(hr)) {
    refusals.push_back(hr);
    return hr;
  }
  ++counts[static_cast<size_t>(id)];
  // Lowers the depth on every way out of Invoke. An event fired inside another takes the depth 1,
  // 2, 1, 0, so eventsDone runs once, after the outer event's outputs and log entry are complete.
  struct Depth {
    ReportContainer& c;
    explicit Depth(ReportContainer& o) : c(o) { ++c.depth_; }
    ~Depth() {
      if (--c.depth_ == 0 && c.eventsDone) c.eventsDone();
    }
  } depth(*this);
  // A wrong cookie is recorded, but the event is still answered.
  if (call.Cookie() != cookie)
    errors.push_back(std::string(call.event().name) + " carried cookie " + std::to_string(call.Cookie()) +
                     ", not " + std::to_string(cookie));
  ReportLogEntry entry;
  entry.id = id;
  entry.name = call.event().name;
  // Inputs are logged from argument 1, as the cookie is kept out, so inputs[0] is argument 1.
  // LastFailure relies on this shift.
  for (size_t i = 1; i < call.FirstOutput(); ++i)
    entry.inputs.push_back(call.Arg(i).vt == VT_I2 ? call.InShort(i) : call.InLong(i));
  // Placed now, so that events fired back from a callback follow this one; completed below.
  const size_t at = log.size();
  log.push_back(entry);

  const char shape = call.event().shape;
  const size_t f = call.FirstOutput();
  const std::optional<LONG> route = IsRouteShape(shape) ? std::optional<LONG>(call.RouteKey()) : std::nullopt;
  // Argument 2 is an input only when the first output lies beyond it; with f = 2 the event has
  // just a route key and there is no leg or point to match.
  const std::optional<LONG> a = (shape == 'I' || shape == 'L' || shape == 'P') && f > 2 ? std::optional<LONG>(call.InLong(2)) : std::nullopt;
  const std::optional<LONG> b = shape == 'I' && f > 3 ? std::optional<LONG>(call.InLong(3)) : std::nullopt;
  bool answered = false;
  // The first matching rule wins, so the order of rules matters. A field left unset in a rule
  // matches everything, while a set one also rules out events that lack that value.
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (it->id != id || (it->route && it->route != route) || (it->a && it->a != a) || (it->b && it->b != b)) continue;
    // Copied because erase destroys the stored rule, and because a callback may change the rules
    // while this one is still in use.
    const ReportRule rule = *it;
    if (rule.once) rules.erase(it);
    switch (rule.action) {
      // Fail writes 0 to the first output alone, and Ignore writes nothing; the remaining outputs
      // keep what the caller put there.
      case RuleAction::Fail: call.WriteShort(f, 0); break;
      case RuleAction::Ignore: break;
      case RuleAction::Answer:
        if (rule.answer) rule.answer(call);
        break;
      case RuleAction::CallBack:
        // The callback runs before the answer, so events it fires finish first and any change it
        // makes to the routes shows in this reply.
        if (rule.callback) rule.callback();
        Answer(call);
        break;
    }
    answered = true;
    break;
  }
  if (!answered) Answer(call);
  // Looked up by index only now, since nested events may have grown the log and moved its entries.
  ReportLogEntry& done = log[at];
  done.outputs = Outputs(call);
  // A short first output counts as a success flag only for route events or when it is named
  // bSucceeded; other shorts must not be taken by LastFailure for a failure.
  if (f < call.count() && call.Arg(f).vt == (VT_BYREF | VT_I2) && (IsRouteShape(shape) || call.event().params[f].name == std::string_view("bSucceeded")))
    done.flag = *call.Arg(f).piVal;
  return S_OK;
}

// Searches from the newest entry for a flag of 0 and returns an empty string if there is none.
// Entries are placed when an event starts, so a failed nested event is found before a failed outer
// one.
std::string ReportContainer::LastFailure() const {
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (!it->flag || *it->flag != 0) continue;
    const Event& e = *FindEvent(it->id);
    std::string where;
    const std::vector<LONG>& in = it->inputs;
    // inputs[0] is the route key, so inputs 7, 2, 0 give "(leg key 2, entry 0)".
    if (e.shape == 'I' && in.size() >= 3) where = " (leg key " + std::to_string(in[1]) + ", entry " + std::to_string(in[2]) + ")";
    else if (e.shape == 'I' && in.size() == 2) where = " (leg key " + std::to_string(in[1]) + ")";
    else if (e.shape == 'L' && in.size() >= 2) where = " (leg " + std::to_string(in[1]) + ")";
    else if (e.shape == 'P' && in.size() >= 2) where = " (point " + std::to_string(in[1]) + ")";
    return it->name + where;
  }
  return std::string();
}

// Runs while the event is still open, so an observer that wants to call the control has to put
// that off.
void ReportContainer::Notify(const EventCall& c) {
  std::string text = std::string(c.event().name) + "(";
  for (size_t i = 1; i < c.FirstOutput(); ++i) {
    if (i > 1) text += ", ";
    text += std::to_string(c.Arg(i).vt == VT_I2 ? c.InShort(i) : c.InLong(i));
  }
  notifications.push_back(text + ")");
  if (observer) observer(c);
}

// Events of shape 'O' have their own output layout and are handled first. For the others the
// route, leg, step or point is resolved before the value is chosen, and a failed lookup writes
// only the flag 0.
void ReportContainer::Answer(const EventCall& c) {
  const DISPID id = c.event().id;
  const char shape = c.event().shape;
  const size_t f = c.FirstOutput();
  if (shape == 'O') {
    switch (id) {
      case kEv_GetPlaceName: {
        const LONG place = c.InLong(1);
        c.WriteText(2, place >= 1 && static_cast<size_t>(place) <= places.size() ? places[static_cast<size_t>(place) - 1].name : "");
        break;
      }
      case kEv_GetNextLine:
        Notify(c);
        c.WriteShort(1, -1);
        // Offers the first route the container holds, or key 0 when it has none.
        c.WriteLong(2, routes.empty() ? 0 : routes.begin()->first);
        break;
      case kEv_GetCurrentGPSTrackInfo: {
        const auto it = routes.find(activeRoute);
        TrackInfo info;
        std::optional<int32_t> after;
        // The previous step is passed on only if it belongs to the route now active; on another
        // route its index would mean nothing.
        if (lastTrack && lastTrack->route == activeRoute) after = lastTrack->step;
        // The order of the tests matters: the route and the position are dereferenced only after
        // both are known to exist.
        if (activeRoute == 0 || it == routes.end() || !position ||
            !ComputeTrackInfo(RouteFacts(it->second, places), geoPoint{position->first, position->second}, offRouteKm,
                              after, &info)) {
          c.WriteShort(1, 0);
          break;
        }
        // A result with negative seconds is still sent, but does not replace the remembered step.
        if (info.seconds >= 0) lastTrack = TrackAnswer{activeRoute, info.step};
        c.WriteShort(1, -1);
        c.WriteLong(2, info.leg);
        c.WriteLong(3, info.entry);
        c.WriteDouble(4, info.km);
        c.WriteLong(5, info.seconds);
        break;
      }
      case kEv_AdjustBearing: {
        // Argument 5 is both input and output: the bearing is read from it and written back
        // adjusted.
        double* value = static_cast<double*>(c.Arg(5).byref);
        double v = std::fmod(*value - declination, 360.0);
        // fmod keeps the sign, so bearing 5 with declination 12 gives -7 and becomes 353.
        if (v < 0) v += 360.0;
        // A tiny negative value can round up to exactly 360 after the addition, which has to
        // become 0; NaN also ends here.
        if (!(v < 360.0)) v = 0.0;
        c.WriteDouble(5, v);
        break;
      }
      default: Notify(c); break;
    }
    return;
  }
  const auto found = routes.find(c.RouteKey());
  if (found == routes.end()) {
    c.WriteShort(f, 0);
    return;
  }
  const Route& r = found->second;
  const RouteFacts facts(r, places);
  int32_t leg = -1, step = -1, point = -1;
  bool ok = true;
  if (shape == 'L' && f > 2) {
    // The leg events count legs from 0, whereas the 'I' events below give a leg key counting from
    // 1.
    const LONG i = c.InLong(2);
    ok = i >= 0 && i < facts.legCount();
    leg = i;
  } else if (shape == 'I') {
    const LONG key = c.InLong(2);
    ok = key >= 1 && key <= facts.legCount();
    // Key 2 is leg index 1. The entry number counts within the leg, and steps[k] turns it into an
    // index over the whole route.
    leg = key - 1;
    if (ok && f > 3) {
      const LONG k = c.InLong(3);
      const StepRange steps = facts.legSteps(leg);
      ok = k >= 0 && static_cast<size_t>(k) < steps.size();
      if (ok) step = steps[static_cast<size_t>(k)];
    }
  } else if (shape == 'P' && f > 2) {
    const LONG i = c.InLong(2);
    ok = i >= 0 && static_cast<size_t>(i) < facts.points().size();
    point = i;
  }
  if (!ok) {
    c.WriteShort(f, 0);
    return;
  }
  // From here the lookup has succeeded; the flag sits at f and the values start at f + 1.
  c.WriteShort(f, -1);
  const size_t o = f + 1;
  // s and p stay null unless the event named an entry or a point. The cases below that use them
  // depend on the event having that input.
  const RouteStep* s = step >= 0 ? &facts.step(step) : nullptr;
  const PointFacts* p = point >= 0 ? &facts.points()[static_cast<size_t>(point)] : nullptr;
  const StepRange legSteps = leg >= 0 ? facts.legSteps(leg) : StepRange{};
  switch (id) {
    case kEv_GetLineText: c.WriteText(o, r.name); break;
    case kEv_GetLineDisplayed: c.WriteShort(o, r.displayed ? -1 : 0); break;
    case kEv_GetLineDistance: c.WriteDouble(o, r.calculated ? r.result.km : 0.0); break;
    case kEv_GetLineTime: c.WriteLong(o, r.calculated ? r.result.seconds : 0); break;
    case kEv_GetLineBearing: c.WriteDouble(o, facts.RouteBearing()); break;
    case kEv_GetLineDateCreated: c.WriteLong(o, static_cast<LONG>(r.created)); break;
    case kEv_GetLineDateLastModified: c.WriteLong(o, static_cast<LONG>(r.modified)); break;
    case kEv_GetLineCurrentPointIndex: c.WriteLong(o, 0); break;
    case kEv_GetLineIsWaypointList: c.WriteShort(o, r.calculated ? 0 : -1); break;
    case kEv_GetLineMBR: WriteMbr(c, f, facts.RouteMbr()); break;
    case kEv_GetLineFeatureCode:
    case kEv_GetLegFeatureCode:
    case kEv_GetPointFeatureCode: c.WriteLong(o, 0); break;
    case kEv_GetLegCount: c.WriteLong(o, facts.legCount()); break;
    case kEv_GetLegText: c.WriteText(o, facts.LegText(leg)); break;
    case kEv_GetLegKey: c.WriteLong(o, leg + 1); break;
    case kEv_GetLegKVID: c.WriteShort(o, 0); break;
    case kEv_GetLegRouteType: c.WriteShort(o, 6); break;
    case kEv_GetLegDistance: c.WriteDouble(o, facts.LegKm(leg)); break;
    case kEv_GetLegTime: c.WriteLong(o, facts.LegSeconds(leg)); break;
    case kEv_GetLegBearing: c.WriteDouble(o, facts.LegBearing(leg)); break;
    case kEv_GetLegTimeFromStart:
      c.WriteLong(o, legSteps.empty() ? 0 : facts.step(legSteps.front()).elapsedSeconds);
      break;
    case kEv_GetLegDistanceFromStart:
      c.WriteDouble(o, legSteps.empty() ? 0.0 : facts.step(legSteps.front()).elapsedKm);
      break;
    case kEv_GetLegMBR: WriteMbr(c, f, facts.LegMbr(leg)); break;
    case kEv_GetItinCount: c.WriteLong(o, static_cast<LONG>(legSteps.size())); break;
    case kEv_GetItinName: c.WriteText(o, s->name); break;
    case kEv_GetItinRoadType: c.WriteShort(o, static_cast<SHORT>(s->roadClass)); break;
    case kEv_GetRoadTypeModifier: c.WriteShort(o, static_cast<SHORT>(s->roadKind)); break;
    case kEv_GetItinDistance: c.WriteDouble(o, s->km); break;
    case kEv_GetItinTime: c.WriteLong(o, s->seconds); break;
    case kEv_GetItinDirection: c.WriteShort(o, static_cast<SHORT>(s->heading)); break;
    case kEv_GetItinBearing: c.WriteDouble(o, facts.StepBearing(step)); break;
    case kEv_GetItinHeadBearing: c.WriteDouble(o, facts.StepHeadBearing(step)); break;
    case kEv_GetItinTailBearing: c.WriteDouble(o, facts.StepTailBearing(step)); break;
    case kEv_GetItinCfcc:
    case kEv_GetItinExitID: c.WriteLong(o, 0); break;
    case kEv_GetItinPlaceID: c.WriteLong(o, facts.PlaceId(s->x, s->y)); break;
    case kEv_GetItinStopIndex: c.WriteLong(o, leg + 1); break;
    case kEv_GetItinTimeFromStart: c.WriteLong(o, s->elapsedSeconds); break;
    case kEv_GetItinDistanceFromStart: c.WriteDouble(o, s->elapsedKm); break;
    case kEv_GetItinMBR: WriteMbr(c, f, facts.StepMbr(step)); break;
    // Geographic outputs go latitude first, so y is written before x; the point case does the
    // same.
    case kEv_GetItinStartGeo:
      c.WriteLong(o, static_cast<LONG>(s->y));
      c.WriteLong(o + 1, static_cast<LONG>(s->x));
      break;
    case kEv_GetPointCount: c.WriteLong(o, static_cast<LONG>(facts.points().size())); break;
    case kEv_GetPointGeoPoint:
      c.WriteLong(o, static_cast<LONG>(p->y));
      c.WriteLong(o + 1, static_cast<LONG>(p->x));
      break;
    case kEv_GetPointText: c.WriteText(o, p->stop ? p->stop->name : std::string()); break;
    case kEv_GetPointNote: c.WriteText(o, p->stop ? p->stop->note : std::string()); break;
    case kEv_GetPointKey: c.WriteLong(o, p->key); break;
    // Reference numbers count from 1 and the event's point index from 0.
    case kEv_GetPointReferenceNumber: c.WriteLong(o, point + 1); break;
    case kEv_GetPointType: c.WriteShort(o, 0); break;
    case kEv_GetPointExitID:
    case kEv_GetPointDepartureTime: c.WriteLong(o, 0); break;
    case kEv_GetPointPlaceID: c.WriteLong(o, facts.PlaceId(p->x, p->y)); break;
    case kEv_GetPointAttribute:
      c.WriteLong(o, pellastor::kPointIsStop | (p->stop && p->stop->stay > 0 ? pellastor::kPointHasStay : 0));
      break;
    case kEv_GetPointDuration: c.WriteLong(o, p->stop ? p->stop->stay : 0); break;
    default: break;
  }
}

}  // namespace host::report
