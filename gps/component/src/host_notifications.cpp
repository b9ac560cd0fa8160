// The host's notifications (IQuorvelFramework_ComponentSink::Notify) and the messages the control sends
// its component (IQuorvel_GPS_Component).
#include <gps/component/gps_system.h>

namespace gps::component {

namespace {

// Notification 11's record.
struct WindowRecord {
  // Read from the data pointer of notification 11, so the field order and widths must match what
  // the host passes.
  LONG kind;
  SHORT cookie;
};

}  // namespace

HRESULT CGpsSystem::Notify(LONG id, void* data) {
  return plat::com_guard([&] {
    switch (id) {
      case 4:
        if (m_state.AutoStart && ReceiverValid()) {
          FireEvent(1);
          AutoPanButtonDown(1);
        }
        if (m_state.AutoRotateSupport && m_state.AutoRotateMap) SetRotate(kGpsId, 1);
        break;
      case 11:
        if (data) {
          const auto* record = static_cast<const WindowRecord*>(data);
          // Records of another kind leave the cookie as it was. KeyCommand later hands it to
          // BringPageUp.
          if (record->kind == 0) m_windowCookie = record->cookie;
        }
        break;
      case 19:
        m_eventSink.AttachToNewSet();
        BindPrimaryView();
        break;
      case 20:
        if (data) m_eventSink.AddWindow(static_cast<IUnknown*>(data));
        break;
      case 21:
        if (data) m_eventSink.RemoveWindow(static_cast<IUnknown*>(data));
        break;
      case 25:
        // Unlike 20 and 21, a null pointer is passed on here, so OnSecondaryViewChanged has to
        // accept one.
        OnSecondaryViewChanged(static_cast<IUnknown*>(data));
        break;
      case 33:
        if (m_state.AutoSplitMapDisplayed) SetSplitMapZoom(m_tracking.splitMapRelativeMag);
        break;
      case 41:
        StopLog(0);
        break;
      default:
        break;
    }
    return S_OK;
  });
}

HRESULT CGpsSystem::GPS_Component_Message(LONG message, VARIANT param1, VARIANT, VARIANT* result) {
  // Initialised before the guard, so that messages without a reply hand back VT_EMPTY.
  if (result) VariantInit(result);
  plat::com_guard([&] {
    switch (message) {
      case 1:
        // The caller borrows the address of a member: it must not free it or use it after this
        // object is gone.
        if (result) {
          result->vt = VT_BYREF;
          result->byref = &m_deviceList;
        }
        break;
      case 2:
        LaunchTavellex();
        break;
      case 3:
        ToggleSplitMap();
        break;
      case 5:
        // VARIANT_TRUE is -1, and other types must convert to exactly -1 as well: a long of 1
        // stops the split map.
        if (param1.vt == VT_BOOL ? param1.boolVal == VARIANT_TRUE : plat::VariantI4(param1) == -1) {
          StartSplitMap();
        } else {
          StopSplitMap();
        }
        break;
      default:
        break;
    }
    return S_OK;
  });
  return S_OK;
}

}  // namespace gps::component
