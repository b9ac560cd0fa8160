// The rich static's object: its dispatch table, its window with the rich edit, and the fitting of the
// font to a height.
#include <richstatic/richstatic.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/win/controls.h>
#include <plat/win/font.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace richstatic {

namespace {

// Implements a control that shows formatted text in a read-only rich edit, which fills a plain
// frame window. A call enters through Invoke, which logs it, applies the fault switch and sends it
// through the dispatch table to a method. AppendText formats each piece with the colour, face and
// size held at that moment, so these must be set before the text they are meant for. Until
// CreateControlWindow runs, text, background and tip wait in members; that method then applies
// them to the new windows.
constexpr const char* kFrameClass = "QuorvelRichStatic";
constexpr SHORT kMaxPoints = 400;

// Shared by all objects in the module; 0 means no fault is set, so a member with DISPID 0 could
// not be made to fail.
std::atomic<DISPID> g_fault{0};

// Registers the class once per process: a second control finds it through GetClassInfoExA and
// skips RegisterClassExA, which would fail on a duplicate name.
bool EnsureFrameClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(nullptr, kFrameClass, &wc)) return true;
  wc = WNDCLASSEXA{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kFrameClass;
  return RegisterClassExA(&wc) != 0;
}

CRichStatic* Self(void* p) { return static_cast<CRichStatic*>(p); }
// Index 0 is the first argument as the caller wrote it, although DISPPARAMS stores arguments last
// to first.
SHORT Short(VARIANT* const* a, int i) { return plat::VariantI2(*a[i]); }
std::string Text(VARIANT* const* a, int i) { return plat::bstr_to_cp1252(plat::VariantBstr(*a[i])); }

void Log(DISPID id, const std::string& args) {
  testing::CallLog().push_back(std::to_string(id) + "(" + args + ")");
}

std::string Shorts(VARIANT* const* a, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(Short(a, i));
  return s;
}

// Clamping comes before the cast because a bare cast would wrap: 300 gives 255 here, not 44, and
// -5 gives 0, not 251.
BYTE Byte(SHORT v) { return static_cast<BYTE>(std::clamp<int>(v, 0, 255)); }

// The line height of a face at a point size, in the drawing layer's metrics.
LONG LineHeight(const std::string& face, SHORT points) {
  LOGFONTA lf{};
  // A negative height asks for character height rather than cell height. At 96 dots per inch, 10
  // points give 960 / 72 = 13 after truncation, so neighbouring sizes can differ by one or two
  // pixels.
  lf.lfHeight = -(points * 96 / 72);
  lf.lfWeight = 400;
  // The structure starts zeroed and the last byte is left alone, so a face name that is too long
  // is cut but still terminated.
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
  return plat::win::MetricsOf(lf).tmHeight;
}

// Each row ties a DISPID to its argument types and a lambda that unpacks them for the method. An
// id without a row ends in DISP_E_MEMBERNOTFOUND, so a new member needs a row here to be callable.
const plat::DispatchMember kTable[] = {
    {kSetTextColor, DISPATCH_METHOD, {VT_I2, VT_I2, VT_I2},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetTextColor(Short(a, 0), Short(a, 1), Short(a, 2));
       return S_OK;
     },
     true},
    {kSetPrepareFlag, DISPATCH_METHOD, {VT_I2},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetPrepareFlag(Short(a, 0));
       return S_OK;
     },
     true},
    {kSetPrepareText, DISPATCH_METHOD, {VT_BSTR},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetPrepareText(Text(a, 0));
       return S_OK;
     },
     true},
    {kAppendText, DISPATCH_METHOD, {VT_BSTR},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->AppendText(Text(a, 0));
       return S_OK;
     },
     true},
    {kSetFontName, DISPATCH_METHOD, {VT_BSTR},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetFontName(Text(a, 0));
       return S_OK;
     },
     true},
    {kSetBackColor, DISPATCH_METHOD, {VT_I2, VT_I2, VT_I2},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetBackColor(Short(a, 0), Short(a, 1), Short(a, 2));
       return S_OK;
     },
     true},
    {kClear, DISPATCH_METHOD, {},
     [](void* s, VARIANT* const*, VARIANT*) -> HRESULT {
       Self(s)->Clear();
       return S_OK;
     },
     true},
    {kSetFontSize, DISPATCH_METHOD, {VT_I2},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetFontSize(Short(a, 0));
       return S_OK;
     },
     true},
    {kSetFitHeight, DISPATCH_METHOD, {VT_I2},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetFitHeight(Short(a, 0));
       return S_OK;
     },
     true},
    {kSetToolTipText, DISPATCH_METHOD, {VT_BSTR},
     [](void* s, VARIANT* const* a, VARIANT*) -> HRESULT {
       Self(s)->SetToolTipText(Text(a, 0));
       return S_OK;
     },
     true},
    {kIsEmpty, DISPATCH_METHOD, {},
     [](void* s, VARIANT* const*, VARIANT* r) -> HRESULT {
       // True is -1, as in VARIANT_BOOL, but carried as a VT_I2. A caller that wants no result may
       // pass null.
       if (r) plat::SetVariantI2(*r, Self(s)->IsEmpty() ? -1 : 0);
       return S_OK;
     },
     true},
    {kGetFontSize, DISPATCH_METHOD, {},
     [](void* s, VARIANT* const*, VARIANT* r) -> HRESULT {
       if (r) plat::SetVariantI2(*r, Self(s)->GetFontSize());
       return S_OK;
     },
     true},
};

}  // namespace

namespace testing {
std::vector<std::string>& CallLog() {
  static auto* log = new std::vector<std::string>;
  return *log;
}
void SetFault(DISPID dispid) { g_fault = dispid; }
}  // namespace testing

CRichStatic::~CRichStatic() {
  // The rich edit is a child of the frame, so destroying the frame takes it along.
  if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
}

HRESULT CRichStatic::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                            UINT* arg_err) {
  std::string args;
  if (params) {
    // Walks backwards to log the arguments in call order; testing before the decrement keeps the
    // unsigned index from wrapping when there are none.
    for (UINT i = params->cArgs; i-- > 0;) {
      const VARIANT& v = params->rgvarg[i];
      args += args.empty() ? "" : ",";
      if (v.vt == VT_BSTR)
        args += plat::bstr_to_cp1252(v.bstrVal);
      else if (v.vt == VT_I2)
        args += std::to_string(v.iVal);
      else if (v.vt == VT_I4)
        args += std::to_string(plat::VariantI4(v));
    }
  }
  // Logging precedes the fault check, so a call that is made to fail still appears in the log.
  Log(id, args);
  if (g_fault != 0 && g_fault == id) return E_FAIL;
  return plat::dispatch_invoke(this, kTable, id, flags, params, result, arg_err);
}

void CRichStatic::SetTextColor(SHORT r, SHORT g, SHORT b) { m_color = RGB(Byte(r), Byte(g), Byte(b)); }

void CRichStatic::SetBackColor(SHORT r, SHORT g, SHORT b) {
  m_back = RGB(Byte(r), Byte(g), Byte(b));
  if (m_rich.GetSafeHwnd()) m_rich.SendMessage(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(m_back));
}

void CRichStatic::AppendText(const std::string& text) {
  // Text gathered before the window exists carries no formatting; it is later inserted as one
  // piece in the formatting current at that time.
  if (!m_rich.GetSafeHwnd()) {
    m_text += text;
    return;
  }
  // Moves the empty selection to the end, so the format below applies to the new text only and
  // earlier runs keep theirs.
  m_rich.SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), -1);
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR;
  // Rich edit heights are in twips, 20 to a point: size 20 becomes 400.
  cf.yHeight = m_size * 20;
  cf.crTextColor = m_color;
  std::strncpy(cf.szFaceName, m_face.c_str(), sizeof cf.szFaceName - 1);
  m_rich.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  m_rich.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CRichStatic::Clear() {
  m_text.clear();
  if (m_rich.GetSafeHwnd()) m_rich.SetWindowText("");
}

bool CRichStatic::IsEmpty() const {
  // Once the window exists it holds the text and m_text stays empty, so the window must be asked.
  return m_rich.GetSafeHwnd() ? m_rich.GetWindowTextLength() == 0 : m_text.empty();
}

// Tries sizes upward from 1 and stops at the first whose line is too tall, measuring with the face
// held now. If even size 1 is too tall, as for 0 pixels, the result is still 1.
void CRichStatic::SetFitHeight(SHORT pixels) {
  SHORT best = 1;
  for (SHORT p = 1; p <= kMaxPoints && LineHeight(m_face, p) <= pixels; ++p) best = p;
  m_size = best;
}

void CRichStatic::SetToolTipText(const std::string& text) {
  m_tip = text;
  if (!m_frame.GetSafeHwnd()) return;
  if (!m_toolTip.GetSafeHwnd()) {
    if (!m_toolTip.Create(&m_frame)) return;
    m_toolTip.AddTool(&m_frame, m_tip.c_str());
    m_toolTip.Activate(TRUE);
    return;
  }
  m_toolTip.UpdateTipText(m_tip.c_str(), &m_frame);
}

HRESULT CRichStatic::GetExtent(SIZE* himetric) {
  if (!himetric) return E_POINTER;
  // HIMETRIC has 2540 units per inch, so 100 by 20 pixels at 96 per inch become 2645 by 529,
  // matching the default rectangle in CreateControlWindow.
  himetric->cx = 100 * 2540 / 96;
  himetric->cy = 20 * 2540 / 96;
  return S_OK;
}

HRESULT CRichStatic::SetSite(IUnknown*) { return S_OK; }

HRESULT CRichStatic::CreateControlWindow(HWND parent, const RECT* rect, HWND* out) {
  if (out) *out = HWND{};
  if (m_frame.GetSafeHwnd() || !EnsureFrameClass()) return E_FAIL;
  const RECT r = rect ? *rect : RECT{0, 0, 100, 20};
  if (!m_frame.CreateEx(0, kFrameClass, "", WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(parent), 0)) return E_FAIL;
  RECT client{};
  m_frame.GetClientRect(&client);
  if (!m_rich.Create("RICHEDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, client, &m_frame, 1)) {
    // Without this the frame would survive the failure and block each later attempt at the check
    // above.
    m_frame.DestroyWindow();
    return E_FAIL;
  }
  m_rich.SendMessage(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(m_back));
  // AppendText now writes to the window, so the waiting text is copied out and m_text emptied
  // first.
  const std::string pending = m_text;
  m_text.clear();
  if (!pending.empty()) AppendText(pending);
  if (!m_tip.empty()) SetToolTipText(m_tip);
  if (out) *out = m_frame.GetSafeHwnd();
  return S_OK;
}

HRESULT CRichStatic::SetObjectRects(const RECT* rect) {
  if (!rect) return E_POINTER;
  if (!m_frame.GetSafeHwnd()) return E_FAIL;
  // Only the frame is moved here; its WM_SIZE handler resizes the rich edit.
  m_frame.MoveWindow(*rect);
  return S_OK;
}

HRESULT CRichStatic::DestroyControlWindow() {
  // S_FALSE is still a success code, so destroying twice does no harm.
  if (!m_frame.GetSafeHwnd()) return S_FALSE;
  m_frame.DestroyWindow();
  return S_OK;
}

HRESULT CRichStatic::AppearanceChanged(LONG, LONG, LONG, LONG, LONG, LONG) { return S_OK; }

LRESULT CRichStatic::Frame::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  // The frame can receive WM_SIZE while it is being created, before the rich edit exists.
  if (msg == WM_SIZE && m_owner.m_rich.GetSafeHwnd()) {
    RECT r{};
    GetClientRect(&r);
    m_owner.m_rich.MoveWindow(r);
  }
  if (msg == WM_MOUSEMOVE && m_owner.m_toolTip.GetSafeHwnd()) {
    MSG m = *GetCurrentMessage();
    m_owner.m_toolTip.RelayEvent(&m);
  }
  return CWnd::WindowProc(msg, w, l);
}

}  // namespace richstatic
