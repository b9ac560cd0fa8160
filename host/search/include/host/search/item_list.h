// The host's choice list (IQuorvelFramework_ItemList): it reads the rows through the component's
// IQuorvelFramework_ItemListSink, lets a choice responder answer in place of a person (tests script
// it, `qvhost find --choose` answers it) and gives the selected rows. Without a responder every list
// is cancelled.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <functional>
#include <string>
#include <vector>

namespace host::search {

// What a list showed: its title, prompt (CP1252), style and rows, and the rows marked at the start.
struct ChoiceShown {
  std::string title, prompt;
  LONG style = 0;
  std::vector<std::string> rows;
  std::vector<LONG> marked;
};

// The responder's answer: the button (IDOK, IDCANCEL, ...) and the rows selected (0-based).
struct ChoiceAnswer {
  LONG button = 2;
  std::vector<LONG> rows;
};

using ChoiceResponder = std::function<ChoiceAnswer(const ChoiceShown&)>;

class ItemListService : public plat::ComObjectRoot, public IQuorvelFramework_ItemList {
 public:
  QV_COM_MAP_BEGIN(ItemListService)
  QV_COM_ENTRY(IID_IQuorvelFramework_ItemList, IQuorvelFramework_ItemList)
  QV_COM_MAP_END()

  void SetResponder(ChoiceResponder responder) { responder_ = std::move(responder); }
  // Every list shown, in order.
  const std::vector<ChoiceShown>& shown() const { return shown_; }

  // A null sink or answer: E_POINTER. A sink that fails or counts above 100,000 rows: E_FAIL, the
  // list cancelled.
  HRESULT Show(BSTR title, BSTR prompt, LONG style, IQuorvelFramework_ItemListSink* items, LONG* answer) override;
  HRESULT GetSelectedCount(LONG* count) override;
  // Index outside 0 .. count - 1: E_INVALIDARG.
  HRESULT GetSelectedRow(LONG index, LONG* row) override;
  HRESULT Close() override;

 private:
  ChoiceResponder responder_;
  std::vector<ChoiceShown> shown_;
  std::vector<LONG> selected_;
};

}  // namespace host::search
