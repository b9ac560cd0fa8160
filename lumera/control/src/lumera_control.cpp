// CLumeraControl: life, the control interface and the window messages.
#include <lumera/control/lumera_control.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>
#include <toolkit/appearance.h>
#include <toolkit/host_binding.h>
#include <typelibs/host/framework.h>

#include "control_guard.h"

namespace lumera {

namespace {
// The factory new controls take their panes from; tests swap it before they make a control. A plain
// static, not thread_local: the deliverable is loaded and unloaded at run time, and a thread_local with a
// destructor pins it and leaves the leak checker's thread scan on freed TLS.
FindPaneFactory& CurrentFactory() {
  static FindPaneFactory factory;
  return factory;
}

void ClearResult(VARIANT* result) {
  if (result) VariantClear(result);
}
}  // namespace

// An empty factory is stored as it is; FinalConstruct is where it turns into MakeFindPanes.
FindPaneFactory SetFindPaneFactory(FindPaneFactory factory) { return std::exchange(CurrentFactory(), std::move(factory)); }

// VARIANT_TRUE comes out as -1, so a caller that wants a flag must compare with 0, not with 1.
int32_t IntParam(const VARIANT& v) {
  if (v.vt == VT_I4) return plat::VariantI4(v);
  if (v.vt == VT_BOOL) return v.boolVal;
  return 0;
}

CString TextParam(const VARIANT& v) {
  const BSTR text = plat::VariantBstr(v);
  return text ? CString(plat::bstr_to_cp1252(text).c_str()) : CString();
}

// A plain range test, which holds only while the four tab ids stay consecutive.
bool IsTab(int32_t id) { return id >= kLumeraTabQuickSearch && id <= kLumeraTabRadar; }

// The factory is copied here, so a SetFindPaneFactory call between construction and FinalConstruct
// does not reach this control.
CLumeraControl::CLumeraControl() : CCompositeControlImpl(kFindControlDialog), factory_(CurrentFactory()) {}

CLumeraControl::~CLumeraControl() = default;

HRESULT CLumeraControl::FinalConstruct() {
  RegisterFindControlResources();
  framework_.reset();
  component_.reset();
  component_face_.reset();
  state_ = nullptr;
  maptag_busy_ = 0;
  // Stays 1 until the first Message call reaches its end, so code running inside that call still
  // sees first_message() as true.
  first_message_ = 1;
  // The rich-edit library needs no initialisation here. The panes: QuickSearch, Advanced, Results, Radar.
  panes_ = factory_ ? factory_(*this) : MakeFindPanes(*this);
  return S_OK;
}

void CLumeraControl::FinalRelease() { DestroyPanes(); }

void CLumeraControl::DestroyPanes() {
  // Cleared before anything else, so whatever runs during the teardown finds no state to read or
  // write. The highlight command follows while the panes still exist.
  state_ = nullptr;
  SendComponentMessage(LCMD_CLEAR_HIGHLIGHTS);
  auto destroy = [](auto& pane) {
    if (!pane) return;
    // The window goes before the object behind it is freed. A pane that was left out or is already
    // destroyed is skipped, so a second call finds nothing to destroy.
    if (IsWindow(pane->Window())) pane->Dialog().DestroyWindow();
    pane.reset();
  };
  destroy(panes_.quick);
  destroy(panes_.advanced);
  destroy(panes_.results);
  destroy(panes_.radar);
}

FindPane* CLumeraControl::PaneOfTab(int32_t tab) const {
  switch (tab) {
    case kLumeraTabQuickSearch:
      return panes_.quick.get();
    case kLumeraTabAdvanced:
      return panes_.advanced.get();
    case kLumeraTabResults:
      return panes_.results.get();
    case kLumeraTabRadar:
      return panes_.radar.get();
    default:
      return nullptr;
  }
}

// Asks the pane for its window on each call and tests the handle, because a tab switch may have
// destroyed the window since the last one.
HWND CLumeraControl::CurrentPaneWindow() const {
  FindPane* pane = PaneOfTab(current_tab_);
  if (!pane) return HWND{};
  const HWND window = pane->Window();
  return window && IsWindow(window) ? window : HWND{};
}

// ---- IQuorvel_Lumera_Control ----

HRESULT CLumeraControl::Message(LONG code, VARIANT p1, VARIANT p2, VARIANT* result) {
  // Keeps the control alive to the end of the call: first_message_ is written after the switch,
  // even if the last outside reference was released while a case pumped messages.
  Guard guard(*this);
  HRESULT hr = S_OK;
  switch (code) {
    case LCTL_FOCUS_FIRST:
      ClearResult(result);
      FocusFirst();
      break;
    case LCTL_FOCUS_LAST:
      ClearResult(result);
      FocusLast();
      break;
    case LCTL_REFRESH_PANE:
      ClearResult(result);
      RefreshCurrentPane(IntParam(p1) != 0);
      break;
    case LCTL_SEARCH_TEXT:
      hr = SearchText(p1, p2, result);
      break;
    case LCTL_SELECT_ALL:
      // A nonzero p1 addresses the Results pane and zero the QuickSearch pane. Nothing happens
      // unless that pane's tab is current, and result is left as the caller passed it.
      if (IntParam(p1) != 0) {
        if (current_tab_ == kLumeraTabResults && panes_.results) panes_.results->SelectAllResults();
      } else if (current_tab_ == kLumeraTabQuickSearch && panes_.quick) {
        panes_.quick->SelectAllResults();
      }
      break;
    case LCTL_ROUTE_CHANGED:
      if (state_ && current_tab_ == kLumeraTabRadar && panes_.radar) panes_.radar->UpdateControls();
      break;
    case LCTL_RADAR_RUN:
      SelectSubtab(kLumeraTabRadar);
      // The tab switch can pump messages, so the pane is looked up and called only after the guard
      // confirms that state, component and window are still the same.
      if (!guard.lost() && panes_.radar) panes_.radar->RunSearch();
      break;
    case LCTL_RADAR_BEGIN: {
      const int32_t total = IntParam(p1);
      SelectSubtab(kLumeraTabRadar);
      if (!guard.lost() && panes_.radar) panes_.radar->BeginSearch(total);
      break;
    }
    case LCTL_RADAR_CLEAR:
      SelectSubtab(kLumeraTabRadar);
      if (!guard.lost() && panes_.radar) panes_.radar->ClearSearch();
      break;
    case LCTL_RADAR_ADD_ITEM: {
      // Both parameters are taken out before the tab switch, so nothing has to be read from the
      // VARIANTs after messages were pumped.
      const CString text = TextParam(p1);
      const int32_t count = IntParam(p2);
      SelectSubtab(kLumeraTabRadar);
      int interrupted = 0;
      if (guard.lost())
        interrupted = 1;  // the control went away meanwhile: the search should stop
      else if (panes_.radar)
        panes_.radar->AddFoundItem(text, count, &interrupted);
      if (result) {
        VariantClear(result);
        // The answer is the reverse of interrupted: 1 means go on, 0 means stop. A control that
        // was lost meanwhile sets interrupted to 1 and so answers 0.
        plat::SetVariantI4(*result, interrupted ? 0 : 1);
      }
      break;
    }
    case LCTL_RADAR_FINISHED:
      // Unlike the other radar commands, this one does not switch tabs, so a search can end while
      // the user is looking at another pane.
      if (panes_.radar) panes_.radar->FinishSearch();
      break;
    default:
      ClearResult(result);
      hr = E_INVALIDARG;
      break;
  }
  first_message_ = 0;
  return hr;
}

HRESULT CLumeraControl::Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie,
                                SHORT windowCookie) {
  Guard guard(*this);
  framework_ = framework;
  component_ = component;
  // Emptied before the query, so a new component that lacks the message interface leaves a null
  // pointer and not the previous component's.
  component_face_.reset();
  if (component) component->QueryInterface(IID_IQuorvel_Lumera_Component, component_face_.put_void());
  component_cookie_ = componentCookie;
  window_cookie_ = windowCookie;
  IUnknown* found = nullptr;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, componentCookie, framework, &found);
  if (found) {
    auto* service = static_cast<IQuorvelFramework_Appearance*>(found);
    for (LONG id = 1; id <= 10; ++id) {
      // Starts from the present value, and the result is stored only on success, so a setting the
      // service cannot supply keeps what it had. Ids 1 to 10 serve directly as indexes; entry 0 is
      // not touched.
      LONG value = appearance_.values[static_cast<size_t>(id)];
      if (SUCCEEDED(service->GetValue(id, &value))) appearance_.values[static_cast<size_t>(id)] = value;
    }
    // Gives back the reference held through found; the values were copied out, so the service is
    // not needed afterwards.
    service->Release();
    if (appearance_.values[1] != 0 && InPlaceActive()) toolkit::SetFontOfDirectChildren(m_hWnd, appearance_.font());
  }
  if (framework) {
    FindPane* panes[] = {panes_.quick.get(), panes_.advanced.get(), panes_.results.get(), panes_.radar.get()};
    for (FindPane* pane : panes)
      if (pane) pane->Dialog().Connect(framework);
  }
  return S_OK;
}

HRESULT CLumeraControl::SetState(ControlState* state) {
  if (!state) return E_POINTER;
  Guard guard(*this);
  // Must come before SelectSubtab, which reads and writes the state. The pointer is kept, so the
  // record has to stay valid after this call returns.
  state_ = state;
  SelectSubtab(IsTab(state->SelectedSubtab) ? state->SelectedSubtab : kLumeraTabQuickSearch);
  return S_OK;
}

HRESULT CLumeraControl::GetState(ControlState* state, VARIANT_BOOL disconnecting) {
  if (!state) return E_POINTER;
  Guard guard(*this);
  // Only the tab number goes into the record passed in; the panes are told to save but are not
  // handed that record.
  state->SelectedSubtab = current_tab_;
  if (panes_.quick) panes_.quick->SaveState(disconnecting != 0);
  if (panes_.advanced) panes_.advanced->SaveState();
  if (panes_.results) panes_.results->SaveState(disconnecting != 0);
  if (panes_.radar) panes_.radar->SaveState();
  return S_OK;
}

// state_ and the panes stay in place. A Guard taken while a component was connected reports lost()
// from here on, which stops the steps still waiting in an outer call.
HRESULT CLumeraControl::Disconnect() {
  framework_.reset();
  component_.reset();
  component_face_.reset();
  return S_OK;
}

// ---- Window ----

BOOL CLumeraControl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                          DWORD map_id) {
  // The base class goes first, and a message it handles never reaches the cases below. They serve
  // only message map 0.
  if (CCompositeControlImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id)) return TRUE;
  if (map_id != 0) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemTextA(m_hWnd, kLumeraTabQuickSearch, LumeraControlString(kStrQuickSearchTab).c_str());
      // With -1, PaneOfTab answers null, so no pane counts as current until a tab is selected.
      current_tab_ = -1;
      EnableTabButtons();
      result = FALSE;
      return FALSE;
    case WM_SIZE: {
      // WM_SIZE packs the width in the low word and the height in the high word: 0x00C80140 gives
      // 320 by 200.
      RECT client{0, 0, static_cast<LONG>(LOWORD(l)), static_cast<LONG>(HIWORD(l))};
      LayoutPane(client);
      result = 0;
      return TRUE;
    }
    case WM_COMMAND: {
      const int32_t id = LOWORD(w);
      // Other notifications of the tab buttons, and clicks on other controls, are reported as not
      // handled.
      if (HIWORD(w) == BN_CLICKED && IsTab(id)) {
        SelectSubtab(id);
        result = 0;
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace lumera
