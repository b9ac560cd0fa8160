/*
 * Wraps the rich static control in a window class with one method per control member. Each method
 * passes its member's dispid to Call or Get, which fetch the control's dispatch interface from the
 * window and invoke it. A rejected call ends here as a debug line, so callers never see the
 * CException.
 */
#include <pellastor/turnview/rich_static_x.h>

#include <plat/com/dispatch.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/debug_output.h>
#include <toolkit/control_containment.h>

namespace pellastor {

namespace {

// {ECB9CD49-FD7D-49EF-9BF3-F81E84F4E08B}
constexpr CLSID kRichStaticClsid = {0xECB9CD49, 0xFD7D, 0x49EF, {0x9B, 0xF3, 0xF8, 0x1E, 0x84, 0xF4, 0xE0, 0x8B}};

void Rejected(DISPID id) {
  CString line;
  line.Format("Pellastor: the rich static rejected member %d\n", static_cast<int>(id));
  OutputDebugStringA(line);
}

}  // namespace

BOOL CRichStaticX::Create(LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  m_hWnd = toolkit::CreateControl(kRichStaticClsid, parent ? parent->GetSafeHwnd() : HWND{}, rect, id, style);
  return m_hWnd ? TRUE : FALSE;
}

template <typename... A>
void CRichStaticX::Call(DISPID id, const A&... args) {
  // The interface is fetched anew for each call. Without one the call does nothing, and no debug
  // line is written.
  IDispatch* d = toolkit::GetControlDispatch(m_hWnd);
  if (!d) return;
  try {
    plat::InvokeHelper(d, id, DISPATCH_METHOD, VT_EMPTY, nullptr, args...);
  } catch (CException* e) {
    // The owner takes charge of the caught pointer, so this handler does not delete it itself.
    plat::ExceptionOwner owner(e);
    Rejected(id);
  }
}

// Both failures, no interface and a rejected call, read as 0. For IsEmpty that means "not empty".
SHORT CRichStaticX::Get(DISPID id) {
  IDispatch* d = toolkit::GetControlDispatch(m_hWnd);
  if (!d) return 0;
  SHORT value = 0;
  try {
    // VT_I2 makes the helper write a 16-bit result, so value has to stay a SHORT.
    plat::InvokeHelper(d, id, DISPATCH_METHOD, VT_I2, &value);
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    Rejected(id);
    return 0;
  }
  return value;
}

// The numbers are the control's own dispids and have to match its interface. The arguments go as
// SHORT for the same reason.
void CRichStaticX::SetTextColor(SHORT r, SHORT g, SHORT b) { Call(1, r, g, b); }
void CRichStaticX::SetPrepareFlag(SHORT flag) { Call(2, flag); }
void CRichStaticX::SetPrepareText(LPCSTR text) { Call(3, text); }
void CRichStaticX::AppendText(LPCSTR text) { Call(4, text); }
void CRichStaticX::SetFontName(LPCSTR face) { Call(5, face); }
void CRichStaticX::SetBackColor(SHORT r, SHORT g, SHORT b) { Call(6, r, g, b); }
void CRichStaticX::Clear() { Call(7); }
void CRichStaticX::SetFontSize(SHORT size) { Call(8, size); }
void CRichStaticX::SetFitHeight(SHORT height) { Call(9, height); }
void CRichStaticX::SetToolTipText(LPCSTR text) { Call(12, text); }
SHORT CRichStaticX::IsEmpty() { return Get(16); }
SHORT CRichStaticX::GetFontSize() { return Get(25); }

}  // namespace pellastor
