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

plat::ComPtr<IQuorvel_GPS_Control> CGpsSystem::ControlInterface() const {
  plat::ComPtr<IQuorvel_GPS_Control> control;
  if (m_control) m_control->QueryInterface(IID_IQuorvel_GPS_Control, control.put_void());
  return control;
}

void CGpsSystem::SendControlMessage(LONG code) {
  VARIANT empty1{};
  VARIANT empty2{};
  SendControlMessage(code, empty1, empty2);
}

void CGpsSystem::SendControlMessage(LONG code, const VARIANT& param1, const VARIANT& param2) {
  plat::ComPtr<IQuorvel_GPS_Control> control = ControlInterface();
  if (!control) return;
  VARIANT result{};
  control->GPS_Control_Message(code, param1, param2, &result);
  VariantClear(&result);
}

void CGpsSystem::SendControlI4(LONG code, LONG value) {
  VARIANT param1{};
  plat::SetVariantI4(param1, value);
  VARIANT empty{};
  SendControlMessage(code, param1, empty);
}

}  // namespace gps::component
