// Edits, combo boxes and list boxes.
#include "win/internal.h"

#include <plat/text/ansi.h>

#include <algorithm>
#include <cstring>

using namespace plat::win::detail;

namespace {

// The text limit before EM_LIMITTEXT; EM_LIMITTEXT 0 lifts it to the largest.
constexpr int kDefaultEditLimit = 32767, kLargestEditLimit = 0x7FFFFFFE;

// The edit keeps its text here, not in the window record. sel_start is the fixed end of the
// selection and sel_end the caret, both byte offsets, so sel_end may be the smaller; equal values
// mean no selection.
struct EditData : ControlData {
  std::string text;
  int sel_start = 0, sel_end = 0;
  int limit = kDefaultEditLimit;
  bool focus = false;
  HFONT font{};
};

// Sends EN_UPDATE before EN_CHANGE. Only WM_SETTEXT can pass true, for a multiline edit, which
// then reports nothing; typing and EM_REPLACESEL pass false and report for both kinds.
void changed(HWND h, bool multiline_quiet) {
  if (multiline_quiet) return;
  notify_parent_command(h, EN_UPDATE);
  notify_parent_command(h, EN_CHANGE);
  invalidate(h, true);
}

// Brings both ends into 0..size without swapping them, so the caret stays the caret. It must run
// before the offsets index the text, since EM_SETSEL accepts any numbers.
void normalize(EditData& d) {
  const int n = static_cast<int>(d.text.size());
  d.sel_start = std::clamp(d.sel_start, 0, n);
  d.sel_end = std::clamp(d.sel_end, 0, n);
}

// Replaces the selection; false when the limit refuses.
bool replace_sel(EditData& d, const std::string& s, bool enforce_limit) {
  // For "hello" with 1..3 selected, inserting "abc" gives a length of 5 - 2 + 3 = 6, the text
  // "habclo" and the caret at 4. An empty s just deletes the selection.
  normalize(d);
  const int a = std::min(d.sel_start, d.sel_end), b = std::max(d.sel_start, d.sel_end);
  // Computed in 64 bits because the limit can be close to the largest int, where the sum could
  // overflow. Replacing one character by another at the limit still passes, as the length does not
  // grow.
  const int64_t new_len = static_cast<int64_t>(d.text.size()) - (b - a) + static_cast<int64_t>(s.size());
  if (enforce_limit && new_len > d.limit) return false;
  d.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), s);
  d.sel_start = d.sel_end = a + static_cast<int>(s.size());
  return true;
}

}  // namespace

namespace plat::win::detail {

LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<EditData>();
  auto* d = static_cast<EditData*>(w->data.get());
  const bool multiline = (w->style & ES_MULTILINE) != 0;
  switch (msg) {
    // Takes the initial text from the creation structure, with no limit check and no notification.
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      if (cs && cs->lpszName) d->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      // A null pointer clears the text. The limit does not apply here; it only holds back typed
      // characters.
      d->text = lp ? reinterpret_cast<const char*>(lp) : "";
      d->sel_start = d->sel_end = 0;
      changed(h, multiline);
      return TRUE;
    case WM_GETTEXT: return copy_out(d->text, reinterpret_cast<char*>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(d->text.size());
    case EM_GETSEL:
      normalize(*d);
      // Either pointer may be null. The ends are answered in ascending order even if the selection
      // was made backwards.
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(std::min(d->sel_start, d->sel_end));
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(std::max(d->sel_start, d->sel_end));
      // Each half holds only 16 bits, so positions above 65535 come back whole only through the
      // pointers.
      return MAKELRESULT(static_cast<uint32_t>(std::min(d->sel_start, d->sel_end)),
                         static_cast<uint32_t>(std::max(d->sel_start, d->sel_end)));
    case EM_SETSEL: {
      const int a = static_cast<int>(static_cast<intptr_t>(wp)), b = static_cast<int>(lp);
      const int n = static_cast<int>(d->text.size());
      // A start of -1 drops the selection, and a negative end means the end of the text: 0 and -1
      // on a text of 5 bytes select 0..5.
      if (a == -1) {
        d->sel_start = d->sel_end;  // no selection; the caret stays
      } else {
        d->sel_start = a;
        d->sel_end = b < 0 ? n : b;
      }
      normalize(*d);
      return 0;
    }
    case EM_SCROLLCARET: return TRUE;
    case EM_REPLACESEL:
      // A replacement asked for by the program skips the limit, ES_READONLY and ES_NUMBER, which
      // are checked only for typed input.
      replace_sel(*d, lp ? reinterpret_cast<const char*>(lp) : "", false);
      changed(h, false);
      return 0;
    case EM_LIMITTEXT:
      // The minimum is taken in WPARAM before narrowing, so a huge value cannot turn into a
      // negative limit. Text already longer than the new limit is kept.
      d->limit = wp ? static_cast<int>(std::min<WPARAM>(wp, kLargestEditLimit)) : kLargestEditLimit;
      return 0;
    case EM_GETLIMITTEXT: return d->limit;
    case EM_SETREADONLY:
      if (wp)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      invalidate(h, true);
      return TRUE;
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      return 0;
    case WM_GETFONT: return ToParam(d->font);
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (multiline ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      d->focus = true;
      notify_parent_command(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      d->focus = false;
      notify_parent_command(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_CHAR: {
      // Unsigned, so that bytes above 127 do not turn negative and get dropped below as control
      // characters.
      const auto ch = static_cast<unsigned char>(wp);
      if (w->style & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      // Backspace with no selection first selects the byte before the caret, then deletes it like
      // any selection: "abc" with the caret at 3 becomes 2..3 and leaves "ab". At position 0
      // nothing happens and nothing is sent.
      if (ch == 8) {
        normalize(*d);
        if (d->sel_start == d->sel_end) {
          if (d->sel_start == 0) return 0;
          d->sel_start -= 1;
        }
        replace_sel(*d, "", false);
        changed(h, false);
        return 0;
      }
      std::string ins;
      if (ch == 13) {
        // Enter becomes text only in a multiline edit with ES_WANTRETURN, and then counts as two
        // characters against the limit.
        if (!multiline || !(w->style & ES_WANTRETURN)) return 0;
        ins = "\r\n";
      } else if (ch < 32 && ch != 9) {
        return 0;  // control characters (Ctrl+letter) are not text
      } else if (ch == 9 && !multiline) {
        return 0;
      } else {
        // A tab that got this far in a multiline edit is refused here too, as it is no digit.
        if ((w->style & ES_NUMBER) && (ch < '0' || ch > '9')) {
          MessageBeep(0);
          return 0;
        }
        ins.assign(1, static_cast<char>(ch));
      }
      // A refused insertion leaves the text and selection alone, so the parent gets EN_MAXTEXT in
      // place of the change notifications.
      if (!replace_sel(*d, ins, true)) {
        notify_parent_command(h, EN_MAXTEXT);
        return 0;
      }
      changed(h, false);
      return 0;
    }
    case WM_KEYDOWN: {
      normalize(*d);
      const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      const int n = static_cast<int>(d->text.size());
      // Moves the caret, and the fixed end with it unless Shift is held. From 2..4, Left gives
      // 3..3 and Shift+Left gives 2..3; clamping makes a move past either end harmless.
      auto move = [&](int to) {
        d->sel_end = std::clamp(to, 0, n);
        if (!shift) d->sel_start = d->sel_end;
      };
      // The edit of a drop-down combo leaves Escape and Enter (they close an open list) and Up and Down
      // (they move the selection) to the combo.
      if ((wp == VK_ESCAPE || wp == VK_RETURN || wp == VK_UP || wp == VK_DOWN) && w->id == kComboEditId &&
          class_is(w->parent, "ComboBox"))
        return send(w->parent, msg, wp, lp);
      switch (wp) {
        case VK_HOME: move(0); break;
        case VK_END: move(n); break;
        case VK_LEFT: move(d->sel_end - 1); break;
        case VK_RIGHT: move(d->sel_end + 1); break;
        case VK_DELETE:
          if (w->style & ES_READONLY) break;
          // Delete without a selection takes in the byte after the caret, and does nothing at the
          // end of the text.
          if (d->sel_start == d->sel_end) {
            if (d->sel_end >= n) break;
            d->sel_end += 1;
          }
          replace_sel(*d, "", false);
          changed(h, false);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_ENABLE:
      invalidate(h, true);
      return 0;
    case WM_PAINT: {
      ControlFace face;
      face.class_name = "Edit";
      face.text = d->text;
      face.focus = d->focus;
      face.font = d->font;
      // A read-only or disabled edit asks for its colours as a static does.
      const bool grey = (w->style & (ES_READONLY | WS_DISABLED)) != 0;
      paint_face(h, face, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
      return 0;
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

// ---- Combo box ----

namespace {

struct Item {
  std::string text;
  LPARAM data = 0;
};

// cursel is -1 when nothing is selected, and must be adjusted whenever entries are inserted or
// removed. edit stays null for CBS_DROPDOWNLIST, and many messages choose their path by it.
// dropped is all that is kept of the list being open.
struct ComboData : ControlData {
  std::vector<Item> items;
  int cursel = -1;
  bool in_order = true;  // the entries are in collation order (insert_item)
  bool dropped = false;
  HWND edit{};
  bool quiet = false;  // the combo itself is changing its edit's text
  bool focus = false;
  HFONT font{};
  int list_height = 0;  // the height given at creation or by a resize: the dropped-down size
};

// A combo box's window is as high as its closed field; the height it is given is the height of the
// dropped-down list, as the real control keeps it.
constexpr int kComboClosedHeight = 21;

// The type is a number from 1 to 3, so compare it whole: CBS_DROPDOWNLIST (3) has the bits of both
// CBS_SIMPLE (1) and CBS_DROPDOWN (2).
DWORD combo_type(const Wnd& w) { return w.style & 3; }

// Answers the index of the first match regardless of case, or -1 for none, a null string or an
// empty list. Without exact, an empty string matches the first entry looked at.
int find_prefix(const std::vector<Item>& items, int start, const char* s, bool exact) {
  if (!s) return -1;
  const int n = static_cast<int>(items.size());
  if (n == 0) return -1;
  const std::string key = s;
  for (int k = 1; k <= n; ++k) {
    // The search starts after start, wraps and tries start last: with 4 entries and start 1 the
    // order is 2, 3, 0, 1. A start outside the list, such as -1, searches from the top.
    const int i = (start < 0 || start >= n) ? k - 1 : (start + k) % n;
    const std::string& t = items[static_cast<size_t>(i)].text;
    if (exact) {
      if (plat::compare_no_case(t, key) == 0) return i;
    } else if (t.size() >= key.size() && plat::compare_no_case(t.substr(0, key.size()), key) == 0) {
      return i;
    }
  }
  return -1;
}

// A sorted insertion goes after every entry that collates at or before the text. While the entries are
// in collation order (`in_order`: every insertion so far kept them so) that place is found by binary
// search; an insertion at a given index that breaks the order makes later sorted insertions scan from
// the top until the list is emptied.
int insert_item(std::vector<Item>& items, int& cursel, bool& in_order, int at, const char* text, bool sorted) {
  Item it{text ? text : "", 0};
  const int n = static_cast<int>(items.size());
  if (sorted && in_order) {
    // upper_bound puts a text after its equals, so "b" goes to index 3 of a, b, b, c and equal
    // entries keep the order they were added in.
    const auto after = std::upper_bound(items.begin(), items.end(), it.text, [](const std::string& t, const Item& item) {
      return plat::collate_no_case(t, item.text) < 0;
    });
    at = static_cast<int>(after - items.begin());
  } else if (sorted) {
    at = 0;
    while (at < n && plat::collate_no_case(items[static_cast<size_t>(at)].text, it.text) <= 0) ++at;
  } else {
    // Any index outside 0..n appends; an unsorted add relies on this by passing -1.
    if (at < 0 || at > n) at = n;
    // The rest of the list is already in order, so comparing the two neighbours is enough. Putting
    // "z" at index 0 of a, b clears the flag.
    if (in_order) {
      in_order = (at == 0 || plat::collate_no_case(items[static_cast<size_t>(at) - 1].text, it.text) <= 0) &&
                 (at == n || plat::collate_no_case(it.text, items[static_cast<size_t>(at)].text) <= 0);
    }
  }
  items.insert(items.begin() + at, std::move(it));
  // Keeps the same entry selected: with cursel 2, an insertion at 1 makes it 3 and one at 3 leaves
  // it. A cursel of -1 never moves, as at is at least 0.
  if (cursel >= at) ++cursel;
  return at;
}

// The edit answers the new text with EN_UPDATE and EN_CHANGE before SetWindowTextA returns. quiet
// makes the combo's WM_COMMAND drop them, so the parent does not take them for typing.
void set_edit_text(HWND combo, ComboData& d, const std::string& s) {
  if (d.edit) {
    d.quiet = true;
    SetWindowTextA(d.edit, s.c_str());
    d.quiet = false;
  }
  invalidate(combo, true);
}

// Closes an open list as the user does: CBN_SELENDOK (Enter) or CBN_SELENDCANCEL (Escape, a click on
// the field, the focus leaving), then CBN_CLOSEUP. Answers false when a handler destroyed the combo.
bool close_list(HWND combo, bool ok) {
  // A list that is already closed counts as success and sends nothing. The data is fetched again
  // after each notification because the parent's handler may have destroyed the combo.
  auto* d = data_of<ComboData>(combo);
  if (!d || !d->dropped) return d != nullptr;
  notify_parent_command(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!(d = data_of<ComboData>(combo))) return false;
  // Cleared between the two notifications: CB_GETDROPPEDSTATE still answers TRUE during the first
  // and FALSE during CBN_CLOSEUP.
  d->dropped = false;
  notify_parent_command(combo, CBN_CLOSEUP);
  return data_of<ComboData>(combo) != nullptr;
}

}  // namespace

namespace plat::win::detail {

LRESULT ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<ComboData>();
  auto* d = static_cast<ComboData*>(w->data.get());
  const bool sorted = (w->style & CBS_SORT) != 0;
  const bool has_edit = combo_type(*w) != CBS_DROPDOWNLIST;
  // Returns a copy, so the text stays valid if the entries change while it is in use. The index is
  // not checked; callers do that first.
  auto item_text = [&](int i) { return d->items[static_cast<size_t>(i)].text; };
  switch (msg) {
    case WM_NCCREATE:
      // The given height has to be saved before the rectangle is cut: a combo created 200 high
      // keeps list_height 200 and a window 21 high.
      d->list_height = w->rect.bottom - w->rect.top;
      w->rect.bottom = w->rect.top + kComboClosedHeight;
      return DefWindowProcA(h, msg, wp, lp);
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // A resize is treated like creation: the asked height becomes the list's and the window
      // stays at the closed height. A move with SWP_NOSIZE must not touch either.
      if (pos && !(pos->flags & SWP_NOSIZE)) {
        d->list_height = pos->cy;
        pos->cy = kComboClosedHeight;
      }
      return 0;
    }
    case WM_CREATE:
      if (has_edit) {
        RECT rc;
        GetClientRect(h, &rc);
        d->edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, rc.right - 16, 20, h,
                                  plat::ChildId(kComboEditId), HINSTANCE{}, nullptr);
        // Answering -1 to WM_CREATE makes the creation of the combo fail, so a combo of these
        // types does not go on without its edit.
        if (!d->edit) return -1;
      }
      return 0;
    case WM_COMMAND: {
      // The edit child's notifications become the combo's.
      if (plat::FromParam<HWND>(lp) != d->edit || !d->edit) return 0;
      const UINT code = HIWORD(wp);
      if (code == EN_SETFOCUS) {
        // The edit holds the keyboard focus for the combo, so the combo's focus flag and
        // notifications follow the edit's.
        d->focus = true;
        notify_parent_command(h, CBN_SETFOCUS);
      } else if (code == EN_KILLFOCUS) {
        d->focus = false;
        // The list closes before CBN_KILLFOCUS goes out. On false the combo is gone, and neither d
        // nor h may be used.
        if (!close_list(h, false)) return 0;
        notify_parent_command(h, CBN_KILLFOCUS);
      } else if (!d->quiet && code == EN_UPDATE) {
        notify_parent_command(h, CBN_EDITUPDATE);
      } else if (!d->quiet && code == EN_CHANGE) {
        notify_parent_command(h, CBN_EDITCHANGE);
      }
      return 0;
    }
    case WM_CTLCOLOREDIT: case WM_CTLCOLORSTATIC: case WM_CTLCOLORLISTBOX:
      // Forwarded unchanged (lParam = the edit) to the combo's parent.
      return w->parent ? send(w->parent, msg, wp, lp) : default_ctlcolor(plat::FromParam<HDC>(wp), msg);
    case CB_ADDSTRING: return insert_item(d->items, d->cursel, d->in_order, -1, reinterpret_cast<const char*>(lp), sorted);
    // Ignores CBS_SORT and uses the given index, so it may end the collation order that later
    // sorted adds search by.
    case CB_INSERTSTRING:
      return insert_item(d->items, d->cursel, d->in_order, static_cast<int>(static_cast<intptr_t>(wp)),
                         reinterpret_cast<const char*>(lp), false);
    case CB_DELETESTRING: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(d->items.size())) return CB_ERR;
      // Removing an entry cannot break the order, so in_order stays. With cursel 4, deleting entry
      // 2 makes it 3, and deleting entry 4 itself makes it -1.
      d->items.erase(d->items.begin() + i);
      if (d->cursel == i)
        d->cursel = -1;
      else if (d->cursel > i)
        --d->cursel;
      return static_cast<LRESULT>(d->items.size());
    }
    case CB_RESETCONTENT:
      d->items.clear();
      d->cursel = -1;
      // An empty list is in order again, so sorted adds go back to the binary search.
      d->in_order = true;
      set_edit_text(h, *d, "");
      return TRUE;
    case CB_GETCOUNT: return static_cast<LRESULT>(d->items.size());
    case CB_GETCURSEL: return d->cursel;
    case CB_SETCURSEL: {
      const int i = static_cast<int>(static_cast<intptr_t>(wp));
      // An index of -1 is the way to clear the selection, and still answers CB_ERR. Selecting by
      // message sends no CBN_SELCHANGE.
      if (i < 0 || i >= static_cast<int>(d->items.size())) {
        d->cursel = -1;
        set_edit_text(h, *d, "");
        return CB_ERR;
      }
      d->cursel = i;
      set_edit_text(h, *d, item_text(i));
      return i;
    }
    case CB_GETLBTEXT: {
      const int i = static_cast<int>(wp);
      // No buffer size travels with this message: callers size it from CB_GETLBTEXTLEN.
      PLAT_ASSERT(lp != 0);
      if (i < 0 || i >= static_cast<int>(d->items.size())) return CB_ERR;
      const std::string& t = d->items[static_cast<size_t>(i)].text;
      // Copies the terminator as well but does not count it: "abc" writes 4 bytes and answers 3.
      std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case CB_GETLBTEXTLEN: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(d->items.size())) return CB_ERR;
      return static_cast<LRESULT>(d->items[static_cast<size_t>(i)].text.size());
    }
    case CB_FINDSTRING: return find_prefix(d->items, static_cast<int>(static_cast<intptr_t>(wp)), reinterpret_cast<const char*>(lp), false);
    case CB_FINDSTRINGEXACT: return find_prefix(d->items, static_cast<int>(static_cast<intptr_t>(wp)), reinterpret_cast<const char*>(lp), true);
    case CB_SELECTSTRING: {
      const int i = find_prefix(d->items, static_cast<int>(static_cast<intptr_t>(wp)), reinterpret_cast<const char*>(lp), false);
      // A miss leaves the selection and the edit's text as they were.
      if (i < 0) return CB_ERR;
      d->cursel = i;
      set_edit_text(h, *d, item_text(i));
      return i;
    }
    case CB_GETITEMDATA: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(d->items.size())) return CB_ERR;
      return d->items[static_cast<size_t>(i)].data;
    }
    case CB_SETITEMDATA: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(d->items.size())) return CB_ERR;
      d->items[static_cast<size_t>(i)].data = lp;
      return TRUE;
    }
    case CB_SHOWDROPDOWN:
      // Notifies only on a real change, with the flag already set, so a handler sees the new
      // state.
      if ((wp != 0) != d->dropped) {
        d->dropped = wp != 0;
        notify_parent_command(h, d->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return d->dropped ? TRUE : FALSE;
    case CB_LIMITTEXT:
      if (d->edit) send(d->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL: return d->edit ? send(d->edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
      // Both halves are sign-extended so that 0xFFFF reaches the edit as -1: as the start it drops
      // the selection, as the end it means the end of the text.
      return d->edit ? (send(d->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp)))),
                             static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp)))), TRUE)
                     : CB_ERR;
    case WM_SETTEXT:
      if (d->edit) {
        set_edit_text(h, *d, lp ? reinterpret_cast<const char*>(lp) : "");
        return TRUE;
      }
      return CB_ERR;
    case WM_GETTEXT:
      if (d->edit) return send(d->edit, msg, wp, lp);
      return copy_out(d->cursel >= 0 ? item_text(d->cursel) : std::string(), reinterpret_cast<char*>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
      if (d->edit) return send(d->edit, msg, wp, lp);
      return d->cursel >= 0 ? static_cast<LRESULT>(item_text(d->cursel).size()) : 0;
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      if (d->edit) send(d->edit, WM_SETFONT, wp, lp);
      return 0;
    case WM_GETFONT: return ToParam(d->font);
    case WM_SETFOCUS:
      // Passing the focus on makes the edit send EN_SETFOCUS, and that sets the flag and sends
      // CBN_SETFOCUS; doing it here too would report it twice.
      if (d->edit) {
        SetFocus(d->edit);
      } else {
        d->focus = true;
        notify_parent_command(h, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      // With an edit, the combo's own loss of focus is usually the hand-over to that edit, so only
      // the edit's EN_KILLFOCUS counts.
      if (!d->edit) {
        d->focus = false;
        if (!close_list(h, false)) return 0;
        notify_parent_command(h, CBN_KILLFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {  // a quick second click on the button is a click too
      // Read before the focus moves, since focus handling can close the list. The click then still
      // counts as one on an open list and does not drop it again.
      const bool was_dropped = d->dropped;
      // When the edit already has the focus it keeps it; taking it away would close the list and
      // tell the parent the focus was lost.
      if (!d->edit || GetFocus() != d->edit) SetFocus(h);
      if (!find(h)) return 0;
      // A click on the field of an open list closes it without a choice.
      if (was_dropped)
        close_list(h, false);
      else
        send(h, CB_SHOWDROPDOWN, TRUE, 0);
      return 0;
    }
    case WM_KEYDOWN:
      if (d->dropped && (wp == VK_ESCAPE || wp == VK_RETURN)) {
        close_list(h, wp == VK_RETURN);
        return 0;
      }
      if (wp == VK_DOWN || wp == VK_UP) {
        // The next or previous item becomes the selection: CBN_SELCHANGE, then a drop-down combo's edit
        // shows it (as a pick from the list does).
        const int n = static_cast<int>(d->items.size());
        if (n == 0) return 0;
        // Without a selection both keys pick entry 0. At the last of 3 entries, Down gives 3, is
        // clamped back to 2 and sends nothing.
        int i = d->cursel < 0 ? 0 : d->cursel + (wp == VK_DOWN ? 1 : -1);
        i = std::clamp(i, 0, n - 1);
        if (i != d->cursel) {
          d->cursel = i;
          invalidate(h, true);
          notify_parent_command(h, CBN_SELCHANGE);
          // The handler may have destroyed the combo, emptied it or chosen another entry, so the
          // text is taken from the state it left.
          if (auto* now = data_of<ComboData>(h); now && now->cursel >= 0 &&
                                                 now->cursel < static_cast<int>(now->items.size()))
            set_edit_text(h, *now, now->items[static_cast<size_t>(now->cursel)].text);
        }
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
      ControlFace face;
      face.class_name = "ComboBox";
      // A combo with an edit paints no text of its own, because the edit shows it.
      face.text = d->cursel >= 0 && !d->edit ? item_text(d->cursel) : std::string();
      face.focus = d->focus;
      face.font = d->font;
      paint_face(h, face, d->edit ? 0 : WM_CTLCOLOREDIT);  // a drop-down combo's edit asks for itself
      return 0;
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

namespace plat::win {

// Plays a user's choice from the list: CBN_DROPDOWN if it was closed, CBN_SELCHANGE, the edit's
// text, CBN_SELENDOK, CBN_CLOSEUP. Answers FALSE for a bad index or a combo destroyed while
// dropping down; once the selection is made the answer is TRUE, even if a later handler destroys
// the combo.
BOOL ComboUserPick(HWND combo, int index) {
  auto* d = data_of<ComboData>(combo);
  if (!d || index < 0 || index >= static_cast<int>(d->items.size())) return FALSE;
  if (!d->dropped) SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  d = data_of<ComboData>(combo);
  if (!d) return FALSE;
  // Set before CBN_SELCHANGE so that a handler reads the new index, although the edit still shows
  // the old text at that point.
  d->cursel = index;
  notify_parent_command(combo, CBN_SELCHANGE);
  if (!(d = data_of<ComboData>(combo))) return TRUE;
  set_edit_text(combo, *d, d->items[static_cast<size_t>(index)].text);
  notify_parent_command(combo, CBN_SELENDOK);
  if (!(d = data_of<ComboData>(combo))) return TRUE;
  d->dropped = false;
  notify_parent_command(combo, CBN_CLOSEUP);
  return TRUE;
}

}  // namespace plat::win

// ---- List box ----

namespace {

struct ListData : ControlData {
  std::vector<Item> items;
  int cursel = -1;
  bool in_order = true;  // the entries are in collation order (insert_item)
  std::vector<int> tabstops_px;
  HFONT font{};
};

// Turns the y of a click into a row: y 40 gives 40 / 16 = row 2.
constexpr int kListRowHeight = 16;

}  // namespace

namespace plat::win::detail {

LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<ListData>();
  auto* d = static_cast<ListData*>(w->data.get());
  // Counted on entry, so it is out of date once a case changes the list; LB_DELETESTRING therefore
  // answers n - 1.
  const int n = static_cast<int>(d->items.size());
  const int idx = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msg) {
    case LB_ADDSTRING:
      return insert_item(d->items, d->cursel, d->in_order, -1, reinterpret_cast<const char*>(lp), (w->style & LBS_SORT) != 0);
    case LB_INSERTSTRING: return insert_item(d->items, d->cursel, d->in_order, idx, reinterpret_cast<const char*>(lp), false);
    case LB_DELETESTRING:
      if (idx < 0 || idx >= n) return LB_ERR;
      d->items.erase(d->items.begin() + idx);
      if (d->cursel == idx) d->cursel = -1;
      else if (d->cursel > idx) --d->cursel;
      invalidate(h, true);
      return n - 1;
    case LB_RESETCONTENT:
      d->items.clear();
      d->cursel = -1;
      d->in_order = true;
      invalidate(h, true);
      return 0;
    case LB_GETCOUNT: return n;
    case LB_GETCURSEL: return d->cursel;
    case LB_SETCURSEL:
      if (idx < 0 || idx >= n) {
        // Both cases clear the selection, but asking for -1 is a proper request and answers 0,
        // while any other bad index answers LB_ERR.
        d->cursel = -1;
        return idx == -1 ? 0 : LB_ERR;
      }
      d->cursel = idx;
      invalidate(h, true);
      return idx;
    case LB_GETTEXT:
      // No buffer size travels with this message: callers size it from LB_GETTEXTLEN.
      PLAT_ASSERT(lp != 0);
      if (idx < 0 || idx >= n) return LB_ERR;
      std::memcpy(reinterpret_cast<char*>(lp), d->items[static_cast<size_t>(idx)].text.c_str(),
                  d->items[static_cast<size_t>(idx)].text.size() + 1);
      return static_cast<LRESULT>(d->items[static_cast<size_t>(idx)].text.size());
    case LB_GETTEXTLEN:
      if (idx < 0 || idx >= n) return LB_ERR;
      return static_cast<LRESULT>(d->items[static_cast<size_t>(idx)].text.size());
    case LB_FINDSTRING: return find_prefix(d->items, idx, reinterpret_cast<const char*>(lp), false);
    case LB_FINDSTRINGEXACT: return find_prefix(d->items, idx, reinterpret_cast<const char*>(lp), true);
    case LB_GETITEMDATA:
      if (idx < 0 || idx >= n) return LB_ERR;
      return d->items[static_cast<size_t>(idx)].data;
    case LB_SETITEMDATA:
      if (idx < 0 || idx >= n) return LB_ERR;
      d->items[static_cast<size_t>(idx)].data = lp;
      return TRUE;
    case LB_SETTABSTOPS: {
      // Tab stops in dialog units, converted with the dialog base units (x * 6 / 4).
      if (!(w->style & LBS_USETABSTOPS)) return FALSE;
      d->tabstops_px.clear();
      const int* stops = reinterpret_cast<const int*>(lp);
      // A count of 0 stores the default of 32 units, 32 * 6 / 4 = 48 pixels. The division drops
      // fractions, so a stop at 5 units lands on 30 / 4 = 7.
      if (wp == 0) {
        d->tabstops_px.push_back(32 * 6 / 4);
      } else if (wp == 1 && stops) {
        d->tabstops_px.push_back(stops[0] * 6 / 4);
      } else if (stops) {
        for (WPARAM i = 0; i < wp; ++i) d->tabstops_px.push_back(stops[i] * 6 / 4);
      }
      return TRUE;
    }
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      return 0;
    case WM_GETFONT: return ToParam(d->font);
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      const int row = static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp))) / kListRowHeight;
      // The size is read again in place of n because focus handlers may have changed the list. A
      // click on the selected row or below the last one sends nothing.
      if (row >= 0 && row < static_cast<int>(d->items.size()) && row != d->cursel) {
        d->cursel = row;
        invalidate(h, true);
        if (w->style & LBS_NOTIFY) notify_parent_command(h, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
      ControlFace face;
      face.class_name = "ListBox";
      face.font = d->font;
      paint_face(h, face, WM_CTLCOLORLISTBOX);
      return 0;
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

namespace plat::win {
// Answers a copy of the stops in pixels, empty when none were set or the window has no data.
std::vector<int> ListBoxTabStops(HWND list) {
  auto* d = data_of<ListData>(list);
  return d ? d->tabstops_px : std::vector<int>{};
}
}  // namespace plat::win
