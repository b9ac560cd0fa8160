// The host's events component: firing the setting and option changes.
#include <host/events/host_events.h>

namespace host {

void HostEvents::fire_setting(LONG id, LONG value) {
  settings.fire<IQuorvelFramework_SettingChangeSink>(
      [&](IQuorvelFramework_SettingChangeSink* s) { return s->OnSettingChanged(0, id, 0, value); });
}

void HostEvents::fire_option(LONG code, LONG value) {
  options.fire<IQuorvelFramework_OptionChangeSink>(
      [&](IQuorvelFramework_OptionChangeSink* s) { return s->OnOptionChanged(0, code, value); });
}

}  // namespace host
