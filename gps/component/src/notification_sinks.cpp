// What the component does when the host's notification sinks are called: setting and option changes,
// the manual map move, the map context menu, and the host being hidden and shown again.
#include <gps/component/gps_system.h>

#include <plat/sys/clock.h>

#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

#include <strings.h>

namespace gps::component {

namespace {

constexpr LONG kSettingUnitSystem = 10030;
constexpr LONG kSettingBearing = 10040;
constexpr LONG kBearingMagnetic = 10042;
constexpr LONG kSettingDatum = 10050;
constexpr LONG kSettingLatLonFormat = 10060;
constexpr LONG kOptionText = 10070;
// The bound is inclusive: datum 55 is accepted, 56 is ignored.
constexpr LONG kMaxDatum = 55;

// Host unit systems 0-3 to the engine's units: 3 (nautical, heights in feet) is nautical there.
int16_t EngineUnits(LONG system) { return static_cast<int16_t>(system == 3 ? 2 : system); }

}  // namespace

// A value that fails its check leaves the stored setting, the engine and the control as they were,
// and the host still gets S_OK, as it does for an unknown id.
HRESULT CGpsSystem::OnSettingChanged(LONG, LONG id, LONG, LONG value) {
  return plat::com_guard([&] {
    switch (id) {
      case kSettingUnitSystem:
        if (!GeoUnits_ValidSystem(value)) break;
        m_unitSystem = value;
        // A valid system outside 0-3 is still stored and sent to the control, but the engine keeps
        // its former units. Within the range, 1 goes through as 1 and 3 becomes 2.
        if (value >= 0 && value <= 3) m_manager.SetUnits(EngineUnits(value));
        SendControlI4(3, value);
        break;
      case kSettingBearing:
        // The value is stored and forwarded whatever it is; the engine is told only about the two
        // references it has a code for.
        m_bearingReference = value;
        if (value == kBearingTrue) m_manager.SetBearing(0);
        if (value == kBearingMagnetic) m_manager.SetBearing(1);
        SendControlI4(7, value);
        break;
      case kSettingDatum:
        if (value < 0 || value > kMaxDatum) break;
        m_datum = value;
        SendControlI4(4, value);
        break;
      case kSettingLatLonFormat:
        if (!WDLValidLatLonFormat(value)) break;
        m_latLonFormat = value;
        SendControlI4(5, value);
        break;
      default:
        break;
    }
    return S_OK;
  });
}

HRESULT CGpsSystem::OnOptionChanged(LONG, LONG code, BSTR text) {
  if (code != kOptionText) return S_OK;
  return plat::com_guard([&] {
    // The option text is cleared, then replaced by the text given (none: it stays empty).
    m_optionText = Bstr();
    if (text) m_optionText = Bstr(plat::bstr_view(text));
    VARIANT value{};
    value.vt = VT_BSTR;
    // The message carries its own copy of the text, which VariantClear frees after the send.
    // m_optionText keeps its own string.
    value.bstrVal = m_optionText.Copy();
    VARIANT empty{};
    SendControlMessage(6, value, empty);
    VariantClear(&value);
    return S_OK;
  });
}

HRESULT CGpsSystem::ViewChanged(SHORT source, LONG y, LONG x) {
  if (source == m_componentCookie) return S_OK;  // the component's own pan
  return plat::com_guard([&] {
    // Read before the next lines can clear m_autoPanOn, since the choice between suspending and
    // switching off depends on the earlier state.
    const bool wasOn = m_autoPanOn;
    const bool delayed = m_tracking.autoPanDelayTime > 0;
    if (delayed) m_autoPanOn = false;
    if (m_displayPosition && (ReceiverValid() || (m_logFile.IsPlaying() && delayed))) {
      // With a delay set and auto-pan on, a manual move turns it off and stamps the start of the
      // wait. A second move during the wait finds m_autoPanSuspended set and restarts the clock.
      // With AutoDisableGPSPanning set, the other branch runs instead.
      if (!m_state.AutoDisableGPSPanning && (wasOn || m_autoPanSuspended)) {
        m_autoPanSuspended = true;
        m_suspendStartMs = plat::TickNowMs();
      } else {
        FireEvent(0);
        UpdateCommandStates();
      }
    }
    if (m_control) {
      VARIANT p1{};
      VARIANT p2{};
      plat::SetVariantI4(p1, y);
      plat::SetVariantI4(p2, x);
      SendControlMessage(15, p1, p2);
    }
    return S_OK;
  });
}

// Kinds other than 1 are accepted and ignored. For kind 1, a null context, a context without the
// menu interface or a pane other than "Primary" (in any letter case) gives E_FAIL.
HRESULT CGpsSystem::AddItems(LONG kind, IUnknown* context, LONG, LONG, IUnknown* const*) {
  if (kind != 1) return S_OK;
  if (!context) return E_FAIL;
  return plat::com_guard([&] {
    plat::ComPtr<IQuorvelFramework_MenuContext> menu;
    if (FAILED(context->QueryInterface(IID_IQuorvelFramework_MenuContext, menu.put_void())) || !menu) return E_FAIL;
    BSTR name = nullptr;
    menu->GetPaneName(&name);
    const std::string pane = plat::bstr_to_cp1252(name);
    SysFreeString(name);
    if (strcasecmp(pane.c_str(), "Primary") != 0) return E_FAIL;
    LONG tracking = 0;
    IsTracking(kGpsId, &tracking);
    return S_OK;
  });
}

HRESULT CGpsSystem::RunItem(LONG kind, IUnknown*, SHORT cookie, LONG item, LONG, LONG) {
  if (kind != 1 || cookie != m_componentCookie) return S_OK;
  if (item != 1 && item != 2) return E_FAIL;
  return plat::com_guard([&] {
    // Item 1 switches on and item 2 off. Position display, event and auto-pan button get the same
    // flag, so they change together; the control is told last.
    const SHORT flag = item == 1 ? 1 : 0;
    SetDisplayPosition(kGpsId, flag);
    FireEvent(flag);
    AutoPanButtonDown(flag);
    m_contextTrackingMark = item == 1;
    VARIANT on{};
    on.vt = VT_BOOL;
    on.boolVal = item == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT empty{};
    SendControlMessage(18, on, empty);
    return S_OK;
  });
}

HRESULT CGpsSystem::Suspend() {
  // Auto-pan that is waiting out its delay counts as on. This must be read before the two flags
  // are cleared, or Resume would have nothing to restore.
  m_savedAutoPan = m_autoPanOn || m_autoPanSuspended ? 1 : 0;
  m_autoPanSuspended = false;
  m_autoPanOn = false;
  return S_OK;
}

HRESULT CGpsSystem::Resume() {
  if (m_savedAutoPan != 1) return S_OK;
  return plat::com_guard([&] {
    // Auto-pan stays off and comes back after the delay (on the tick).
    m_autoPanSuspended = true;
    // The wait starts afresh here, so time spent hidden doesn't count towards the delay.
    m_suspendStartMs = plat::TickNowMs();
    FireEvent(1);
    return S_OK;
  });
}

}  // namespace gps::component
