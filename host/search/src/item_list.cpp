/*
 * Hands a titled list of rows to a responder callback and keeps the rows it chose for later
 * reading. Show gathers the rows from the caller's sink, records them in shown_ and sets
 * selected_; GetSelectedCount and GetSelectedRow then read selected_ until Close or the next Show
 * empties it.
 */
#include <host/search/item_list.h>

#include <plat/com/bstr.h>
#include <plat/win/dialog.h>

namespace host::search {

namespace {
constexpr LONG kMaxRows = 100000;
}

HRESULT ItemListService::Show(BSTR title, BSTR prompt, LONG style, IQuorvelFramework_ItemListSink* items,
                              LONG* answer) {
  if (!items || !answer) return E_POINTER;
  *answer = IDCANCEL;
  // Cleared before the sink is read, so a Show that fails leaves no earlier choice behind.
  selected_.clear();
  ChoiceShown shown;
  shown.title = plat::bstr_to_cp1252(title);
  shown.prompt = plat::bstr_to_cp1252(prompt);
  shown.style = style;
  LONG count = 0;
  if (FAILED(items->GetCount(&count)) || count < 0 || count > kMaxRows) return E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    BSTR text = nullptr;
    SHORT marked = 0;
    if (FAILED(items->GetItem(i, &text, &marked))) return SysFreeString(text), E_FAIL;
    shown.rows.push_back(plat::bstr_to_cp1252(text));
    SysFreeString(text);
    if (marked != 0) shown.marked.push_back(i);
  }
  shown_.push_back(shown);
  // With no responder the list is still recorded, and the answer stays IDCANCEL.
  if (!responder_) return S_OK;
  const ChoiceAnswer chosen = responder_(shown_.back());
  *answer = chosen.button;
  if (chosen.button == IDOK) selected_ = chosen.rows;
  return S_OK;
}

HRESULT ItemListService::GetSelectedCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(selected_.size());
  return S_OK;
}

HRESULT ItemListService::GetSelectedRow(LONG index, LONG* row) {
  if (!row) return E_POINTER;
  if (index < 0 || static_cast<size_t>(index) >= selected_.size()) return E_INVALIDARG;
  *row = selected_[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT ItemListService::Close() {
  selected_.clear();
  return S_OK;
}

}  // namespace host::search
