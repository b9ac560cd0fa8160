// The testing library's live counts, the selective font fault switch and the menu DC's clip box.
#include <plat/testing/win.h>
#include <plat/win/controls.h>
#include <plat/win/gdi.h>
#include <plat/win/imagelist.h>
#include <plat/win/menu.h>
#include <plat/win/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat::testing;

namespace {

// The count tests take a snapshot, make objects, compare the difference, free them and expect the
// first snapshot back. This way objects that were already alive before the test do not matter.
class LeakCountsTest : public WindowTest {};

// Each made object shows in its kind's count and leaves it when freed; stock objects never count.
TEST_F(LeakCountsTest, GdiObjectsIconsAndImageListsAreCountedByKind) {
  const auto before = live_gdi_objects();
  // A kind with nothing alive may have no entry in the map, which counts as zero here. The
  // snapshots are const, so operator[] could not be used on them.
  auto count = [](const std::map<DWORD, size_t>& m, DWORD kind) {
    auto it = m.find(kind);
    return it == m.end() ? size_t{0} : it->second;
  };
  // Fetched after the first snapshot on purpose: the brush count below must rise by one for the
  // solid brush alone.
  GetStockObject(WHITE_BRUSH);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  HFONT font = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  plat::win::IconPicture picture{2, 2, std::vector<COLORREF>(4, 0), {}};
  HICON icon = plat::win::CreateIconFromPicture(picture);
  HIMAGELIST list = ImageList_Create(16, 16, 0, 1, 1);
  const auto during = live_gdi_objects();
  EXPECT_EQ(count(during, OBJ_BRUSH), count(before, OBJ_BRUSH) + 1);
  EXPECT_EQ(count(during, OBJ_PEN), count(before, OBJ_PEN) + 1);
  EXPECT_EQ(count(during, OBJ_BITMAP), count(before, OBJ_BITMAP) + 1);
  EXPECT_EQ(count(during, OBJ_FONT), count(before, OBJ_FONT) + 1);
  EXPECT_EQ(count(during, plat::win::kLiveIconKind), count(before, plat::win::kLiveIconKind) + 1);
  EXPECT_EQ(count(during, plat::win::kLiveImageListKind), count(before, plat::win::kLiveImageListKind) + 1);
  DeleteObject(brush);
  DeleteObject(pen);
  DeleteObject(bitmap);
  DeleteObject(font);
  DestroyIcon(icon);
  ImageList_Destroy(list);
  // Compares whole maps, so a kind that was absent before must be absent again. An entry left
  // behind with a count of zero would fail.
  EXPECT_EQ(live_gdi_objects(), before);
}

TEST_F(LeakCountsTest, WindowsAreCountedByClassName) {
  const auto before = live_windows();
  HWND top = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 100, 100, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  CreateWindowExA(0, "Button", "a", WS_CHILD, 0, 0, 10, 10, top, plat::ChildId(1), HINSTANCE{}, nullptr);
  // The class name is matched without regard to case, so this window is counted with the one above
  // under "Button", giving two.
  CreateWindowExA(0, "button", "b", WS_CHILD, 0, 0, 10, 10, top, plat::ChildId(2), HINSTANCE{}, nullptr);
  auto during = live_windows();
  EXPECT_EQ(during["#32770"], before.count("#32770") ? before.at("#32770") + 1 : 1);
  EXPECT_EQ(during["Button"], before.count("Button") ? before.at("Button") + 2 : 2) << "names as registered";
  // Destroying the parent destroys both buttons as well, which is why a single call brings back
  // the first snapshot.
  DestroyWindow(top);
  EXPECT_EQ(live_windows(), before);
}

// The predicate sees the LOGFONT asked for (the face empty when none was given) and fails only those.
TEST_F(LeakCountsTest, SelectiveFontFailureFailsOnlyTheFontsItAccepts) {
  // Of the three fonts below just the first meets both conditions: the second is bold without a
  // face name and the third has the face but weight 400.
  plat::win::FailFontCreationWhen([](const LOGFONTA& lf) { return lf.lfWeight == 700 && lf.lfFaceName[0] != '\0'; });
  HFONT bold_face = CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT bold_plain = CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  HFONT normal_face = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // The predicate stays in force until it is replaced, so it is cleared before the checks and
  // before any other font is made.
  plat::win::FailFontCreationWhen(nullptr);
  EXPECT_FALSE(bold_face);
  EXPECT_TRUE(bold_plain);
  EXPECT_TRUE(normal_face);
  HFONT again = CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  EXPECT_TRUE(again) << "cleared";
  DeleteObject(bold_plain);
  DeleteObject(normal_face);
  DeleteObject(again);
}

// An owner-drawn item's DC answers the menu's laid-out size: the widest measured item and the sum of the
// heights.
TEST_F(LeakCountsTest, MenuDcClipBoxIsTheLaidOutMenu) {
  // Stands in for a program's owner-drawing window. It answers WM_MEASUREITEM with a width chosen
  // by the item data and keeps the clip box of the DC it gets with each WM_DRAWITEM. Widths of 60
  // and 95 and two heights of 14 lay out a menu of 95 by 28.
  struct Owner : plat::Window {
    std::vector<RECT> boxes;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM l, LRESULT& r, DWORD) override {
      if (msg == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        mis->itemWidth = mis->itemData == 1 ? 60 : 95;
        mis->itemHeight = 14;
        r = TRUE;
        return TRUE;
      }
      if (msg != WM_DRAWITEM) return FALSE;
      RECT box{};
      GetClipBox(reinterpret_cast<DRAWITEMSTRUCT*>(l)->hDC, &box);
      boxes.push_back(box);
      r = TRUE;
      return TRUE;
    }
  } owner;
  HWND h = CreateWindowExA(0, "#32770", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
  owner.SubclassWindow(h);
  HMENU m = CreatePopupMenu();
  // With MF_OWNERDRAW the last argument is no text but the item data, which returns in
  // MEASUREITEMSTRUCT::itemData.
  AppendMenuA(m, MF_OWNERDRAW, 10, reinterpret_cast<LPCSTR>(uintptr_t{1}));
  AppendMenuA(m, MF_OWNERDRAW, 11, reinterpret_cast<LPCSTR>(uintptr_t{2}));
  ScriptedResponders responders;
  // Must be scripted before TrackPopupMenu, which does not return until the menu is closed.
  responders.dismiss_menu();
  TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, h, nullptr);
  ASSERT_EQ(owner.boxes.size(), 2u);
  for (const RECT& b : owner.boxes) {
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 95);
    EXPECT_EQ(b.bottom, 28);
  }
  DestroyMenu(m);
  // The owner is a local object while the window lives on, so the window must stop calling into it
  // before it goes out of scope.
  owner.UnsubclassWindow();
}

// Both are WM_USER messages: 0x0400 plus 6 and plus 7.
TEST_F(LeakCountsTest, ComboBoxExPartMessagesHaveTheirNumbers) {
  EXPECT_EQ(CBEM_GETCOMBOCONTROL, 0x0406u);
  EXPECT_EQ(CBEM_GETEDITCONTROL, 0x0407u);
}

}  // namespace
