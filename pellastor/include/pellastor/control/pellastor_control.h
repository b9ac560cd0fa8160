// The route report control: a COM object answering `_DPellastor` by dispatch, firing `_DPellastorEvents`
// through its one connection point, and hosted through the windowed-control contract. Its window holds
// the report dialog (made at WM_CREATE), or in its place the turn view.
//
// Every method that needs the report does nothing before the window exists. The control keeps nothing
// beyond its version; `ControlCookie` goes first in every event.
#pragma once

#include <pellastor/event_firer.h>
#include <pellastor/report/route_report.h>
#include <pellastor/turnview/turn_view.h>

#include <plat/com/connpoint.h>
#include <plat/com/dispatch.h>
#include <plat/com/unknown.h>
#include <plat/com/verbs.h>
#include <plat/win/wrappers.h>
#include <typelibs/host/windowed_control.h>
#include <typelibs/pellastor/pellastor.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace pellastor {

// The OLE status and control flags the control registers and keeps.
inline constexpr DWORD kMiscStatus = 0x20191;
inline constexpr DWORD kControlFlags = 0x28;

class CPellastorCtrl;

inline constexpr UINT IDD_PROPPAGE = 18011;

// The control's property page (template 18011, caption "General"): nothing to set; OK and Cancel close it
// and the control is left as it was. Shown modeless, owned by the container's window; closing hides it
// and asks the control (a message to `closer`) to destroy it once the click has been handled.
class CPellastorPropPageDlg : public CDialog {
 public:
  explicit CPellastorPropPageDlg(HWND closer) : CDialog(IDD_PROPPAGE, nullptr), m_closer(closer) {}
  ~CPellastorPropPageDlg() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  HWND m_closer;
};

// The control's window: messages and keyboard handling go to the control.
class CPellastorWnd : public CWnd {
 public:
  explicit CPellastorWnd(CPellastorCtrl& ctrl) : m_ctrl(ctrl) {}
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  CPellastorCtrl& m_ctrl;
};

class CPellastorCtrl : public plat::ComObjectRoot,
                       public plat::DispatchBase,
                       public plat::ConnectionPointContainerImpl,
                       public IQuorvelFramework_WindowedControl,
                       public IOleVerbs,
                       public ReportControlSite {
 public:
  QV_COM_MAP_BEGIN(CPellastorCtrl)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(pellastor_tlb::DIID__DPellastor, plat::DispatchBase)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControl, IQuorvelFramework_WindowedControl)
  QV_COM_ENTRY(IID_IOleVerbs, IOleVerbs)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = false;

  CPellastorCtrl();
  ~CPellastorCtrl();

  // IDispatch
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) override;

  // IQuorvelFramework_WindowedControl
  HRESULT GetExtent(SIZE* himetric) override;
  HRESULT SetSite(IUnknown* site) override;
  HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* out) override;
  HRESULT SetObjectRects(const RECT* rect) override;
  HRESULT DestroyControlWindow() override;
  HRESULT AppearanceChanged(LONG v5, LONG v6, LONG v7, LONG v8, LONG v9, LONG v10) override;

  // IOleVerbs: the Properties verb shows the property page; no other verb is offered.
  HRESULT DoVerb(LONG verb, const MSG* msg, HWND parent, const RECT* rect) override;

  // ReportControlSite
  CReportEventFirer& Firer() override { return m_firer; }
  std::optional<int16_t> StdCtrlHeight() const override { return m_nStdCtrlHeight; }
  std::optional<int16_t> StdMenuFontSize() const override { return m_nStdMenuFontSize; }
  void ShowTurnView() override;
  void ShowDirectionView() override;
  bool TurnViewExists() const override { return m_bTurnViewShown && m_pTurnView && m_pTurnView->GetSafeHwnd(); }
  void UpdateTurnView(const CRouteLine& route, const GpsPosition& gps, int32_t row) override;

  // The members of `_DPellastor` by name, as the dispatch table calls them.
  void SetColors(LONG nDlg, LONG sDlg, LONG text, LONG n, LONG s, LONG h, LONG d, LONG listBox);
  void SetBackFocus();
  void SetStdCtrlHeight(SHORT h) { m_nStdCtrlHeight = h; }
  void SetStdMenuFontSize(SHORT s) { m_nStdMenuFontSize = s; }
  SHORT ControlCookie() const { return m_firer.ControlCookie(); }
  void SetControlCookie(SHORT cookie);
  bool Modified() const { return m_bModified; }
  // The Properties verb: shows the property page owned by `parent` (the control's window when null), or
  // brings an open one forward. S_OK, or E_FAIL when the page cannot be made.
  HRESULT OnProperties(HWND parent);
  // The open property page (null when none).
  CPellastorPropPageDlg* PropertyPage() const {
    return m_pPropPage && m_pPropPage->GetSafeHwnd() ? m_pPropPage.get() : nullptr;
  }

  CRouteReport* Report() const { return m_pReport.get(); }
  CTurnByTurnDlg* TurnView() const { return m_pTurnView.get(); }
  bool TurnViewShown() const { return m_bTurnViewShown; }
  CWnd& Window() { return m_wnd; }
  const DlgColorSet& Colours() const { return m_colors; }

  // The control window's messages and keys.
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l, bool& handled);
  BOOL PreTranslate(MSG* msg);

 private:
  CReportEventFirer m_firer{this};
  CPellastorWnd m_wnd{*this};
  std::unique_ptr<CRouteReport> m_pReport;
  std::unique_ptr<CTurnByTurnDlg> m_pTurnView;
  std::unique_ptr<CPellastorPropPageDlg> m_pPropPage;
  bool m_bTurnViewShown = false;
  DlgColorSet m_colors;
  int16_t m_nStdCtrlHeight = 21;
  int16_t m_nStdMenuFontSize = 11;
  bool m_bModified = false;
  plat::ComPtr<IQuorvelFramework_WindowedControlSite> m_site;
};

// The property page: registered and creatable, with no fields.
struct IPellastorPropPage : IUnknown {};
class CPellastorPropPage : public plat::ComObjectRoot, public IPellastorPropPage {
 public:
  QV_COM_MAP_BEGIN(CPellastorPropPage)
  QV_COM_ENTRY(IID_IUnknown, IPellastorPropPage)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = false;
};

}  // namespace pellastor
