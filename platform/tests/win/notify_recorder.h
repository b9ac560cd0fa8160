// A parent window for common-control tests that records every WM_NOTIFY with its decoded fields and
// answers from a test-set function.
#pragma once

#include <plat/testing/win.h>
#include <plat/win/commctrl.h>
#include <plat/win/recorded.h>
#include <plat/win/treeview.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

namespace lists_test {

struct Note {
  UINT code = 0;
  HWND from{};
  UINT_PTR id = 0;
  int item = -1, sub = 0;
  UINT new_state = 0, old_state = 0, changed = 0;
  POINT pt{};
  int width = -1;  // header notifications with a width
  UINT action = 0;  // tree notifications
  HTREEITEM old_item{}, new_item{};
  LPARAM old_param = 0;
};

inline std::vector<Note>& notes() {
  static std::vector<Note> n;
  return n;
}
inline std::function<LRESULT(const NMHDR*)>& answer() {
  static std::function<LRESULT(const NMHDR*)> a;
  return a;
}

inline bool class_is(HWND h, const char* name) {
  char buf[64] = {};
  GetClassNameA(h, buf, sizeof buf);
  return std::string(buf) == name;
}

inline LRESULT RecorderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_NOTIFY) return DefWindowProcA(h, msg, wp, lp);
  const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
  Note n;
  n.code = hdr->code;
  n.from = hdr->hwndFrom;
  n.id = hdr->idFrom;
  if (class_is(hdr->hwndFrom, WC_LISTVIEWA) && hdr->code != NM_SETFOCUS && hdr->code != NM_KILLFOCUS &&
      hdr->code != LVN_KEYDOWN) {
    const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lp);
    n.item = lv->iItem;
    n.sub = lv->iSubItem;
    n.new_state = lv->uNewState;
    n.old_state = lv->uOldState;
    n.changed = lv->uChanged;
    n.pt = lv->ptAction;
  } else if (hdr->code == LVN_KEYDOWN) {
    n.item = reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey;
  } else if (class_is(hdr->hwndFrom, WC_TREEVIEWA) && static_cast<int>(hdr->code) <= -400 &&
             static_cast<int>(hdr->code) > -500) {
    const auto* tv = reinterpret_cast<const NMTREEVIEWA*>(lp);
    n.action = tv->action;
    n.old_item = tv->itemOld.hItem;
    n.new_item = tv->itemNew.hItem;
    n.old_param = tv->itemOld.lParam;
  } else if (class_is(hdr->hwndFrom, WC_HEADERA)) {
    const auto* hd = reinterpret_cast<const NMHEADERA*>(lp);
    n.item = hd->iItem;
    if (hd->pitem && (hd->pitem->mask & HDI_WIDTH)) n.width = hd->pitem->cxy;
  }
  notes().push_back(n);
  return answer() ? answer()(hdr) : 0;
}

inline void register_recorder() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = "ListsTestParent";
  RegisterClassExA(&wc);
}

// The codes recorded, optionally only those in `keep`.
inline std::vector<UINT> codes(const std::vector<UINT>& keep = {}) {
  std::vector<UINT> out;
  for (const Note& n : notes())
    if (keep.empty() || std::find(keep.begin(), keep.end(), n.code) != keep.end()) out.push_back(n.code);
  return out;
}

// A window test with a recording parent (600 x 400 at the screen's origin) and the records cleared.
class RecorderTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    register_recorder();
    notes().clear();
    answer() = nullptr;
    parent_ = CreateWindowExA(0, "ListsTestParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, HWND{},
                              HMENU{}, HINSTANCE{}, nullptr);
  }
  void TearDown() override {
    answer() = nullptr;
    WindowTest::TearDown();
  }
  HWND parent_{};
};

// A control's display records of one kind ("lv.row", "tv.row", "hd.item"), leaving out the drawing
// operations recorded between them.
inline std::vector<plat::win::DisplayEntry> faces(HWND h, const std::string& kind) {
  std::vector<plat::win::DisplayEntry> out;
  for (auto& e : plat::win::DisplayList(h))
    if (e.kind == kind) out.push_back(e);
  return out;
}

}  // namespace lists_test
