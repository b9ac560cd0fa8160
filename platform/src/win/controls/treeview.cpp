// The tree view ("SysTreeView32"): a node model with never-reused item handles, laid out by the
// deterministic geometry of <plat/win/treeview.h>, with its mouse, key and notification rules.
#include <plat/win/gdi.h>
#include <plat/win/treeview.h>

#include "win/controls/common_controls.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <unordered_map>

using namespace plat::win::detail;

namespace {

using Id = uint64_t;

// Starts at 1 because 0 stands for no item, and for the top level when it is used as a parent. One
// counter serves every tree, so an id taken from one tree is not found in the map of another.
std::atomic<Id> g_next_id{1};

// Nodes refer to each other by id, not by pointer, so a link to an item that was deleted during a
// notification fails its lookup instead of dangling. An id sits in exactly one list, its parent's
// kids or TreeData::roots, and the parent field must agree with that list.
struct Node {
  std::string text;
  int image = 0, selected_image = 0;
  // Holds the TVIS bits, with the state image index in bits 12 to 15: 0x2000 means state image 2.
  // TVIS_SELECTED mirrors TreeData::selected, so insert and set_item strip that bit and leave it
  // to select.
  UINT state = 0;
  LPARAM lparam = 0;
  int children_flag = 0;  // cChildren as set (1: shows a button without children)
  Id parent = 0;
  std::vector<Id> kids;
};

// TreeViewProc creates this on the first message and stores it with the window. Each notification
// runs the parent's code, which may delete items or destroy the window, so functions fetch the
// tree and node again through tree_of and node after notifying, and stop if either has gone.
struct TreeData : ControlData {
  std::unordered_map<Id, Node> nodes;
  std::vector<Id> roots;
  Id selected = 0;
  int indent = kTreeDefaultIndent;
  int item_height = -1;  // -1: from the font and images
  COLORREF bk = CLR_NONE, text = CLR_NONE;
  HIMAGELIST normal{}, state{};
  // top is an index into visible_rows, not a pixel position. Code that changes it or the number of
  // visible rows calls clamp_top to bring it back into range. offset is in pixels and is
  // subtracted from every x that parts computes.
  int top = 0, offset = 0;
  HFONT font{};
  HWND tooltip{};
  // left_down makes a release count only after a press in this tree, and after_double keeps the
  // release that ends a double click from sending NM_CLICK.
  bool left_down = false, after_double = false;
};

TreeData* tree_of(HWND h) { return data_of<TreeData>(h); }
DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)); }

HTREEITEM handle_of(Id id) { return reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(id)); }
Id id_of(HTREEITEM h) { return static_cast<Id>(reinterpret_cast<uintptr_t>(h)); }

// Gives null for id 0 as well, since no node has that id. The loops that climb through parents
// rely on this to stop.
Node* node(TreeData& d, Id id) {
  auto it = d.nodes.find(id);
  return it == d.nodes.end() ? nullptr : &it->second;
}

// The caller must know that a nonzero parent exists, because operator[] would add an empty node
// for an unknown id. The result refers to the live list, so changes made through it change the
// tree.
std::vector<Id>& siblings(TreeData& d, Id parent) { return parent ? d.nodes[parent].kids : d.roots; }

// A children_flag of 1 lets an item without kids be expanded, so the parent can add them while it
// handles TVN_ITEMEXPANDINGA.
bool has_children(const Node& n) { return !n.kids.empty() || n.children_flag == 1; }

int depth_of(TreeData& d, Id id) {
  int depth = 0;
  for (Node* n = node(d, id); n && n->parent; n = node(d, n->parent)) ++depth;
  return depth;
}

// ---- Visible rows and geometry ----

std::vector<Id> visible_rows(TreeData& d) {
  // Lists items in display order, each before its kids, and goes down only into expanded items.
  // With A expanded over B and C, followed by D, the rows are A, B, C, D at 0 to 3. Visible here
  // means not hidden by a collapsed ancestor; the row may still be scrolled out of the client
  // area.
  std::vector<Id> out;
  std::function<void(const std::vector<Id>&)> walk = [&](const std::vector<Id>& ids) {
    for (Id id : ids) {
      out.push_back(id);
      Node& n = d.nodes[id];
      if (n.state & TVIS_EXPANDED) walk(n.kids);
    }
  };
  walk(d.roots);
  return out;
}

int image_side(HIMAGELIST l, bool height) {
  int cx = 0, cy = 0;
  // A list whose size cannot be read counts as 0 wide and high, so it neither raises the row
  // height nor takes room in front of the label.
  if (!ImageList_GetIconSize(l, &cx, &cy)) return 0;
  return height ? cy : cx;
}

// A height set by TVM_SETITEMHEIGHT wins outright. Otherwise the tallest need decides: a font
// height of 16 gives 19, a 16 pixel image needs only 17 and leaves it at 19, and a 32 pixel image
// raises it to 33.
int row_height(const TreeData& d) {
  if (d.item_height > 0) return d.item_height;
  int h = font_metrics(d.font).tmHeight + 3;
  if (d.normal) h = std::max(h, image_side(d.normal, true) + 1);
  if (d.state) h = std::max(h, image_side(d.state, true) + 1);
  return h;
}

RECT client_of(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  return c;
}

// Counts whole rows only: a client height of 100 with rows of 19 gives 5. A partly shown row at
// the bottom is left out, which is why paint adds one to this count.
int visible_count(HWND h, const TreeData& d) { return std::max(0, client_of(h).bottom / row_height(d)); }

// Computes the boxes of one item from its row index, which the caller has to supply from
// visible_rows. paint, hit_test and TVM_GETITEMRECT all use it, so drawing, clicking and reported
// rectangles agree. Parts the item lacks stay empty rectangles, and rows above or below the client
// area still get coordinates.
plat::win::TreeItemParts parts(HWND h, TreeData& d, Id id, int row) {
  plat::win::TreeItemParts p{};
  Node& n = d.nodes[id];
  const int height = row_height(d);
  const int y = (row - d.top) * height;
  const DWORD style = style_of(h);
  const int depth = depth_of(d, id);
  // x0 is where the item's content starts, with the button in the indent just left of it. With an
  // indent of 20, TVS_LINESATROOT, depth 1 and no offset, x0 is 40 and the button spans 20 to 40.
  const int x0 = (depth + ((style & TVS_LINESATROOT) ? 1 : 0)) * d.indent - d.offset;
  p.row = RECT{0, y, client_of(h).right, y + height};
  // Without TVS_LINESATROOT a top-level item starts at x 0 before scrolling, which leaves no room
  // to its left, so it gets no button.
  if ((style & TVS_HASBUTTONS) && has_children(n) && (depth > 0 || (style & TVS_LINESATROOT)))
    p.button = RECT{x0 - d.indent, y, x0, y + height};
  int x = x0;
  // Index 0 means no state image; the item then reserves no width for one and its image or label
  // moves left.
  const UINT state_index = (n.state & TVIS_STATEIMAGEMASK) >> 12;
  if (d.state && state_index > 0) {
    p.state = RECT{x, y, x + image_side(d.state, false), y + height};
    x = p.state.right;
  }
  if (d.normal) {
    p.image = RECT{x, y, x + image_side(d.normal, false), y + height};
    x = p.image.right;
  }
  // The 6 extra pixels are 3 on each side of the text; paint starts the text 3 pixels in from the
  // left edge.
  p.label = RECT{x, y, x + plat::win::TextWidth(font_metrics(d.font), n.text) + 6, y + height};
  return p;
}

// Returns -1 both for an unknown id and for an item under a collapsed ancestor.
int row_of(TreeData& d, Id id) {
  const auto rows = visible_rows(d);
  auto it = std::find(rows.begin(), rows.end(), id);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

struct Hit {
  UINT flags = TVHT_NOWHERE;
  Id item = 0;
};

Hit hit_test(HWND h, TreeData& d, POINT p) {
  Hit r;
  const RECT c = client_of(h);
  UINT outside = 0;
  if (p.y < 0) outside |= TVHT_ABOVE;
  if (p.y >= c.bottom) outside |= TVHT_BELOW;
  if (p.x < 0) outside |= TVHT_TOLEFT;
  if (p.x >= c.right) outside |= TVHT_TORIGHT;
  // Points outside return before any row arithmetic, so p.y is not negative below. Two flags can
  // be set together, such as TVHT_ABOVE with TVHT_TOLEFT.
  if (outside) {
    r.flags = outside;
    return r;
  }
  const auto rows = visible_rows(d);
  // With top 3, rows of 19 and y 40, 40 / 19 is 2 and the hit is row 5. A point below the last row
  // keeps the default result, TVHT_NOWHERE with item 0.
  const int row = d.top + p.y / row_height(d);
  if (row < 0 || row >= static_cast<int>(rows.size())) return r;
  const Id id = rows[static_cast<size_t>(row)];
  const plat::win::TreeItemParts pp = parts(h, d, id, row);
  // Only x is tested, because the row has already been chosen from y. The width check keeps a
  // missing part, whose rectangle is empty, from matching.
  auto in = [&](const RECT& rc) { return rc.right > rc.left && p.x >= rc.left && p.x < rc.right; };
  r.item = id;
  if (in(pp.button)) r.flags = TVHT_ONITEMBUTTON;
  else if (in(pp.state)) r.flags = TVHT_ONITEMSTATEICON;
  else if (in(pp.image)) r.flags = TVHT_ONITEMICON;
  else if (in(pp.label)) r.flags = TVHT_ONITEMLABEL;
  else if (p.x >= pp.label.right) r.flags = TVHT_ONITEMRIGHT;
  else r.flags = TVHT_ONITEMINDENT;
  return r;
}

void clamp_top(HWND h, TreeData& d) {
  const int rows = static_cast<int>(visible_rows(d).size());
  // The largest top is the one that still fills the page: 10 rows with 4 fitting allow 0 to 6.
  // When all rows fit, top is forced to 0.
  d.top = std::clamp(d.top, 0, std::max(0, rows - visible_count(h, d)));
}

// ---- Notifications ----

TVITEMA item_record(TreeData& d, Id id) {
  // An id that is 0 or already deleted gives an all-zero record. The mask names no text, so a
  // handler that wants the label has to ask for it with TVM_GETITEMA.
  TVITEMA it{};
  if (Node* n = node(d, id)) {
    it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    it.hItem = handle_of(id);
    it.state = n->state;
    it.lParam = n->lparam;
  }
  return it;
}

LRESULT notify_tree(HWND h, UINT code, UINT action, Id old_item, Id new_item) {
  // Returns the parent's answer. For the changing and expanding codes the callers take nonzero as
  // a refusal; for the other codes they ignore it.
  auto* d = tree_of(h);
  if (!d) return 0;
  NMTREEVIEWA nm{};
  nm.hdr.code = code;
  nm.action = action;
  nm.itemOld = item_record(*d, old_item);
  nm.itemNew = item_record(*d, new_item);
  // After a deletion the old item can no longer be read, so its record is empty. Filling in the
  // handle still lets the parent tell which item lost the selection.
  if (old_item && !nm.itemOld.hItem) nm.itemOld.hItem = handle_of(old_item);
  DWORD pos = GetMessagePos();
  // The position is packed as two signed 16-bit screen coordinates. The SHORT casts keep negative
  // values, which occur on monitors left of or above the primary one.
  nm.ptDrag = POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
  ScreenToClient(h, &nm.ptDrag);
  return notify_parent(h, &nm.hdr);
}

void notify_plain(HWND h, UINT code) {
  NMHDR hdr{};
  hdr.code = code;
  notify_parent(h, &hdr);
}

// Selects an item (0: none) with TVN_SELCHANGINGA (refusable) and TVN_SELCHANGEDA.
bool select(HWND h, Id id, UINT action);

// Expands or collapses with TVN_ITEMEXPANDINGA (refusable) and TVN_ITEMEXPANDEDA when `notify`.
bool set_expanded(HWND h, Id id, bool expand, bool notify) {
  auto* d = tree_of(h);
  Node* n = d ? node(*d, id) : nullptr;
  if (!n) return false;
  if (expand && !has_children(*n)) return false;
  // Already being in the wanted state counts as success and sends nothing, so callers may ask
  // again without repeating notifications.
  if (((n->state & TVIS_EXPANDED) != 0) == expand) return true;
  const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  if (notify && notify_tree(h, TVN_ITEMEXPANDINGA, action, 0, id)) return false;
  // The handler of the expanding notification may have added or deleted items, so the earlier
  // pointers are not used again.
  d = tree_of(h);
  if (!d || !(n = node(*d, id))) return false;
  // TVIS_EXPANDEDONCE outlives a later collapse; expand_by_message reads it to decide whether to
  // notify.
  if (expand) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else n->state &= ~TVIS_EXPANDED;
  clamp_top(h, *d);
  invalidate(h, true);
  if (notify) notify_tree(h, TVN_ITEMEXPANDEDA, action, 0, id);
  if (!expand && (d = tree_of(h))) {
    // A collapse that hides the selection moves it to the collapsed item.
    for (Node* s = node(*d, d->selected); s && s->parent; s = node(*d, s->parent))
      if (s->parent == id) {
        // The test is on the parent of each item climbed, so a selection on the collapsed item
        // itself stays put. select sends its usual notifications, and a refusal leaves the
        // selection where it was.
        select(h, id, TVC_UNKNOWN);
        // The loop must end here, because the handlers called by select may have deleted the node
        // s points to.
        break;
      }
  }
  return true;
}

// TVM_EXPAND: the first expansion notifies; later ones and plain collapses are silent.
bool expand_by_message(HWND h, Id id, UINT code) {
  auto* d = tree_of(h);
  Node* n = d ? node(*d, id) : nullptr;
  if (!n) return false;
  // The low two bits hold the action, and flags such as TVE_COLLAPSERESET lie above them. A toggle
  // is first turned into expand or collapse from the current state, so the reset below also
  // applies to a toggle that collapses.
  UINT what = code & 3;
  if (what == TVE_TOGGLE) what = (n->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
  if (what == TVE_EXPAND) return set_expanded(h, id, true, !(n->state & TVIS_EXPANDEDONCE));
  if (what != TVE_COLLAPSE) return false;
  const bool ok = set_expanded(h, id, false, false);
  if (ok && (code & TVE_COLLAPSERESET)) {
    d = tree_of(h);
    if (Node* m = d ? node(*d, id) : nullptr) {
      // Works on a copy, because each deletion removes an entry from the real list. Deleting by
      // message goes through delete_item, which also clears a lost selection and clamps the scroll
      // position.
      const std::vector<Id> kids = m->kids;
      for (Id k : kids) SendMessageA(h, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(handle_of(k)));
      // With this bit cleared the next TVM_EXPAND notifies again, so the parent can refill the
      // item. As its kids are gone, that expansion needs new ones or a children_flag of 1.
      if ((d = tree_of(h)))
        if ((m = node(*d, id))) m->state &= ~TVIS_EXPANDEDONCE;
    }
  }
  return ok;
}

// Expands every collapsed ancestor (as TVM_EXPAND does); false when one refused.
bool reveal(HWND h, Id id) {
  auto* d = tree_of(h);
  if (!d) return false;
  // Ancestors are collected from the item upwards and expanded from the top down. If one refuses,
  // those above it stay expanded. An item without a parent gives an empty chain and succeeds at
  // once.
  std::vector<Id> chain;
  for (Node* n = node(*d, id); n && n->parent; n = node(*d, n->parent)) chain.push_back(n->parent);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    d = tree_of(h);
    Node* n = d ? node(*d, *it) : nullptr;
    if (!n) return false;
    if (!(n->state & TVIS_EXPANDED) && !expand_by_message(h, *it, TVE_EXPAND)) return false;
  }
  return true;
}

void ensure_visible(HWND h, Id id) {
  if (!reveal(h, id)) return;
  auto* d = tree_of(h);
  if (!d) return;
  const int row = row_of(*d, id);
  if (row < 0) return;
  // Scrolls as little as possible: a row above the page becomes the first, one below becomes the
  // last whole row. With top 0, a page of 5 and row 7, top becomes 3.
  const int page = std::max(1, visible_count(h, *d));
  if (row < d->top) d->top = row;
  else if (row >= d->top + page) d->top = row - page + 1;
  clamp_top(h, *d);
  invalidate(h, true);
}

bool select(HWND h, Id id, UINT action) {
  auto* d = tree_of(h);
  if (!d || (id && !node(*d, id))) return false;
  // Selecting the current item succeeds without notifications, which also ends the chain if a
  // handler selects the same item again.
  if (id == d->selected) return true;
  const Id old = d->selected;
  if (notify_tree(h, TVN_SELCHANGINGA, action, old, id)) return false;
  if (!(d = tree_of(h)) || (id && !node(*d, id))) return false;
  // Clears the bit on the item selected now, not on old, since the handler of TVN_SELCHANGINGA may
  // itself have moved the selection.
  if (Node* o = node(*d, d->selected)) o->state &= ~TVIS_SELECTED;
  d->selected = id;
  if (Node* n = node(*d, id)) n->state |= TVIS_SELECTED;
  invalidate(h, true);
  notify_tree(h, TVN_SELCHANGEDA, action, old, id);
  return true;
}

// ---- Model ----

Id insert(HWND h, TreeData& d, const TVINSERTSTRUCTA& in) {
  // A null parent and TVI_ROOT both mean the top level. Any other parent has to exist, or the
  // result is 0 and TVM_INSERTITEMA returns a null handle.
  Id parent = 0;
  if (in.hParent && in.hParent != TVI_ROOT) {
    parent = id_of(in.hParent);
    if (!node(d, parent)) return 0;
  }
  Node n;
  const TVITEMA& it = in.item;
  if (it.mask & TVIF_TEXT) n.text = text_from(it.pszText);
  if (it.mask & TVIF_IMAGE) n.image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) n.selected_image = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) n.lparam = it.lParam;
  if (it.mask & TVIF_STATE) n.state = it.state & it.stateMask & ~TVIS_SELECTED;
  if (it.mask & TVIF_CHILDREN) n.children_flag = it.cChildren;
  n.parent = parent;
  const Id id = g_next_id++;
  std::vector<Id>& sibs = siblings(d, parent);
  // The end is the default, and it also applies when hInsertAfter names an item that is not among
  // these siblings.
  size_t at = sibs.size();
  if (in.hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in.hInsertAfter == TVI_SORT) {
    // Walks past every text that sorts before or equal to the new one, so equal texts keep their
    // order of insertion. Adding "D" to b, d, f gives position 2, after d. This expects the
    // siblings to be sorted already.
    at = 0;
    while (at < sibs.size() && compare_nocase(d.nodes[sibs[at]].text, n.text) <= 0) ++at;
  } else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter) {
    auto pos = std::find(sibs.begin(), sibs.end(), id_of(in.hInsertAfter));
    if (pos != sibs.end()) at = static_cast<size_t>(pos - sibs.begin()) + 1;
  }
  d.nodes.emplace(id, std::move(n));
  std::vector<Id>& sibs2 = siblings(d, parent);  // the map may have rehashed
  sibs2.insert(sibs2.begin() + static_cast<std::ptrdiff_t>(std::min(at, sibs2.size())), id);
  invalidate(h, true);
  return id;
}

// Removes an item and its subtree: TVN_DELETEITEMA for each, children first, while still readable.
void remove_subtree(HWND h, Id id) {
  auto* d = tree_of(h);
  Node* n = d ? node(*d, id) : nullptr;
  if (!n) return;
  // A copy, because each recursive call erases its own id from this node's kids.
  const std::vector<Id> kids = n->kids;
  for (Id k : kids) remove_subtree(h, k);
  notify_tree(h, TVN_DELETEITEMA, 0, id, 0);
  d = tree_of(h);
  // The handler may have deleted this item itself, in which case there is nothing left to unlink.
  // The id is taken out of its list before the node is erased, so no list keeps an id without a
  // node.
  if (!d || !(n = node(*d, id))) return;
  std::vector<Id>& sibs = siblings(*d, n->parent);
  sibs.erase(std::remove(sibs.begin(), sibs.end(), id), sibs.end());
  d->nodes.erase(id);
}

bool delete_item(HWND h, HTREEITEM item) {
  auto* d = tree_of(h);
  if (!d) return false;
  // Kept so that the code below can tell whether the deletion took the selected item with it.
  const Id selected = d->selected;
  // A null handle empties the whole tree, as TVI_ROOT does.
  if (!item || item == TVI_ROOT) {
    const std::vector<Id> roots = d->roots;
    for (Id r : roots) remove_subtree(h, r);
  } else {
    if (!node(*d, id_of(item))) return false;
    remove_subtree(h, id_of(item));
  }
  d = tree_of(h);
  if (!d) return true;
  if (selected && !node(*d, selected)) {
    d->selected = 0;
    // The selection is already gone, so this is sent without a TVN_SELCHANGINGA and cannot be
    // refused. notify_tree can supply only the handle of the old item.
    notify_tree(h, TVN_SELCHANGEDA, TVC_UNKNOWN, selected, 0);
  }
  if ((d = tree_of(h))) clamp_top(h, *d);
  invalidate(h, true);
  return true;
}

// The caller must have checked that the id exists, since operator[] would otherwise add an empty
// node. Only fields named in the mask are written.
void fill_item(TreeData& d, Id id, TVITEMA* out) {
  const Node& n = d.nodes[id];
  if (out->mask & TVIF_TEXT) copy_out(n.text, out->pszText, out->cchTextMax);
  if (out->mask & TVIF_IMAGE) out->iImage = n.image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = n.selected_image;
  if (out->mask & TVIF_PARAM) out->lParam = n.lparam;
  // A stateMask of 0 returns every state bit instead of none.
  if (out->mask & TVIF_STATE) out->state = n.state & (out->stateMask ? out->stateMask : 0xFFFFFFFFu);
  // Real kids override the stored flag. Without kids only a flag of 1 reports children, and any
  // other value reads back as 0.
  if (out->mask & TVIF_CHILDREN) out->cChildren = n.kids.empty() ? (n.children_flag == 1 ? 1 : 0) : 1;
}

BOOL set_item(HWND h, TreeData& d, const TVITEMA& in) {
  Node* n = node(d, id_of(in.hItem));
  if (!n) return FALSE;
  if (in.mask & TVIF_TEXT) n->text = text_from(in.pszText);
  if (in.mask & TVIF_IMAGE) n->image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) n->selected_image = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) n->lparam = in.lParam;
  if (in.mask & TVIF_CHILDREN) n->children_flag = in.cChildren;
  if (in.mask & TVIF_STATE) {
    // The selection is kept by TVM_SELECTITEM; the other bits are set as given.
    const UINT mask = in.stateMask & ~TVIS_SELECTED;
    // Only bits in the mask change: state 0x1020 with mask 0xF000 and value 0x2000 becomes 0x2020.
    // TVIS_EXPANDED can be changed this way without a notification, which alters the number of
    // rows and so calls for the clamp.
    n->state = (n->state & ~mask) | (in.state & mask);
    clamp_top(h, d);
  }
  invalidate(h, true);
  return TRUE;
}

// Sorts a parent's children stably; compares only children of that parent.
void sort_children(HWND h, Id parent, const std::function<int(Id, Id)>& compare, bool recurse) {
  auto* d = tree_of(h);
  if (!d || (parent && !node(*d, parent))) return;
  const std::vector<Id> order = stable_merge_sort(siblings(*d, parent), compare);
  d = tree_of(h);  // the callback may have changed the tree
  if (!d || (parent && !node(*d, parent))) return;
  std::vector<Id>& sibs = siblings(*d, parent);
  // The new order is stored only if it holds exactly the ids the list holds now. If a callback
  // added or removed siblings meanwhile, the sort is dropped, so no item is lost or brought back.
  std::vector<Id> check = sibs, sorted = order;
  std::sort(check.begin(), check.end());
  std::sort(sorted.begin(), sorted.end());
  if (check != sorted) return;
  sibs = order;
  invalidate(h, true);
  // Goes through the separate copy in order, and each call looks its parent up again, so an item
  // deleted by a later callback is skipped.
  if (recurse)
    for (Id k : order) sort_children(h, k, compare, true);
}

// Returns 0 when there is no such item, which becomes a null handle for TVM_GETNEXTITEM and tells
// key_down to do nothing.
Id next_item(HWND h, TreeData& d, UINT code, Id id) {
  Node* n = node(d, id);
  switch (code) {
    case TVGN_ROOT: return d.roots.empty() ? 0 : d.roots.front();
    case TVGN_CARET: return d.selected;
    case TVGN_CHILD: {
      if (!id || handle_of(id) == TVI_ROOT) return d.roots.empty() ? 0 : d.roots.front();
      return n && !n->kids.empty() ? n->kids.front() : 0;
    }
    case TVGN_PARENT: return n ? n->parent : 0;
    case TVGN_NEXT: case TVGN_PREVIOUS: {
      if (!n) return 0;
      const std::vector<Id>& sibs = siblings(d, n->parent);
      auto pos = std::find(sibs.begin(), sibs.end(), id);
      if (code == TVGN_NEXT) return pos + 1 < sibs.end() ? *(pos + 1) : 0;
      return pos > sibs.begin() ? *(pos - 1) : 0;
    }
    case TVGN_FIRSTVISIBLE: {
      const auto rows = visible_rows(d);
      return d.top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(d.top)] : 0;
    }
    case TVGN_NEXTVISIBLE: case TVGN_PREVIOUSVISIBLE: {
      // The neighbour is taken from all rows not hidden by a collapse, so it may lie outside the
      // client area. An item that is itself hidden has no neighbour here.
      const auto rows = visible_rows(d);
      auto pos = std::find(rows.begin(), rows.end(), id);
      if (pos == rows.end()) return 0;
      if (code == TVGN_NEXTVISIBLE) return pos + 1 < rows.end() ? *(pos + 1) : 0;
      return pos > rows.begin() ? *(pos - 1) : 0;
    }
    default: (void)h; return 0;
  }
}

void paint(HWND h, TreeData& d) {
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  const auto rows = visible_rows(d);
  const bool focused = GetFocus() == h;
  // Without focus the highlight is drawn only with TVS_SHOWSELALWAYS; the item stays selected
  // either way.
  const bool show_sel = focused || (style_of(h) & TVS_SHOWSELALWAYS);
  // One row beyond the whole ones covers a partly shown row at the bottom.
  const int last = std::min(static_cast<int>(rows.size()), d.top + visible_count(h, d) + 1);
  for (int r = d.top; r < last; ++r) {
    const Node& n = d.nodes[rows[static_cast<size_t>(r)]];
    plat::win::DisplayEntry e;
    e.kind = "tv.row";
    e.face.class_name = WC_TREEVIEWA;
    e.face.text = n.text;
    const bool selected = (n.state & TVIS_SELECTED) && show_sel;
    e.face.pushed = selected;
    // State image 2 is the checked box of a tree with check boxes, so only that index counts as
    // checked.
    e.face.checked = (n.state & TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    e.face.focus = focused && selected;
    e.face.text_color = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : d.text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : d.text;
    e.face.bk_color = selected ? GetSysColor(COLOR_HIGHLIGHT) : d.bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : d.bk;
    e.face.font = d.font;
    // Copied out because e is moved into the display list on the next line, while the drawing
    // below still needs both colours.
    const COLORREF text_color = e.face.text_color, bk_color = e.face.bk_color;
    plat::win::AddDisplayEntry(h, std::move(e), true);
    // The row in the tree's background colour, the selection in COLOR_HIGHLIGHT over the label (the
    // whole row with TVS_FULLROWSELECT), the text in the tree's font and text colour, and the focus.
    const plat::win::TreeItemParts p = parts(h, d, rows[static_cast<size_t>(r)], r);
    const COLORREF window = d.bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : d.bk;
    fill_box(ps.hdc, p.row, window);
    if (selected) fill_box(ps.hdc, (style_of(h) & TVS_FULLROWSELECT) ? p.row : p.label, bk_color);
    draw_cell_text(ps.hdc, RECT{p.label.left + 3, p.label.top, p.label.right, p.label.bottom}, n.text, d.font,
                   text_color, DT_LEFT);
    if (focused && selected) DrawFocusRect(ps.hdc, &p.label);
    // Its state image (index - 1 of the state list) and its image (the selected image when selected) at
    // the top left of their boxes.
    const UINT state_index = (n.state & TVIS_STATEIMAGEMASK) >> 12;
    if (d.state && state_index > 0)
      ImageList_Draw(d.state, static_cast<int>(state_index) - 1, ps.hdc, p.state.left, p.state.top, ILD_TRANSPARENT);
    // Tests the real selection bit and not the local selected, so the item keeps its selected
    // image even while the highlight is hidden for lack of focus.
    const int image = (n.state & TVIS_SELECTED) ? n.selected_image : n.image;
    if (d.normal && image >= 0) ImageList_Draw(d.normal, image, ps.hdc, p.image.left, p.image.top, ILD_TRANSPARENT);
  }
  EndPaint(h, &ps);
}

// ---- Mouse and keys ----

bool on_item_body(HWND h, const Hit& hit) {
  if (!hit.item) return false;
  if (hit.flags & (TVHT_ONITEMSTATEICON | TVHT_ONITEMICON | TVHT_ONITEMLABEL)) return true;
  // With TVS_FULLROWSELECT the indent and the space right of the label select too, but the button
  // does not, as it only expands or collapses.
  return (style_of(h) & TVS_FULLROWSELECT) && (hit.flags & (TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT));
}

void left_press(HWND h, POINT p, bool is_double) {
  // Focus is taken before the tree is fetched, because the focus messages notify the parent, which
  // may destroy the window.
  if (GetFocus() != h) SetFocus(h);
  auto* d = tree_of(h);
  if (!d) return;
  d->left_down = true;
  d->after_double = is_double;
  const Hit hit = hit_test(h, *d, p);
  if (hit.flags == TVHT_ONITEMBUTTON) {
    Node* n = node(*d, hit.item);
    set_expanded(h, hit.item, !(n->state & TVIS_EXPANDED), true);
  } else if (on_item_body(h, hit) && hit.item != d->selected) {
    select(h, hit.item, TVC_BYMOUSE);
  }
}

void key_down(HWND h, int vk) {
  auto* d = tree_of(h);
  if (!d) return;
  const Id sel = d->selected;
  Node* n = node(*d, sel);
  Id to = 0;
  switch (vk) {
    case VK_UP: to = sel ? next_item(h, *d, TVGN_PREVIOUSVISIBLE, sel) : 0; break;
    // With nothing selected, Down starts at the first item, whereas Up does nothing.
    case VK_DOWN: to = sel ? next_item(h, *d, TVGN_NEXTVISIBLE, sel) : next_item(h, *d, TVGN_ROOT, 0); break;
    case VK_HOME: to = next_item(h, *d, TVGN_ROOT, 0); break;
    case VK_END: {
      const auto rows = visible_rows(*d);
      to = rows.empty() ? 0 : rows.back();
      break;
    }
    case VK_LEFT:
      if (!n) return;
      // Left first collapses an expanded item and only on a further press moves to the parent. A
      // collapsed top-level item has parent 0, so nothing happens.
      if ((n->state & TVIS_EXPANDED) && has_children(*n)) {
        set_expanded(h, sel, false, true);
        return;
      }
      to = n->parent;
      break;
    case VK_RIGHT:
      if (!n || !has_children(*n)) return;
      // Right mirrors this: the first press expands and the next moves to the first child. An item
      // that has only its children_flag and no kids keeps the selection.
      if (!(n->state & TVIS_EXPANDED)) {
        set_expanded(h, sel, true, true);
        return;
      }
      to = n->kids.empty() ? 0 : n->kids.front();
      break;
    default: return;
  }
  if (!to) return;
  // A refused selection does not scroll. select also succeeds for the item already selected, so
  // Home brings a scrolled-away first item back into view.
  if (select(h, to, TVC_BYKEYBOARD)) ensure_visible(h, to);
}

}  // namespace

namespace plat::win::detail {

LRESULT TreeViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<TreeData>();
  auto* d = static_cast<TreeData*>(w->data.get());
  switch (msg) {
    case WM_CREATE:
      if (!(w->style & TVS_NOTOOLTIPS)) {
        HWND tip = CreateWindowExA(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP, 0, 0, 0, 0, h, HMENU{},
                                   HINSTANCE{}, nullptr);
        // Creating the tooltip can run other code, so the tree is looked up again before the
        // handle is stored.
        if ((d = tree_of(h))) d->tooltip = tip;
      }
      return 0;
    case WM_DESTROY:
      if (d->tooltip) {
        const HWND tip = d->tooltip;
        // Cleared before the destroy, so TVM_GETTOOLTIPS no longer hands out a window that is
        // going away.
        d->tooltip = HWND{};
        DestroyWindow(tip);
      }
      return 0;
    // A taller client area fits more rows, which lowers the largest allowed top.
    case WM_SIZE: clamp_top(h, *d); return 0;
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      invalidate(h, true);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(d->font.to_u32());
    case WM_SETREDRAW:
      DefWindowProcA(h, msg, wp, lp);
      if (wp) invalidate(h, true);
      return 0;
    case WM_PAINT: paint(h, *d); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: invalidate(h, true); notify_plain(h, NM_SETFOCUS); return 0;
    case WM_KILLFOCUS: invalidate(h, true); notify_plain(h, NM_KILLFOCUS); return 0;
    case WM_LBUTTONDOWN: left_press(h, point_of(lp), false); return 0;
    case WM_LBUTTONUP:
      if (d->left_down) {
        d->left_down = false;
        if (!d->after_double) notify_plain(h, NM_CLICK);
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The press comes first, so the item is already selected when the parent receives NM_DBLCLK.
      left_press(h, point_of(lp), true);
      NMHDR hdr{};
      hdr.code = NM_DBLCLK;
      const LRESULT answer = notify_parent(h, &hdr);
      // A nonzero answer means the parent handled the double click and suppresses the default
      // toggle.
      if (answer || !(d = tree_of(h))) return 0;
      const Hit hit = hit_test(h, *d, point_of(lp));
      // The button is left out because left_press has already toggled it; including it would undo
      // that toggle.
      if (hit.item && (hit.flags & (TVHT_ONITEMSTATEICON | TVHT_ONITEMICON | TVHT_ONITEMLABEL)))
        set_expanded(h, hit.item, !(node(*d, hit.item)->state & TVIS_EXPANDED), true);
      return 0;
    }
    case WM_RBUTTONDOWN:
      if (GetFocus() != h) SetFocus(h);
      return 0;
    case WM_RBUTTONUP: notify_plain(h, NM_RCLICK); return 0;
    case WM_RBUTTONDBLCLK: notify_plain(h, NM_RDBLCLK); return 0;
    case WM_KEYDOWN: key_down(h, static_cast<int>(wp)); return 0;
    case WM_VSCROLL: {
      const int page = std::max(1, visible_count(h, *d));
      switch (LOWORD(wp)) {
        case SB_LINEUP: d->top -= 1; break;
        case SB_LINEDOWN: d->top += 1; break;
        case SB_PAGEUP: d->top -= page; break;
        case SB_PAGEDOWN: d->top += page; break;
        case SB_THUMBPOSITION: case SB_THUMBTRACK: d->top = static_cast<SHORT>(HIWORD(wp)); break;
        case SB_TOP: d->top = 0; break;
        // Deliberately far past the end; clamp_top below brings it back to the last full page.
        case SB_BOTTOM: d->top = 1 << 20; break;
        default: break;
      }
      clamp_top(h, *d);
      invalidate(h, true);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch is 120 and moves three rows; a positive delta moves towards the top. A delta of
      // -240 adds 6 to top.
      d->top -= static_cast<SHORT>(HIWORD(wp)) * 3 / 120;
      clamp_top(h, *d);
      invalidate(h, true);
      return 0;
    case TVM_INSERTITEMA: {
      auto* in = reinterpret_cast<const TVINSERTSTRUCTA*>(lp);
      return in ? reinterpret_cast<LRESULT>(handle_of(insert(h, *d, *in))) : 0;
    }
    case TVM_DELETEITEM: return delete_item(h, reinterpret_cast<HTREEITEM>(lp)) ? TRUE : FALSE;
    case TVM_EXPAND: return expand_by_message(h, id_of(reinterpret_cast<HTREEITEM>(lp)), static_cast<UINT>(wp)) ? TRUE : FALSE;
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return FALSE;
      HTREEITEM item;
      // The caller passes the item handle in the first bytes of the rectangle that receives the
      // answer, so it must be read before the result is written. A nonzero wp asks for the label
      // box, zero for the whole row.
      std::memcpy(&item, r, sizeof item);
      const int row = row_of(*d, id_of(item));
      if (row < 0 || !node(*d, id_of(item))) return FALSE;
      const plat::win::TreeItemParts p = parts(h, *d, id_of(item), row);
      *r = wp ? p.label : p.row;
      return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(d->nodes.size());
    case TVM_GETINDENT: return d->indent;
    case TVM_SETINDENT: d->indent = std::max(0, static_cast<int>(wp)); invalidate(h, true); return 0;
    case TVM_GETIMAGELIST:
      return static_cast<LRESULT>((wp == TVSIL_STATE ? d->state : wp == TVSIL_NORMAL ? d->normal : HIMAGELIST{}).to_u32());
    case TVM_SETIMAGELIST: {
      HIMAGELIST* slot = wp == TVSIL_STATE ? &d->state : wp == TVSIL_NORMAL ? &d->normal : nullptr;
      if (!slot) return 0;
      // The tree does not destroy the list it replaces; the previous handle goes back to the
      // caller.
      const HIMAGELIST old = *slot;
      *slot = plat::FromParam<HIMAGELIST>(lp);
      invalidate(h, true);
      return static_cast<LRESULT>(old.to_u32());
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(handle_of(next_item(h, *d, static_cast<UINT>(wp), id_of(reinterpret_cast<HTREEITEM>(lp)))));
    case TVM_SELECTITEM: {
      const Id id = id_of(reinterpret_cast<HTREEITEM>(lp));
      if (id && !node(*d, id)) return FALSE;
      if (wp == TVGN_CARET) {
        // Ancestors are expanded before the selection changes, so one that refuses to expand makes
        // the whole request fail.
        if (id && !reveal(h, id)) return FALSE;
        return select(h, id, TVC_UNKNOWN) ? TRUE : FALSE;
      }
      if (wp == TVGN_FIRSTVISIBLE) {
        if (!reveal(h, id) || !(d = tree_of(h))) return FALSE;
        // The clamp can keep the item from reaching the top: with 10 rows, 4 fitting, row 8 gives
        // top 6 and the item appears third. A null item has row -1, which becomes 0 and scrolls to
        // the start.
        d->top = std::max(0, row_of(*d, id));
        clamp_top(h, *d);
        invalidate(h, true);
        return TRUE;
      }
      return FALSE;
    }
    case TVM_GETITEMA: {
      auto* out = reinterpret_cast<TVITEMA*>(lp);
      if (!out || !node(*d, id_of(out->hItem))) return FALSE;
      fill_item(*d, id_of(out->hItem), out);
      return TRUE;
    }
    case TVM_SETITEMA: {
      auto* in = reinterpret_cast<const TVITEMA*>(lp);
      return in ? set_item(h, *d, *in) : FALSE;
    }
    case TVM_GETVISIBLECOUNT: return visible_count(h, *d);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lp);
      if (!info) return 0;
      const Hit hit = hit_test(h, *d, info->pt);
      info->flags = hit.flags;
      info->hItem = handle_of(hit.item);
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
      HTREEITEM parent = reinterpret_cast<HTREEITEM>(lp);
      const Id pid = parent == TVI_ROOT ? 0 : id_of(parent);
      sort_children(h, pid, [h](Id a, Id b) {
        // The tree is looked up for each comparison, and a missing item compares as equal, which
        // leaves the order to the stable sort.
        auto* t = tree_of(h);
        Node* x = t ? node(*t, a) : nullptr;
        Node* y = t ? node(*t, b) : nullptr;
        return x && y ? compare_nocase(x->text, y->text) : 0;
      }, wp != 0);
      return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
      auto* cb = reinterpret_cast<const TVSORTCB*>(lp);
      if (!cb || !cb->lpfnCompare) return FALSE;
      const PFNTVCOMPARE f = cb->lpfnCompare;
      const LPARAM param = cb->lParam;
      const Id pid = cb->hParent == TVI_ROOT ? 0 : id_of(cb->hParent);
      // The callback sees the items' lParams, as stored before the sort began.
      std::unordered_map<Id, LPARAM> keys;
      // Covers every node and not just this parent's kids, since a recursive sort also compares
      // items further down.
      for (auto& [id, n] : d->nodes) keys[id] = n.lparam;
      sort_children(h, pid, [&](Id a, Id b) { return f(keys[a], keys[b], param); }, wp != 0);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      const Id id = id_of(reinterpret_cast<HTREEITEM>(lp));
      if (!node(*d, id)) return FALSE;
      ensure_visible(h, id);
      return TRUE;
    }
    case TVM_ENDEDITLABELNOW: return FALSE;
    case TVM_GETTOOLTIPS: return static_cast<LRESULT>(d->tooltip.to_u32());
    case TVM_SETITEMHEIGHT: {
      // The result is the effective height before the change, even when it came from the font and
      // images. A value of 0 or less returns to that automatic height.
      const int old = row_height(*d);
      const int v = static_cast<int>(static_cast<intptr_t>(wp));
      d->item_height = v <= 0 ? -1 : v;
      clamp_top(h, *d);
      invalidate(h, true);
      return old;
    }
    case TVM_GETITEMHEIGHT: return row_height(*d);
    case TVM_SETBKCOLOR: {
      const COLORREF old = d->bk;
      d->bk = static_cast<COLORREF>(lp);
      invalidate(h, true);
      // CLR_NONE is returned as -1 and not as its unsigned 32-bit value, which would be a positive
      // number in a 64-bit LRESULT. Passing -1 as the colour stores CLR_NONE, so the system colour
      // is used again.
      return old == CLR_NONE ? -1 : static_cast<LRESULT>(old);
    }
    case TVM_GETBKCOLOR: return d->bk == CLR_NONE ? -1 : static_cast<LRESULT>(d->bk);
    case TVM_SETTEXTCOLOR: {
      const COLORREF old = d->text;
      d->text = static_cast<COLORREF>(lp);
      invalidate(h, true);
      return old == CLR_NONE ? -1 : static_cast<LRESULT>(old);
    }
    case TVM_GETTEXTCOLOR: return d->text == CLR_NONE ? -1 : static_cast<LRESULT>(d->text);
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

namespace plat::win {

bool TreeItemPartsOf(HWND tree, HTREEITEM item, TreeItemParts* out) {
  auto* d = tree_of(tree);
  if (!d || !node(*d, id_of(item))) return false;
  // An item hidden by a collapsed ancestor has no row and gives false, while one merely scrolled
  // away still gets its boxes. With a null out the call only tells whether the item has a row.
  const int row = row_of(*d, id_of(item));
  if (row < 0) return false;
  if (out) *out = parts(tree, *d, id_of(item), row);
  return true;
}

std::string TreeDump(HWND tree) {
  auto* d = tree_of(tree);
  if (!d) return {};
  std::string out;
  // Unlike visible_rows this also goes into collapsed items, so the text shows the whole model.
  // Each level indents by two spaces: an expanded child "Docs" with state image 2 gives "  Docs
  // [e] #2".
  std::function<void(const std::vector<Id>&, int)> walk = [&](const std::vector<Id>& ids, int depth) {
    for (Id id : ids) {
      const Node& n = d->nodes[id];
      out += std::string(static_cast<size_t>(depth) * 2, ' ') + n.text;
      if (n.state & TVIS_EXPANDED) out += " [e]";
      if (n.state & TVIS_SELECTED) out += " [s]";
      if (n.state & TVIS_STATEIMAGEMASK) out += " #" + std::to_string((n.state & TVIS_STATEIMAGEMASK) >> 12);
      out += "\n";
      walk(n.kids, depth + 1);
    }
  };
  walk(d->roots, 0);
  return out;
}

}  // namespace plat::win
