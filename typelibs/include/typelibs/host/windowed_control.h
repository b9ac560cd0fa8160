// The hosting contract of a composite control: how the host gives a component's control its window in
// the host's top window, and tells it of appearance changes.
//
// IQuorvelFramework_WindowedControl is answered by a control built on the toolkit's composite-control
// base; a control without it is attached without a window. IQuorvelFramework_WindowedControlSite is the
// host's site, which the control asks to redraw it while it has no window.
#pragma once

#include <plat/base/handles.h>
#include <plat/base/wintypes.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>

// {27AAF550-FE11-4712-9470-542DCD054BE0}
inline constexpr IID IID_IQuorvelFramework_WindowedControl = {
    0x27AAF550, 0xFE11, 0x4712, {0x94, 0x70, 0x54, 0x2D, 0xCD, 0x05, 0x4B, 0xE0}};
// {7B609D98-3736-41F1-A8C3-7C15802717BE}
inline constexpr IID IID_IQuorvelFramework_WindowedControlSite = {
    0x7B609D98, 0x3736, 0x41F1, {0xA8, 0xC3, 0x7C, 0x15, 0x80, 0x27, 0x17, 0xBE}};

struct IQuorvelFramework_WindowedControl : IUnknown {
  // Slot 3: the control's size in HIMETRIC (its dialog template: dialog units -> pixels with base units
  // 6 x 13 -> x 2540 / 96). Null: E_POINTER.
  virtual HRESULT GetExtent(SIZE* himetric) = 0;
  // Slot 4: the host's site (IQuorvelFramework_WindowedControlSite); null forgets it.
  virtual HRESULT SetSite(IUnknown* site) = 0;
  // Slot 5: creates the control's window (its dialog template) as a child of `parent` at `rect`.
  // E_FAIL when the window cannot be made or already exists; `out` may be null.
  virtual HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* out) = 0;
  // Slot 6: moves the window; E_FAIL without one, E_POINTER for a null rectangle.
  virtual HRESULT SetObjectRects(const RECT* rect) = 0;
  // Slot 7: destroys the window (S_FALSE when there is none).
  virtual HRESULT DestroyControlWindow() = 0;
  // Slot 8: appearance values 5 to 10 changed (the control re-reads all ten).
  virtual HRESULT AppearanceChanged(LONG v5, LONG v6, LONG v7, LONG v8, LONG v9, LONG v10) = 0;
};

struct IQuorvelFramework_WindowedControlSite : IUnknown {
  // Slot 3: the control asks to be redrawn (it has no window of its own to invalidate).
  virtual HRESULT RedrawControl() = 0;
};
