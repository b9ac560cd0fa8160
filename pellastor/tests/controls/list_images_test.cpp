// The report's image lists and the choice of the list that fits a route's stop markers.
#include <pellastor/controls/list_images.h>

#include "fake_owner.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// Checks the report's image lists by their counts and icon sizes, then the rule that picks one of
// them for a route. ChooseListImageList looks at the attribute bits of the route's points, sets
// the small image list of the given list control and returns a width, so the second test checks
// both results. The lists must be built before they are read or chosen from.
class ListImagesTest : public WindowTest {};

TEST_F(ListImagesTest, CountsAndSizes) {
  CReportImageLists lists;
  lists.Build();
  lists.Build();  // once
  const struct {
    CImageList* list;
    int count, cx;
  } cases[] = {{&lists.List16(), 21, 16}, {&lists.List32(), 30, 32}, {&lists.List48(), 36, 48}, {&lists.TreeState(), 13, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.list->GetImageCount(), c.count);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(*c.list, &cx, &cy);
    EXPECT_EQ(cx, c.cx);
    EXPECT_EQ(cy, 16);
  }
}

TEST_F(ListImagesTest, ChoiceByThePointsAttributeBits) {
  HostDialog host;
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 200, 100}, &host, 1));
  CReportImageLists lists;
  lists.Build();
  struct Case {
    std::vector<LONG> attributes;
    int32_t width;
  };
  // Width 60 needs bit 0x2 together with 0x1 or 0x4 in the same point: 0x3 and 0x6 give it, while
  // 0x2 and 0x4 on two separate points stay at 48, as does 0x5. Bit 0x8 alone counts for nothing.
  const Case cases[] = {{{}, 36}, {{0, 0x8}, 36}, {{0x4}, 48}, {{0x1}, 48}, {{0x2}, 48}, {{0x2, 0x4}, 48},
                        {{0x6}, 60}, {{0x3}, 60}, {{0x5}, 48}, {{0x1, 0x7, 0x0}, 60}};
  for (const Case& c : cases) {
    CRouteLine route;
    for (LONG a : c.attributes) {
      route.m_points.emplace_back();
      route.m_points.back().m_nAttribute = a;
    }
    EXPECT_EQ(lists.ChooseListImageList(&list, &route), c.width);
    // The width returned is not the image width: 36, 48 and 60 go with images 16, 32 and 48 pixels
    // wide.
    const HIMAGELIST expected = c.width == 60 ? lists.List48() : c.width == 48 ? lists.List32() : lists.List16();
    EXPECT_EQ(HIMAGELIST::from_u32(static_cast<uint32_t>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL))), expected);
  }
  EXPECT_EQ(lists.ChooseListImageList(&list, nullptr), 36);  // a route the report does not hold
  EXPECT_EQ(lists.ChooseListImageList(nullptr, nullptr), 36);
}

}  // namespace
