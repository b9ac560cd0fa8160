// The members that the search runner, the result handling, the MapTags and the Radar fill. Each takes
// the "nothing to do" path until then: nothing written, an empty or zero answer.
#include <lumera/component/lumera_component.h>

namespace lumera {


// ---- Host events ----

}  // namespace lumera
