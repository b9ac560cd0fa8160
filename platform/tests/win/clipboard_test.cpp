// Clipboard and global memory, the animation control, exception reports and the creation fault switch.
#include <plat/mfc/exceptions.h>
#include <plat/res/resources.h>
#include <plat/testing/win.h>
#include <plat/win/clipboard.h>
#include <plat/win/wrappers.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plat::testing;

namespace {

class ClipboardTest : public WindowTest {};

// The copy routine of the panes: answers whether the copy worked.
bool copy_text(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!mem) {
    CloseClipboard();
    return false;
  }
  std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
  GlobalUnlock(mem);
  const bool ok = SetClipboardData(CF_TEXT, mem) == mem;
  if (!ok) GlobalFree(mem);
  CloseClipboard();
  return ok;
}

TEST_F(ClipboardTest, CopyAndTheTwoFailures) {
  EXPECT_TRUE(copy_text(HWND{}, "Caf\xE9 Berlin"));
  EXPECT_EQ(plat::win::ClipboardText(), "Caf\xE9 Berlin");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(HWND{}));
  HGLOBAL h = GetClipboardData(CF_TEXT);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "Caf\xE9 Berlin");
  GlobalUnlock(h);
  EXPECT_FALSE(OpenClipboard(HWND{}));  // already open
  CloseClipboard();
  plat::win::FailOpenClipboard(true);
  EXPECT_FALSE(copy_text(HWND{}, "x"));
  plat::win::FailOpenClipboard(false);
  plat::win::FailGlobalAlloc(true);
  EXPECT_FALSE(copy_text(HWND{}, "y"));
  plat::win::FailGlobalAlloc(false);
  EXPECT_EQ(plat::win::ClipboardText(), "");  // emptied by the failed copy's EmptyClipboard
  // Calls without an open clipboard fail with 1418.
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_FALSE(GetClipboardData(CF_TEXT));
  EXPECT_FALSE(CloseClipboard());
}

TEST_F(ClipboardTest, GlobalMemory) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_TRUE(h);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(p[15], 0);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalFree(h));
  EXPECT_EQ(GlobalFree(h), h);  // a second free fails
  EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST_F(ClipboardTest, AnimationStatesOfTheFixTable) {
  const HINSTANCE module = HINSTANCE::from_u32(0x5151);
  for (UINT clip = 220; clip <= 223; ++clip) plat::res::RegisterClip(module, clip, 8);
  HWND parent = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 100, 100, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  HWND anim = CreateWindowExA(0, "SysAnimate32", "", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, 0, 0, 32, 32, parent,
                              plat::ChildId(261), HINSTANCE{}, nullptr);
  // Status 1: the clip played for ever from the first to the last frame.
  ASSERT_TRUE(SendMessageA(anim, ACM_OPENA, plat::ToParam(module), 221));
  SendMessageA(anim, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
  auto s = plat::win::GetAnimationState(anim);
  EXPECT_TRUE(s.playing);
  EXPECT_EQ(s.to, 7);
  // 1 -> 1: the pane does not reopen; the control keeps playing.
  EXPECT_TRUE(plat::win::GetAnimationState(anim).playing);
  // 1 -> 3: another clip played once from frame 0 to frame 0: stopped on its first frame.
  SendMessageA(anim, ACM_OPENA, plat::ToParam(module), 223);
  SendMessageA(anim, ACM_PLAY, 1, MAKELPARAM(0, 0));
  s = plat::win::GetAnimationState(anim);
  EXPECT_EQ(s.clip, 223u);
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.current, 0);
  // A missing clip fails; 0 closes.
  EXPECT_FALSE(SendMessageA(anim, ACM_OPENA, plat::ToParam(module), 999));
  EXPECT_TRUE(SendMessageA(anim, ACM_OPENA, 0, 0));
  EXPECT_EQ(plat::win::GetAnimationState(anim).clip, 0u);
  plat::res::UnregisterModule(module);
}

TEST_F(ClipboardTest, ExceptionReportWithAndWithoutText) {
  ScriptedResponders responders;
  responders.answer_message_box(IDOK);
  CFileException with_text(CFileException::fileNotFound, -1, "C:\\missing.txt");
  EXPECT_EQ(plat::ReportExceptionError(with_text), IDOK);
  CException plain;
  const HMODULE module = HMODULE::from_u32(0x6161);
  plat::res::RegisterStrings(module, {{77, "Seventy-seven"}});
  plat::ReportExceptionError(plain, MB_OK, 77, module);
  plat::ReportExceptionError(plain, MB_OKCANCEL);
  ASSERT_EQ(responders.boxes_shown().size(), 3u);
  EXPECT_NE(responders.boxes_shown()[0].text.find("missing.txt"), std::string::npos);
  EXPECT_EQ(responders.boxes_shown()[1].text, "Seventy-seven");
  EXPECT_EQ(responders.boxes_shown()[2].text, "No error message is available.");
  EXPECT_EQ(responders.boxes_shown()[2].style, MB_OKCANCEL);
  plat::res::UnregisterModule(module);
}

TEST_F(ClipboardTest, CreationOfANamedClassCanBeMadeToFail) {
  plat::win::FailWindowCreation("edit");
  EXPECT_FALSE(CreateWindowExA(0, "Edit", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, nullptr));
  EXPECT_TRUE(CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, nullptr));
  // A drop-down combo cannot make its edit: the combo fails too.
  EXPECT_FALSE(CreateWindowExA(0, "ComboBox", "", WS_POPUP | CBS_DROPDOWN, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, nullptr));
  plat::win::FailWindowCreation("");
}

}  // namespace
