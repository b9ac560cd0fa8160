// Type images, the manager's image lists and the list and tree helpers, against the headless list view
// and tree view. The image files are the 16 x 16 ones tools/ambrel_ref writes.
#include <ambrel/qvl_mgr.h>
#include <gtest/gtest.h>
#include <plat/sys/app_profile.h>
#include <plat/testing/win.h>
#include <plat/win/commctrl.h>
#include <plat/win/image_files.h>
#include <plat/win/treeview.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "refgen.h"
#include "tab_fixture.h"

using namespace ambrel_test;

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128), kMaroon = RGB(128, 0, 0), kWhite = RGB(255, 255, 255);

plat::win::IconPicture picture_of(HIMAGELIST list, int index) {
  plat::win::IconPicture p;
  EXPECT_TRUE(plat::win::ImageListPicture(list, index, &p)) << index;
  return p;
}

COLORREF centre(const plat::win::IconPicture& p) { return p.pixels.at(static_cast<size_t>(8 * p.cx + 8)); }

TEST(TypeImageFiles, TheSmallIconAndBitmapDecodeToTheirDisc) {
  const std::string ico = ambrel_ref::small_icon(4);
  plat::win::IconPicture p;
  ASSERT_TRUE(plat::win::DecodeIco(reinterpret_cast<const uint8_t*>(ico.data()), ico.size(), 16, 16, &p));
  EXPECT_EQ(p.cx, 16);
  EXPECT_EQ(centre(p), kNavy);
  ASSERT_EQ(p.mask.size(), 256u);
  EXPECT_EQ(p.mask[0], 1);      // the corner is transparent
  EXPECT_EQ(p.mask[8 * 16 + 8], 0);
  EXPECT_EQ(p.pixels[8 * 16 + 0], RGB(0, 0, 0));  // the rim on the left edge

  const std::string bmp = ambrel_ref::small_bitmap(1);
  plat::win::DecodedBitmap d;
  ASSERT_TRUE(plat::win::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &d));
  EXPECT_EQ(d.width, 16);
  EXPECT_EQ(d.height, 16);
  EXPECT_EQ(d.pixels[8 * 16 + 8], kMaroon);
  EXPECT_EQ(d.pixels[0], kWhite);
  EXPECT_THROW(ambrel_ref::small_icon(0), std::runtime_error);
}

TEST(TypeImageFiles, SampleImagesNameEachRelativeFileOnce) {
  std::vector<std::string> ls = {
      "Row\tName\tG\tT\tS\tZ\tA\tP\tS\tB\tN\tIcon\tID\tU\tO\tS\tF\tF\tC\tBitmap", key_row("11.0"),
      row_text(Row{0x08810400, "Food", "FOOD", 1, 0, 0, 0, 0, -1, "icons\\food.ico", "bitmaps\\food.bmp"}),
      row_text(Row{0x08810410, "Restaurant", "REST", 1, 0, 0, 0, 0, -1, "icons\\food.ico", "", "/abs/x.bmp"})};
  const auto files = ambrel_ref::sample_images(lines(ls, true));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "icons\\food.ico");
  EXPECT_EQ(files[0].bytes.substr(0, 4), std::string("\0\0\1\0", 4));
  EXPECT_EQ(files[1].name, "bitmaps\\food.bmp");
  EXPECT_EQ(files[1].bytes.substr(0, 2), "BM");
}

// Registers an application for one test (the default icon is loaded only then) and removes it again.
struct Application {
  Application() { EXPECT_TRUE(plat::register_application("qvhost")); }
  ~Application() { plat::register_application(""); }
};

// The fixture tree with its image files written (legacy.bmp left out: a missing file), and one more
// type naming food's icon with another spelling.
struct WithImages : Loaded {
  WithImages() {
    write("icons/legacy.ico", ambrel_ref::small_icon(1));
    write("icons/food.ico", ambrel_ref::small_icon(4));
    write("bitmaps/coffee.bmp", ambrel_ref::small_bitmap(2));
    write("bitmaps/coffee2.bmp", ambrel_ref::small_bitmap(3));
    const std::vector<Row> extra = {{0x08810440, "Bakery", "BAKERY", 1, 0, 0, 0, 0, -1, "ICONS/Food.ICO"}};
    EXPECT_EQ(load(fixture_text(false, extra)), CQVLMgr::kRefDirOk);
  }
};

TEST(TypeImages, LoadedOncePerFileAndCachedInTheRecord) {
  WithImages t;
  const HICON food = t.mgr->GetIconForFC(0x08810400);
  ASSERT_TRUE(food);
  plat::win::IconPicture p;
  ASSERT_TRUE(plat::win::IconPictureOf(food, &p));
  EXPECT_EQ(centre(plat::win::ScalePicture(p, 16, 16)), kNavy);
  EXPECT_EQ(t.mgr->GetIconForCode(0x0400), food);
  EXPECT_EQ(t.type(0x08810400)->m_hIcon, food.to_u32());
  EXPECT_EQ(t.mgr->GetIconForFC(0x08810440), food);  // the same file under another spelling
  EXPECT_FALSE(t.mgr->GetIconForFC(0x08810410));      // names no icon: its own only, no walk-up
  EXPECT_FALSE(t.mgr->GetIconForFC(0x08810412));      // no such type
  EXPECT_FALSE(t.mgr->GetIconForCode(0x0412));

  const HBITMAP coffee = t.mgr->GetBitmapForFC(0x08810420, FALSE);
  const HBITMAP coffee2 = t.mgr->GetBitmapForCode(0x0420, TRUE);
  ASSERT_TRUE(coffee);
  ASSERT_TRUE(coffee2);
  EXPECT_NE(coffee, coffee2);
  EXPECT_EQ(t.mgr->GetBitmapForFC(0x08810420, FALSE), coffee);
  // legacy.bmp does not exist: the manager's default bitmap, not kept in the record.
  ASSERT_TRUE(t.mgr->GetDefaultBitmap());
  EXPECT_EQ(t.mgr->GetBitmapForFC(0x08810000, FALSE), t.mgr->GetDefaultBitmap());
  EXPECT_EQ(t.type(0x08810000)->m_hBitmap, 0u);

  // A missing file is not looked for again until the cache is cleared.
  t.write("bitmaps/legacy.bmp", ambrel_ref::small_bitmap(5));
  EXPECT_EQ(t.mgr->GetBitmapForFC(0x08810000, FALSE), t.mgr->GetDefaultBitmap());
  CQVLMgr::m_pTypeMgr->ClearBitmaps();
  EXPECT_TRUE(plat::win::GetBitmapPixels(t.mgr->GetDefaultBitmap(), nullptr));  // the store never owned it
  EXPECT_FALSE(plat::win::GetBitmapPixels(coffee, nullptr));  // destroyed
  EXPECT_EQ(t.type(0x08810420)->m_hBitmap, 0u);
  EXPECT_TRUE(t.mgr->GetBitmapForFC(0x08810000, FALSE));
  EXPECT_NE(t.mgr->GetBitmapForFC(0x08810000, FALSE), t.mgr->GetDefaultBitmap());

  CQVLMgr::m_pTypeMgr->ClearIcons();
  EXPECT_FALSE(plat::win::IconPictureOf(food, nullptr));
  EXPECT_EQ(t.type(0x08810400)->m_hIcon, 0u);
  const HICON again = t.mgr->GetIconForFC(0x08810400);
  EXPECT_TRUE(again);
  EXPECT_NE(again, food);
}

// A window test with a report list of `rows` items (lParam 1000 + i) in one 200-pixel column, and a tree.
class TypeControls : public plat::testing::WindowTest {
 protected:
  void make_list(int rows, DWORD style = 0) {
    ASSERT_TRUE(list_.Create(WS_POPUP | WS_VISIBLE | LVS_REPORT | style, RECT{0, 0, 240, 150}, nullptr, 7));
    list_.InsertColumn(0, "Type", LVCFMT_LEFT, 200);
    for (int i = 0; i < rows; ++i)
      list_.InsertItem(LVIF_TEXT | LVIF_PARAM, i, ("item " + std::to_string(i)).c_str(), 0, 0, 0, 1000 + i);
  }
  void make_tree() {
    ASSERT_TRUE(tree_.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, nullptr, 8));
  }
  void TearDown() override {
    if (list_.GetSafeHwnd()) list_.DestroyWindow();
    if (tree_.GetSafeHwnd()) tree_.DestroyWindow();
    WindowTest::TearDown();
  }
  CListCtrl list_;
  CTreeCtrl tree_;
};

TEST_F(TypeControls, ImageListsAreBuiltOnceAndGrowWithTypeImages) {
  WithImages t;
  make_list(3);
  make_tree();
  ASSERT_TRUE(t.mgr->EstablishImageLists(&list_, TRUE));
  const HIMAGELIST states = list_.GetImageList(LVSIL_STATE)->GetSafeHandle();
  const HIMAGELIST types = list_.GetImageList(LVSIL_SMALL)->GetSafeHandle();
  ASSERT_TRUE(states);
  ASSERT_TRUE(types);
  EXPECT_TRUE(list_.GetStyle() & LVS_SHAREIMAGELISTS);
  EXPECT_EQ(ImageList_GetImageCount(states), 4);
  EXPECT_EQ(ImageList_GetImageCount(types), 1);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(states, &cx, &cy));
  EXPECT_EQ(cx, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(cy, GetSystemMetrics(SM_CYSMICON));
  EXPECT_EQ(CQVLMgr::GetStandardStateIconWidth(), cx);
  EXPECT_EQ(CQVLMgr::GetStandardTypeIconWidth(), cx);
  // Mixed, empty, checked, mixed again.
  EXPECT_EQ(picture_of(states, 0).pixels, picture_of(states, 3).pixels);
  EXPECT_NE(picture_of(states, 0).pixels, picture_of(states, 1).pixels);
  EXPECT_NE(picture_of(states, 1).pixels, picture_of(states, 2).pixels);

  // The same lists again, for the tree and for another list; the state list only without types.
  ASSERT_TRUE(t.mgr->EstablishImageListsTree(&tree_, TRUE));
  EXPECT_EQ(tree_.GetImageList(TVSIL_STATE)->GetSafeHandle(), states);
  EXPECT_EQ(tree_.GetImageList(TVSIL_NORMAL)->GetSafeHandle(), types);
  CListCtrl other;
  ASSERT_TRUE(other.Create(WS_POPUP | LVS_REPORT, RECT{0, 0, 100, 100}, nullptr, 9));
  ASSERT_TRUE(t.mgr->EstablishImageListsList(&other, FALSE));
  EXPECT_EQ(other.GetImageList(LVSIL_STATE)->GetSafeHandle(), states);
  EXPECT_EQ(other.GetImageList(LVSIL_SMALL), nullptr);
  other.DestroyWindow();
  EXPECT_EQ(ImageList_GetImageCount(states), 4);  // the control did not take the manager's lists with it

  // Type images: appended once each, the default image for a type without one.
  EXPECT_EQ(t.mgr->ObtainIconIndexForFC(0x08810400), 1);
  EXPECT_EQ(t.mgr->ObtainIconIndexForFC(0x08810400), 1);
  EXPECT_EQ(t.mgr->ObtainIconIndexForTypecode(0x0400), 1);
  EXPECT_EQ(t.mgr->ObtainIconIndexForFC(0x08810440), 1);  // the same file, the same icon
  EXPECT_EQ(t.mgr->ObtainIconIndexForFC(0x08810410), 0);
  EXPECT_EQ(t.mgr->ObtainIndexForIcon(HICON{}), 0);
  EXPECT_EQ(ImageList_GetImageCount(types), 2);
  EXPECT_EQ(centre(picture_of(types, 1)), kNavy);
  EXPECT_EQ(t.mgr->ObtainBitmapIndexForFC(0x08810420), 2);
  EXPECT_EQ(t.mgr->ObtainBitmapIndexForTypecode(0x0420), 2);
  EXPECT_EQ(t.mgr->ObtainIndexForBitmap(HBITMAP{}), 0);
  EXPECT_EQ(t.mgr->ObtainIconIndexForFC(0x08810000), 3);
  EXPECT_EQ(ImageList_GetImageCount(types), 4);
  EXPECT_EQ(centre(picture_of(types, 2)), RGB(0, 128, 0));

  // Destroyed handles: the indexes made from them go, the default image stays.
  CQVLMgr::m_pTypeMgr->ClearIcons();
  EXPECT_EQ(t.mgr->ObtainIconIndexForFC(0x08810400), 1);
  EXPECT_EQ(ImageList_GetImageCount(types), 2);

  // A second manager on the same store has lists of its own; the direct forms fill the caller's.
  CQVLMgr second;
  CImageList stateList, typeList;
  HIMAGELIST hs{}, ht{};
  ASSERT_TRUE(CQVLMgr::EstablishImageListsDirect(stateList, typeList, hs, ht));
  EXPECT_NE(hs, states);
  EXPECT_EQ(ImageList_GetImageCount(hs), 4);
  EXPECT_EQ(ImageList_GetImageCount(ht), 1);
  CQVLImageIndexMap map;
  EXPECT_EQ(second.ObtainIconIndexForFCDirect(0x08810400, typeList, map), 1);
  EXPECT_EQ(second.ObtainIconIndexForFCDirect(0x08810400, typeList, map), 1);
  EXPECT_EQ(ImageList_GetImageCount(ht), 2);
  EXPECT_EQ(ImageList_GetImageCount(types), 2);
}

TEST_F(TypeControls, PointToItemFollowsTheVisibleRows) {
  make_list(30);
  const int perPage = list_.GetCountPerPage();
  ASSERT_GT(perPage, 2);
  ASSERT_LT(perPage, 29);
  auto middle = [&](int i) {
    RECT r{};
    EXPECT_TRUE(list_.GetItemRect(i, &r, LVIR_BOUNDS));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  EXPECT_EQ(CQVLMgr::ListCtrlPointToItem(&list_, middle(0)), 0);
  EXPECT_EQ(CQVLMgr::ListCtrlPointToItem(&list_, middle(2)), 2);
  EXPECT_EQ(CQVLMgr::ListCtrlPointToItem(&list_, POINT{230, middle(1).y}), -1);  // right of the column
  ASSERT_TRUE(CQVLMgr::SelectNthItem(&list_, 20, FALSE));
  const int top = list_.GetTopIndex();
  EXPECT_GT(top, 0);
  EXPECT_EQ(CQVLMgr::ListCtrlPointToItem(&list_, middle(top)), top);
  EXPECT_EQ(CQVLMgr::ListCtrlPointToItem(&list_, middle(top + 1)), top + 1);
  EXPECT_EQ(CQVLMgr::ListCtrlPointToItem(&list_, POINT{10, -50}), -1);
  CListCtrl empty;
  ASSERT_TRUE(empty.Create(WS_POPUP | LVS_REPORT, RECT{0, 0, 100, 100}, nullptr, 9));
  EXPECT_EQ(CQVLMgr::ListCtrlPointToItem(&empty, POINT{5, 30}), -1);
  empty.DestroyWindow();
}

TEST_F(TypeControls, SelectingScrollsSelectsAndFocuses) {
  make_list(30);
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  ASSERT_TRUE(CQVLMgr::SelectNthItem(&list_, 25, FALSE));
  EXPECT_EQ(list_.GetItemState(25, both), both);
  EXPECT_LE(list_.GetTopIndex(), 25);
  EXPECT_GT(list_.GetTopIndex() + list_.GetCountPerPage(), 25);
  EXPECT_FALSE(CQVLMgr::SelectNthItem(&list_, 30, FALSE));
  EXPECT_FALSE(CQVLMgr::SelectNthItem(&list_, -1, FALSE));

  // Already the first selected: nothing moves; another index is selected and scrolled to.
  list_.EnsureVisible(0, FALSE);
  CQVLMgr::SelectImmedIfNeeded(&list_, 25);
  EXPECT_EQ(list_.GetTopIndex(), 0);
  CQVLMgr::SelectImmedIfNeeded(&list_, -1);
  EXPECT_EQ(list_.GetNextItem(-1, LVNI_SELECTED), 25);
  CQVLMgr::SelectImmedIfNeeded(&list_, 3);
  EXPECT_EQ(list_.GetItemState(3, both), both);
  EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), 3);

  ASSERT_TRUE(CQVLMgr::SelectItemByParam(&list_, 1017, FALSE));
  EXPECT_EQ(list_.GetItemState(17, both), both);
  EXPECT_FALSE(CQVLMgr::SelectItemByParam(&list_, 999, FALSE));
}

TEST_F(TypeControls, FilterValuesAsStateImagesBothWays) {
  make_list(3);
  make_tree();
  const HTREEITEM item = tree_.InsertItem("Food");
  struct Case {
    QVLTypeFilterValue value;
    UINT listImage, treeImage;
  };
  for (const Case& c : {Case{QVL_FILTER_HIDDEN, 1, 3}, Case{QVL_FILTER_VISIBLE, 2, 1}, Case{QVL_FILTER_MAYBE, 3, 2}}) {
    ASSERT_TRUE(CQVLMgr::SetListItemState(&list_, 1, c.value, TRUE));
    EXPECT_EQ(list_.GetItemState(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(c.listImage));
    QVLTypeFilterValue v = QVL_FILTER_VISIBLE;
    EXPECT_EQ(CQVLMgr::GetListItemState(&list_, 1, v), 1);
    EXPECT_EQ(v, c.value);
    ASSERT_TRUE(CQVLMgr::SetTreeItemState(&tree_, item, c.value));
    EXPECT_EQ(tree_.GetItemState(item, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(c.treeImage));
    v = QVL_FILTER_VISIBLE;
    EXPECT_EQ(CQVLMgr::GetTreeItemState(&tree_, item, v), 1);
    EXPECT_EQ(v, c.value);
  }
  // State image 3 reads as maybe in a list and as hidden in a tree.
  list_.SetItemState(0, INDEXTOSTATEIMAGEMASK(3), LVIS_STATEIMAGEMASK);
  tree_.SetItemState(item, INDEXTOSTATEIMAGEMASK(3), TVIS_STATEIMAGEMASK);
  QVLTypeFilterValue v = QVL_FILTER_VISIBLE;
  EXPECT_EQ(CQVLMgr::GetListItemState(&list_, 0, v), 1);
  EXPECT_EQ(v, QVL_FILTER_MAYBE);
  EXPECT_EQ(CQVLMgr::GetTreeItemState(&tree_, item, v), 1);
  EXPECT_EQ(v, QVL_FILTER_HIDDEN);

  // Missing items, and an item without a state image, answer visible with 0.
  v = QVL_FILTER_HIDDEN;
  EXPECT_EQ(CQVLMgr::GetListItemState(&list_, 3, v), 0);
  EXPECT_EQ(v, QVL_FILTER_VISIBLE);
  v = QVL_FILTER_HIDDEN;
  EXPECT_EQ(CQVLMgr::GetListItemState(&list_, 2, v), 0);
  EXPECT_EQ(v, QVL_FILTER_VISIBLE);
  EXPECT_FALSE(CQVLMgr::SetListItemState(&list_, 5, QVL_FILTER_HIDDEN, FALSE));
  v = QVL_FILTER_HIDDEN;
  EXPECT_EQ(CQVLMgr::GetTreeItemState(&tree_, HTREEITEM{}, v), 0);
  EXPECT_EQ(v, QVL_FILTER_VISIBLE);
  tree_.DeleteItem(item);
  v = QVL_FILTER_HIDDEN;
  EXPECT_EQ(CQVLMgr::GetTreeItemState(&tree_, item, v), 0);
  EXPECT_EQ(v, QVL_FILTER_VISIBLE);
}

TEST(SampleData, EveryImageTheTableNamesLoads) {
  CQVLMgr mgr;
  const std::string reference = std::string(AMBREL_SAMPLE_DATA) + "/reference";
  mgr.SetRefDirOnly(reference.c_str());
  CString loadError, errors, warnings;
  ASSERT_EQ(mgr.InitializeTypeSystemIfNecessary("", loadError, errors, warnings), CQVLMgr::kRefDirOk);
  const CQVLTypeArray* types = mgr.GetTypesHierarchical();
  int icons = 0, bitmaps = 0;
  for (int32_t i = 0; i < types->GetSize(); ++i) {
    const CQVLType* t = (*types)[i];
    if (!t->m_strIconFile.IsEmpty()) {
      EXPECT_TRUE(mgr.GetIconForFC(t->GetFC())) << t->m_strIconFile;
      ++icons;
    }
    for (BOOL second : {FALSE, TRUE})
      if (!(second ? t->m_strBitmapFile2 : t->m_strBitmapFile).IsEmpty()) {
        EXPECT_TRUE(mgr.GetBitmapForFC(t->GetFC(), second)) << t->m_strName;
        ++bitmaps;
      }
  }
  EXPECT_GT(icons, 0);
  EXPECT_GT(bitmaps, 0);
}

TEST(SampleData, CheckedInImagesMatchTheWriter) {
  const std::string reference = std::string(AMBREL_SAMPLE_DATA) + "/reference/";
  const auto files = ambrel_ref::sample_images(plat::testing::ScratchDir::read_file(reference + "LocatorCodes.tab"));
  EXPECT_GE(files.size(), 10u);
  for (const auto& f : files) {
    std::string rel = f.name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    EXPECT_EQ(plat::testing::ScratchDir::read_file(reference + rel), f.bytes) << f.name;
  }
}

}  // namespace

TEST(TypeImages, DefaultsOfAMissingFileStayEachManagersOwn) {
  {
    CQVLMgr plain;  // no application object: no default icon, the default bitmap all the same
    EXPECT_FALSE(plain.GetDefaultIcon());
    EXPECT_TRUE(plain.GetDefaultBitmap());
    EXPECT_FALSE(plain.FindOrLoadIcon(""));
  }
  Application app;
  WithImages t;
  auto second = std::make_unique<CQVLMgr>();
  ASSERT_TRUE(t.mgr->GetDefaultIcon());
  ASSERT_TRUE(second->GetDefaultBitmap());
  plat::win::BitmapPixels pixels;
  ASSERT_TRUE(plat::win::GetBitmapPixels(t.mgr->GetDefaultBitmap(), &pixels));
  EXPECT_EQ(pixels.width, 16);
  EXPECT_EQ(pixels.pixels.at(0), kWhite);

  // A relative path is taken from the image folder; a missing file gives each manager its own default.
  EXPECT_EQ(t.mgr->FindOrLoadIcon("icons\\food.ico"), t.mgr->GetIconForFC(0x08810400));
  EXPECT_EQ(t.mgr->FindOrLoadIcon("icons\\gone.ico"), t.mgr->GetDefaultIcon());
  EXPECT_EQ(t.mgr->FindOrLoadBitmap("bitmaps\\gone.bmp"), t.mgr->GetDefaultBitmap());
  EXPECT_EQ(second->FindOrLoadBitmap("bitmaps\\gone.bmp"), second->GetDefaultBitmap());
  EXPECT_NE(second->GetDefaultBitmap(), t.mgr->GetDefaultBitmap());
  // Asked again after the file appeared: still the default, the disk is not read again.
  t.write("icons/gone.ico", ambrel_ref::small_icon(2));
  EXPECT_EQ(t.mgr->FindOrLoadIcon("icons\\gone.ico"), t.mgr->GetDefaultIcon());
  // The store remembers the failure as null, never a manager's default.
  for (POSITION p = CQVLMgr::m_pTypeMgr->m_bitmapFiles.GetStartPosition(); p;) {
    CString key;
    uint32_t handle = 0;
    CQVLMgr::m_pTypeMgr->m_bitmapFiles.GetNextAssoc(p, key, handle);
    if (key.Find("gone") >= 0) EXPECT_EQ(handle, 0u);
  }
  // The first manager gone, the second's handles stay valid, also after the store is cleared.
  const HBITMAP kept = second->GetDefaultBitmap();
  t.mgr.reset();
  CQVLMgr::m_pTypeMgr->ClearBitmaps();
  CQVLMgr::m_pTypeMgr->ClearIcons();
  EXPECT_TRUE(plat::win::GetBitmapPixels(kept, nullptr));
  EXPECT_TRUE(plat::win::IconPictureOf(second->GetDefaultIcon(), nullptr));
  EXPECT_EQ(second->FindOrLoadBitmap("bitmaps\\gone.bmp"), kept);
}
