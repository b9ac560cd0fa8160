// Up-down, progress bar, tooltip and rich edit.
#include "win/internal.h"

#include <plat/res/resources.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace plat::win::detail;

// ---- Up-down ----

namespace {

// Range and position of one up-down control, plus the window that shows its number. lower and
// upper may be in either order, so code that needs a minimum and maximum has to sort them first,
// as UpDownProc does with lo and hi. The buddy is held as a plain handle and is looked up again
// with find before each use, since that window may have gone.
struct UpDownData : ControlData {
  int lower = 100, upper = 0;  // the control's default range: 100 at the bottom, 0 at the top
  int pos = 0;
  HWND buddy{};
  bool tracking = false;
};

// Mirrors the position into the buddy as decimal text. Does nothing without UDS_SETBUDDYINT or
// when the buddy handle no longer resolves.
void write_buddy(const UpDownData& d, DWORD style) {
  if ((style & UDS_SETBUDDYINT) && d.buddy && find(d.buddy)) SetWindowTextA(d.buddy, std::to_string(d.pos).c_str());
}

// With UDS_SETBUDDYINT the buddy's text is the position: a number inside the range [lo, hi] becomes the
// position; anything else leaves the position as it was and answers false.
bool read_buddy(UpDownData& d, DWORD style, int lo, int hi) {
  // Having no buddy to read counts as success: the stored position is then the answer, and
  // UDM_GETPOS reports no error.
  if (!(style & UDS_SETBUDDYINT) || !d.buddy || !find(d.buddy)) return true;
  char buf[64];
  GetWindowTextA(d.buddy, buf, sizeof buf);
  char* end = nullptr;
  const long v = std::strtol(buf, &end, 10);
  // The buf[0] test is needed because strtol on empty text stops at the terminator, which would
  // otherwise pass as the number 0. The whole text must be used up: "12" is accepted, "12a" and
  // "12 " are not.
  if (!buf[0] || !end || *end != '\0' || v < lo || v > hi) return false;
  d.pos = static_cast<int>(v);
  return true;
}

}  // namespace

namespace plat::win::detail {

// Handles the messages of an up-down control. State is made on the first message that arrives,
// whichever it is, so no case has to test for missing data. The position moves through UDM_SETPOS,
// through an arrow click, or through a number read back from the buddy, and each route keeps it
// between lo and hi.
LRESULT UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<UpDownData>();
  auto* d = static_cast<UpDownData*>(w->data.get());
  const int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
  switch (msg) {
    case WM_CREATE:
      // UDS_AUTOBUDDY takes the sibling just before this control in z-order, so the buddy has to
      // exist before the up-down is created.
      if ((w->style & UDS_AUTOBUDDY) && w->parent) d->buddy = GetWindow(h, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      // The upper limit is in the low word and the lower limit in the high word, both signed
      // 16-bit: a low word of 10 and a high word of 0xFFFB give upper 10 and lower -5.
      d->upper = static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp)));
      d->lower = static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp)));
      return 0;
    case UDM_SETRANGE32:
      d->lower = static_cast<int>(static_cast<intptr_t>(wp));
      d->upper = static_cast<int>(lp);
      return 0;
    case UDM_GETRANGE: return MAKELRESULT(static_cast<uint32_t>(d->upper), static_cast<uint32_t>(d->lower));
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = d->lower;
      if (lp) *reinterpret_cast<int*>(lp) = d->upper;
      return 0;
    case UDM_SETPOS: {
      const int old = d->pos;
      // The low word is read as signed, so 0xFFFF means -1 and not 65535 before it is clamped to
      // the range.
      d->pos = std::clamp(static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp)))), lo, hi);
      write_buddy(*d, w->style);
      return old;
    }
    case UDM_GETPOS: {
      // With UDS_SETBUDDYINT the buddy's number is read first; text that is not a number in the range
      // answers the last position with the error word set.
      if (!read_buddy(*d, w->style, lo, hi)) return MAKELRESULT(static_cast<uint32_t>(d->pos), 1);
      return MAKELRESULT(static_cast<uint32_t>(d->pos), 0);
    }
    case UDM_SETBUDDY: {
      HWND old = d->buddy;
      d->buddy = plat::FromParam<HWND>(wp);
      return ToParam(old);
    }
    case UDM_GETBUDDY: return ToParam(d->buddy);
    case WM_LBUTTONDOWN: {
      if (w->style & WS_DISABLED) return 0;
      RECT rc;
      GetClientRect(h, &rc);
      const int y = static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp)));
      // The control splits at half its height: with a height of 20, y from 0 to 9 is the up arrow
      // and 10 onwards the down arrow.
      const bool up_arrow = y < rc.bottom / 2;
      // The up arrow moves towards `upper`.
      const int step = (d->upper >= d->lower) ? 1 : -1;
      const int delta = up_arrow ? step : -step;
      // A number the user typed into the buddy is where the step starts from.
      read_buddy(*d, w->style, lo, hi);
      // The parent hears of the step before it happens and may veto it or change it. With the
      // default range (lower 100, upper 0) step is -1, so the up arrow at position 50 offers a
      // delta of -1, leading to 49.
      NMUPDOWN nm{};
      nm.hdr.code = UDN_DELTAPOS;
      nm.iPos = d->pos;
      nm.iDelta = delta;
      SetCapture(h);
      // Set before the parent is asked, so that even a refused step gets its capture released and
      // its SB_ENDSCROLL sent when the button comes up.
      d->tracking = true;
      if (notify_parent(h, &nm.hdr)) return 0;  // refused
      // The parent's handler may have destroyed this control, in which case there is nothing left
      // to move or report.
      if (!find(h)) return 0;
      // iDelta is read back from the structure rather than taken from the local delta, because the
      // handler may have altered it. Clamping stops the position at either end of the range.
      d->pos = std::clamp(d->pos + nm.iDelta, lo, hi);
      write_buddy(*d, w->style);
      if (w->parent)
        send(w->parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<uint32_t>(d->pos)), ToParam(h));
      return 0;
    }
    case WM_LBUTTONUP:
      // Only a press that began here ends a scroll; a stray button-up sends the parent nothing.
      if (d->tracking) {
        d->tracking = false;
        // Capture may have passed to another window in the meantime, and that window must not lose
        // it.
        if (GetCapture() == h) ReleaseCapture();
        if (w->parent) send(w->parent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, static_cast<uint32_t>(d->pos)), ToParam(h));
      }
      return 0;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

// ---- Progress bar ----

namespace {
struct ProgressData : ControlData {
  int lo = 0, hi = 100, pos = 0, step = 10;
  COLORREF bar = 0xFF000000u, bk = 0xFF000000u;  // CLR_DEFAULT
};
}  // namespace

// Handles the messages of a progress bar. Position changes go through set_pos, which keeps the
// value in range and repaints only when it really changed.
LRESULT ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<ProgressData>();
  auto* d = static_cast<ProgressData*>(w->data.get());
  // Takes 64 bits so that a position plus a delta or step cannot overflow before it is clamped.
  // Returns the previous position, which is what PBM_SETPOS and PBM_DELTAPOS answer: at 90 in a
  // range of 0 to 100, a delta of 20 stores 100 and returns 90.
  auto set_pos = [&](int64_t p) {
    const int old = d->pos;
    d->pos = static_cast<int>(std::clamp<int64_t>(p, std::min(d->lo, d->hi), std::max(d->lo, d->hi)));
    if (d->pos != old) invalidate(h, false);
    return old;
  };
  switch (msg) {
    case PBM_SETRANGE: {
      const LRESULT old = MAKELRESULT(static_cast<uint32_t>(d->lo), static_cast<uint32_t>(d->hi));
      // These words are unsigned, unlike those of the up-down, so this message covers 0 to 65535;
      // PBM_SETRANGE32 takes full signed ints.
      d->lo = LOWORD(static_cast<uint64_t>(lp));
      d->hi = HIWORD(static_cast<uint64_t>(lp));
      // Pulls the current position into the new range: 80 becomes 50 when the range shrinks to 0
      // to 50.
      set_pos(d->pos);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELRESULT(static_cast<uint32_t>(d->lo), static_cast<uint32_t>(d->hi));
      d->lo = static_cast<int>(static_cast<intptr_t>(wp));
      d->hi = static_cast<int>(lp);
      set_pos(d->pos);
      return old;
    }
    case PBM_GETRANGE:
      if (lp) {
        auto* r = reinterpret_cast<PBRANGE*>(lp);
        r->iLow = d->lo;
        r->iHigh = d->hi;
      }
      // wParam chooses which limit is returned, nonzero for the low one. The structure in lParam
      // is optional and gets both.
      return wp ? d->lo : d->hi;
    case PBM_SETPOS: return set_pos(static_cast<int>(static_cast<intptr_t>(wp)));
    case PBM_DELTAPOS: return set_pos(static_cast<int64_t>(d->pos) + static_cast<int>(static_cast<intptr_t>(wp)));
    case PBM_SETSTEP: {
      const int old = d->step;
      d->step = static_cast<int>(static_cast<intptr_t>(wp));
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end wraps to the start, as the control does.
      const int old = d->pos;
      int64_t p = static_cast<int64_t>(d->pos) + d->step;
      // The overshoot is carried over to the start: in a range of 0 to 100, position 95 with step
      // 10 gives 105, which becomes 5. Landing exactly on 100 does not wrap.
      if (p > d->hi) p = d->lo + (p - d->hi);
      set_pos(p);
      return old;
    }
    case PBM_GETPOS: return d->pos;
    case PBM_SETBARCOLOR: {
      const COLORREF old = d->bar;
      d->bar = static_cast<COLORREF>(lp);
      return old;
    }
    case PBM_SETBKCOLOR: {
      const COLORREF old = d->bk;
      d->bk = static_cast<COLORREF>(lp);
      return old;
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

// ---- Tooltip ----

namespace {

// One registered tool, identified by the pair of owner and id. Its text comes from one of three
// sources: a callback to the owner, a string resource looked up in inst, or the literal text.
struct Tool {
  UINT flags = 0;
  HWND owner{};
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE inst{};
  bool callback = false;
  std::string text;
  UINT_PTR string_id = 0;
  LPARAM param = 0;
};

struct TooltipData : ControlData {
  std::vector<Tool> tools;
  bool active = true;
  int relayed = 0;
  int max_width = -1;
  int delays[4] = {0, 100, 5000, 500};
};

// Stores the text source from a TOOLINFO. All three sources are cleared first, so none survives
// from an earlier call. The order of tests matters: the callback marker and resource ids are not
// real string pointers and must be ruled out before the text is copied. A null pointer leaves an
// empty literal.
void set_tool_text(Tool& t, const TOOLINFOA* ti) {
  t.callback = false;
  t.text.clear();
  t.string_id = 0;
  if (ti->lpszText == LPSTR_TEXTCALLBACKA) {
    t.callback = true;
  } else if (ti->lpszText && IS_INTRESOURCE(ti->lpszText)) {
    t.string_id = reinterpret_cast<UINT_PTR>(ti->lpszText);
  } else if (ti->lpszText) {
    t.text = ti->lpszText;
  }
}

// Returns a pointer into the tools vector, valid only until a tool is added or removed; null when
// the pair is not registered.
Tool* find_tool(TooltipData& d, HWND owner, UINT_PTR id) {
  for (auto& t : d.tools)
    if (t.owner == owner && t.id == id) return &t;
  return nullptr;
}

}  // namespace

namespace plat::win::detail {

// Handles the messages of a tooltip by keeping its list of tools and settings. The text is not
// resolved here; TooltipText does that when asked.
LRESULT TooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<TooltipData>();
  auto* d = static_cast<TooltipData*>(w->data.get());
  switch (msg) {
    case TTM_ACTIVATE:
      d->active = wp != 0;
      return 0;
    case TTM_SETDELAYTIME:
      // wParam is the index into delays, so it must be checked against the array size; other
      // values are ignored.
      if (wp < 4) d->delays[wp] = static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp)));
      return 0;
    case TTM_ADDTOOLA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
      if (!ti) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.owner = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.inst = ti->hinst;
      t.param = ti->lParam;
      set_tool_text(t, ti);
      // Adding a pair that is already registered replaces that entry in place. This keeps owner
      // and id unique in the list and the tool count unchanged.
      if (Tool* old = find_tool(*d, t.owner, t.id))
        *old = t;
      else
        d->tools.push_back(t);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
      if (!ti) return 0;
      d->tools.erase(std::remove_if(d->tools.begin(), d->tools.end(),
                                    [&](const Tool& t) { return t.owner == ti->hwnd && t.id == ti->uId; }),
                     d->tools.end());
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
      if (!ti) return 0;
      if (Tool* t = find_tool(*d, ti->hwnd, ti->uId)) {
        // Only the instance and the text source change; flags, rectangle and param stay as they
        // were added. The instance goes along with the text because a resource id means nothing
        // without its module.
        t->inst = ti->hinst;
        set_tool_text(*t, ti);
      }
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(d->tools.size());
    case TTM_RELAYEVENT:
      ++d->relayed;
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int old = d->max_width;
      d->max_width = static_cast<int>(lp);
      return old;
    }
    case TTM_POP: return 0;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

namespace plat::win {

// Works out the text a tool would show, asking the owner when the tool uses a callback. Gives
// nullopt when the tooltip has no data or the tool is not registered, which differs from an empty
// string for a tool without text.
std::optional<std::string> TooltipText(HWND tooltip, HWND owner, UINT_PTR tool_id) {
  auto* d = data_of<TooltipData>(tooltip);
  if (!d) return std::nullopt;
  Tool* t = find_tool(*d, owner, tool_id);
  if (!t) return std::nullopt;
  auto from_id = [](HINSTANCE inst, UINT_PTR id) {
    char buf[1024];
    LoadStringA(inst, static_cast<UINT>(id), buf, sizeof buf);
    return std::string(buf);
  };
  if (!t->callback) return t->string_id ? from_id(t->inst, t->string_id) : t->text;
  // A copy, because the owner's handler runs during the send and may add or delete tools, which
  // would leave t pointing at freed or shifted storage.
  const Tool tool = *t;
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = tooltip;
  info.hdr.idFrom = tool.id;
  info.hdr.code = TTN_NEEDTEXTA;
  // Starts out pointing at the built-in buffer, so the handler can either write into szText or
  // point lpszText at its own string or resource id. The checks after the send tell these cases
  // apart.
  info.lpszText = info.szText;
  info.uFlags = tool.flags;
  info.lParam = tool.param;
  send(tool.owner, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
  if (info.lpszText == info.szText || !info.lpszText) {
    // Never more than 79 bytes from szText, whether or not the handler terminated it.
    return std::string(info.szText, strnlen(info.szText, 79));
  }
  if (IS_INTRESOURCE(info.lpszText)) return from_id(info.hinst, reinterpret_cast<UINT_PTR>(info.lpszText));
  return std::string(info.lpszText);
}

int TooltipRelayCount(HWND tooltip) {
  auto* d = data_of<TooltipData>(tooltip);
  return d ? d->relayed : 0;
}

}  // namespace plat::win

// ---- Rich edit ----

namespace {

// Character format of one byte of rich text. Equality compares every field, so two bytes with
// automatic colour but different stored colours still count as different.
struct Format {
  DWORD effects = CFE_AUTOCOLOR;
  COLORREF color = 0;
  LONG size = 160;  // twips: 8 points
  std::string face = "Arial";
  bool operator==(const Format& o) const {
    return effects == o.effects && color == o.color && size == o.size && face == o.face;
  }
};

// Text and formatting of a rich edit. fmt must stay exactly as long as text, so any edit has to
// change both. Selection offsets count bytes of the internal text, where a line break is one byte,
// and sel_start may be greater than sel_end. insertion is the format that new text receives at an
// empty selection.
struct RichData : ControlData {
  std::string text;  // line breaks as "\r"
  std::vector<Format> fmt;  // one per byte of text
  Format insertion;
  int sel_start = 0, sel_end = 0;
  DWORD event_mask = 0;
  COLORREF bk = 0xFFFFFF;
  bool bk_sys = true;
  HFONT font{};
};

// Turns each kind of line break into a single "\r": "a\r\nb\nc" becomes "a\rb\rc". A null pointer
// gives an empty string.
std::string to_internal(const char* s) {
  std::string out;
  for (; s && *s; ++s) {
    if (*s == '\r') {
      out += '\r';
      // Skips the second half of a "\r\n" pair, which would otherwise count as another break.
      // Looking at s[1] stays within the string, as at worst it is the terminator.
      if (s[1] == '\n') ++s;
    } else if (*s == '\n') {
      out += '\r';
    } else {
      out += *s;
    }
  }
  return out;
}

std::string to_external(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

// Changes only what dwMask names. A mask of CFM_BOLD with no effects set clears bold and leaves
// italic, colour and the rest alone.
void apply(Format& f, const CHARFORMATA& cf) {
  auto flag = [&](DWORD mask, DWORD effect) {
    if (cf.dwMask & mask) f.effects = (f.effects & ~effect) | (cf.dwEffects & effect);
  };
  flag(CFM_BOLD, CFE_BOLD);
  flag(CFM_ITALIC, CFE_ITALIC);
  flag(CFM_UNDERLINE, CFE_UNDERLINE);
  if (cf.dwMask & CFM_COLOR) {
    // Automatic colour follows the colour mask: giving a colour without CFE_AUTOCOLOR switches
    // automatic colour off.
    f.effects = (f.effects & ~CFE_AUTOCOLOR) | (cf.dwEffects & CFE_AUTOCOLOR);
    f.color = cf.crTextColor;
  }
  if (cf.dwMask & CFM_SIZE) f.size = cf.yHeight;
  // The face name may fill the whole array without a terminator, hence the bounded length.
  if (cf.dwMask & CFM_FACE) f.face = std::string(cf.szFaceName, strnlen(cf.szFaceName, LF_FACESIZE));
}

void rich_changed(HWND h, const RichData& d) {
  if (d.event_mask & ENM_CHANGE) notify_parent_command(h, EN_CHANGE);
  invalidate(h, true);
}

// Brings both ends of the selection back into 0 to the text length. Called before the selection is
// used to index text or fmt.
void rich_clamp(RichData& d) {
  const int n = static_cast<int>(d.text.size());
  d.sel_start = std::clamp(d.sel_start, 0, n);
  d.sel_end = std::clamp(d.sel_end, 0, n);
}

// Sets the selection and, when it is empty, the format for text typed next. With "hello", (0, -1)
// selects 0 to 5, (2, 99) selects 2 to 5, and (-1, -1) puts the caret at 5.
void rich_set_sel(RichData& d, int a, int b) {
  const int n = static_cast<int>(d.text.size());
  if (a == -1) {
    // No selection; the caret goes to the end when the end is -1 (the append idiom), else stays.
    d.sel_start = d.sel_end = (b == -1) ? n : d.sel_end;
  } else {
    d.sel_start = a;
    d.sel_end = b < 0 ? n : b;
  }
  rich_clamp(d);
  // An empty selection takes the format of the character before it.
  const int lo = std::min(d.sel_start, d.sel_end);
  // Relies on the clamp above, since lo - 1 indexes fmt. At the very start there is no character
  // before the caret, so the insertion format stays as it was.
  if (d.sel_start == d.sel_end && lo > 0) d.insertion = d.fmt[static_cast<size_t>(lo - 1)];
}

}  // namespace

namespace plat::win::detail {

// Handles the messages of a rich edit. Typing and backspace are turned into EM_REPLACESEL, so
// apart from creation and WM_SETTEXT, which replace everything, text changes in one place that
// keeps text and fmt in step.
LRESULT RichEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<RichData>();
  auto* d = static_cast<RichData*>(w->data.get());
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // The window name given at creation is the initial text. No EN_CHANGE is sent for it.
      d->text = to_internal(cs ? cs->lpszName : nullptr);
      d->fmt.assign(d->text.size(), d->insertion);
      return TRUE;
    }
    case WM_SETTEXT:
      d->text = to_internal(reinterpret_cast<const char*>(lp));
      // The whole new text takes the current insertion format; formatting of the old text is
      // dropped.
      d->fmt.assign(d->text.size(), d->insertion);
      d->sel_start = d->sel_end = 0;
      rich_changed(h, *d);
      return TRUE;
    case WM_GETTEXT: return copy_out(to_external(d->text), reinterpret_cast<char*>(lp), static_cast<int>(wp));
    // Measured after line breaks are widened, to match what WM_GETTEXT copies. "a\rb" is 3 bytes
    // inside but 4 here, so this length is not a selection offset.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(to_external(d->text).size());
    case EM_SETSEL:
      rich_set_sel(*d, static_cast<int>(static_cast<intptr_t>(wp)), static_cast<int>(lp));
      return 0;
    case EM_EXSETSEL: {
      auto* cr = reinterpret_cast<const CHARRANGE*>(lp);
      if (cr) rich_set_sel(*d, cr->cpMin, cr->cpMax);
      return std::max(d->sel_start, d->sel_end);
    }
    case EM_GETSEL:
    case EM_EXGETSEL: {
      rich_clamp(*d);
      // The stored ends may be reversed; callers get them in ascending order.
      const int a = std::min(d->sel_start, d->sel_end), b = std::max(d->sel_start, d->sel_end);
      if (msg == EM_EXGETSEL) {
        if (auto* cr = reinterpret_cast<CHARRANGE*>(lp)) *cr = CHARRANGE{a, b};
        return 0;
      }
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
      return MAKELRESULT(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    }
    case EM_REPLACESEL: {
      rich_clamp(*d);
      const int a = std::min(d->sel_start, d->sel_end), b = std::max(d->sel_start, d->sel_end);
      const std::string s = to_internal(reinterpret_cast<const char*>(lp));
      // A selection passes on the format of its first byte. The caret case must use insertion, as
      // a may equal the text length and fmt has no entry there. The copy is taken before the erase
      // below removes the original.
      const Format f = (a == b) ? d->insertion : d->fmt[static_cast<size_t>(a)];
      d->text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), s);
      d->fmt.erase(d->fmt.begin() + a, d->fmt.begin() + b);
      // One format entry per inserted byte keeps fmt as long as text. Replacing 2 to 4 of "abcdef"
      // with "XYZ" gives "abXYZef": two entries go, three come in, and the caret lands at 5.
      d->fmt.insert(d->fmt.begin() + a, s.size(), f);
      d->sel_start = d->sel_end = a + static_cast<int>(s.size());
      // Text typed next carries on in the format just used.
      d->insertion = f;
      rich_changed(h, *d);
      return 0;
    }
    case EM_SETCHARFORMAT: {
      auto* cf = reinterpret_cast<const CHARFORMATA*>(lp);
      if (!cf) return FALSE;
      // SCF_ALL changes existing text and the insertion format. SCF_SELECTION changes the selected
      // bytes, or only the insertion format when the selection is empty. With neither, existing
      // text keeps its format.
      if (wp & SCF_ALL) {
        for (auto& f : d->fmt) apply(f, *cf);
        apply(d->insertion, *cf);
      } else if (wp & SCF_SELECTION) {
        rich_clamp(*d);
        const int a = std::min(d->sel_start, d->sel_end), b = std::max(d->sel_start, d->sel_end);
        if (a == b)
          apply(d->insertion, *cf);
        else
          for (int i = a; i < b; ++i) apply(d->fmt[static_cast<size_t>(i)], *cf);
      } else {
        apply(d->insertion, *cf);  // the default format
      }
      invalidate(h, true);
      return TRUE;
    }
    case EM_GETCHARFORMAT: {
      auto* cf = reinterpret_cast<CHARFORMATA*>(lp);
      if (!cf) return 0;
      rich_clamp(*d);
      const int a = std::min(d->sel_start, d->sel_end), b = std::max(d->sel_start, d->sel_end);
      // A mixed selection is described by its first byte alone. The a < b test also keeps the
      // index inside fmt.
      const Format f = (wp & SCF_SELECTION) && a < b ? d->fmt[static_cast<size_t>(a)] : d->insertion;
      cf->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE;
      cf->dwEffects = f.effects;
      cf->crTextColor = f.color;
      cf->yHeight = f.size;
      std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
      // Copies at most LF_FACESIZE - 1 bytes into the zeroed array, so the name stays terminated
      // and a longer one is cut.
      std::memcpy(cf->szFaceName, f.face.data(), std::min<size_t>(f.face.size(), LF_FACESIZE - 1));
      return cf->dwMask;
    }
    case EM_SETBKGNDCOLOR: {
      // Answers the colour in effect until now: the system window colour while bk_sys is set,
      // otherwise the stored one. A nonzero wParam selects the system colour.
      const COLORREF old = d->bk_sys ? GetSysColor(COLOR_WINDOW) : d->bk;
      d->bk_sys = wp != 0;
      d->bk = static_cast<COLORREF>(lp);
      invalidate(h, true);
      return old;
    }
    case EM_SETEVENTMASK: {
      const DWORD old = d->event_mask;
      d->event_mask = static_cast<DWORD>(lp);
      return old;
    }
    case EM_GETEVENTMASK: return d->event_mask;
    case EM_SETREADONLY:
      // In this procedure the style bit stops typing only; WM_SETTEXT and EM_REPLACESEL still
      // change a read-only control.
      if (wp)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      return TRUE;
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      return 0;
    case WM_GETFONT: return ToParam(d->font);
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR: {
      if (w->style & ES_READONLY) return 0;
      // Unsigned, so that bytes from 128 up are not taken for control codes by the ch < 32 test.
      const auto ch = static_cast<unsigned char>(wp);
      if (ch == 8) {
        // Backspace: the selection, or the character before the caret.
        rich_clamp(*d);
        if (d->sel_start == d->sel_end) {
          if (d->sel_start == 0) return 0;
          // Widens the empty selection one byte to the left, so that the replacement with an empty
          // string deletes it: a caret at 3 becomes the range 2 to 3.
          d->sel_start -= 1;
        }
        return send(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
      }
      // Of the remaining control codes, only Enter (13) and Tab (9) are inserted; Enter is already
      // the internal line break.
      if (ch < 32 && ch != 13 && ch != 9) return 0;
      char s[2] = {static_cast<char>(ch), 0};
      return send(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(s));
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

namespace plat::win {

// Groups neighbouring bytes of equal format into runs, in text order: "abc" with only b in bold
// gives three runs. Line breaks stay as "\r" inside the run text. A window without rich edit data
// or text gives an empty list.
std::vector<RichRun> RichEditRuns(HWND rich) {
  auto* d = data_of<RichData>(rich);
  std::vector<RichRun> runs;
  if (!d) return runs;
  for (size_t i = 0; i < d->text.size(); ++i) {
    const Format& f = d->fmt[i];
    // The first byte always opens a run; testing for empty first also keeps i - 1 from being
    // evaluated at 0.
    if (runs.empty() || !(d->fmt[i - 1] == f)) {
      RichRun r;
      r.bold = f.effects & CFE_BOLD;
      r.italic = f.effects & CFE_ITALIC;
      r.underline = f.effects & CFE_UNDERLINE;
      r.auto_color = f.effects & CFE_AUTOCOLOR;
      r.color = f.color;
      r.size_twips = f.size;
      r.face = f.face;
      runs.push_back(r);
    }
    runs.back().text += d->text[i];
  }
  return runs;
}

}  // namespace plat::win
