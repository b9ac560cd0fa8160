// The members that the search runner, the result handling, the MapTags and the Radar fill. Each takes
// the "nothing to do" path until then: nothing written, an empty or zero answer.
#include <lumera/component/lumera_component.h>

namespace lumera {

// Contract for the Radar: stops both the repeat timer and the 150 ms deferred-update timer, so that no
// tick reaches the component after Disconnect and the host's timer keeps no reference on its sink.
void CLumeraComponent::RadarStopTimers() {}
void CLumeraComponent::RadarStartTimer() {}
void CLumeraComponent::RadarInsertStop(intptr_t) {}

// ---- Host events ----

}  // namespace lumera
