// The tree of routes and legs at the top of the report, with an index from item data (a node handle of
// the report's node table) to tree item.
//
// The index follows the tree: every item the tree view removes (deleted itself, with its parent, replaced
// by InsertItemIndexed or emptied by DeleteAllItemsIndexed) leaves the index on the TVN_DELETEITEMA the tree
// view sends for it, reflected to this control; FindItemByData never answers a removed item. The
// notification still reaches the parent (the report keeps its node table by it).
#pragma once

#include <pellastor/controls/report_owner.h>

#include <plat/win/list_wrappers.h>

#include <cstdint>
#include <unordered_map>

namespace pellastor {

class CRouteTreeCtrl : public CTreeCtrl {
 public:
  explicit CRouteTreeCtrl(ReportListOwner* owner) : m_pOwner(owner) {}
  ~CRouteTreeCtrl() override;

  // The tree item holding the item data, null when none.
  HTREEITEM FindItemByData(uint32_t data) const;
  // Inserts the item; an item already indexed under the same data (lParam) is deleted first, with its
  // children.
  HTREEITEM InsertItemIndexed(const TVINSERTSTRUCTA* insert);
  BOOL DeleteItemIndexed(HTREEITEM item);
  void DeleteAllItemsIndexed();
  size_t IndexSize() const { return m_index.size(); }

  CImageList& ImageList() { return m_imageList; }
  bool ButtonHeld() const { return m_bButtonHeld; }

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;

 private:
  CImageList m_imageList;
  bool m_bButtonHeld = false;
  std::unordered_map<uint32_t, HTREEITEM> m_index;
  ReportListOwner* m_pOwner;
};

}  // namespace pellastor
