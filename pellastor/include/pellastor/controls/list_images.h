// The report list's three small image lists (16, 32 and 48 x 16: the road-type icons, then the stop
// icons that need the wider lists) and the route tree's state list, built once per report; and the choice
// of the list that fits a route's stop markers.
#pragma once

#include <pellastor/route_model.h>

#include <plat/win/list_wrappers.h>

#include <cstdint>

namespace pellastor {

class CReportImageLists {
 public:
  // Builds the four lists (once; later calls do nothing).
  void Build();
  // Sets the small image list that fits the route's points and answers column 0's width: 36 with the 16
  // pixel list (no list window, no route, or no stay or stop bits), 48 with the 32 pixel list (any of the
  // bits 0x1, 0x2, 0x4), 60 with the 48 pixel list (0x1 and 0x2, or 0x2 and 0x4, on one point).
  int32_t ChooseListImageList(CListCtrl* list, const CRouteLine* route);

  CImageList& List16() { return m_list16; }
  CImageList& List32() { return m_list32; }
  CImageList& List48() { return m_list48; }
  CImageList& TreeState() { return m_treeState; }

 private:
  bool m_built = false;
  CImageList m_list16, m_list32, m_list48, m_treeState;
};

}  // namespace pellastor
