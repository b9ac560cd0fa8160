// CCompositeControlBase: the base of a component's visual control, a control whose window is a dialog
// template created in the host's window. It gives the control the host's colours and fonts, owner-drawn
// buttons and menus, tooltips, a Tab order and the hand-over of the focus to the host (CToolkitDialog),
// and answers the host's hosting contract IQuorvelFramework_WindowedControl (its IUnknown comes from the
// concrete COM class, which lists the interface in its map).
//
// The window: the control's dialog template `dialog_id` of the deliverable's own module
// (plat::this_module()), created as a child of the host's window; "active in place" means the window
// exists. The extent is the template's size in dialog units -> pixels (6 x 13 base units) -> HIMETRIC
// (x 2540 / 96).
//
// Owner-drawn menus (SetOwnerDrawnMenus): WM_MEASUREITEM, WM_DRAWITEM (ODT_MENU) and WM_MENUCHAR are
// answered by owner_menu.h for items whose item data is an OwnerMenuItem. Without the flag they go on to
// the window layer (so a CUniMenu tracked by the control draws itself).
//
// Appearance change (AppearanceChanged, slot 8 of the contract): values 5 to 10 stored, all ten re-read
// from the host, WM_SETFONT (value 1) to the direct children, OnAppearanceColoursChanged and
// OnAppearanceFontsChanged called, the window invalidated, or without a window the host's site asked to
// redraw. The base deletes only GDI objects it made itself; the appearance handles are the host's.
#pragma once

#include <toolkit/dialog_base.h>

#include <plat/com/unknown.h>
#include <typelibs/host/windowed_control.h>

namespace toolkit {

class CCompositeControlBase : public CToolkitDialog, public IQuorvelFramework_WindowedControl {
 public:
  explicit CCompositeControlBase(UINT dialog_id);
  ~CCompositeControlBase() override;

  // IQuorvelFramework_WindowedControl
  HRESULT GetExtent(SIZE* himetric) override;
  HRESULT SetSite(IUnknown* site) override;
  HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* out) override;
  HRESULT SetObjectRects(const RECT* rect) override;
  HRESULT DestroyControlWindow() override;
  HRESULT AppearanceChanged(LONG v5, LONG v6, LONG v7, LONG v8, LONG v9, LONG v10) override;

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

  // The two hooks called after the appearance values changed.
  virtual void OnAppearanceColoursChanged();
  virtual void OnAppearanceFontsChanged();
  virtual COLORREF GetControlBkColor();  // appearance value 5
  virtual void Layout(int flag);         // nothing
  virtual void LayoutTabs(int32_t id);   // nothing

  // Reads the ten values from GetFramework() and sends font value 1 to the direct children.
  void RefreshAppearance();
  void SetOwnerDrawnMenus(bool on, HIMAGELIST images = HIMAGELIST{});
  bool InPlaceActive() const { return m_hWnd && IsWindow(m_hWnd); }
  UINT dialog_id() const { return dialog_id_; }
  IUnknown* site() const { return site_.get(); }

 protected:
  HRESULT CreateFromTemplate(HWND parent);

  UINT dialog_id_;
  bool owner_drawn_menus_ = false;
  HIMAGELIST menu_images_{};
  plat::ComPtr<IQuorvelFramework_WindowedControlSite> site_;
};

}  // namespace toolkit
