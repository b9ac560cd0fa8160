// The tree view control ("SysTreeView32"): messages, structures and the rules as implemented.
// Notifications are sent, never posted. Only the A messages and codes exist.
//
// Item handles (HTREEITEM) are pointer-wide opaque values that are never reused: a deleted item's handle
// never finds another item; messages given a stale handle fail.
//
// Geometry (deterministic): item height = max(tmHeight + 3, normal image height + 1, state image height
// + 1) unless TVM_SETITEMHEIGHT set it; indent 19 unless set; the visible rows are the items whose
// ancestors are all expanded, in order; for an item at depth d (roots 0)
// x0 = (d + 1 with TVS_LINESATROOT, else d) * indent - horizontal offset; the button box [x0 - indent, x0)
// exists with TVS_HASBUTTONS when the item has children or cChildren = 1 (for roots only with
// TVS_LINESATROOT); from x0 come the state image box (a state list is set and the item's state image
// index is above 0), the image box (a normal list is set) and the label (text width + 6).
// TVM_HITTEST answers TVHT_ONITEMINDENT left of x0 (outside the button), TVHT_ONITEMBUTTON,
// TVHT_ONITEMSTATEICON, TVHT_ONITEMICON, TVHT_ONITEMLABEL, TVHT_ONITEMRIGHT right of the label,
// TVHT_NOWHERE below the last row, and TVHT_ABOVE / BELOW / TORIGHT / TOLEFT outside the client area.
//
// Rules (each has its test in platform/tests/win):
//  7. Mouse: a left press on an item's button toggles it (TVN_ITEMEXPANDINGA, refusable by a non-zero
//     answer, then the state change, then TVN_ITEMEXPANDEDA; any expansion sets TVIS_EXPANDEDONCE). A left
//     press on the state image, image or label of an item that is not selected (anywhere on its row with
//     TVS_FULLROWSELECT) selects it: TVN_SELCHANGINGA (TVC_BYMOUSE; non-zero refuses) then TVN_SELCHANGEDA.
//     The release sends NM_CLICK. A double click: the press rules, then NM_DBLCLK after the first click's
//     NM_CLICK; when the parent answers 0 and the point is on the item's state image, image or label, the
//     item toggles with TVN_ITEMEXPANDINGA / TVN_ITEMEXPANDEDA. The right button changes no selection:
//     NM_RCLICK at the release, NM_RDBLCLK for a double click. NM_CLICK and the others are plain NMHDRs
//     (the parent finds the item with GetMessagePos and TVM_HITTEST).
//  8. Programmatic: the first expansion of an item by TVM_EXPAND (TVE_EXPAND, or TVE_TOGGLE of a collapsed
//     item) sends TVN_ITEMEXPANDINGA (non-zero refuses) and TVN_ITEMEXPANDEDA and sets TVIS_EXPANDEDONCE;
//     while that flag is set, later TVM_EXPANDs send nothing. A plain collapse by TVM_EXPAND sends nothing;
//     TVE_COLLAPSE | TVE_COLLAPSERESET also removes the children (TVN_DELETEITEMA for each) and clears the
//     flag. Expanding an item without children (and cChildren not 1) fails and sends nothing.
//     TVM_SELECTITEM with TVGN_CARET sends TVN_SELCHANGINGA and TVN_SELCHANGEDA with TVC_UNKNOWN (a refusal
//     keeps the old selection); collapsed ancestors of the item are expanded first as by TVM_EXPAND, as
//     TVM_ENSUREVISIBLE does. TVM_DELETEITEM sends TVN_DELETEITEMA for every item removed, children before
//     their parent, while its lParam is still readable; deleting the selected item leaves no selection,
//     announced by TVN_SELCHANGEDA with an empty itemNew and TVC_UNKNOWN. A collapse that hides the
//     selected item selects the collapsed item (TVC_UNKNOWN). Keys: Up and Down move the selection over
//     the visible items (TVC_BYKEYBOARD); Left collapses or goes to the parent, Right expands or goes to the
//     first child (expansions by key notify as by the mouse). NM_SETFOCUS / NM_KILLFOCUS with the focus.
//  5. TVM_SORTCHILDRENCB calls callback(lParam1, lParam2, lParamSort) and reorders stably with a merge sort
//     that only compares children of the parent, so any answer (an overflowing subtraction included) gives
//     some order and never a fault; TVM_SORTCHILDREN and TVI_SORT order by text ignoring case (TVI_SORT
//     places a new item after equal texts). Nothing is notified.
//  9. Painting: rows go into the display list (kind "tv.row") with the tree's own colours; nothing is asked
//     of the parent. Each row is also drawn: filled in the background colour, the selection in
//     COLOR_HIGHLIGHT over the label (the row with TVS_FULLROWSELECT; shown without the focus only with
//     TVS_SHOWSELALWAYS), the text with DrawText in the tree's font and text colour, a focus rectangle on
//     the selected label while the tree has the focus. Each row's state image (index - 1 of the state list) and image (the selected image
//     for the selected item) are drawn with ImageList_Draw at the top left of their boxes. The tree never destroys its image lists. TVM_GETTOOLTIPS answers the tree's own
//     tooltip window (none with TVS_NOTOOLTIPS), destroyed with the tree.
#pragma once

#include <plat/win/commctrl.h>

#include <string>

inline constexpr const char* WC_TREEVIEWA = "SysTreeView32";

struct TreeItemOpaque;
using HTREEITEM = TreeItemOpaque*;
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0xFFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0xFFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0xFFFD));

inline constexpr DWORD TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4, TVS_EDITLABELS = 0x8,
                       TVS_DISABLEDRAGDROP = 0x10, TVS_SHOWSELALWAYS = 0x20, TVS_NOTOOLTIPS = 0x80,
                       TVS_FULLROWSELECT = 0x1000;
inline constexpr UINT TVIS_SELECTED = 0x2, TVIS_CUT = 0x4, TVIS_DROPHILITED = 0x8, TVIS_BOLD = 0x10,
                      TVIS_EXPANDED = 0x20, TVIS_EXPANDEDONCE = 0x40, TVIS_OVERLAYMASK = 0x0F00,
                      TVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT TVIF_TEXT = 0x1, TVIF_IMAGE = 0x2, TVIF_PARAM = 0x4, TVIF_STATE = 0x8, TVIF_HANDLE = 0x10,
                      TVIF_SELECTEDIMAGE = 0x20, TVIF_CHILDREN = 0x40;
inline constexpr UINT TVM_INSERTITEMA = 0x1100, TVM_DELETEITEM = 0x1101, TVM_EXPAND = 0x1102,
                      TVM_GETITEMRECT = 0x1104, TVM_GETCOUNT = 0x1105, TVM_GETINDENT = 0x1106,
                      TVM_SETINDENT = 0x1107, TVM_GETIMAGELIST = 0x1108, TVM_SETIMAGELIST = 0x1109,
                      TVM_GETNEXTITEM = 0x110A, TVM_SELECTITEM = 0x110B, TVM_GETITEMA = 0x110C,
                      TVM_SETITEMA = 0x110D, TVM_GETVISIBLECOUNT = 0x1110, TVM_HITTEST = 0x1111,
                      TVM_SORTCHILDREN = 0x1113, TVM_ENSUREVISIBLE = 0x1114, TVM_SORTCHILDRENCB = 0x1115,
                      TVM_ENDEDITLABELNOW = 0x1116, TVM_GETTOOLTIPS = 0x1119, TVM_SETITEMHEIGHT = 0x111B,
                      TVM_GETITEMHEIGHT = 0x111C, TVM_SETBKCOLOR = 0x111D, TVM_SETTEXTCOLOR = 0x111E,
                      TVM_GETBKCOLOR = 0x111F, TVM_GETTEXTCOLOR = 0x1120;
inline constexpr UINT TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3, TVE_COLLAPSERESET = 0x8000;
inline constexpr int TVSIL_NORMAL = 0, TVSIL_STATE = 2;
inline constexpr UINT TVGN_ROOT = 0x0, TVGN_NEXT = 0x1, TVGN_PREVIOUS = 0x2, TVGN_PARENT = 0x3, TVGN_CHILD = 0x4,
                      TVGN_FIRSTVISIBLE = 0x5, TVGN_NEXTVISIBLE = 0x6, TVGN_PREVIOUSVISIBLE = 0x7,
                      TVGN_CARET = 0x9;
inline constexpr UINT TVHT_NOWHERE = 0x1, TVHT_ONITEMICON = 0x2, TVHT_ONITEMLABEL = 0x4, TVHT_ONITEMINDENT = 0x8,
                      TVHT_ONITEMBUTTON = 0x10, TVHT_ONITEMRIGHT = 0x20, TVHT_ONITEMSTATEICON = 0x40,
                      TVHT_ONITEM = 0x46, TVHT_ABOVE = 0x100, TVHT_BELOW = 0x200, TVHT_TORIGHT = 0x400,
                      TVHT_TOLEFT = 0x800;
inline constexpr UINT TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2;
inline constexpr UINT TVN_SELCHANGINGA = static_cast<UINT>(-401), TVN_SELCHANGEDA = static_cast<UINT>(-402),
                      TVN_ITEMEXPANDINGA = static_cast<UINT>(-405), TVN_ITEMEXPANDEDA = static_cast<UINT>(-406),
                      TVN_DELETEITEMA = static_cast<UINT>(-409);
inline constexpr int kTreeDefaultIndent = 19;

struct TVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
struct TVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
};
struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
using PFNTVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
struct TVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
};
struct NMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};

namespace plat::win {
// The parts of a visible item in client coordinates (empty rectangles for parts it does not have);
// false when the item is not visible or not there.
struct TreeItemParts {
  RECT row, button, state, image, label;
};
PLAT_API bool TreeItemPartsOf(HWND tree, HTREEITEM item, TreeItemParts* out);
// The tree as text, one line per item in order: two blanks per depth, the text, then " [e]" when
// expanded, " [s]" when selected and " #N" for a state image N.
PLAT_API std::string TreeDump(HWND tree);
}  // namespace plat::win
