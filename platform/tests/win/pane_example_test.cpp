// A pane-like dialog built from a template, driven only through the testing input: the shape of the
// find and GPS panes (drop-down history combo, rich-edit result, owner-drawn Go button, check box,
// radius edit with an up-down, progress bar, tooltips, a message hook that routes Enter to the pane).
#include <plat/testing/win.h>
#include <plat/win/dialog.h>
#include <plat/win/window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat::testing;

namespace {

enum : int {
  kHistory = 435,
  kResult = 434,
  kGo = 433,
  kOnlyOpen = 440,
  kRadius = 460,
  kRadiusSpin = 468,
  kProgress = 480,
};

plat::DialogTemplate pane_template() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 240;
  t.cy = 160;
  // The order matters: UDS_AUTOBUDDY takes the control just before it as the buddy, so the up-down
  // must directly follow the radius edit. The history box comes first and so gets the initial
  // focus.
  t.items = {
      {"ComboBox", "", kHistory, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 4, 4, 150, 80},
      {"Button", "Go", kGo, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 160, 4, 40, 14},
      {"Button", "Only open", kOnlyOpen, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 24, 80, 10},
      {"Edit", "10", kRadius, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER, WS_EX_CLIENTEDGE, 4, 40, 40, 12},
      {"msctls_updown32", "", kRadiusSpin, WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT, 0, 44, 40, 10, 12},
      {"msctls_progress32", "", kProgress, WS_CHILD | WS_VISIBLE, 0, 4, 56, 150, 8},
      {"RichEdit20A", "", kResult, WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 4, 70, 230, 80},
  };
  return t;
}

class FindPane;
// The hook is a static function with no object of its own, so it finds the pane here. OnInitDialog
// sets it and OnDestroy clears it, which allows one live pane at a time.
FindPane* g_pane = nullptr;
HHOOK g_hook{};

// Records what its controls report and runs a simulated search. A Go click or the posted Enter
// message leads to Search, which starts a timer; OnTimer moves the progress bar and, once it is
// full, calls ShowResult.
class FindPane : public plat::DialogWindow {
 public:
  std::vector<std::string> events;
  HWND tooltip{};
  int default_button = kGo;

  PLAT_BEGIN_MSG_MAP(FindPane)
    PLAT_MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    PLAT_MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    PLAT_MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    PLAT_MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    PLAT_MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    PLAT_MESSAGE_HANDLER(WM_TIMER, OnTimer)
    PLAT_MESSAGE_HANDLER(WM_USER + 1, OnEnterKey)
    PLAT_MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  PLAT_END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    HWND spin = GetDlgItem(m_hWnd, kRadiusSpin);
    // The low word is the upper limit and the high word the lower one, so the radius runs from 1
    // to 50.
    SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(50, 1));
    SendMessageA(spin, UDM_SETPOS, 0, 10);
    tooltip = CreateWindowExA(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd,
                              HMENU{}, HINSTANCE{}, nullptr);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId a window handle instead of an id, and TTF_SUBCLASS lets the tooltip
    // watch that window's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = m_hWnd;
    ti.uId = GetDlgItem(m_hWnd, kGo).to_u32();
    // No fixed text: the tooltip asks the pane with TTN_NEEDTEXTA, so OnNotify can put in the
    // current radius.
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    g_pane = this;
    g_hook = SetWindowsHookExA(WH_GETMESSAGE, &FindPane::Hook, HINSTANCE{}, GetCurrentThreadId());
    return TRUE;
  }

  // The pane's hook: Enter typed in one of its descendants starts the search (posted to the pane).
  static LRESULT Hook(int code, WPARAM w, LPARAM l) {
    auto* m = reinterpret_cast<MSG*>(l);
    // Only removed messages count, as one that is peeked at and left in the queue passes the hook
    // again later. IsChild accepts any depth, which matters because the focus is in the combo's
    // inner edit, a grandchild of the pane.
    if (code == HC_ACTION && w == PM_REMOVE && g_pane && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
        IsChild(g_pane->m_hWnd, m->hwnd))
      PostMessageA(g_pane->m_hWnd, WM_USER + 1, 0, 0);
    return CallNextHookEx(g_hook, code, w, l);
  }

  LRESULT OnCommand(UINT, WPARAM w, LPARAM, BOOL& handled) {
    const int id = LOWORD(w);
    const UINT code = HIWORD(w);
    if (id == kHistory) events.push_back("history " + std::to_string(code));
    if (id == kRadius && code == EN_CHANGE) events.push_back("radius change");
    if (id == kOnlyOpen && code == BN_CLICKED) events.push_back("only open clicked");
    if (id == kGo && code == BN_CLICKED) Search();
    handled = FALSE;
    return 0;
  }
  LRESULT OnNotify(UINT, WPARAM, LPARAM l, BOOL& handled) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr->code == TTN_NEEDTEXTA) {
      auto* info = reinterpret_cast<NMTTDISPINFOA*>(l);
      std::snprintf(info->szText, sizeof info->szText, "Search (radius %d)", Radius());
      return 0;
    }
    // This arrives before the position changes. It is only noted, not refused, so the step goes
    // ahead.
    if (hdr->code == UDN_DELTAPOS) events.push_back("deltapos");
    handled = FALSE;
    return 0;
  }
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM l, BOOL&) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    // Only changes of the pressed state are recorded; full redraws and focus changes would add
    // events that depend on painting.
    if (dis->itemAction == ODA_SELECT) events.push_back(dis->itemState & ODS_SELECTED ? "go pressed" : "go released");
    return TRUE;
  }
  LRESULT OnVScroll(UINT, WPARAM w, LPARAM, BOOL&) {
    // The high word carries the new position, so a click from 10 to 11 gives "spin 11" and then
    // "spin end".
    events.push_back(LOWORD(w) == SB_ENDSCROLL ? "spin end" : "spin " + std::to_string(HIWORD(w)));
    return 0;
  }
  LRESULT OnTimer(UINT, WPARAM w, LPARAM, BOOL&) {
    if (w != 17200) return 0;
    HWND progress = GetDlgItem(m_hWnd, kProgress);
    // The bar itself holds the progress: it goes from 0 to 50 on the first tick and to 100 on the
    // second, so a result takes two periods of 150 ms.
    const LRESULT pos = SendMessageA(progress, PBM_GETPOS, 0, 0);
    SendMessageA(progress, PBM_SETPOS, static_cast<WPARAM>(pos + 50), 0);
    if (pos + 50 >= 100) {
      KillTimer(m_hWnd, 17200);
      ShowResult();
    }
    return 0;
  }
  LRESULT OnEnterKey(UINT, WPARAM, LPARAM, BOOL&) {
    events.push_back("enter");
    Search();
    return 0;
  }
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Children still exist here: the radius is saved.
    saved_radius = Radius();
    UnhookWindowsHookEx(g_hook);
    g_pane = nullptr;
    handled = FALSE;
    return 0;
  }

  int Radius() const {
    // UDM_GETPOS returns the position in the low word and a nonzero high word on error, for
    // example when the edit's text is not a valid number; that becomes -1.
    const LRESULT r = SendMessageA(GetDlgItem(m_hWnd, kRadiusSpin), UDM_GETPOS, 0, 0);
    return HIWORD(r) ? -1 : LOWORD(r);
  }
  void Search() {
    char what[128];
    GetDlgItemTextA(m_hWnd, kHistory, what, sizeof what);
    events.push_back(std::string("search ") + what);
    HWND history = GetDlgItem(m_hWnd, kHistory);
    // Text already in the list is not added again. New text goes in at the front, so after the
    // search for "Ab" it is item 0.
    if (SendMessageA(history, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(what)) == CB_ERR)
      SendMessageA(history, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(what));
    SendMessageA(GetDlgItem(m_hWnd, kProgress), PBM_SETPOS, 0, 0);
    // Setting a timer with the same id replaces the running one, so a second search restarts the
    // wait from an empty bar.
    SetTimer(m_hWnd, 17200, 150, nullptr);
    // Kept because the result is shown two ticks later, when the history box may hold other text.
    last_search = what;
  }
  void ShowResult() {
    HWND rich = GetDlgItem(m_hWnd, kResult);
    SetWindowTextA(rich, "");
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    // With nothing selected, the format applies to the text inserted next. Hence the order: bold
    // on, the search text, bold off, the rest. ES_READONLY stops typing, not these messages.
    SendMessageA(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageA(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(last_search.c_str()));
    cf.dwEffects = 0;
    SendMessageA(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageA(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(": 3 places\r\n"));
    events.push_back("result shown");
  }

  std::string last_search;
  int saved_radius = 0;
};

class PaneExampleTest : public WindowTest {};

// The steps build on one another: the typed search fills the list used by the pick, and the spin
// click sets the radius that the tooltip and WM_DESTROY report.
TEST_F(PaneExampleTest, DrivenAsAUserWould) {
  HWND host = CreateWindowExA(0, "#32770", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  FindPane pane;
  ASSERT_TRUE(pane.Create(host, pane_template()));
  pump();
  HWND history = GetDlgItem(pane.m_hWnd, kHistory);
  HWND radius = GetDlgItem(pane.m_hWnd, kRadius);
  // WM_INITDIALOG put the focus in the history box's edit.
  EXPECT_EQ(GetFocus(), GetDlgItem(history, kComboEditId));
  char buf[16];
  GetWindowTextA(radius, buf, sizeof buf);
  EXPECT_STREQ(buf, "10");

  // Typing into the drop-down combo: CBN_EDITUPDATE then CBN_EDITCHANGE for each character.
  pane.events.clear();
  type_text("Ab");
  pump();
  EXPECT_EQ(pane.events, (std::vector<std::string>{"history 6", "history 5", "history 6", "history 5"}));

  // Enter reaches the pane through its hook; the search runs on its 150 ms timer.
  pane.events.clear();
  key(VK_RETURN);
  pump();
  EXPECT_EQ(pane.events, (std::vector<std::string>{"enter", "search Ab"}));
  pane.events.clear();
  // One period at a time with a pump after each, since timer periods that pass unpumped merge into
  // a single WM_TIMER.
  clock_.advance(150);
  pump();
  clock_.advance(150);
  pump();
  EXPECT_EQ(pane.events, (std::vector<std::string>{"result shown"}));
  EXPECT_EQ(SendMessageA(GetDlgItem(pane.m_hWnd, kProgress), PBM_GETPOS, 0, 0), 100);
  const auto runs = rich_runs(GetDlgItem(pane.m_hWnd, kResult));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Ab");
  EXPECT_TRUE(runs[0].bold);
  // The rich edit keeps a paragraph end as a lone \r, although \r\n was inserted.
  EXPECT_EQ(runs[1].text, ": 3 places\r");

  // A pick from the history list, then the owner-drawn Go button by mouse.
  SendMessageA(history, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zoo"));
  pane.events.clear();
  // Item 1 is "Zoo", appended after "Ab". The codes are CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK
  // and CBN_CLOSEUP.
  choose_combo_item(history, 1);
  EXPECT_EQ(pane.events, (std::vector<std::string>{"history 7", "history 1", "history 9", "history 8"}));
  pane.events.clear();
  click(GetDlgItem(pane.m_hWnd, kGo));
  pump();
  // Code 4 is CBN_KILLFOCUS: pressing the button takes the focus from the combo first.
  EXPECT_EQ(pane.events, (std::vector<std::string>{"history 4", "go pressed", "go released", "search Zoo"}));

  // The check box and the up-down with its buddy.
  pane.events.clear();
  click(GetDlgItem(pane.m_hWnd, kOnlyOpen));
  RECT spin;
  GetWindowRect(GetDlgItem(pane.m_hWnd, kRadiusSpin), &spin);
  // One pixel below the top edge lies in the up arrow, so the radius goes from 10 to 11.
  click_at(POINT{(spin.left + spin.right) / 2, spin.top + 1});
  pump();
  EXPECT_EQ(pane.events, (std::vector<std::string>{"only open clicked", "deltapos", "radius change", "spin 11", "spin end"}));
  EXPECT_EQ(IsDlgButtonChecked(pane.m_hWnd, kOnlyOpen), UINT{BST_CHECKED});

  // The tooltip's text comes from the pane at the moment it is asked.
  EXPECT_EQ(tooltip_text(pane.tooltip, GetDlgItem(pane.m_hWnd, kGo)), std::optional<std::string>("Search (radius 11)"));

  // Destruction: the pane reads its children in WM_DESTROY.
  DestroyWindow(pane.m_hWnd);
  // The pane object outlives its window, so the value saved in OnDestroy can still be read.
  EXPECT_EQ(pane.saved_radius, 11);
  EXPECT_EQ(GetFocus(), host);
}

}  // namespace
