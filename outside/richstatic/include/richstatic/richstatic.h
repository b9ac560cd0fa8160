// The rich static: a label whose text is built by appending pieces, each in its own font size, that can
// fit its font to a height. A COM object answering IDispatch by the dispids below and the windowed-control
// contract; its window holds a read-only rich edit into which each appended piece goes as one run.
//
// Sizes are points. For tests: a process-wide log of the calls ("dispid(args)") and a fault switch that
// makes every call of one dispid fail with E_FAIL.
#pragma once

#include <plat/com/dispatch.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <plat/win/wrappers.h>
#include <typelibs/host/windowed_control.h>

#include <cstdint>
#include <string>
#include <vector>

namespace richstatic {

// {ECB9CD49-FD7D-49EF-9BF3-F81E84F4E08B}
inline constexpr CLSID CLSID_RichStatic = {0xECB9CD49, 0xFD7D, 0x49EF, {0x9B, 0xF3, 0xF8, 0x1E, 0x84, 0xF4, 0xE0, 0x8B}};
inline constexpr const char* kClassString = "{ECB9CD49-FD7D-49EF-9BF3-F81E84F4E08B}";

enum Dispid : DISPID {
  kSetTextColor = 1,
  kSetPrepareFlag = 2,
  kSetPrepareText = 3,
  kAppendText = 4,
  kSetFontName = 5,
  kSetBackColor = 6,
  kClear = 7,
  kSetFontSize = 8,
  kSetFitHeight = 9,
  kSetToolTipText = 12,
  kIsEmpty = 16,
  kGetFontSize = 25,
};

class CRichStatic : public plat::ComObjectRoot, public plat::DispatchBase, public IQuorvelFramework_WindowedControl {
 public:
  QV_COM_MAP_BEGIN(CRichStatic)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControl, IQuorvelFramework_WindowedControl)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = false;

  ~CRichStatic();

  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) override;

  HRESULT GetExtent(SIZE* himetric) override;
  HRESULT SetSite(IUnknown* site) override;
  HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* out) override;
  HRESULT SetObjectRects(const RECT* rect) override;
  HRESULT DestroyControlWindow() override;
  HRESULT AppearanceChanged(LONG v5, LONG v6, LONG v7, LONG v8, LONG v9, LONG v10) override;

  // The members.
  void SetTextColor(SHORT r, SHORT g, SHORT b);
  void SetPrepareFlag(SHORT flag) { m_prepareFlag = flag; }
  void SetPrepareText(const std::string& text) { m_prepareText = text; }
  void AppendText(const std::string& text);
  void SetFontName(const std::string& face) { m_face = face; }
  void SetBackColor(SHORT r, SHORT g, SHORT b);
  void Clear();
  void SetFontSize(SHORT points) { m_size = points; }
  void SetFitHeight(SHORT pixels);
  void SetToolTipText(const std::string& text);
  bool IsEmpty() const;
  SHORT GetFontSize() const { return m_size; }

  HWND RichEdit() const { return m_rich.GetSafeHwnd(); }
  HWND ToolTip() const { return m_toolTip.GetSafeHwnd(); }
  COLORREF BackColor() const { return m_back; }

 private:
  class Frame : public CWnd {
   public:
    explicit Frame(CRichStatic& owner) : m_owner(owner) {}
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

   private:
    CRichStatic& m_owner;
  };

  Frame m_frame{*this};
  CWnd m_rich;
  CToolTipCtrl m_toolTip;
  std::string m_face = "Arial";
  SHORT m_size = 8;
  COLORREF m_color = 0;
  COLORREF m_back = RGB(255, 255, 255);
  SHORT m_prepareFlag = 0;
  std::string m_prepareText;
  std::string m_tip;
  std::string m_text;  // when no window exists
};

namespace testing {
// Every call received, as "dispid(arg,arg)" (strings as given).
std::vector<std::string>& CallLog();
// Makes calls of `dispid` fail with E_FAIL; 0 for none.
void SetFault(DISPID dispid);
}  // namespace testing

}  // namespace richstatic
