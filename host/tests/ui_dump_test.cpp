// The window dump: one line per visible window, read through the window layer's messages.
#include <host/ui_dump.h>

#include <plat/testing/win.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>

namespace {

using plat::testing::WindowTest;

class UiDumpTest : public WindowTest {
 protected:
  HWND child(HWND parent, const char* cls, const char* text, DWORD style, int id) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent,
                           plat::ChildId(static_cast<uint32_t>(id)), HINSTANCE{}, nullptr);
  }
};

TEST_F(UiDumpTest, ControlsChecksSelectionsRowsAndHiddenWindows) {
  HWND top = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
  child(top, "Static", "Label:", 0, 1);
  HWND box = child(top, "Button", "Checked", BS_AUTOCHECKBOX, 2);
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  HWND three = child(top, "Button", "Maybe", 6 /* BS_AUTO3STATE */, 3);
  SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  child(top, "Button", "Radio", BS_AUTORADIOBUTTON, 4);
  HWND off = child(top, "Button", "Go", BS_PUSHBUTTON, 5);
  EnableWindow(off, FALSE);
  HWND combo = child(top, "ComboBox", "", CBS_DROPDOWNLIST, 6);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second"));
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  HWND list = child(top, "ListBox", "", 0, 7);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row a"));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row b"));
  HWND hidden = child(top, "Static", "never", 0, 8);
  ShowWindow(hidden, SW_HIDE);
  HWND group = child(top, "#32770", "", 0, 9);
  child(group, "Edit", "typed", 0, 10);
  EXPECT_EQ(host::DumpWindowTree(top),
            "[1] Label:\n[2] [x] Checked\n[3] [-] Maybe\n[4] [ ] Radio\n[5] Go (disabled)\n[6] second\n[7]\n"
            "  row a\n  row b\n[9]\n  [10] typed\n");
  EXPECT_EQ(host::DumpWindowTree(HWND{}), "");
}

}  // namespace
