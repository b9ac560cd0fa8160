// The point layer's callbacks, relayed to the attached control's Average pane as GPS_Control2_Message
// codes (without a control, only the pick state is recorded).
#include <gps/component/gps_system.h>

namespace gps::component {

void CGpsSystem::OnPickStarted() {
  if (!m_control) {
    m_state.PickActivated = 1;
    return;
  }
  SendControl2(1, Control2FlagData(false));
}

void CGpsSystem::OnPickEnded() {
  if (!m_control) {
    m_state.PickActivated = 0;
    return;
  }
  if (m_pointLayer) m_pointLayer->PickModeOff();  // raises nothing when already off
  SendControl2(2, Control2FlagData(false));
  SendControl2(3, nullptr);
}

void CGpsSystem::OnSelectionChanged() {
  if (!m_control) return;
  struct Relaying {
    bool& flag;
    explicit Relaying(bool& f) : flag(f) { flag = true; }
    ~Relaying() { flag = false; }
  } relaying(m_selectionRelay);
  const int32_t selected = m_pointLayer ? m_pointLayer->SelectedCount() : 0;
  if (selected == 1) {
    // The record's address travels in the pointer argument.
    const MapPointRecord* point = m_pointLayer->SelectedPoint(0);
    SendControl2(3, reinterpret_cast<LONG*>(const_cast<MapPointRecord*>(point)));
  } else {
    SendControl2(3, nullptr);
  }
  SendControl2(4, Control2FlagData(selected >= 2));
  SendControl2(7, Control2FlagData(selected >= 1));
  SendControl2(8, Control2FlagData(m_pointLayer && m_pointLayer->ObjectCount() > 0));
  SendControl2(9, Control2FlagData(m_pointLayer && m_pointLayer->AveragedCount() > 0));
}

void CGpsSystem::OnUndoStateChanged(bool flag) { SendControl2(5, Control2FlagData(flag)); }

void CGpsSystem::OnRedoStateChanged(bool flag) { SendControl2(6, Control2FlagData(flag)); }

}  // namespace gps::component
