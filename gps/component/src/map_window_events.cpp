// What the object does when one of the host's map windows reports a view change.
#include <gps/component/gps_system.h>

namespace gps::component {

void CGpsSystem::OnMapWindowEvent(IUnknown*, LONG, BYTE* flags) {
  if (m_state.AutoSplitMapDisplayed && flags && (*flags & kGpsEventMagnificationChanged)) {
    SetSplitMapZoom(m_tracking.splitMapRelativeMag);
  }
}

}  // namespace gps::component
