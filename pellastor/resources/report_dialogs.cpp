// The report's dialog templates: the report dialog (18012: Arial 8 pt, 305 x 199 dialog units; the tree,
// the list and its header are created at initialisation), the turn view and the property page.
#include <pellastor/report_dialogs.h>

#include <pellastor/report_strings.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/controls.h>

#include <mutex>

namespace pellastor {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

plat::DialogTemplate RouteReportTemplate() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_CLIPCHILDREN;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 305;
  t.cy = 199;
  t.items = {
      {"Button", "GPS Track", 18018, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 245, 3, 55, 10},
      {"Button", "Go To", 18015, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 245, 16, 50, 12},
      {"Button", "Show Turns", 18071, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 245, 31, 50, 12},
      {"Button", "Report", 18013, WS_CHILD | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 0, 245, 46, 50, 12},
      {"Button", "", 18021, kChild | BS_OWNERDRAW, 0, 78, 2, 3, 5},
      {"Button", "", 18024, kChild | BS_OWNERDRAW, 0, 78, 190, 3, 5},
      {"Edit", "", 18070, WS_CHILD | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 90, 60, 100, 40},
  };
  return t;
}

// The turn view (18069): 431 x 122 dialog units, no caption; the rich statics are named by their class
// identifier. The layout replaces the rectangles.
plat::DialogTemplate TurnViewTemplate() {
  constexpr const char* kRich = "{ECB9CD49-FD7D-49EF-9BF3-F81E84F4E08B}";
  constexpr DWORD kGroup = kChild | BS_GROUPBOX;
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_CLIPCHILDREN;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 431;
  t.cy = 122;
  t.items = {
      {"Button", "Show Directions", 18072, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 345, 2, 80, 10},
      {"Button", "Next Turn", 18078, kGroup, 0, 2, 2, 220, 118},
      {"Button", "", 18089, kGroup, 0, 6, 8, 40, 50},
      {"Static", "", 18088, kChild | SS_BITMAP, 0, 8, 12, 36, 40},
      {kRich, "", 18090, kChild, 0, 50, 12, 160, 40},
      {kRich, "", 18091, kChild, 0, 6, 62, 100, 50},
      {kRich, "", 18092, kChild, 0, 110, 62, 100, 50},
      {"Button", "ETA at Stop", 18079, kGroup, 0, 226, 14, 100, 106},
      {kRich, "", 18093, kChild, 0, 230, 24, 90, 40},
      {kRich, "", 18094, kChild, 0, 230, 70, 90, 40},
      {"Button", "ETA at Finish", 18080, kGroup, 0, 328, 14, 100, 106},
      {kRich, "", 18096, kChild, 0, 332, 24, 90, 40},
      {kRich, "", 18095, kChild, 0, 332, 70, 90, 40},
  };
  return t;
}

// The property page (18011): a captioned popup ("General") with nothing to set, closed with OK or Cancel.
plat::DialogTemplate PropertyPageTemplate() {
  plat::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 250;
  t.cy = 62;
  t.caption = static_cast<const char*>(ReportString(IDS_PROPPAGE_CAPTION));
  t.items = {
      {"Button", "OK", 1, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 130, 42, 50, 14},
      {"Button", "Cancel", 2, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 190, 42, 50, 14},
  };
  return t;
}

}  // namespace

void RegisterReportDialogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterReportStrings();
    plat::res::RegisterDialog(plat::this_module(), 18012, RouteReportTemplate());
    plat::res::RegisterDialog(plat::this_module(), 18069, TurnViewTemplate());
    plat::res::RegisterDialog(plat::this_module(), 18011, PropertyPageTemplate());
  });
}

}  // namespace pellastor
