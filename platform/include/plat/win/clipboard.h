// Global memory and the in-process clipboard (CF_TEXT bytes, Windows-1252; no desktop clipboard).
// Calls that need an open clipboard fail with ERROR_CLIPBOARD_NOT_OPEN (1418) when it is not open;
// SetClipboardData takes ownership of the memory. Test switches make OpenClipboard or GlobalAlloc fail.
#pragma once

#include <plat/win/winuser.h>

#include <string>

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT GMEM_FIXED = 0, GMEM_MOVEABLE = 2, GMEM_ZEROINIT = 0x40, GHND = 0x42;

PLAT_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
PLAT_API LPVOID GlobalLock(HGLOBAL h);
PLAT_API BOOL GlobalUnlock(HGLOBAL h);
PLAT_API size_t GlobalSize(HGLOBAL h);
PLAT_API HGLOBAL GlobalFree(HGLOBAL h);  // null on success, the handle on failure

PLAT_API BOOL OpenClipboard(HWND owner);
PLAT_API BOOL EmptyClipboard();
PLAT_API HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
PLAT_API HGLOBAL GetClipboardData(UINT format);
PLAT_API BOOL IsClipboardFormatAvailable(UINT format);
PLAT_API BOOL CloseClipboard();

namespace plat::win {
// The clipboard's CF_TEXT bytes up to the terminator (empty when none).
PLAT_API std::string ClipboardText();
// Fault switches.
PLAT_API void FailOpenClipboard(bool fail);
PLAT_API void FailGlobalAlloc(bool fail);
// Empties and closes the clipboard (the end of a test).
PLAT_API void ResetClipboard();
}  // namespace plat::win
