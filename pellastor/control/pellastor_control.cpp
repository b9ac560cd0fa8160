// The route report control: dispatch, hosting, the window's messages and the keyboard.
#include <pellastor/control/pellastor_control.h>

#include <pellastor/report_dialogs.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/res/resources.h>
#include <plat/sys/debug_output.h>
#include <plat/sys/module.h>
#include <toolkit/control_containment.h>

#include <algorithm>

namespace pellastor {

namespace {

// Runs the route report control: calls arrive through Invoke and are matched against kTable, and
// most entries go on to the report. The report is made in WM_CREATE and dropped in WM_DESTROY, so
// it lives no longer than the control's window. The turn view shares the client area with it, and
// m_bTurnViewShown tells sizing, focus and key handling which of the two is in front. Views and
// pages that may be closing inside their own handlers are dropped later, by a message posted to
// the control's window. Colours are kept in m_colors, so those set before the window exists still
// reach the report.
constexpr const char* kWindowClass = "QuorvelPellastorControl";
constexpr UINT WMX_DROPTURNVIEW = WM_APP + 0x41;  // a hidden turn view goes
constexpr UINT WMX_DROPPROPPAGE = WM_APP + 0x42;  // a closed property page goes
// {ECB9CD49-FD7D-49EF-9BF3-F81E84F4E08B}
constexpr CLSID kRichStaticClsid = {0xECB9CD49, 0xFD7D, 0x49EF, {0x9B, 0xF3, 0xF8, 0x1E, 0x84, 0xF4, 0xE0, 0x8B}};

// A class that is already registered counts as success, so a second control in the same process
// does not fail on the duplicate name.
bool EnsureWindowClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(nullptr, kWindowClass, &wc)) return true;
  // The structure is cleared again so that nothing left by the lookup gets into the registration.
  wc = WNDCLASSEXA{};
  wc.cbSize = sizeof wc;
  // The class has no behaviour of its own; the control's messages are handled in
  // CPellastorWnd::WindowProc.
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kWindowClass;
  return RegisterClassExA(&wc) != 0;
}

CPellastorCtrl* Self(void* self) { return static_cast<CPellastorCtrl*>(self); }
// The index follows the entry's type list: member 17 is declared {VT_I4, VT_I2}, so it reads I4(a,
// 0) and then I2(a, 1).
SHORT I2(VARIANT* const* a, int i) { return plat::VariantI2(*a[i]); }
LONG I4(VARIANT* const* a, int i) { return plat::VariantI4(*a[i]); }
// The string is a temporary. A c_str() taken from it in the table stays valid until the report
// call returns, and no longer.
std::string Text(VARIANT* const* a, int i) { return plat::bstr_to_cp1252(plat::VariantBstr(*a[i])); }

// Calls a report operation when the report exists.
template <typename F>
HRESULT WithReport(void* self, F f) {
  // Without a report the call is dropped and still answers S_OK. Its value is not stored for a
  // report made later.
  if (CRouteReport* r = Self(self)->Report()) f(*r);
  return S_OK;
}

// The body sees the report as r and the arguments as a; the void cast quiets the entries that take
// no arguments.
#define REPORT_OP(body) [](void* self, VARIANT* const* a, VARIANT*) -> HRESULT { \
  (void)a;                                                                        \
  return WithReport(self, [&](CRouteReport& r) { body; });                        \
}

// A member may have several entries: id 1 is listed twice and told apart by its get and put flags.
// The argument types must agree with the readers used in the handler.
const plat::DispatchMember kTable[] = {
    {1, DISPATCH_PROPERTYGET, {},
     [](void* self, VARIANT* const*, VARIANT* result) -> HRESULT {
       if (result) plat::SetVariantI2(*result, Self(self)->ControlCookie());
       return S_OK;
     },
     true},
    {1, DISPATCH_PROPERTYPUT, {VT_I2},
     [](void* self, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(self)->SetControlCookie(I2(a, 0));
       return S_OK;
     },
     true},
    {2, DISPATCH_METHOD, {VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4},
     [](void* self, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(self)->SetColors(I4(a, 0), I4(a, 1), I4(a, 2), I4(a, 3), I4(a, 4), I4(a, 5), I4(a, 6), I4(a, 7));
       return S_OK;
     },
     true},
    {3, DISPATCH_METHOD, {}, REPORT_OP(r.InitializeWindow()), true},
    {4, DISPATCH_METHOD, {VT_BSTR}, REPORT_OP(r.SetRegPath(Text(a, 0).c_str())), true},
    {5, DISPATCH_METHOD, {VT_I4}, REPORT_OP(r.AddRoute(I4(a, 0))), true},
    {6, DISPATCH_METHOD, {VT_I4}, REPORT_OP(r.RemoveRoute(I4(a, 0))), true},
    {7, DISPATCH_METHOD, {}, REPORT_OP(r.RefreshAllRoutes()), true},
    {8, DISPATCH_METHOD, {VT_I4}, REPORT_OP(r.RefreshRoute(I4(a, 0))), true},
    {9, DISPATCH_METHOD, {VT_I2}, REPORT_OP(r.SetUnitSystem(I2(a, 0))), true},
    {10, DISPATCH_METHOD, {VT_I2}, REPORT_OP(r.SetDatum(I2(a, 0))), true},
    {11, DISPATCH_METHOD, {VT_I2}, REPORT_OP(r.SetLatLonFormat(I2(a, 0))), true},
    {12, DISPATCH_METHOD, {VT_I2}, REPORT_OP(r.SetBearingType(I2(a, 0))), true},
    {13, DISPATCH_METHOD, {VT_I4}, REPORT_OP(r.SetActiveRoute(I4(a, 0))), true},
    {14, DISPATCH_METHOD, {VT_I2}, REPORT_OP(r.SetGPSTrackingStatus(I2(a, 0) != 0)), true},
    {15, DISPATCH_METHOD, {}, REPORT_OP(r.GPSTrackingUpdate()), true},
    {16, DISPATCH_METHOD, {VT_I4}, REPORT_OP(r.UpdateRouteName(I4(a, 0))), true},
    {17, DISPATCH_METHOD, {VT_I4, VT_I2}, REPORT_OP(r.SetRouteCheck(I4(a, 0), I2(a, 1) != 0)), true},
    {18, DISPATCH_METHOD, {static_cast<VARTYPE>(VT_BYREF | VT_I2)},
     [](void* self, VARIANT* const* a, VARIANT*) -> HRESULT {
       // The pointer is checked before the report is looked for. Without a report the caller's
       // variable keeps its old value and the answer is still S_OK. True is written as -1, the
       // VARIANT_BOOL form.
       if (!a[0]->piVal) return E_POINTER;
       if (CRouteReport* r = Self(self)->Report()) *a[0]->piVal = r->GetGPSTrackingStatus() ? -1 : 0;
       return S_OK;
     },
     true},
    {19, DISPATCH_METHOD, {},
     [](void* self, VARIANT* const*, VARIANT*) -> HRESULT {
       Self(self)->SetBackFocus();
       return S_OK;
     },
     true},
    {20, DISPATCH_METHOD, {}, REPORT_OP(r.Disconnect()), true},
    {21, DISPATCH_METHOD, {VT_I2}, REPORT_OP(r.SetGPSStatus(I2(a, 0) != 0)), true},
    {22, DISPATCH_METHOD, {VT_BSTR}, REPORT_OP(r.SetStatePlaneZone(Text(a, 0).c_str())), true},
    {23, DISPATCH_METHOD, {VT_I2}, REPORT_OP(r.SetPackageType(I2(a, 0))), true},
    {24, DISPATCH_METHOD, {VT_I4}, REPORT_OP(r.SetProduct(I4(a, 0))), true},
    {25, DISPATCH_METHOD, {VT_I2},
     [](void* self, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(self)->SetStdCtrlHeight(I2(a, 0));
       return S_OK;
     },
     true},
    {26, DISPATCH_METHOD, {VT_I2},
     [](void* self, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(self)->SetStdMenuFontSize(I2(a, 0));
       return S_OK;
     },
     true},
    {27, DISPATCH_METHOD, {},
     [](void* self, VARIANT* const*, VARIANT*) -> HRESULT {
       Self(self)->ShowDirectionView();
       return S_OK;
     },
     true},
    {28, DISPATCH_METHOD, {},
     [](void* self, VARIANT* const*, VARIANT*) -> HRESULT {
       Self(self)->ShowTurnView();
       return S_OK;
     },
     true},
};

#undef REPORT_OP

}  // namespace

CPellastorCtrl::CPellastorCtrl() {
  m_colors.SetDialogDefaults();
  // Done in the constructor, so it comes before this control creates the report dialog or the turn
  // view.
  toolkit::EnableControlContainment(kRichStaticClsid);
}

CPellastorCtrl::~CPellastorCtrl() {
  // Destroying the window runs the WM_DESTROY case while all members still exist. The resets below
  // cover what is left when there was no window.
  if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
  m_pPropPage.reset();
  m_pTurnView.reset();
  m_pReport.reset();
}

HRESULT CPellastorCtrl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                               UINT* arg_err) {
  // A property put comes with its value as the named argument DISPID_PROPERTYPUT.
  return plat::dispatch_invoke(this, kTable, id, flags, params, result, arg_err);
}

void CPellastorCtrl::SetControlCookie(SHORT cookie) {
  m_firer.SetControlCookie(cookie);
  m_bModified = true;
}

void CPellastorCtrl::SetColors(LONG nDlg, LONG sDlg, LONG text, LONG n, LONG s, LONG h, LONG d, LONG listBox) {
  // The array is in slot order, not argument order, because the loop uses the slot as index:
  // listBox is the last argument but third here, and text is the third argument but last here.
  const COLORREF c[] = {static_cast<COLORREF>(nDlg), static_cast<COLORREF>(sDlg), static_cast<COLORREF>(listBox),
                        static_cast<COLORREF>(n),    static_cast<COLORREF>(s),    static_cast<COLORREF>(h),
                        static_cast<COLORREF>(d),    static_cast<COLORREF>(text)};
  for (int slot = 0; slot < kColourSlots; ++slot) m_colors.SetColour(slot, c[slot]);
  // With no report yet, the colours wait in m_colors and the WM_CREATE case hands them over.
  if (m_pReport)
    m_pReport->SetColors(c[kDlgNormal], c[kDlgSelected], c[kText], c[kNormal], c[kSelected], c[kHot], c[kDisabled],
                         c[kListBox]);
}

void CPellastorCtrl::SetBackFocus() {
  if (!m_pReport || !m_pReport->GetSafeHwnd()) return;
  m_pReport->SetFocus();
  // PreTranslate treats the tree as the first tab stop, so asking for the item before it wraps
  // round to the last one. That is where focus belongs when the user tabs backwards into the
  // control.
  HWND before = GetNextDlgTabItem(m_pReport->GetSafeHwnd(), m_pReport->Tree().GetSafeHwnd(), TRUE);
  if (before) ::SetFocus(before);
}

void CPellastorCtrl::ShowDirectionView() {
  if (m_pTurnView && m_pTurnView->GetSafeHwnd()) {
    // The view may be inside its own button's handler: it is hidden now and destroyed after.
    m_pTurnView->ShowWindow(SW_HIDE);
    m_pTurnView->EnableWindow(FALSE);
    // The handler looks at m_bTurnViewShown again, so a ShowTurnView call that comes before this
    // message keeps the view and uses it again.
    m_wnd.PostMessage(WMX_DROPTURNVIEW);
  }
  m_bTurnViewShown = false;
  if (!m_pReport || !m_pReport->GetSafeHwnd()) return;
  // WM_WINDOWPOSCHANGING resizes just the view in front, so the report may have an old size and is
  // fitted to the client area before it is shown.
  RECT r{};
  m_wnd.GetClientRect(&r);
  m_pReport->MoveWindow(0, 0, r.right, r.bottom);
  m_pReport->EnableWindow(TRUE);
  m_pReport->ShowWindow(SW_SHOW);
}

void CPellastorCtrl::ShowTurnView() {
  if (!m_pReport || !m_pReport->GetSafeHwnd()) return;
  // A view that was hidden but not yet dropped is still here and is used again. A new one becomes
  // the member after its window exists and it has its report and colours.
  if (!m_pTurnView) {
    auto view = std::make_unique<CTurnByTurnDlg>(this);
    if (view->CreateView(&m_wnd)) {
      view->SetReport(m_pReport.get());
      view->CopyColors(m_colors);
      m_pTurnView = std::move(view);
    }
  }
  if (!m_pTurnView || !m_pTurnView->GetSafeHwnd()) {
    // No view could be made: the report stays shown, enabled and focused.
    OutputDebugStringA("Pellastor: the turn view could not be created\n");
    // A view object without a window is dropped, so the next call tries to create one again.
    m_pTurnView.reset();
    ShowDirectionView();
    m_pReport->SetFocus();
    return;
  }
  m_pReport->ShowWindow(SW_HIDE);
  m_pReport->EnableWindow(FALSE);
  RECT r{};
  m_wnd.GetClientRect(&r);
  m_pTurnView->MoveWindow(0, 0, r.right, r.bottom);
  m_pTurnView->EnableWindow(TRUE);
  m_pTurnView->ShowWindow(SW_SHOW);
  m_pTurnView->SetFocus();
  m_bTurnViewShown = true;
  // The hidden report reads its settings again and rebuilds its columns. It saves first: what the user
  // changed since the report opened (columns, widths, splitter) is otherwise read back from before.
  m_pReport->SaveSettings();
  m_pReport->InitializeWindow();
}

void CPellastorCtrl::UpdateTurnView(const CRouteLine& route, const GpsPosition& gps, int32_t) {
  // Updates also reach a view that is hidden and waiting to be dropped; without a view window they
  // are ignored.
  if (m_pTurnView && m_pTurnView->GetSafeHwnd())
    m_pTurnView->Update(&route, gps.leg, gps.entry, gps.distance, gps.time);
}

// Properties is the one verb carried out. Other negative verbs, which are the predefined ones,
// answer E_NOTIMPL; zero and positive verbs answer OLEOBJ_S_INVALIDVERB.
HRESULT CPellastorCtrl::DoVerb(LONG verb, const MSG*, HWND parent, const RECT*) {
  if (verb == OLEIVERB_PROPERTIES) return OnProperties(parent);
  return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
}

HRESULT CPellastorCtrl::OnProperties(HWND parent) {
  // A page that is already open is shown and focused instead of making a second one.
  if (CPellastorPropPageDlg* open = PropertyPage()) {
    open->ShowWindow(SW_SHOW);
    open->SetFocus();
    return S_OK;
  }
  RegisterReportDialogs();
  if (!parent) parent = m_wnd.GetSafeHwnd();
  // The page is given the control's window handle so that closing it can post WMX_DROPPROPPAGE
  // back here.
  auto page = std::make_unique<CPellastorPropPageDlg>(m_wnd.GetSafeHwnd());
  if (!page->Create(IDD_PROPPAGE, CWnd::FromHandle(parent), plat::this_module())) {
    OutputDebugStringA("Pellastor: the property page could not be created\n");
    return E_FAIL;
  }
  // Assigned after Create has succeeded; a page object still held from before is destroyed by
  // this.
  m_pPropPage = std::move(page);
  return S_OK;
}

CPellastorPropPageDlg::~CPellastorPropPageDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CPellastorPropPageDlg::OnOK() {
  CDialog::OnOK();  // the page exchanges nothing
  // Posted, not sent: the drop deletes this page object, which must not happen while its own
  // handler is still running.
  if (m_closer) ::PostMessageA(m_closer, WMX_DROPPROPPAGE, 0, 0);
}

void CPellastorPropPageDlg::OnCancel() {
  CDialog::OnCancel();
  if (m_closer) ::PostMessageA(m_closer, WMX_DROPPROPPAGE, 0, 0);
}

HRESULT CPellastorCtrl::GetExtent(SIZE* himetric) {
  if (!himetric) return E_POINTER;
  RegisterReportDialogs();
  const auto tmpl = plat::res::FindDialog(plat::this_module(), IDD_ROUTE_REPORT);
  if (!tmpl) return E_FAIL;
  // Dialog units become pixels with a fixed base unit of 6 by 13: a width is in quarters of 6, a
  // height in eighths of 13. A template of 200 by 100 gives 300 by 162 pixels.
  const LONG px = tmpl->cx * 6 / 4;
  const LONG py = tmpl->cy * 13 / 8;
  // Pixels become hundredths of a millimetre, 2540 to the inch, at a fixed 96 pixels per inch: 300
  // by 162 pixels give 7937 by 4286. Integer division drops the fractions.
  himetric->cx = px * 2540 / 96;
  himetric->cy = py * 2540 / 96;
  return S_OK;
}

HRESULT CPellastorCtrl::SetSite(IUnknown* site) {
  m_site.reset();
  // A site without this interface leaves m_site empty and the call still answers S_OK, as does a
  // null site, which just clears the old one.
  if (site) site->QueryInterface(IID_IQuorvelFramework_WindowedControlSite, m_site.put_void());
  return S_OK;
}

HRESULT CPellastorCtrl::CreateControlWindow(HWND parent, const RECT* rect, HWND* out) {
  // Cleared first, so that a caller who gets E_FAIL also gets a null handle.
  if (out) *out = HWND{};
  if (m_wnd.GetSafeHwnd() || !EnsureWindowClass()) return E_FAIL;
  RECT r = rect ? *rect : RECT{0, 0, 0, 0};
  // WM_CREATE runs inside this call and builds the report, but a report that fails does not fail
  // the window. WS_EX_CONTROLPARENT lets dialog navigation go down into the child views.
  if (!m_wnd.CreateEx(WS_EX_CONTROLPARENT, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r,
                      CWnd::FromHandle(parent), 0))
    return E_FAIL;
  if (out) *out = m_wnd.GetSafeHwnd();
  return S_OK;
}

HRESULT CPellastorCtrl::SetObjectRects(const RECT* rect) {
  if (!rect) return E_POINTER;
  if (!m_wnd.GetSafeHwnd()) return E_FAIL;
  // A reversed rectangle gives size 0 instead of a negative one: left 50 and right 40 make width
  // 0. The move raises WM_WINDOWPOSCHANGING, which sizes the view in front.
  m_wnd.MoveWindow(rect->left, rect->top, std::max<LONG>(0, rect->right - rect->left),
                   std::max<LONG>(0, rect->bottom - rect->top));
  return S_OK;
}

HRESULT CPellastorCtrl::DestroyControlWindow() {
  // S_FALSE tells the caller that there was no window to destroy; it is not an error.
  if (!m_wnd.GetSafeHwnd()) return S_FALSE;
  m_wnd.DestroyWindow();
  return S_OK;
}

HRESULT CPellastorCtrl::AppearanceChanged(LONG, LONG, LONG, LONG, LONG, LONG) { return S_OK; }

LRESULT CPellastorCtrl::OnMessage(UINT msg, WPARAM, LPARAM l, bool& handled) {
  // A case that clears handled lets CWnd process the message too, and WindowProc then ignores the
  // value returned here.
  handled = true;
  switch (msg) {
    case WM_CREATE: {
      handled = false;
      auto report = std::make_unique<CRouteReport>(this);
      if (report->CreateReport(&m_wnd)) {
        // The member is set before ShowDirectionView, which works on m_pReport and would otherwise
        // return without showing anything.
        m_pReport = std::move(report);
        m_pReport->SetColors(m_colors.colours[kDlgNormal], m_colors.colours[kDlgSelected], m_colors.colours[kText],
                             m_colors.colours[kNormal], m_colors.colours[kSelected], m_colors.colours[kHot],
                             m_colors.colours[kDisabled], m_colors.colours[kListBox]);
        ShowDirectionView();
      } else {
        OutputDebugStringA("Pellastor: the report dialog could not be created\n");
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      handled = false;
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(l);
      // With SWP_NOSIZE the cx and cy fields carry no valid size, so the views are left alone.
      if (!pos || (pos->flags & SWP_NOSIZE)) return 0;
      if (m_bTurnViewShown && m_pTurnView && m_pTurnView->GetSafeHwnd())
        m_pTurnView->MoveWindow(0, 0, pos->cx, pos->cy);
      else if (m_pReport && m_pReport->GetSafeHwnd())
        m_pReport->MoveWindow(0, 0, pos->cx, pos->cy);
      return 0;
    }
    case WMX_DROPTURNVIEW:
      // The view may have been shown again between the post and this message; then it stays.
      if (!m_bTurnViewShown) m_pTurnView.reset();
      return 0;
    case WMX_DROPPROPPAGE:
      // Closing hides the page, so a visible page has been opened again since the post and is
      // kept.
      if (m_pPropPage && m_pPropPage->GetSafeHwnd() && !m_pPropPage->IsWindowVisible()) m_pPropPage.reset();
      return 0;
    case WM_SETFOCUS:
      if (m_bTurnViewShown && m_pTurnView && m_pTurnView->GetSafeHwnd()) {
        m_pTurnView->SetFocus();
      } else if (m_pReport && m_pReport->GetSafeHwnd()) {
        m_pReport->SetFocus();
        // The dialog gets focus first and the tree last, so the keyboard ends up in the tree.
        m_pReport->Tree().SetFocus();
      }
      return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The BeginPaint and EndPaint pair marks the area as painted; without it Windows would keep
      // sending WM_PAINT.
      BeginPaint(m_wnd.GetSafeHwnd(), &ps);  // paints nothing: the report covers the control
      EndPaint(m_wnd.GetSafeHwnd(), &ps);
      return 0;
    }
    case WM_DESTROY:
      handled = false;
      m_pPropPage.reset();
      m_bTurnViewShown = false;
      // The turn view goes before the report because it was given a plain pointer to it. The child
      // windows still exist at WM_DESTROY, so each can be taken down by its own object.
      m_pTurnView.reset();
      if (m_pReport && m_pReport->GetSafeHwnd()) m_pReport->DestroyWindow();
      m_pReport.reset();
      return 0;
    default: handled = false; return 0;
  }
}

// TRUE means the key is used up here; FALSE lets the message go on through the normal handling.
BOOL CPellastorCtrl::PreTranslate(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || !m_pReport || !m_pReport->GetSafeHwnd()) return FALSE;
  const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
  const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  HWND report = m_pReport->GetSafeHwnd();
  HWND tree = m_pReport->Tree().GetSafeHwnd();
  HWND focus = ::GetFocus();
  if (m_bTurnViewShown) {
    // The view's only tab stop is its button: Tab leaves the control; Enter and Escape are not ours.
    if (msg->wParam != VK_TAB) return FALSE;
    m_firer.Fire_ExitFocus();
    return TRUE;
  }
  switch (msg->wParam) {
    case VK_TAB: {
      // Ctrl+Tab leaves the control from whichever item has focus.
      if (ctrl) {
        m_firer.Fire_ExitFocus();
        return TRUE;
      }
      if (shift) {
        // The tree is the first stop, so going back from it leaves the control instead of wrapping
        // to the last item.
        if (focus == tree) {
          m_firer.Fire_ExitFocus();
          return TRUE;
        }
        if (HWND prev = GetNextDlgTabItem(report, focus, TRUE)) ::SetFocus(prev);
        return TRUE;
      }
      HWND next = GetNextDlgTabItem(report, focus, FALSE);
      // Reaching the tree again means the search wrapped past the last stop. With stops tree, A
      // and B, Tab on A moves to B and Tab on B leaves the control.
      if (!next || next == tree) {
        m_firer.Fire_ExitFocus();
        return TRUE;
      }
      ::SetFocus(next);
      return TRUE;
    }
    // The key is used up just when the report says it handled it; Escape below works the same way.
    case VK_RETURN: return m_pReport->OnEnter() ? TRUE : FALSE;
    case VK_ESCAPE: return m_pReport->OnEscape() ? TRUE : FALSE;
    default: return FALSE;
  }
}

LRESULT CPellastorWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  bool handled = false;
  // The control sees each message first; CWnd gets the ones it leaves unhandled.
  const LRESULT r = m_ctrl.OnMessage(msg, w, l, handled);
  if (handled) return r;
  return CWnd::WindowProc(msg, w, l);
}

BOOL CPellastorWnd::PreTranslateMessage(MSG* msg) { return m_ctrl.PreTranslate(msg) || CWnd::PreTranslateMessage(msg); }

}  // namespace pellastor
