// The host's events component: a component in the host's component list (never connected) whose
// connection points carry the host's own setting and option changes to every component that advises
// there (IQuorvelFramework_SettingChangeSink, IQuorvelFramework_OptionChangeSink). The host fires them
// when a user changes a setting (Host::change_setting, Host::change_option); a sink's result changes
// nothing, and a sink that fails does not stop the others.
#pragma once

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

namespace host {

// The ProgID under which the host lists its events component.
inline constexpr const char* kHostEventsProgId = "Quorvel.TB2003.HostEvents.1";

class HostEvents : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(HostEvents)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  // OnSettingChanged(0, id, 0, value) to every advised sink.
  void fire_setting(LONG id, LONG value);
  // OnOptionChanged(0, code, value) to every advised sink.
  void fire_option(LONG code, LONG value);
  size_t advised() const { return settings.sink_count() + options.sink_count(); }

  plat::ConnectionPoint settings{this, IID_IQuorvelFramework_SettingChangeSink};
  plat::ConnectionPoint options{this, IID_IQuorvelFramework_OptionChangeSink};
};

}  // namespace host
