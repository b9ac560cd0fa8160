// Control containment: COM controls placed in dialogs and windows by their CLSID.
//
// A contained control lives in a holder window of its own (made at the item's rectangle, with the item's
// id): the control is created through the class registry, given a small site and asked to make its window
// inside the holder, filling it. The holder keeps the object while it lives; when the holder goes, the
// control's window is destroyed (DestroyControlWindow) and the object released. A class the registry does
// not know, or a creation that fails, gives no window, which fails a dialog item.
#pragma once

#include <plat/com/dispatch.h>
#include <plat/com/guid.h>
#include <plat/win/winuser.h>

namespace toolkit {

// Lets dialog templates name the class by its string "{CLSID}" (once per class; later calls do nothing).
void EnableControlContainment(REFCLSID clsid);
// Creates the control in a holder window; null on failure.
HWND CreateControl(REFCLSID clsid, HWND parent, const RECT& rect, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);
// The control's IDispatch (not AddRef'd; valid while the holder lives), null for any other window.
IDispatch* GetControlDispatch(HWND holder);

}  // namespace toolkit
