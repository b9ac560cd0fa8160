// The report's image lists and the choice of the list's small image list.
#include <pellastor/controls/list_images.h>

#include <pellastor/report_images.h>
#include <pellastor/report_text.h>

#include <plat/sys/module.h>
#include <plat/win/icon.h>
#include <plat/win/image_files.h>

#include <vector>

namespace pellastor {

namespace {

// Loads the road type and tree state icons into image lists and picks the list whose width suits a
// route's points. An image's index is its icon's position in the vector given to Fill. Build does
// its work once, so repeated calls add no second set.
void Fill(CImageList& list, int cx, const std::vector<UINT>& icons) {
  list.Create(cx, 16, ILC_COLOR8 | ILC_MASK, static_cast<int>(icons.size()), 1);
  for (UINT id : icons) {
    HICON icon = LoadImageA(plat::this_module(), MAKEINTRESOURCEA(id), IMAGE_ICON, cx, 16, LR_DEFAULTCOLOR);
    list.Add(icon);
    // The image list keeps its own copy of the picture, so the loaded icon is freed here.
    DestroyIcon(icon);
  }
}

}  // namespace

void CReportImageLists::Build() {
  if (m_built) return;
  m_built = true;
  RegisterReportImages();
  Fill(m_list16, 16, RoadTypeIcons(16));
  Fill(m_list32, 32, RoadTypeIcons(32));
  Fill(m_list48, 48, RoadTypeIcons(48));
  Fill(m_treeState, 32, std::vector<UINT>(kTreeStateIcons.begin(), kTreeStateIcons.end()));
}

int32_t CReportImageLists::ChooseListImageList(CListCtrl* list, const CRouteLine* route) {
  if (!list || !list->GetSafeHwnd()) return 36;
  int level = 1;
  if (route) {
    for (const CRoutePoint& p : route->m_points) {
      const LONG a = p.m_nAttribute;
      if (a & 0x7) level = 2;
      // Bit 0x2 together with 0x1 or 0x4 needs the widest images: 0x3 and 0x6 give level 3, while
      // 0x5 stays at level 2. Nothing is higher than 3, so the search can stop.
      if (((a & 0x1) && (a & 0x2)) || ((a & 0x4) && (a & 0x2))) {
        level = 3;
        break;
      }
    }
  }
  CImageList& chosen = level == 3 ? m_list48 : level == 2 ? m_list32 : m_list16;
  list->SetImageList(&chosen, LVSIL_SMALL);
  return level == 3 ? 60 : level == 2 ? 48 : 36;
}

}  // namespace pellastor
