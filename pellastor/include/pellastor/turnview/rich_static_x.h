// One rich-static field: the control created through control containment (or bound to a holder a dialog
// template made), its automation members each one dispatch call. A call the control rejects does nothing
// (a getter answers 0) and writes one debug line; it never leaves the wrapper.
#pragma once

#include <plat/com/dispatch.h>
#include <plat/mfc/cstring.h>
#include <plat/win/wrappers.h>

namespace pellastor {

class CRichStaticX {
 public:
  // Creates the control in `parent` at the rectangle with the id; FALSE when it cannot be created.
  BOOL Create(LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Binds to the holder window of a control a dialog template made.
  void Bind(HWND holder) { m_hWnd = holder; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  void SetTextColor(SHORT r, SHORT g, SHORT b);
  void SetPrepareFlag(SHORT flag);
  void SetPrepareText(LPCSTR text);
  void AppendText(LPCSTR text);
  void SetFontName(LPCSTR face);
  void SetBackColor(SHORT r, SHORT g, SHORT b);
  void Clear();
  void SetFontSize(SHORT size);
  void SetFitHeight(SHORT height);
  void SetToolTipText(LPCSTR text);
  SHORT IsEmpty();
  SHORT GetFontSize();

 private:
  template <typename... A>
  void Call(DISPID id, const A&... args);
  SHORT Get(DISPID id);

  HWND m_hWnd{};
};

}  // namespace pellastor
