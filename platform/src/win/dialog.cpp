// Dialogs from templates, the default dialog procedure, tab and group navigation, and the built-in
// class registration.
#include "win/internal.h"

#include <plat/res/resources.h>
#include <plat/win/wrappers.h>
#include <plat/text/ansi.h>

#include <algorithm>

using namespace plat::win::detail;

namespace {

// Builds dialogs from templates and gives them their default behaviour. create_dialog makes a
// hidden frame, creates each item through a window class or a registered creator, sends
// WM_INITDIALOG, and only then sets focus and shows the result. Messages reach DialogClassProc,
// which asks the DLGPROC first and falls back to DefDlgProcA. IsDialogMessageA sits in the
// caller's message loop and turns Tab, Enter and Escape into focus moves or WM_COMMAND. The
// creator map is shared and guarded by a mutex, and RegisterBuiltinClasses supplies the "#32770"
// class that dialog frames need.
std::mutex g_creators_mutex;
// Callers must hold g_creators_mutex for as long as they use the returned map.
std::map<std::string, plat::DialogItemCreator>& creators() {
  static auto* m = new std::map<std::string, plat::DialogItemCreator>;
  return *m;
}

// A horizontal unit is a quarter of the base width 6, a vertical one an eighth of the base height
// 13. Integer division drops the fraction: dlu_x(50) is 75, dlu_x(7) is 10 and dlu_y(14) is 22.
int dlu_x(int x) { return x * 6 / 4; }
int dlu_y(int y) { return y * 13 / 8; }

HFONT template_font() { return HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

// Looks only at the control's own style bits, so items count as tabbable while the dialog around
// them is still hidden.
bool tabbable(HWND h) {
  auto w = find(h);
  return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// Every control of the dialog in z-order, entering WS_EX_CONTROLPARENT children.
void flatten(HWND parent, std::vector<HWND>& out) {
  auto w = find(parent);
  if (!w) return;
  for (HWND c : w->children) {
    auto cw = find(c);
    if (!cw) continue;
    // An entered container is not listed itself, only its contents. A hidden or disabled one is
    // listed as a single item, which tabbable then rejects, so its children are skipped too.
    if ((cw->ex_style & WS_EX_CONTROLPARENT) && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
      flatten(c, out);
    else
      out.push_back(c);
  }
}

HWND create_dialog(HINSTANCE inst, const plat::DialogTemplate& t, HWND parent, DLGPROC proc, plat::Window* obj,
                   LPARAM param, bool object_first = false) {
  ensure_setup();
  // WS_VISIBLE is held back at creation, so the dialog is not shown until its items exist and
  // WM_INITDIALOG has run.
  const DWORD visible = t.style & WS_VISIBLE;
  auto w = create_window(t.ex_style, "#32770", t.caption.c_str(), t.style & ~WS_VISIBLE, dlu_x(t.x), dlu_y(t.y),
                         dlu_x(t.cx), dlu_y(t.cy), parent, HMENU{}, inst, nullptr, object_first ? obj : nullptr, true);
  if (!w) return HWND{};
  const HWND h = w->h;
  w->is_dialog = true;
  // The procedure or object is attached once the window exists (unless the object asked to be first).
  w->dlg_proc = proc;
  // An object attached here misses the messages sent during window creation; with object_first it
  // was handed to create_window instead.
  if (obj && !object_first) {
    obj->m_hWnd = h;
    plat::SubclassWithObject(h, obj, 0, true);
  }
  // Only the presence of a face name matters: any name selects the default GUI font, and an empty
  // one sends no WM_SETFONT.
  HFONT font = t.font_face.empty() ? HFONT{} : template_font();
  if (font) {
    w->font = font;
    send(h, WM_SETFONT, ToParam(font), FALSE);
  }
  for (const auto& item : t.items) {
    // Creating an item or sending a message can run code that destroys the dialog, so the handle
    // is checked again before each step that relies on it.
    if (!find(h)) return HWND{};
    // Both corners are converted and then subtracted, so neighbouring items share an edge despite
    // rounding. With x = 1 and cx = 1 the edges are 1 and 3, giving width 2, while converting cx
    // alone would give 1.
    const RECT px{dlu_x(item.x), dlu_y(item.y), dlu_x(item.x + item.cx), dlu_y(item.y + item.cy)};
    HWND c{};
    // A registered window class takes precedence over a creator of the same name.
    if (find_class(item.class_name)) {
      c = CreateWindowExA(item.ex_style, item.class_name.c_str(), item.text.c_str(), item.style | WS_CHILD, px.left,
                          px.top, px.right - px.left, px.bottom - px.top, h, plat::ChildId(static_cast<uint32_t>(item.id)),
                          inst, nullptr);
    } else {
      plat::DialogItemCreator creator;
      {
        // The creator is copied under the lock and called after its release, so it can register or
        // unregister creators itself without deadlocking.
        std::lock_guard<std::mutex> lock(g_creators_mutex);
        // Names are compared without regard to case here, although the map keys are
        // case-sensitive; of several matches, the last in map order is used.
        for (auto& [name, cr] : creators())
          if (plat::compare_no_case(name, item.class_name) == 0) creator = cr;
      }
      if (creator) c = creator(h, item, px);
    }
    if (!c) {
      DestroyWindow(h);
      // Set after DestroyWindow so that handlers run by the destruction cannot overwrite the
      // error. One failed item gives up the whole dialog.
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return HWND{};
    }
    if (font) send(c, WM_SETFONT, ToParam(font), FALSE);
  }
  if (!find(h)) return HWND{};
  HWND first = GetNextDlgTabItem(h, HWND{}, FALSE);
  // A nonzero answer asks for focus on the first tab item; zero means the handler has placed the
  // focus itself.
  const LRESULT set_focus = send(h, WM_INITDIALOG, ToParam(first), param);
  if (!find(h)) return HWND{};
  if (set_focus && first) SetFocus(first);
  if (visible) ShowWindow(h, SW_SHOW);
  return find(h) ? h : HWND{};
}

}  // namespace

namespace plat {

void RegisterDialogItemCreator(const std::string& class_string, DialogItemCreator creator) {
  std::lock_guard<std::mutex> lock(g_creators_mutex);
  // Registering the same string again replaces the earlier creator.
  creators()[class_string] = std::move(creator);
}
HWND CreateDialogWithObject(HINSTANCE inst, const DialogTemplate& tmpl, HWND parent, Window* obj, LPARAM param) {
  // The final argument puts obj in place during window creation, so it can see the creation
  // messages too.
  return create_dialog(inst, tmpl, parent, nullptr, obj, param, true);
}

void UnregisterDialogItemCreator(const std::string& class_string) {
  std::lock_guard<std::mutex> lock(g_creators_mutex);
  creators().erase(class_string);
}

HWND DialogWindow::Create(HWND parent, const DialogTemplate& tmpl, LPARAM init_param) {
  HWND h = create_dialog(HINSTANCE{}, tmpl, parent, nullptr, this, init_param);
  // create_dialog sets m_hWnd before the items are made, so a later failure would otherwise leave
  // a stale handle here.
  if (!h) m_hWnd = HWND{};
  return h;
}

HWND DialogWindow::Create(HWND parent, HINSTANCE inst, UINT template_id, LPARAM init_param) {
  auto t = plat::res::FindDialog(inst, template_id);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return HWND{};
  }
  HWND h = create_dialog(inst, *t, parent, nullptr, this, init_param);
  if (!h) m_hWnd = HWND{};
  return h;
}

}  // namespace plat

HWND CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  // Only integer resource ids are looked up; a null or string name fails with the same error as a
  // missing template.
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return HWND{};
  }
  auto t = plat::res::FindDialog(inst, static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return HWND{};
  }
  return create_dialog(inst, *t, parent, proc, nullptr, param);
}

HWND CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  if (!tmpl) return HWND{};
  return create_dialog(inst, *tmpl, parent, proc, nullptr, param);
}

// Low word 6 and high word 13 must agree with the factors in dlu_x and dlu_y, since callers use
// them for the same conversion.
LONG GetDialogBaseUnits() { return MAKELONG(6, 13); }

BOOL MapDialogRect(HWND, RECT* r) {
  if (!r) return FALSE;
  // The edges are converted in place, with the same rounding that create_dialog applies to item
  // corners.
  r->left = dlu_x(r->left);
  r->right = dlu_x(r->right);
  r->top = dlu_y(r->top);
  r->bottom = dlu_y(r->bottom);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all;
  flatten(dlg, all);
  if (all.empty()) return HWND{};
  const size_t n = all.size();
  // The value n stands for "not found", which covers a null ctl and one that is not in the
  // flattened list.
  size_t start = n;
  for (size_t i = 0; i < n; ++i)
    if (all[i] == ctl) start = i;
  // Visits each item once, wrapping round. With four items and start 1, forward tries 2, 3, 0, 1
  // and backward 0, 3, 2, 1. Without a start it simply runs from the first or the last item.
  for (size_t k = 1; k <= n; ++k) {
    size_t i;
    if (start == n)
      i = previous ? n - k : k - 1;
    else
      i = previous ? (start + n - k) % n : (start + k) % n;
    if (tabbable(all[i])) return all[i];
  }
  return start == n ? HWND{} : ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  auto d = find(dlg);
  auto c = find(ctl);
  if (!d || !c) return HWND{};
  // The search uses the control's real parent, so groups inside a nested container work, and
  // siblings elsewhere in the dialog are not considered.
  HWND parent = c->parent;
  auto p = find(parent);
  if (!p) return HWND{};
  const auto& ch = p->children;
  auto it = std::find(ch.begin(), ch.end(), ctl);
  if (it == ch.end()) return HWND{};
  // The group: from the nearest WS_GROUP item at or before ctl up to the next WS_GROUP item.
  size_t idx = static_cast<size_t>(it - ch.begin());
  size_t first = idx;
  while (first > 0 && !(find(ch[first])->style & WS_GROUP)) --first;
  size_t last = idx;
  while (last + 1 < ch.size() && !(find(ch[last + 1])->style & WS_GROUP)) ++last;
  // The step wraps within the group. For a group at 2 to 4 with ctl at 3, forward gives (1 + 1) %
  // 3 = 2, item 4, and backward (1 + 3 - 1) % 3 = 0, item 2. Adding count before subtracting k
  // keeps the unsigned value from wrapping.
  const size_t count = last - first + 1;
  for (size_t k = 1; k <= count; ++k) {
    const size_t off = previous ? (idx - first + count - k) % count : (idx - first + k) % count;
    HWND cand = ch[first + off];
    auto cw = find(cand);
    if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED)) return cand;
  }
  return ctl;
}

BOOL IsDialogMessageA(HWND dlg, MSG* msg) {
  // Returns TRUE only when the key was consumed; on FALSE the caller should dispatch the message
  // as usual.
  if (!msg || !find(dlg) || !(msg->hwnd == dlg || IsChild(dlg, msg->hwnd))) return FALSE;
  if (msg->message != WM_KEYDOWN) return FALSE;
  // The focused control is asked first, so one that wants all keys, or this message, receives
  // Enter and Escape itself.
  const LRESULT code = send(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return FALSE;
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      HWND next = GetNextDlgTabItem(dlg, msg->hwnd, (GetKeyState(VK_SHIFT) & 0x8000) ? TRUE : FALSE);
      if (next) SetFocus(next);
      return TRUE;
    }
    case VK_RETURN: {
      const LRESULT def = send(dlg, DM_GETDEFID, 0, 0);
      // The high word says whether a default button was set and the low word holds its id. Without
      // one, Enter acts as IDOK.
      const int id = HIWORD(static_cast<uint64_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uint64_t>(def)) : IDOK;
      // The command is sent whether or not the dialog has a control with that id.
      send(dlg, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(id), BN_CLICKED), ToParam(GetDlgItem(dlg, id)));
      return TRUE;
    }
    case VK_ESCAPE:
      send(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), ToParam(GetDlgItem(dlg, IDCANCEL)));
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL EndDialog(HWND dlg, INT_PTR) {
  // Modeless dialogs only: ending one hides it; its owner destroys it.
  return ShowWindow(dlg, SW_HIDE), TRUE;
}

LRESULT DefDlgProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  switch (msg) {
    case WM_SETFONT:
      w->font = plat::FromParam<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return ToParam(w->font);
    case DM_GETDEFID:
      return w->def_id ? MAKELRESULT(static_cast<uint32_t>(w->def_id), DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      const int old = w->def_id;
      const int id = static_cast<int>(wp);
      // The id is stored even when no such button exists, and Enter then still sends that id.
      w->def_id = id;
      auto restyle = [&](int which, bool make_default) {
        HWND b = GetDlgItem(h, which);
        auto bw = find(b);
        if (!bw || !class_is(b, "Button")) return;
        const DWORD type = bw->style & BS_TYPEMASK;
        if (type == BS_OWNERDRAW) {
          InvalidateRect(b, nullptr, TRUE);  // owner-drawn buttons keep their style and are repainted
          return;
        }
        // Check boxes, radio buttons and other types keep their style, although their id can still
        // be the default.
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return;
        send(b, BM_SETSTYLE, (bw->style & ~BS_TYPEMASK) | (make_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
      };
      // The old default loses its style before the new one gains it, and setting the same id again
      // skips this step.
      if (old && old != id) restyle(old, false);
      restyle(id, true);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      // The dialog asks itself for its background and records the fill in its display list.
      plat::win::DisplayEntry fill;
      fill.kind = "background";
      fill.face.class_name = w->cls->name;
      // The dialog is passed as the window to ask, since ask_colors would otherwise send the
      // message to the dialog's parent.
      ask_colors(h, WM_CTLCOLORDLG, fill.face, h);
      plat::win::AddDisplayEntry(h, std::move(fill), true);
      // Nonzero tells BeginPaint that the background is done, so fErase stays FALSE.
      return 1;
    }
    case WM_CTLCOLORDLG:
      return default_ctlcolor(plat::FromParam<HDC>(wp), msg);
    // Closing is not passed to DefWindowProcA, so what happens on WM_CLOSE is up to the DLGPROC or
    // the attached object.
    case WM_CLOSE:
      return 0;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

namespace plat::win::detail {

// The dialog class procedure: the DLGPROC first (FALSE passes the message on), then DefDlgProcA.
LRESULT DialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (w && w->dlg_proc) {
    const INT_PTR r = w->dlg_proc(h, msg, wp, lp);
    // Returned directly, without looking at DWLP_MSGRESULT, because create_dialog reads this value
    // to decide about the focus.
    if (msg == WM_INITDIALOG) return r;
    if (r) {
      // The procedure may have destroyed the window, so its stored longs are read only if the
      // lookup still succeeds.
      auto w2 = find(h);
      // For the colour messages the procedure's return value is itself the brush, so it must not
      // be replaced by DWLP_MSGRESULT.
      if (msg >= WM_CTLCOLOREDIT && msg <= WM_CTLCOLORSTATIC) return r;
      auto it = w2 ? w2->dlg_longs.find(DWLP_MSGRESULT) : decltype(w->dlg_longs.end()){};
      return (w2 && it != w2->dlg_longs.end()) ? it->second : r;
    }
  }
  // Reached only without a DLGPROC; TRUE lets create_dialog focus the first tab item.
  if (msg == WM_INITDIALOG) return TRUE;
  return DefDlgProcA(h, msg, wp, lp);
}

}  // namespace plat::win::detail

namespace plat::win {

void RegisterBuiltinClasses() {
  struct B {
    const char* name;
    WNDPROC proc;
    UINT style;
    int cursor;
  };
  // A nonzero cursor field selects the I-beam for the text controls; the rest get the arrow.
  const B builtins[] = {{"Button", ButtonProc, CS_DBLCLKS, 0},
                        {"Static", StaticProc, 0, 0},
                        {"Edit", EditProc, CS_DBLCLKS, 1},
                        {"RICHEDIT", RichEditProc, CS_DBLCLKS, 1},
                        {"RichEdit20A", RichEditProc, CS_DBLCLKS, 1},
                        {"ComboBox", ComboProc, CS_DBLCLKS, 0},
                        {"ListBox", ListBoxProc, CS_DBLCLKS, 0},
                        {"msctls_updown32", UpDownProc, 0, 0},
                        {"msctls_progress32", ProgressProc, 0, 0},
                        {"tooltips_class32", TooltipProc, 0, 0},
                        {"SysAnimate32", AnimateProc, 0, 0},
                        {"SysHeader32", HeaderProc, CS_DBLCLKS, 0},
                        {"SysListView32", ListViewProc, CS_DBLCLKS, 0},
                        {"SysTreeView32", TreeViewProc, CS_DBLCLKS, 0},
                        {"#32770", DialogClassProc, 0, 0},
                        {"#32769", DefWindowProcA, 0, 0}};
  for (const B& b : builtins) {
    // Names already registered are skipped, so repeated calls do no harm and an existing class is
    // not replaced.
    if (find_class(b.name)) continue;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = b.style;
    wc.lpfnWndProc = b.proc;
    wc.hCursor = LoadCursorA(HINSTANCE{}, b.cursor ? IDC_IBEAM : IDC_ARROW);
    wc.lpszClassName = b.name;
    RegisterClassExA(&wc);
    // WNDCLASSEXA has no field for this mark, so it is set on the class record after registration,
    // provided that succeeded.
    if (auto c = find_class(b.name)) c->builtin = true;
  }
}

}  // namespace plat::win
