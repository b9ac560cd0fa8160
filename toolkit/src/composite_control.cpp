/*
 * Hosts a dialog template as a control: it reports the template's size, creates and places the
 * window on request, and keeps fonts and colours in step with the host's appearance.
 * RefreshAppearance runs on WM_INITDIALOG and AppearanceChanged on later changes; both fill
 * appearance_, which the background colour and the owner-drawn menus read. Messages not dealt with
 * here go on to CToolkitDialog.
 */
#include <toolkit/composite_control.h>

#include <toolkit/owner_menu.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>

#include <algorithm>

namespace toolkit {

CCompositeControlBase::CCompositeControlBase(UINT dialog_id) : dialog_id_(dialog_id) {}

CCompositeControlBase::~CCompositeControlBase() = default;

void CCompositeControlBase::OnAppearanceColoursChanged() {}
void CCompositeControlBase::OnAppearanceFontsChanged() {}
COLORREF CCompositeControlBase::GetControlBkColor() { return appearance_.colour(5); }
void CCompositeControlBase::Layout(int) {}
void CCompositeControlBase::LayoutTabs(int32_t) {}

void CCompositeControlBase::RefreshAppearance() {
  if (!ReadAppearance(GetFramework(), &appearance_)) return;
  if (InPlaceActive()) SetFontOfDirectChildren(m_hWnd, appearance_.font());
}

void CCompositeControlBase::SetOwnerDrawnMenus(bool on, HIMAGELIST images) {
  owner_drawn_menus_ = on;
  menu_images_ = images;
}

HRESULT CCompositeControlBase::GetExtent(SIZE* himetric) {
  if (!himetric) return E_POINTER;
  const auto tmpl = plat::res::FindDialog(ResourceModule(), dialog_id_);
  if (!tmpl) return E_FAIL;
  // Dialog units become pixels at a fixed base unit of 6 by 13, then hundredths of a millimetre at
  // 96 dpi, each division cutting the fraction. A 100 by 80 template gives 150 by 130 pixels and
  // an extent of 3968 by 3439.
  const LONG px = tmpl->cx * 6 / 4;
  const LONG py = tmpl->cy * 13 / 8;
  himetric->cx = px * 2540 / 96;
  himetric->cy = py * 2540 / 96;
  return S_OK;
}

HRESULT CCompositeControlBase::SetSite(IUnknown* site) {
  site_.reset();
  // A site without this interface is accepted too; site_ then stays empty and AppearanceChanged
  // skips the redraw request.
  if (site) site->QueryInterface(IID_IQuorvelFramework_WindowedControlSite, site_.put_void());
  return S_OK;
}

HRESULT CCompositeControlBase::CreateFromTemplate(HWND parent) {
  if (InPlaceActive()) return E_FAIL;
  m_hWnd = HWND{};
  return Create(parent, ResourceModule(), dialog_id_) ? S_OK : E_FAIL;
}

HRESULT CCompositeControlBase::CreateControlWindow(HWND parent, const RECT* rect, HWND* out) {
  if (out) *out = HWND{};
  const HRESULT hr = CreateFromTemplate(parent);
  if (FAILED(hr)) return hr;
  // An empty or inverted rectangle is ignored, and the window stays where Create put it.
  if (rect && rect->right > rect->left && rect->bottom > rect->top)
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
  if (out) *out = m_hWnd;
  return S_OK;
}

HRESULT CCompositeControlBase::SetObjectRects(const RECT* rect) {
  if (!rect) return E_POINTER;
  if (!InPlaceActive()) return E_FAIL;
  MoveWindow(m_hWnd, rect->left, rect->top, std::max<LONG>(0, rect->right - rect->left),
             std::max<LONG>(0, rect->bottom - rect->top), TRUE);
  return S_OK;
}

HRESULT CCompositeControlBase::DestroyControlWindow() {
  if (!InPlaceActive()) return S_FALSE;
  DestroyWindow();
  return S_OK;
}

HRESULT CCompositeControlBase::AppearanceChanged(LONG v5, LONG v6, LONG v7, LONG v8, LONG v9, LONG v10) {
  const LONG values[] = {v5, v6, v7, v8, v9, v10};
  for (int i = 0; i < 6; ++i) appearance_.values[static_cast<size_t>(5 + i)] = values[i];
  // Runs after the arguments are stored, so the values a framework service answers replace them;
  // without a service the arguments stand.
  ReadAppearance(GetFramework(), &appearance_);
  if (InPlaceActive()) SetFontOfDirectChildren(m_hWnd, appearance_.font());
  OnAppearanceColoursChanged();
  OnAppearanceFontsChanged();
  // Without a window there is nothing to invalidate, so the site is asked to redraw instead.
  if (InPlaceActive())
    InvalidateRect(m_hWnd, nullptr, TRUE);
  else if (site_)
    site_->RedrawControl();
  return S_OK;
}

BOOL CCompositeControlBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                                 DWORD map_id) {
  if (map_id == 0 && owner_drawn_menus_) {
    switch (msg) {
      case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        if (!mis || mis->CtlType != ODT_MENU) break;
        MeasureOwnerMenuItem(*mis, appearance_);
        result = TRUE;
        return TRUE;
      }
      case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (!dis || dis->CtlType != ODT_MENU) break;
        DrawOwnerMenuItem(*dis, appearance_, menu_images_);
        result = TRUE;
        return TRUE;
      }
      case WM_MENUCHAR:
        result = OwnerMenuChar(plat::FromParam<HMENU>(l), static_cast<char>(LOWORD(w)));
        return TRUE;
      default:
        break;
    }
  }
  // The appearance is read first so that InitChildren and Layout run with the current values.
  // FALSE reports the message as unhandled.
  if (map_id == 0 && msg == WM_INITDIALOG) {
    RefreshAppearance();
    InitChildren();
    Layout(1);
    return FALSE;
  }
  return CToolkitDialog::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace toolkit
