// The host's events component: an in-process entry of the component list that the components advise
// their event sinks on (each advises its sink sets on every other component), and through which the host
// fires its events. Connection points: RefreshSink, ChangeNotifySink, SettingChangeSink,
// UpdateBatchSink, OptionChangeSink, GpsHostSink (the GPS transfers' progress), CommandMenuSink and
// RouteChangeSink (the host's route list: a route changed, another route became the active one).
//
// Setting and option changes are fired as a host does, between BeginUpdate and EndUpdate, with scope and
// reserved 0. Each firing is recorded in the framework's record (cookie -1, "host events").
#pragma once

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

class Framework;

inline constexpr char kHostEventsProgId[] = "Quorvel.Host.Events";

class HostEvents : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(HostEvents)
  QV_COM_ENTRY(IID_IConnectionPointContainer, IConnectionPointContainer)
  QV_COM_MAP_END()

  void FinalRelease();

  // A host setting changed (10030 unit system, 10040 bearings, 10050 datum, 10060 lat/lon format).
  void fire_setting_change(LONG id, LONG value);
  // An option changed (10070); `text` null: none given.
  void fire_option_change(LONG code, const char* text);
  void fire_refresh();
  // The data changed: kind 0..3, the data volume (negative: none).
  void fire_data_changed(LONG kind, SHORT volume);

  // The command menu, through the CommandMenuSink point in advise order. AddCommands goes to the sinks
  // whose object (its IUnknown identity) is among `components`, so that a join asks only the newcomers;
  // RunCommand(cookie, id, 0, 0) goes to every sink, and the component that owns `cookie` runs it.
  // `each` hears each call: the sink's identity and the result.
  using SinkCalled = std::function<void(IUnknown* identity, HRESULT hr)>;
  void fire_add_commands(const std::vector<IUnknown*>& components, const SinkCalled& each);
  void fire_run_command(SHORT cookie, LONG id, const SinkCalled& each);

  // A pass of the host's progress window: IQuorvelFramework_GpsHostSink slot 3 (cookie, record) to every
  // sink of that point (each answers for its own cookie). Not recorded: it may run on any thread.
  void fire_gps_progress(LONG cookie, QvProgressRecord* record);

  // The route list's changes: IQuorvelFramework_RouteChangeSink slot 3 (present, route id, bits) and slot
  // 4 (0, route id), recorded.
  void fire_route_changed(SHORT present, LONG routeId, LONG bits);
  void fire_active_route(LONG routeId);

  // The sinks advised on the point of `iid` (0 for an IID it has no point for).
  size_t sink_count(REFIID iid);

  Framework* framework = nullptr;  // not counted: the framework's entry holds this object

 private:
  void record(const std::string& call);

  plat::ConnectionPoint refresh_{this, IID_IQuorvelFramework_RefreshSink};
  plat::ConnectionPoint change_{this, IID_IQuorvelFramework_ChangeNotifySink};
  plat::ConnectionPoint setting_{this, IID_IQuorvelFramework_SettingChangeSink};
  plat::ConnectionPoint batch_{this, IID_IQuorvelFramework_UpdateBatchSink};
  plat::ConnectionPoint option_{this, IID_IQuorvelFramework_OptionChangeSink};
  plat::ConnectionPoint gps_host_{this, IID_IQuorvelFramework_GpsHostSink};
  plat::ConnectionPoint command_menu_{this, IID_IQuorvelFramework_CommandMenuSink};
  plat::ConnectionPoint route_change_{this, IID_IQuorvelFramework_RouteChangeSink};
};

}  // namespace host
