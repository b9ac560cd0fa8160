// Markup replayed into the rich-edit model.
#include <wendle/richtext.h>

#include <plat/testing/win.h>
#include <plat/win/controls.h>

#include <gtest/gtest.h>

namespace {

// Sends a short marked-up text to a rich-edit control through WDLSetRichTextFromMarkup, then reads
// back the formatted runs and the plain window text.
class RichTextTest : public plat::testing::WindowTest {};

TEST_F(RichTextTest, RunsFromMarkup) {
  HWND parent = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 300, 200, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  HWND rich = CreateWindowExA(0, "RichEdit20A", "old text", WS_CHILD | ES_MULTILINE | ES_READONLY, 0, 0, 300, 200,
                              parent, plat::ChildId(434), HINSTANCE{}, nullptr);
  ASSERT_TRUE(WDLSetRichTextFromMarkup(
      rich, "Type a name or click <b>Search</b>.\n<color=0x0000FF><i>Example:</i> 2.5 mi</color>"));
  const auto runs = plat::testing::rich_runs(rich);
  // A new run starts wherever the formatting changes, so closing the italic tag inside the
  // coloured part splits that part in two.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "Type a name or click ");
  EXPECT_FALSE(runs[0].bold);
  EXPECT_EQ(runs[1].text, "Search");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[2].text, ".\r");
  EXPECT_TRUE(runs[2].auto_color);
  EXPECT_EQ(runs[3].text, "Example:");
  EXPECT_TRUE(runs[3].italic);
  EXPECT_FALSE(runs[3].auto_color);
  // The number in the tag is a COLORREF, with red in the lowest byte, so 0x0000FF is pure red.
  EXPECT_EQ(runs[3].color, RGB(0xFF, 0, 0));
  EXPECT_EQ(runs[4].text, " 2.5 mi");
  EXPECT_FALSE(runs[4].italic);
  char buf[128];
  GetWindowTextA(rich, buf, sizeof buf);
  // The line feed is a lone "\r" in the runs but "\r\n" in the window text, and nothing of "old
  // text" remains.
  EXPECT_STREQ(buf, "Type a name or click Search.\r\nExample: 2.5 mi");
  EXPECT_FALSE(WDLSetRichTextFromMarkup(rich, nullptr));
  EXPECT_FALSE(WDLSetRichTextFromMarkup(HWND{}, "x"));
}

}  // namespace
