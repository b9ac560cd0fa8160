// The common controls "SysHeader32" and "SysListView32": messages, structures and the rules as
// implemented. Notifications are sent (never posted): they reach the parent before the causing call
// returns. Only the A messages and A notification codes exist.
//
// Geometry (deterministic; tests compute expected positions from the same rule). With the list's font
// measured by <plat/win/font.h> (tmHeight 13 for the default font):
//  - header height = tmHeight + 6; 0 with LVS_NOCOLUMNHEADER and outside the report view (the small-icon
//    view is laid out like the report view, one item per row, without a header);
//  - row height = max(tmHeight + 3, small image height + 1, state image height + 1), and at least 17 with
//    LVS_EX_CHECKBOXES and no state image list (the built-in 16 x 16 check boxes);
//  - count per page = whole rows in (client height - header height), at least 0;
//  - item i's bounds = (-offset, header + (i - top) * row height, -offset + sum of column widths,
//    + row height); column 0 holds, left to right, the state image box (with check boxes or a state image
//    list: the state image width, 16 for the built-in check boxes), the small image box (with a small image
//    list) and the label (the rest of the column); sub-item k spans column k;
//  - LVM_HITTEST answers LVHT_ONITEMSTATEICON, LVHT_ONITEMICON or LVHT_ONITEMLABEL over column 0's parts
//    (over any column with LVS_EX_FULLROWSELECT), else LVHT_NOWHERE with item -1; LVM_SUBITEMHITTEST also
//    answers the other columns (as LVHT_ONITEMLABEL) with their sub-item;
//  - the top index stays within [0, max(0, count - count per page)]; LVM_SCROLL(dx, dy) scrolls dy / row
//    height rows and dx pixels, within [0, max(0, total column width - client width)];
//    LVM_ENSUREVISIBLE scrolls the least.
//  - the header's divider zone is kHeaderDividerZone pixels either side of an item's right edge (the
//    first item in order whose zone holds the point); a double click there auto-sizes the column to its
//    widest text (header or cell) plus kAutoSizeMargin pixels.
//
// Rules (each has its test in platform/tests/win):
//  1. LVN_ITEMCHANGED is sent for every change of an existing item's state, whatever caused it
//     (LVM_SETITEMSTATE, also for item -1, LVM_SETITEM with LVIF_STATE, a click, a key): one per changed
//     item with its full old and new states; items that lose bits come before items that gain bits, each
//     group in index order. A change of the main item's text, image or lParam by LVM_SETITEM or
//     LVM_SETITEMTEXT is notified with uChanged = that LVIF_ bit. Sub-item changes, insertions and
//     deletions are not notified.
//  2. Selection: with LVS_SINGLESEL selecting an item deselects the other; at most one item is focused. A
//     left press on an item's icon or label (the whole row with LVS_EX_FULLROWSELECT) without modifiers
//     makes it the only selected and the focused item; Ctrl toggles it; Shift selects the range from the
//     selection mark. A plain press on empty space deselects all. The release sends NM_CLICK
//     (NMITEMACTIVATE, iItem -1 on empty space). A press on the state image with LVS_EX_CHECKBOXES toggles
//     the check image (1 <-> 2) and changes neither selection nor focus. A double click sends NM_DBLCLK
//     after the first click's NM_CLICK. A right press on an unselected item selects it alone, on a
//     selected one keeps the selection; NM_RCLICK at the release, NM_RDBLCLK for a right double click.
//  3. Keyboard: LVN_KEYDOWN first for every key; Up, Down, Page Up, Page Down, Home and End move the focus
//     and, without Ctrl, the selection, scrolling the focus into view; Space toggles the focused item's
//     check box. NM_SETFOCUS and NM_KILLFOCUS when the list gains or loses the focus.
//  4. Header: every HDN_ notification of a list's header reaches the list's parent unchanged (hwndFrom =
//     the header, idFrom = its id); after HDN_ITEMCLICKA the list sends LVN_COLUMNCLICK. Columns and header
//     items are one list. Every width change (HDM_SETITEM, LVM_SETCOLUMNWIDTH, a divider drag) sends
//     HDN_ITEMCHANGINGA (non-zero refuses) then HDN_ITEMCHANGEDA; a divider drag first sends
//     HDN_BEGINTRACKA (non-zero refuses the drag), HDN_TRACKA for each move, HDN_ENDTRACKA, and then that
//     pair; a double click on a divider sends HDN_DIVIDERDBLCLICKA and the list auto-sizes that column.
//  5. Sorting: LVM_SORTITEMS calls callback(lParam1, lParam2, lParamSort) and reorders stably (a merge
//     sort that only compares elements inside the range, so an inconsistent callback gives some order and
//     never a fault); states, images and sub-items move with their items; nothing is notified.
//  6. Label editing: LVM_EDITLABELA(item) sends LVN_BEGINLABELEDITA (non-zero cancels) and puts an edit child
//     over the label (LVM_GETEDITCONTROL answers it). Enter or the loss of focus ends it with
//     LVN_ENDLABELEDITA (NMLVDISPINFOA with the text), Escape with pszText null; a TRUE answer stores the
//     text (notified as a text change). With LVS_EDITLABELS a plain click on the label of the focused,
//     selected item starts the edit after the double-click time (500 ms) unless a double click came.
//  9. Painting: the list paints its rows from its model into its display list (kinds "lv.row" for each
//     visible row, with its texts, state and colours) with its own colours; nothing is asked of the
//     parent. Each row is also drawn: the row filled in the background colour, each cell in the text
//     background colour, the selection in COLOR_HIGHLIGHT over the label (the whole row with
//     LVS_EX_FULLROWSELECT; shown without the focus only with LVS_SHOWSELALWAYS), the texts with DrawText
//     in the list's font and text colour (COLOR_HIGHLIGHTTEXT where selected), a focus rectangle on the
//     focused item while the list has the focus. Each row's state image (index - 1 of the state list) and small image are drawn with
//     ImageList_Draw at the top left of their boxes; with LVS_EX_GRIDLINES in report view, lines in
//     COLOR_BTNFACE run under every row of the page and at the right edge of every column. WM_SETREDRAW
//     FALSE holds painting until TRUE.
#pragma once

#include <plat/win/imagelist.h>
#include <plat/win/winuser.h>

#include <string>
#include <vector>

inline constexpr const char* WC_HEADERA = "SysHeader32";
inline constexpr const char* WC_LISTVIEWA = "SysListView32";

// ---- Common notification codes ----
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2), NM_DBLCLK = static_cast<UINT>(-3),
                      NM_RETURN = static_cast<UINT>(-4), NM_RCLICK = static_cast<UINT>(-5),
                      NM_RDBLCLK = static_cast<UINT>(-6), NM_SETFOCUS = static_cast<UINT>(-7),
                      NM_KILLFOCUS = static_cast<UINT>(-8);
inline constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
                      SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBTRACK = 5, SB_TOP = 6,
                      SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7;
inline constexpr int SB_HORZ = 0, SB_VERT = 1;
// The scroll position of a window that scrolls its own content (the list view: top index for SB_VERT,
// horizontal offset in pixels for SB_HORZ); 0 for other windows.
PLAT_API int GetScrollPos(HWND h, int bar);

// ---- Header ----
inline constexpr UINT HDM_FIRST = 0x1200, HDM_GETITEMCOUNT = 0x1200, HDM_INSERTITEMA = 0x1201,
                      HDM_DELETEITEM = 0x1202, HDM_GETITEMA = 0x1203, HDM_SETITEMA = 0x1204, HDM_LAYOUT = 0x1205,
                      HDM_HITTEST = 0x1206, HDM_GETITEMRECT = 0x1207;
inline constexpr UINT HDI_WIDTH = 0x1, HDI_HEIGHT = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8;
inline constexpr int HDF_LEFT = 0, HDF_RIGHT = 1, HDF_CENTER = 2, HDF_STRING = 0x4000;
inline constexpr UINT HDN_ITEMCHANGINGA = static_cast<UINT>(-300), HDN_ITEMCHANGEDA = static_cast<UINT>(-301),
                      HDN_ITEMCLICKA = static_cast<UINT>(-302), HDN_ITEMDBLCLICKA = static_cast<UINT>(-303),
                      HDN_DIVIDERDBLCLICKA = static_cast<UINT>(-305), HDN_BEGINTRACKA = static_cast<UINT>(-306),
                      HDN_ENDTRACKA = static_cast<UINT>(-307), HDN_TRACKA = static_cast<UINT>(-308);
inline constexpr UINT HHT_NOWHERE = 0x1, HHT_ONHEADER = 0x2, HHT_ONDIVIDER = 0x4, HHT_TORIGHT = 0x800,
                      HHT_TOLEFT = 0x1000;
inline constexpr int kHeaderDividerZone = 4;
inline constexpr int kAutoSizeMargin = 12;

struct HDITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};
struct NMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;  // 0 left, 1 right, 2 middle
  HDITEMA* pitem;
};
struct HDHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
};
struct HDLAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
};

// ---- List view ----
inline constexpr DWORD LVS_ICON = 0, LVS_REPORT = 1, LVS_SMALLICON = 2, LVS_LIST = 3, LVS_TYPEMASK = 3,
                       LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_SORTASCENDING = 0x10,
                       LVS_SHAREIMAGELISTS = 0x40, LVS_NOLABELWRAP = 0x80, LVS_AUTOARRANGE = 0x100,
                       LVS_EDITLABELS = 0x200, LVS_NOSCROLL = 0x2000, LVS_NOCOLUMNHEADER = 0x4000,
                       LVS_NOSORTHEADER = 0x8000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_CHECKBOXES = 0x4, LVS_EX_FULLROWSELECT = 0x20;
inline constexpr UINT LVM_FIRST = 0x1000, LVM_SETBKCOLOR = 0x1001, LVM_GETIMAGELIST = 0x1002,
                      LVM_SETIMAGELIST = 0x1003, LVM_GETITEMCOUNT = 0x1004, LVM_GETITEMA = 0x1005,
                      LVM_SETITEMA = 0x1006, LVM_INSERTITEMA = 0x1007, LVM_DELETEITEM = 0x1008,
                      LVM_DELETEALLITEMS = 0x1009, LVM_GETNEXTITEM = 0x100C, LVM_FINDITEMA = 0x100D,
                      LVM_GETITEMRECT = 0x100E, LVM_HITTEST = 0x1012, LVM_ENSUREVISIBLE = 0x1013,
                      LVM_SCROLL = 0x1014, LVM_EDITLABELA = 0x1017, LVM_GETEDITCONTROL = 0x1018,
                      LVM_GETCOLUMNA = 0x1019, LVM_SETCOLUMNA = 0x101A, LVM_INSERTCOLUMNA = 0x101B,
                      LVM_DELETECOLUMN = 0x101C, LVM_GETCOLUMNWIDTH = 0x101D, LVM_SETCOLUMNWIDTH = 0x101E,
                      LVM_GETHEADER = 0x101F, LVM_GETTEXTCOLOR = 0x1023, LVM_SETTEXTCOLOR = 0x1024,
                      LVM_GETTEXTBKCOLOR = 0x1025, LVM_SETTEXTBKCOLOR = 0x1026, LVM_GETTOPINDEX = 0x1027,
                      LVM_GETCOUNTPERPAGE = 0x1028, LVM_SETITEMSTATE = 0x102B, LVM_GETITEMSTATE = 0x102C,
                      LVM_GETITEMTEXTA = 0x102D, LVM_SETITEMTEXTA = 0x102E, LVM_SETITEMCOUNT = 0x102F,
                      LVM_SORTITEMS = 0x1030, LVM_GETSELECTEDCOUNT = 0x1032, LVM_GETBKCOLOR = 0x1000,
                      LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036, LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037,
                      LVM_GETSUBITEMRECT = 0x1038, LVM_SUBITEMHITTEST = 0x1039;
inline constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2;
inline constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_CUT = 0x4, LVIS_DROPHILITED = 0x8,
                      LVIS_OVERLAYMASK = 0x0F00, LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
inline constexpr UINT LVNI_ALL = 0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;
inline constexpr UINT LVFI_PARAM = 0x1;
inline constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
inline constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4,
                      LVHT_ONITEMSTATEICON = 0x8, LVHT_ONITEM = 0xE;
inline constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;
inline constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
inline constexpr COLORREF CLR_DEFAULT_LIST = 0xFF000000u;
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100), LVN_ITEMCHANGED = static_cast<UINT>(-101),
                      LVN_BEGINLABELEDITA = static_cast<UINT>(-105), LVN_ENDLABELEDITA = static_cast<UINT>(-106),
                      LVN_COLUMNCLICK = static_cast<UINT>(-108), LVN_KEYDOWN = static_cast<UINT>(-155);

struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};
struct LVFINDINFOA {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

namespace plat::win {
// Inspection of a list view's model (for the testing library).
struct ListRow {
  std::vector<std::string> texts;  // by column (sub-item)
  UINT state = 0;
  int image = 0;
  LPARAM lparam = 0;
};
PLAT_API std::vector<ListRow> ListViewRows(HWND list);
// Element moves the list's item store made so far (insertions, deletions, growth).
PLAT_API uint64_t ListViewModelMoves(HWND list);
}  // namespace plat::win
