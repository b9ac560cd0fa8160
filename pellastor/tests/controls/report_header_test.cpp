// The report list's header: the icon column's divider double click restores the first recorded width.
#include <pellastor/controls/report_header.h>

#include "fake_owner.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// Drives the header's double click near the right edge of column 0 and reads back the column's
// width. The fixture makes two columns, 100 and 80 pixels wide, and an owner whose column0_type
// decides whether column 0 is treated as the icon column. If it is, the header restores the width
// recorded first, or a default when none was recorded. In other cases the double click goes on to
// the header's normal handling and its parent is notified.
class ReportHeaderTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(header.Create(WC_HEADERA, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 20}, &host, 1));
    SetWidth(0, 100);
    HDITEMA second{};
    second.mask = HDI_WIDTH;
    second.cxy = 80;
    header.InsertItem(1, &second);
  }
  void SetWidth(int column, int width) {
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    // Inserts the column when it does not exist yet, so the fixture and the tests can share one
    // call.
    if (column >= header.GetItemCount()) header.InsertItem(column, &item);
    else header.SetItem(column, &item);
  }
  int Width(int column) {
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    header.GetItem(column, &item);
    return item.cxy;
  }
  void DoubleClickAt(int x) { header.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, 5)); }

  HostDialog host;
  FakeListOwner owner;
  CReportHeaderCtrl header{&owner};
};

TEST_F(ReportHeaderTest, DividerZoneOfTheIconColumnWithCursorWidth32) {
  ASSERT_EQ(GetSystemMetrics(SM_CXCURSOR), 32);
  owner.column0_type = kIconColumnType;
  struct Case {
    int x;
    bool restores;
  };
  // Width 100: 100 - 32 < x <= 100.
  const Case cases[] = {{68, false}, {69, true}, {90, true}, {100, true}, {101, false}};
  for (const Case& c : cases) {
    // The width is reset each time because a restoring case changes it, which would move the
    // divider zone for the next one.
    SetWidth(0, 100);
    DoubleClickAt(c.x);
    EXPECT_EQ(Width(0), c.restores ? kDefaultIconColumnWidth : 100) << c.x;
  }
}

TEST_F(ReportHeaderTest, FirstRecordedWidthStays) {
  owner.column0_type = kIconColumnType;
  // Only the first width recorded for column 0 counts: the later 48 does not replace 36, and the
  // width of column 1 is not mixed up with it.
  header.RecordColumnWidth(0, 36);
  header.RecordColumnWidth(0, 48);
  header.RecordColumnWidth(1, 60);
  DoubleClickAt(99);
  EXPECT_EQ(Width(0), 36);
}

TEST_F(ReportHeaderTest, OtherColumnZeroOrNoOwnerAutoSizesAsTheHeaderDoes) {
  MessageSpy spy(host);
  CReportHeaderCtrl lone(nullptr);
  ASSERT_TRUE(lone.Create(WC_HEADERA, "", WS_CHILD | WS_VISIBLE, RECT{0, 30, 300, 50}, &host, 2));
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  item.cxy = 100;
  lone.InsertItem(0, &item);
  owner.column0_type = 3;
  DoubleClickAt(100);
  lone.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 5));
  // The header changes no width itself; each of the two headers only sends its parent one divider
  // notification.
  EXPECT_EQ(Width(0), 100);
  EXPECT_EQ(spy.notifies(), (std::vector<UINT>{HDN_DIVIDERDBLCLICKA, HDN_DIVIDERDBLCLICKA}));
}

TEST_F(ReportHeaderTest, ArrowCursorUntilTheFirstHitTest) {
  EXPECT_FALSE(header.ResizeAllowed());
  EXPECT_EQ(header.SendMessage(WM_SETCURSOR, static_cast<WPARAM>(header.GetSafeHwnd().to_u32()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(current_cursor(), LoadCursorA(HINSTANCE{}, IDC_ARROW));
  // The header lies at the screen's origin, so this point is on column 0's divider, and the hit
  // test there allows resizing.
  mouse_move(POINT{100, 5});
  pump();
  EXPECT_TRUE(header.ResizeAllowed());
}

}  // namespace
