// The host's events: unit, bearing and format changes gathered into update batches, refreshes, the
// value choice, map moves, data-volume changes and the host's find requests.
//
// Setting and option changes only mark what is pending; EndUpdate applies it in the order texts (the
// host re-formats every stored result set), MapTags, panes (LCTL_REFRESH_PANE with flag 1). An event
// outside a batch waits for the next EndUpdate.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>
#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

#include <cstring>

namespace lumera {

namespace {

constexpr LONG kSettingUnitSystem = 10030;
constexpr LONG kSettingBearings = 10040;
constexpr LONG kSettingFormat = 10050;
constexpr LONG kSettingLatLonFormat = 10060;
constexpr LONG kOptionFormat = 10070;
constexpr LONG kTrueBearings = 10041;

plat::ComPtr<IQuorvel_Lumera_Control> LumeraControl(IUnknown* control) {
  plat::ComPtr<IQuorvel_Lumera_Control> c;
  if (control) control->QueryInterface(IID_IQuorvel_Lumera_Control, c.put_void());
  return c;
}

}  // namespace

void CLumeraComponent::RefreshPanes(int32_t flag) {
  plat::ComPtr<IQuorvel_Lumera_Control> c = LumeraControl(m_control);
  if (!c) return;
  VARIANT a, b, result;
  VariantInit(&a);
  VariantInit(&b);
  VariantInit(&result);
  plat::SetVariantI4(a, flag);
  c->Message(LCTL_REFRESH_PANE, a, b, &result);
  VariantClear(&result);
}

HRESULT CLumeraComponent::OnSettingChanged(LONG, LONG id, LONG, LONG value) {
  return plat::com_guard([&] {
    ControlState& s = m_state;
    switch (id) {
      case kSettingUnitSystem:
        if (!GeoUnits_ValidSystem(value) || value == s.m_current_system) break;
        s.m_current_system = value;
        m_radarDistanceUnit = static_cast<int32_t>(GeoUnits_DefUnitFromSys(value));
        m_textsPending = m_panesPending = true;
        break;
      case kSettingBearings: {
        const int32_t trueBearings = value == kTrueBearings ? 1 : 0;
        if (trueBearings == s.m_bTrueBearings) break;
        s.m_bTrueBearings = trueBearings;
        m_textsPending = m_panesPending = true;
        break;
      }
      case kSettingFormat:
        m_textsPending = m_panesPending = m_mapTagsPending = true;
        break;
      case kSettingLatLonFormat:
        if (!WDLValidLatLonFormat(value)) break;
        s.m_current_llf = value;
        m_textsPending = m_panesPending = m_mapTagsPending = true;
        break;
      default: break;
    }
    return S_OK;
  });
}

HRESULT CLumeraComponent::OnOptionChanged(LONG, LONG code, BSTR) {
  return plat::com_guard([&] {
    if (code == kOptionFormat) m_textsPending = m_panesPending = m_mapTagsPending = true;
    return S_OK;
  });
}

HRESULT CLumeraComponent::BeginUpdate() {
  m_textsPending = m_panesPending = m_mapTagsPending = false;
  return S_OK;
}

HRESULT CLumeraComponent::EndUpdate() {
  return plat::com_guard([&] {
    if (m_textsPending) {
      if (auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9)) {
        for (ResultCacheSide* side : {&m_cacheQS, &m_cacheAdv})
          for (auto& [key, set] : side->sets)
            if (set) results->ReformatResults(set);
      }
    }
    if (m_mapTagsPending) ReformatMapTags();
    if (m_panesPending) RefreshPanes(1);
    m_textsPending = m_panesPending = m_mapTagsPending = false;
    return S_OK;
  });
}

HRESULT CLumeraComponent::Refresh() {
  return plat::com_guard([&] {
    RefreshPanes(0);
    return S_OK;
  });
}

HRESULT CLumeraComponent::ChooseValue(LONG kind, void* record) {
  if (!record) return E_POINTER;
  if (kind != 1) return S_OK;
  QvValueChoice choice;
  std::memcpy(&choice, record, sizeof choice);
  choice.answer = m_settings.allowMaximize != 0 ? choice.first : choice.second;
  std::memcpy(record, &choice, sizeof choice);
  return S_OK;
}

HRESULT CLumeraComponent::ViewChanged(SHORT, LONG, LONG) {
  return plat::com_guard([&] {
    if (m_state.SelectedSubtab != kLumeraTabRadar) ClearSelectionHighlights();
    return S_OK;
  });
}

// Data volumes: kinds 0 and 3 take the data away, 1 brings it back, 2 does both. Every cached result
// set goes with the old data (a set kept under an option record's address would otherwise show under
// a new option record at the same address), and before the defaults are reloaded the control's state
// and the search history are saved, so that nothing the user typed since the last save is lost.
HRESULT CLumeraComponent::OnDataChanged(LONG kind, SHORT volume, LONG) {
  return plat::com_guard([&] {
    if (volume < 0) return S_OK;
    if (m_state.m_bForceVolumeChangeUpdate == 0) {
      auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
      SHORT concerns = 0;
      if (!results || FAILED(results->ConcernsVolume(volume, &concerns)) || concerns == 0) return S_OK;
    }
    if (kind < 0 || kind > 3) return S_OK;
    if (kind == 0 || kind == 2 || kind == 3) {
      ClearCurrentResults(true);
      m_state.m_bDisableAll = 1;
      RefreshPanes(1);
    }
    if (kind == 1 || kind == 2) {
      m_state.m_bDisableAll = 0;
      if (plat::ComPtr<IQuorvel_Lumera_Control> c = LumeraControl(m_control)) c->GetState(&m_state, VARIANT_FALSE);
      SaveSavedSettings(true);
      ClearCurrentResults(true);
      LoadAppDefaults();
      m_state.m_bDisableAll = 0;
      ApplyDataSetChange(!m_productCode.empty());
      RefreshPanes(1);
    }
    return S_OK;
  });
}

// A find request (kind 2): the control searches the text with the option (0 QuickSearch) and answers
// the packed rectangle of the results into the requester's block (a VT_I4 holding the address of four
// 32-bit values); flag 0x1 zooms the map to that rectangle.
HRESULT CLumeraComponent::FindText(LONG, LONG kind, VARIANT text, VARIANT option, LONG flags, VARIANT* answer) {
  if (kind != 2) return E_INVALIDARG;
  return plat::com_guard([&] {
    if (m_framework) {
      plat::ComPtr<IQuorvelFramework_WindowManager> windows;
      if (SUCCEEDED(m_framework->QueryInterface(IID_IQuorvelFramework_WindowManager, windows.put_void())) && windows)
        windows->BringPageUp(m_windowCookie);
    }
    plat::ComPtr<IQuorvel_Lumera_Control> c = LumeraControl(m_control);
    if (!c) return S_OK;
    uint32_t block[4] = {0, 0, 0, 0};
    VARIANT t, o, r;
    VariantInit(&t);
    VariantInit(&o);
    VariantInit(&r);
    plat::SetVariantBstr(t, text.vt == VT_BSTR ? SysAllocString(text.bstrVal) : nullptr);
    plat::SetVariantI4(o, plat::VariantI4(option));
    plat::SetVariantPtr(r, block);
    c->Message(LCTL_SEARCH_TEXT, t, o, &r);
    VariantClear(&t);
    VariantClear(&r);
    if (answer && answer->vt == VT_I4) {
      if (auto* out = reinterpret_cast<uint32_t*>(plat::VariantPtr(*answer))) std::memcpy(out, block, sizeof block);
    }
    const LumeraRect rect{block[0], block[1], block[2], block[3]};
    const bool inWorld = rect.x1 >= kWorldMinX && rect.x2 <= kWorldMaxX && rect.y1 >= kNorthPoleY &&
                         rect.y2 <= kSouthPoleY && rect.x1 <= rect.x2 && rect.y1 <= rect.y2;
    if ((flags & 0x1) && inWorld) ZoomToRect(rect, 0, 0, 31);
    return S_OK;
  });
}

}  // namespace lumera
