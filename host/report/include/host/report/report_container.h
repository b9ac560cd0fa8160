// The host's side of the route report: the container that answers the report's 66 events
// (`_DPellastorEvents`) from the host's route objects. It is advised on the report's event point (the
// control's, or a CReportEventFirer's), checks every event against the event table and the cookie the
// host gave, answers route, leg, itinerary and point events from the route of the event's key, records
// the notifications, and follows a script of rules that fail, ignore, answer or call back into the host.
//
// Values the routes give where the report leaves them to the host (host/report/README.md):
// route type 6 on every leg, point type 0, attribute 0x4 on every stop (0x1 more with a stay), leg keys
// from 1 (leg index + 1), the routing component's road classes as road types and its road kinds as the
// modifiers, place ids the 1-based position of the nearest named place within 2 km, and an off-route
// tolerance of 0.1 km for the GPS track info until the host sets the GPS component's. Distances are
// kilometres and times seconds.
//
// GetCurrentGPSTrackInfo answers the nearest step of the active route; a position is off route when the
// route's shape is not nearer than `offRouteKm` (the GPS component's route-aware pan counts it so).
// Among the steps whose shape lies within 10 m of the nearest, the nearest of those at or after the step
// of the last on-route answer for the same route wins (the earlier on a tie; before any answer the
// earlier step wins a tie), so that a road that passes near itself does not send the position back.
// ForgetTrack() drops that answer (the host does when the route is added, refreshed or removed).
#pragma once

#include <host/route_list.h>
#include <pellastor/event_call.h>

#include <plat/com/dispatch.h>
#include <plat/com/unknown.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host::report {

// A named place of the data folder (the manifest's "point.NAME = X,Y"); its id is its 1-based position.
struct Place {
  std::string name;
  uint32_t x = 0, y = 0;
};
// The places of a manifest in its order; none when the file cannot be read.
std::vector<Place> LoadManifestPlaces(const std::string& manifest);

enum class RuleAction {
  Fail,      // the success flag 0, the outputs untouched
  Ignore,    // nothing written, the flag neither
  Answer,    // `answer` writes the outputs instead of the route
  CallBack,  // `callback` runs inside the event (a host action), then the event is answered as usual
};

// A rule of the failure script. `route` matches the route key, `a` and `b` the one or two indexes or
// keys after it (leg key and entry index, leg index, point index); none matches any.
struct ReportRule {
  DISPID id = 0;
  std::optional<LONG> route, a, b;
  RuleAction action = RuleAction::Fail;
  bool once = false;
  std::function<void(const pellastor::EventCall&)> answer;
  std::function<void()> callback;
};

// One event as the container received it: the arguments before the outputs, then the outputs as it
// left them (texts quoted).
struct ReportLogEntry {
  DISPID id = 0;
  std::string name;
  std::vector<LONG> inputs;  // in call order after the cookie (short and long arguments)
  std::string outputs;
  std::optional<SHORT> flag;  // the success flag as left, for events that have one
};

class ReportContainer : public plat::ComObjectRoot, public plat::DispatchBase {
 public:
  QV_COM_MAP_BEGIN(ReportContainer)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(pellastor_tlb::DIID__DPellastorEvents, plat::DispatchBase)
  QV_COM_MAP_END()

  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) override;

  // The host's routes by key (any 32-bit key; the route's own id is not looked at).
  std::map<LONG, Route> routes;
  std::vector<Place> places;
  // The cookie the host gave the control; an event with another one is logged in `errors`.
  SHORT cookie = 0;
  std::vector<ReportRule> rules;
  // Called with every notification event (SetMapCenter, ShowRoute, ExitFocus, ...) as it is recorded.
  std::function<void(const pellastor::EventCall&)> observer;

  // The GPS: the active route and the position (packed), the tolerance of the track info and the
  // declination AdjustBearing takes off.
  LONG activeRoute = 0;
  std::optional<std::pair<uint32_t, uint32_t>> position;
  double offRouteKm = 0.1;
  double declination = 0.0;
  // The step (index among the route's steps) of the last on-route track info answer, with its route.
  struct TrackAnswer {
    LONG route = 0;
    int32_t step = -1;
  };
  std::optional<TrackAnswer> lastTrack;
  void ForgetTrack() { lastTrack.reset(); }

  // How many events of the report are running now (an event answered from inside another one counts
  // twice); the host makes no call into the report while it is not 0.
  int eventDepth() const { return depth_; }
  // Called each time the last running event has returned.
  std::function<void()> eventsDone;

  std::vector<ReportLogEntry> log;          // every event received, in order
  std::array<int32_t, 67> counts{};         // per dispid
  std::vector<std::string> notifications;   // SetMapCenter(...), ShowRoute(...), ...
  std::vector<std::string> errors;          // a wrong cookie
  std::vector<HRESULT> refusals;            // what Invoke refused

  // The last event whose success flag was left 0, as "GetItinName (leg key 2, entry 2)"; empty if none.
  std::string LastFailure() const;

 private:
  void Answer(const pellastor::EventCall& call);
  void Notify(const pellastor::EventCall& call);
  int depth_ = 0;
};

}  // namespace host::report
