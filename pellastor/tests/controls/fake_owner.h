// Test doubles of what the report's controls ask of the report, and a dialog to hold the controls.
#pragma once

#include <pellastor/controls/report_owner.h>
#include <pellastor/controls/route_tree.h>

#include <plat/win/wrappers.h>

#include <string>
#include <vector>

namespace pellastor::testing {

class FakeListOwner : public ReportListOwner {
 public:
  void SplitterMouseMove(POINT pt) override { log.push_back("move " + text(pt)); }
  void SplitterButtonDown(POINT pt) override { log.push_back("down " + text(pt)); }
  void SplitterButtonUp(POINT pt) override { log.push_back("up " + text(pt)); }
  void ListScrolled() override { log.push_back("scrolled"); }
  void ListWheeled() override { log.push_back("wheeled"); }
  int32_t ItineraryColumn0Type() const override { return column0_type; }

  static std::string text(POINT pt) { return std::to_string(pt.x) + "," + std::to_string(pt.y); }
  std::vector<std::string> log;
  int32_t column0_type = 0;
};

// Adds an indexed item (data as lParam) at the end of the parent's children.
inline HTREEITEM AddIndexed(CRouteTreeCtrl& tree, uint32_t data, HTREEITEM parent = TVI_ROOT, const char* text = "item") {
  TVINSERTSTRUCTA in{};
  in.hParent = parent;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_PARAM;
  in.item.pszText = const_cast<char*>(text);
  in.item.lParam = static_cast<LPARAM>(data);
  return tree.InsertItemIndexed(&in);
}

// An empty dialog at (0, 0) of the screen, 400 x 300 pixels, that reflects its children's notifications.
struct HostDialog : CDialog {
  HostDialog() {
    plat::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.font_face.clear();
    CreateIndirect(t);
    MoveWindow(0, 0, 400, 300);
  }
};

}  // namespace pellastor::testing
