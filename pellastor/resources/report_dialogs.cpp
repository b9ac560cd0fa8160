// The report dialog's template (18012): Arial 8 pt, 305 x 199 dialog units; the tree, the list and its
// header are created at initialisation.
#include <pellastor/report_dialogs.h>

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

}  // namespace

void RegisterReportDialogs() {
  static std::once_flag once;
  std::call_once(once, [] { plat::res::RegisterDialog(plat::this_module(), 18012, RouteReportTemplate()); });
}

}  // namespace pellastor
