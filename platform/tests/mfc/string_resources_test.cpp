// CString::LoadString and CException::ReportError: the framework members over the resource layer and
// the message-box responder, looking in the module the call is compiled into (here the test program).
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>
#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/testing/win.h>
#include <plat/win/menu.h>

#include <gtest/gtest.h>

using namespace plat::testing;

namespace {

class StringResourcesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    plat::res::RegisterStrings(plat::this_module(), {{18043, "%.2f\xB0"}, {7100, "from the program"}});
    plat::res::RegisterStrings(plat::res::PlatformModule(), {{7100, "from the platform"}, {7101, "platform only"}});
  }
  void TearDown() override {
    plat::res::UnregisterModule(plat::this_module());
    WindowTest::TearDown();
  }
};

TEST_F(StringResourcesTest, LoadStringSearchesTheCallerThenThePlatform) {
  ASSERT_NE(plat::this_module(), plat::res::PlatformModule());
  CString s;
  EXPECT_TRUE(s.LoadString(7100));
  EXPECT_EQ(s, "from the program");
  EXPECT_TRUE(s.LoadString(7101));
  EXPECT_EQ(s, "platform only");
  // The whole text, its 1252 byte kept.
  EXPECT_TRUE(s.LoadString(18043));
  ASSERT_EQ(s.GetLength(), 5);
  EXPECT_EQ(static_cast<unsigned char>(s[4]), 0xB0);
  // A missing id answers FALSE and leaves the string alone.
  s = "kept";
  EXPECT_FALSE(s.LoadString(7199));
  EXPECT_EQ(s, "kept");
  // Another module named explicitly: its own table, then the platform's.
  const HMODULE other = HMODULE::from_u32(0x5151);
  EXPECT_TRUE(s.LoadString(7100, other));
  EXPECT_EQ(s, "from the platform");
  EXPECT_FALSE(s.LoadString(18043, other));
}

TEST_F(StringResourcesTest, ReportErrorShowsTextThenStringThenFallback) {
  ScriptedResponders responders;
  responders.answer_message_box(IDOK);
  responders.answer_message_box(IDCANCEL);
  responders.answer_message_box(IDOK);
  CFileException with_text(CFileException::fileNotFound, -1, "C:\\trips\\missing.txt");
  EXPECT_EQ(with_text.ReportError(), IDOK);
  // Through the base pointer, as a catch site holds it; the string comes from the caller's table.
  CException* plain = new CException;
  EXPECT_EQ(plain->ReportError(MB_OKCANCEL | MB_ICONEXCLAMATION, 7100), IDCANCEL);
  EXPECT_EQ(plain->ReportError(MB_OK, 7199), IDOK);
  plain->Delete();
  const auto& boxes = responders.boxes_shown();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].text.find("missing.txt"), std::string::npos);
  EXPECT_EQ(boxes[0].style, MB_OK);
  EXPECT_EQ(boxes[1].text, "from the program");
  EXPECT_EQ(boxes[1].style, MB_OKCANCEL | MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes[2].text, "No error message is available.");
}

TEST_F(StringResourcesTest, ReportErrorWithoutAResponderAnswersTheDefaultButton) {
  CException plain;
  EXPECT_EQ(plain.ReportError(), IDOK);
  EXPECT_EQ(plain.ReportError(MB_YESNO | MB_DEFBUTTON2), IDNO);
}

}  // namespace
