/*
 * Turns host-side happenings into calls on the sinks advised at eight connection points, one point
 * per sink interface. The firing methods pass a lambda to the matching point's fire(), which hands
 * it the sinks, and whatever fire() returns is dropped. Those that log through record() do so
 * before firing, so their line precedes any that the sinks cause. The two command menu calls
 * report each sink's result through a callback instead.
 */
#include <host/events/host_events.h>
#include <host/framework.h>

#include <plat/com/bstr.h>

#include <algorithm>

namespace host {

namespace {

// The object's identity: its IUnknown (held), null when it answers none.
plat::ComPtr<IUnknown> identity_of(IUnknown* p) {
  // COM answers the same IUnknown pointer for an object whichever interface is asked, so
  // identities can be compared by address.
  plat::ComPtr<IUnknown> u;
  if (p) p->QueryInterface(IID_IUnknown, u.put_void());
  return u;
}

}  // namespace

// A connection point added to the class must also join this list and the one in sink_count.
void HostEvents::FinalRelease() {
  for (plat::ConnectionPoint* p : {&refresh_, &change_, &setting_, &batch_, &option_, &gps_host_, &command_menu_, &route_change_})
    p->UnadviseAll();
}

// Without a framework the line is dropped, but the event still fires.
void HostEvents::record(const std::string& call) {
  if (framework) framework->note(-1, "host events", call, S_OK);
}

// For (10030, 1) the sinks get BeginUpdate(), OnSettingChanged(0, 10030, 0, 1), EndUpdate(). The
// bracket travels through a separate point, so a sink advised only for settings hears the change
// without it.
void HostEvents::fire_setting_change(LONG id, LONG value) {
  record("setting change(" + std::to_string(id) + ", " + std::to_string(value) + ")");
  batch_.fire<IQuorvelFramework_UpdateBatchSink>([](IQuorvelFramework_UpdateBatchSink* s) { return s->BeginUpdate(); });
  setting_.fire<IQuorvelFramework_SettingChangeSink>(
      [&](IQuorvelFramework_SettingChangeSink* s) { return s->OnSettingChanged(0, id, 0, value); });
  batch_.fire<IQuorvelFramework_UpdateBatchSink>([](IQuorvelFramework_UpdateBatchSink* s) { return s->EndUpdate(); });
}

void HostEvents::fire_option_change(LONG code, const char* text) {
  record("option change(" + std::to_string(code) + (text ? ", " + std::string(text) : std::string()) + ")");
  Bstr t(text ? text : "");
  // Null tells the sinks that no text was given, which the string built from "" could not.
  BSTR given = text ? t.get() : nullptr;
  if (text && !given) given = SysAllocStringLen(nullptr, 0);  // an empty text is given, not absent
  batch_.fire<IQuorvelFramework_UpdateBatchSink>([](IQuorvelFramework_UpdateBatchSink* s) { return s->BeginUpdate(); });
  option_.fire<IQuorvelFramework_OptionChangeSink>(
      [&](IQuorvelFramework_OptionChangeSink* s) { return s->OnOptionChanged(0, code, given); });
  batch_.fire<IQuorvelFramework_UpdateBatchSink>([](IQuorvelFramework_UpdateBatchSink* s) { return s->EndUpdate(); });
  // Frees only the separately allocated empty string, since `t` owns its own. With a null `text`
  // this can pass null, which SysFreeString ignores.
  if (given != t.get()) SysFreeString(given);
}

void HostEvents::fire_refresh() {
  record("refresh");
  refresh_.fire<IQuorvelFramework_RefreshSink>([](IQuorvelFramework_RefreshSink* s) { return s->Refresh(); });
}

void HostEvents::fire_data_changed(LONG kind, SHORT volume) {
  record("data changed(" + std::to_string(kind) + ", " + std::to_string(volume) + ")");
  change_.fire<IQuorvelFramework_ChangeNotifySink>(
      [&](IQuorvelFramework_ChangeNotifySink* s) { return s->OnDataChanged(kind, volume, 0); });
}

void HostEvents::fire_add_commands(const std::vector<IUnknown*>& components, const SinkCalled& each) {
  command_menu_.fire<IQuorvelFramework_CommandMenuSink>([&](IQuorvelFramework_CommandMenuSink* s) {
    plat::ComPtr<IUnknown> who = identity_of(s);
    // The match is by address, so `components` must hold identity pointers, not other interfaces
    // of the objects. A skipped sink answers S_OK and is not reported to `each`.
    if (std::find(components.begin(), components.end(), who.get()) == components.end()) return S_OK;
    HRESULT hr = s->AddCommands();
    if (each) each(who.get(), hr);
    return hr;
  });
}

void HostEvents::fire_run_command(SHORT cookie, LONG id, const SinkCalled& each) {
  record("run command(" + std::to_string(cookie) + ", " + std::to_string(id) + ")");
  command_menu_.fire<IQuorvelFramework_CommandMenuSink>([&](IQuorvelFramework_CommandMenuSink* s) {
    HRESULT hr = s->RunCommand(cookie, id, 0, 0);
    // The identity is a temporary released after this statement, so a callback that keeps the
    // pointer must add its own reference.
    if (each) each(identity_of(s).get(), hr);
    return hr;
  });
}

// The parameter `record` hides the member function of that name here.
void HostEvents::fire_gps_progress(LONG cookie, QvProgressRecord* record) {
  gps_host_.fire<IQuorvelFramework_GpsHostSink>(
      [&](IQuorvelFramework_GpsHostSink* s) { return s->OnProgress(cookie, record); });
}

void HostEvents::fire_route_changed(SHORT present, LONG routeId, LONG bits) {
  record("route changed(" + std::to_string(present) + ", " + std::to_string(routeId) + ", " + std::to_string(bits) + ")");
  route_change_.fire<IQuorvelFramework_RouteChangeSink>(
      [&](IQuorvelFramework_RouteChangeSink* s) { return s->OnRouteChanged(present, routeId, bits); });
}

// Shares its point with fire_route_changed, so a sink advised there receives both kinds of call.
void HostEvents::fire_active_route(LONG routeId) {
  record("active route(" + std::to_string(routeId) + ")");
  route_change_.fire<IQuorvelFramework_RouteChangeSink>(
      [&](IQuorvelFramework_RouteChangeSink* s) { return s->OnRouteUpdated(0, routeId); });
}

size_t HostEvents::sink_count(REFIID iid) {
  for (plat::ConnectionPoint* p : {&refresh_, &change_, &setting_, &batch_, &option_, &gps_host_, &command_menu_, &route_change_})
    if (p->iid() == iid) return p->sink_count();
  return 0;
}

}  // namespace host
