// The component's prompts: the message box (with and without a check box), the choice list and the
// item-list sink through which the host reads the list's rows, and the two BSTR helpers.
//
// Each prompt goes to the host's service when the framework offers it and falls back to the platform's
// message box (answered by its responder) or, for a list, to "OK with nothing selected". With
// m_bSuppressWarningMessages set nothing is shown: a message keeps the caller's preset answer, a list
// answers 0.
#include <lumera/component/bstr_text.h>
#include <lumera/component/lumera_component.h>

#include <plat/win/menu.h>
#include <plat/win/winuser.h>

#include <cstring>

namespace lumera {

BSTR MakeBstr(const char* text, int32_t length) {
  if (!text) return nullptr;
  const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  return plat::bstr_from_cp1252(std::string_view(text, n));
}

HRESULT AppendToBstr(BSTR* text, const char16_t* chars, uint32_t count) {
  if (!text) return E_POINTER;
  const UINT old = SysStringLen(*text);
  BSTR joined = SysAllocStringLen(nullptr, old + count);
  if (!joined) return E_OUTOFMEMORY;
  if (old) std::memcpy(joined, *text, old * sizeof(char16_t));
  if (count && chars) std::memcpy(joined + old, chars, count * sizeof(char16_t));
  joined[old + count] = u'\0';
  SysFreeString(*text);
  *text = joined;
  return S_OK;
}

namespace {

// Keeps the focused window and the cursor while a prompt is open; gives both back at the end.
class PromptScope {
 public:
  PromptScope() : focus_(GetFocus()) {}
  ~PromptScope() {
    RestoreCursor();
    if (focus_) SetFocus(focus_);
  }
  void ArrowCursor() {
    if (!cursorSet_) saved_ = SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    cursorSet_ = true;
  }
  void RestoreCursor() {
    if (cursorSet_) SetCursor(saved_);
    cursorSet_ = false;
  }

 private:
  HWND focus_;
  HCURSOR saved_ = nullptr;
  bool cursorSet_ = false;
};

}  // namespace

// Code 1: the button pressed (1 when nothing was shown).
int32_t CLumeraComponent::ShowMessage(BSTR text, int32_t style) {
  int32_t answer = 1;
  ShowMessage(CString(plat::bstr_to_cp1252(text).c_str()), &answer, style);
  return answer;
}

void CLumeraComponent::ShowMessage(const CString& text, int32_t* answer, int32_t style) {
  if (m_state.m_bSuppressWarningMessages) return;
  PromptScope scope;
  Bstr converted;
  converted.Attach(MakeBstr(text, -1));
  scope.ArrowCursor();
  int32_t result = 1;
  plat::ComPtr<IQuorvelFramework_MessageBox> box;
  if (!converted.empty() && m_framework &&
      SUCCEEDED(m_framework->QueryInterface(IID_IQuorvelFramework_MessageBox, box.put_void())) && box) {
    Bstr title(LumeraString(kStrFind));
    LONG pressed = 1;
    box->Show(converted, title, style, &pressed);
    result = pressed;
  } else {
    result = MessageBoxA(nullptr, text, LumeraString(kStrFind).c_str(), static_cast<UINT>(style));
  }
  scope.RestoreCursor();
  if (answer) *answer = result;
}

void CLumeraComponent::ShowMessageWithCheck(const CString& text, int32_t* answer, int32_t style,
                                            const CString& checkText, bool checked, bool* checkOut) {
  int32_t result = 1;
  bool check = checked;
  if (!m_state.m_bSuppressWarningMessages) {
    PromptScope scope;
    Bstr converted;
    converted.Attach(MakeBstr(text, -1));
    scope.ArrowCursor();
    plat::ComPtr<IQuorvelFramework_MessageBox> box;
    if (!converted.empty() && m_framework &&
        SUCCEEDED(m_framework->QueryInterface(IID_IQuorvelFramework_MessageBox, box.put_void())) && box) {
      Bstr title(LumeraString(kStrFind)), checkBstr(checkText);
      LONG pressed = 1;
      SHORT state = checked ? -1 : 0;
      box->ShowWithCheck(converted, title, checkBstr, style, checked ? VARIANT_TRUE : VARIANT_FALSE, &pressed,
                         &state);
      result = pressed;
      check = state != 0;
    } else {
      result = MessageBoxA(nullptr, text, LumeraString(kStrFind).c_str(), static_cast<UINT>(style));
    }
  }
  if (answer) *answer = result;
  if (checkOut) *checkOut = check;
}

void CLumeraComponent::ChooseFromList(const CString& prompt, const LumeraStringList& items, int32_t selection,
                                      int32_t* answer, std::vector<int32_t>* selected, int32_t style) {
  if (answer) *answer = 0;
  if (m_state.m_bSuppressWarningMessages || items.empty()) return;
  PromptScope scope;
  m_listItems.clear();
  m_listSelection = -1;
  if (selected) selected->clear();
  // The framework's list, else the first component that offers one.
  plat::ComPtr<IQuorvelFramework_ItemList> list;
  if (m_framework && FAILED(m_framework->QueryInterface(IID_IQuorvelFramework_ItemList, list.put_void()))) list.reset();
  if (!list && m_framework) {
    plat::ComPtr<IQuorvelFramework_ComponentList> components;
    SHORT count = 0;
    if (SUCCEEDED(m_framework->QueryInterface(IID_IQuorvelFramework_ComponentList, components.put_void())) &&
        components && SUCCEEDED(components->GetCount(&count))) {
      for (SHORT i = 0; i < count && !list; ++i) {
        plat::ComPtr<IUnknown> component;
        SHORT cookie = 0;
        if (FAILED(components->GetItem(i, component.put(), &cookie)) || !component) continue;
        if (FAILED(component->QueryInterface(IID_IQuorvelFramework_ItemList, list.put_void()))) list.reset();
      }
    }
  }
  int32_t result = 1;
  if (list) {
    m_listItems = items;
    m_listSelection = selection;
    Bstr title(m_listTitle.IsEmpty() ? CString(LumeraString(kStrFind).c_str()) : m_listTitle), text(prompt);
    scope.ArrowCursor();
    LONG pressed = 0;
    list->Show(title, text, style, static_cast<IQuorvelFramework_ItemListSink*>(this), &pressed);
    result = pressed;
    scope.RestoreCursor();
    if (selected) {
      LONG count = 0;
      if (SUCCEEDED(list->GetSelectedCount(&count)))
        for (LONG i = 0; i < count; ++i) {
          LONG row = -1;
          if (SUCCEEDED(list->GetSelectedRow(i, &row))) selected->push_back(row);
        }
    }
    list->Close();
  }
  if (answer) *answer = result;
}

// ---- IQuorvelFramework_ItemListSink: the rows of the open choice list ----

HRESULT CLumeraComponent::GetCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(m_listItems.size());
  return S_OK;
}

HRESULT CLumeraComponent::GetItem(LONG index, BSTR* text, SHORT* selected) {
  if (!text || !selected) return E_POINTER;
  if (index < 0 || static_cast<size_t>(index) >= m_listItems.size()) return E_INVALIDARG;
  *text = plat::bstr_from_cp1252(m_listItems[static_cast<size_t>(index)].view());
  *selected = (m_listSelection == -2 || m_listSelection == index) ? -1 : 0;
  return S_OK;
}

}  // namespace lumera
