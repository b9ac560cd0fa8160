// The messages the object sends to its attached control: GPS_Control_Message with empty parameters and
// GPS_Control2_Message to the Average pane. Without a control, or when the control does not answer the
// interface, nothing is sent.
#include <gps/component/gps_system.h>

namespace gps::component {

void CGpsSystem::SendControl2(LONG code, LONG* data) {
  if (!m_control) return;
  plat::ComPtr<IQuorvel_GPS_Control2> control;
  if (FAILED(m_control->QueryInterface(IID_IQuorvel_GPS_Control2, control.put_void())) || !control) return;
  control->GPS_Control2_Message(code, data);
}

void CGpsSystem::SendControlMessage(LONG code) {
  if (!m_control) return;
  plat::ComPtr<IQuorvel_GPS_Control> control;
  if (FAILED(m_control->QueryInterface(IID_IQuorvel_GPS_Control, control.put_void())) || !control) return;
  VARIANT empty1{};
  VARIANT empty2{};
  control->GPS_Control_Message(code, empty1, empty2, nullptr);
}

}  // namespace gps::component
