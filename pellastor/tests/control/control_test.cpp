// The control in process: dispatch by dispid, hosting, the report made at window creation, the faces and
// the keyboard handling through the pre-translation walk.
#include <pellastor/control/pellastor_control.h>

#include "../controls/fake_owner.h"
#include "../report_fixture.h"

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <richstatic/richstatic.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/win.h>
#include <plat/testing/win_lists.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace pellastor;
using namespace pellastor::testing;
using namespace pellastor_tlb;
using namespace plat::testing;

namespace {

// I2 and I4 choose the VARIANT type that Invoke sees, so a test can pass a short where a long is
// expected and the other way round.
VARIANT I2(SHORT v) {
  VARIANT x;
  plat::SetVariantI2(x, v);
  return x;
}
VARIANT I4(LONG v) {
  VARIANT x;
  plat::SetVariantI4(x, v);
  return x;
}

// Each test gets a new control whose events are advised to a model container, which logs them. No
// control window exists until the test calls Open, so calls on a windowless control can be tested
// too.
class ControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    host.MoveWindow(0, 0, 800, 500);
    ASSERT_EQ(plat::CreateObject(&ctrl), S_OK);
    ASSERT_EQ(plat::CreateObject(&container), S_OK);
    ASSERT_EQ(plat::com_advise(ctrl->GetControllingUnknown(), container->GetControllingUnknown(),
                               DIID__DPellastorEvents, &cookie),
              S_OK);
  }
  void TearDown() override {
    // This also runs for tests that never opened the window and for those that already destroyed
    // it, so DestroyControlWindow has to accept both.
    ctrl->DestroyControlWindow();
    // The connection is cut while the fixture still holds both objects; the cookie belongs to this
    // control's connection.
    plat::com_unadvise(ctrl->GetControllingUnknown(), DIID__DPellastorEvents, cookie);
    ctrl->Release();
    container->Release();
    WindowTest::TearDown();
  }
  // A failed ASSERT in here returns from Open only, and the calling test goes on.
  void Open() {
    RECT r{0, 0, 700, 300};
    HWND out{};
    ASSERT_EQ(ctrl->CreateControlWindow(host.GetSafeHwnd(), &r, &out), S_OK);
    ASSERT_NE(ctrl->Report(), nullptr);
    // Fixed columns as {type, width}: the icon column, the turn and the leg distance. Tests that
    // use column positions or widths rely on these three.
    ctrl->Report()->Settings().m_itinColumns = {{16, 36}, {19, 200}, {2, 80}};
    ctrl->Report()->InitializeWindow();
  }
  // Invokes a member with its arguments in call order.
  HRESULT Call(DISPID id, std::vector<VARIANT> args, UINT* err = nullptr, WORD flags = DISPATCH_METHOD,
               VARIANT* result = nullptr) {
    // DISPPARAMS holds the arguments last first, so {I4(7), I2(1)} arrives with the short at index
    // 0 and the long at index 1.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put has to name its value argument DISPID_PROPERTYPUT. The variable is declared
    // outside the if because p keeps a pointer to it until Invoke.
    DISPID put = DISPID_PROPERTYPUT;
    if (flags == DISPATCH_PROPERTYPUT) {
      p.rgdispidNamedArgs = &put;
      p.cNamedArgs = 1;
    }
    UINT local = 0;
    const HRESULT hr = ctrl->Invoke(id, IID_NULL, 0, flags, &p, result, nullptr, err ? err : &local);
    // Call takes over what its arguments own: a BSTR passed in is freed here, so the caller must
    // neither free it nor pass it again. For a by-reference argument, the variable it points to is
    // left alone.
    for (VARIANT& v : reversed) VariantClear(&v);
    return hr;
  }
  HostDialog host;
  plat::ComObject<CPellastorCtrl>* ctrl = nullptr;
  plat::ComObject<ModelContainer>* container = nullptr;
  DWORD cookie = 0;
};

// The ids are grouped by the arguments they are given: none, one long, one short, then the mixed
// ones. Without a window each has to return S_OK and fire no event.
TEST_F(ControlTest, MembersBeforeTheWindowDoNothing) {
  for (DISPID id : {3, 7, 15, 19, 20, 27, 28}) EXPECT_EQ(Call(id, {}), S_OK) << id;
  for (DISPID id : {5, 6, 8, 13, 16}) EXPECT_EQ(Call(id, {I4(7)}), S_OK) << id;
  for (DISPID id : {9, 10, 11, 12, 14, 21, 23, 25, 26}) EXPECT_EQ(Call(id, {I2(1)}), S_OK) << id;
  EXPECT_EQ(Call(17, {I4(7), I2(1)}), S_OK);
  EXPECT_EQ(Call(24, {I4(1)}), S_OK);
  VARIANT text;
  plat::SetVariantBstr(text, plat::bstr_from_cp1252("Software\\Quorvel\\Report"));
  EXPECT_EQ(Call(4, {text}), S_OK);
  // 5 is a marker: it must still be there afterwards, which shows that the by-reference argument
  // was not written.
  SHORT tracking = 5;
  VARIANT ref;
  plat::SetVariantByRef(ref, VT_I2, &tracking);
  EXPECT_EQ(Call(18, {ref}), S_OK);
  EXPECT_EQ(tracking, 5);
  EXPECT_TRUE(container->log.empty());
}

// No window is opened, so the errors show that arguments are checked even where the member itself
// would have nothing to do.
TEST_F(ControlTest, ArgumentChecks) {
  struct Case {
    DISPID id;
    std::vector<VARIANT> args;
    HRESULT expected;
    UINT err;
  };
  VARIANT text;
  plat::SetVariantBstr(text, plat::bstr_from_cp1252("x"));
  // 70000 and 100000 lie above 32767, the largest short, while 2 fits and is converted. In the
  // mismatch row the text is the second argument, which stands at index 0 of the reversed array,
  // so the expected error index is 0. The text may appear in one row only, because Call frees it.
  const Case cases[] = {
      {9, {I4(2)}, S_OK, 0},                       // a long for a short that fits
      {9, {I4(70000)}, DISP_E_OVERFLOW, 0},
      {5, {I2(7)}, S_OK, 0},                       // a short for a long
      {5, {}, DISP_E_BADPARAMCOUNT, 0},
      {17, {I4(1), text}, DISP_E_TYPEMISMATCH, 0},
      {17, {I4(1), I4(100000)}, DISP_E_OVERFLOW, 0},
      {29, {}, DISP_E_MEMBERNOTFOUND, 0},
  };
  for (const Case& c : cases) {
    UINT err = 0;
    EXPECT_EQ(Call(c.id, c.args, &err), c.expected) << c.id;
    EXPECT_EQ(err, c.err) << c.id;
  }
}

// Sets the cookie before the window exists, reads it back, and then expects it in the events that
// adding a route fires. A negative value also shows that the sign survives.
TEST_F(ControlTest, ControlCookieIsAPropertyEchoedInEvents) {
  EXPECT_FALSE(ctrl->Modified());
  EXPECT_EQ(Call(1, {I2(-12)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
  EXPECT_TRUE(ctrl->Modified());
  VARIANT got;
  VariantInit(&got);
  EXPECT_EQ(Call(1, {}, nullptr, DISPATCH_PROPERTYGET, &got), S_OK);
  EXPECT_EQ(plat::VariantI2(got), -12);
  Open();
  // The container holds the route's data under id 7; member 5 is given only the id.
  container->routes[7] = GoldenRoute();
  EXPECT_EQ(Call(5, {I4(7)}), S_OK);
  // Without this check the loop below would pass when no event came at all.
  ASSERT_FALSE(container->cookies.empty());
  for (SHORT c : container->cookies) EXPECT_EQ(c, -12);
  EXPECT_NE(ctrl->Report()->FindRoute(7), nullptr);
}

TEST_F(ControlTest, WindowHoldsTheReportSizedToIt) {
  Open();
  SIZE extent{};
  EXPECT_EQ(ctrl->GetExtent(&extent), S_OK);
  // Dialog units to pixels with a 6 by 13 base unit, then to hundredths of a millimetre at 96 dpi.
  // The integer divisions cut in this order: 305 * 6 / 4 is 457, which gives 12091; the height
  // goes through 323 to 8546.
  EXPECT_EQ(extent.cx, 305 * 6 / 4 * 2540 / 96);
  EXPECT_EQ(extent.cy, 199 * 13 / 8 * 2540 / 96);
  RECT r{};
  ctrl->Report()->GetClientRect(&r);
  EXPECT_EQ(r.right, 700);
  EXPECT_EQ(r.bottom, 300);
  // The offset of 10 must not enter the report's size: 610 - 10 gives 600 and 210 - 10 gives 200.
  RECT moved{10, 10, 610, 210};
  EXPECT_EQ(ctrl->SetObjectRects(&moved), S_OK);
  ctrl->Report()->GetClientRect(&r);
  EXPECT_EQ(r.right, 600);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_TRUE(ctrl->Report()->IsWindowVisible());
  EXPECT_EQ(ctrl->AppearanceChanged(0, 0, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(ctrl->Window().SendMessage(WM_ERASEBKGND), TRUE);
}

// The rich static class is not registered here, unlike in FacesSwitchWithOneShown. Member 28 still
// returns S_OK, and the report has to stay visible and enabled so that the user is not left with
// an empty control.
TEST_F(ControlTest, TurnViewThatCannotBeMadeKeepsTheReport) {
  Open();
  EXPECT_EQ(Call(28, {}), S_OK);
  EXPECT_TRUE(ctrl->Report()->IsWindowVisible());
  EXPECT_TRUE(ctrl->Report()->IsWindowEnabled());
  EXPECT_EQ(Call(27, {}), S_OK);
  EXPECT_TRUE(ctrl->Report()->IsWindowVisible());
}

TEST_F(ControlTest, FacesSwitchWithOneShown) {
  plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
  ASSERT_EQ(plat::CreateObject(&factory), S_OK);
  factory->set_creator(&plat::CreateInstance<richstatic::CRichStatic>);
  DWORD rich = 0;
  // The turn view needs this class, so it is registered before member 28 is called.
  ASSERT_EQ(plat::register_inproc_class(richstatic::CLSID_RichStatic, "", "", factory, &rich), S_OK);
  factory->Release();
  Open();
  // A face counts as shown only when it is both visible and enabled. The inequality fails when
  // both are shown and also when neither is.
  auto oneShown = [&] {
    const bool report = ctrl->Report()->IsWindowVisible() && ctrl->Report()->IsWindowEnabled();
    const bool view = ctrl->TurnView() && ctrl->TurnView()->IsWindowVisible() && ctrl->TurnView()->IsWindowEnabled();
    return report != view;
  };
  EXPECT_EQ(Call(28, {}), S_OK);
  ASSERT_NE(ctrl->TurnView(), nullptr);
  CTurnByTurnDlg* first = ctrl->TurnView();
  EXPECT_TRUE(ctrl->TurnViewShown());
  EXPECT_TRUE(oneShown());
  EXPECT_EQ(::GetFocus(), ctrl->TurnView()->GetSafeHwnd());
  EXPECT_EQ(Call(28, {}), S_OK);
  EXPECT_EQ(ctrl->TurnView(), first);  // made once
  // Sizing follows the shown face; Tab leaves the control while the view is shown.
  RECT moved{0, 0, 640, 220};
  ctrl->SetObjectRects(&moved);
  RECT r{};
  ctrl->TurnView()->GetClientRect(&r);
  EXPECT_EQ(r.right, 640);
  // Cleared so that the comparison below sees just what Tab fires, not the events of the switch.
  container->log.clear();
  key(VK_TAB);
  pump();
  EXPECT_EQ(container->log, (std::vector<DISPID>{kEv_ExitFocus}));
  // The view's button goes back to the directions; the view goes after its handler.
  click(::GetDlgItem(ctrl->TurnView()->GetSafeHwnd(), IDC_SHOW_DIRECTIONS));
  pump();
  EXPECT_FALSE(ctrl->TurnViewShown());
  EXPECT_EQ(ctrl->TurnView(), nullptr);
  EXPECT_TRUE(oneShown());
  EXPECT_EQ(Call(27, {}), S_OK);  // without a view: only the report again
  EXPECT_TRUE(oneShown());
  // Done here and not left to TearDown, so that the window is gone before the rich static class is
  // revoked.
  ctrl->DestroyControlWindow();
  plat::revoke_inproc_class(rich);
}

// Each colour repeats its argument position, so a mix-up shows at once: 0x070707 under kDisabled
// proves that the slot takes the seventh argument, and 0x080808 under kListBox the eighth.
TEST_F(ControlTest, ColorsReachTheReport) {
  Open();
  EXPECT_EQ(Call(2, {I4(0x010101), I4(0x020202), I4(0x030303), I4(0x040404), I4(0x050505), I4(0x060606),
                     I4(0x070707), I4(0x080808)}),
            S_OK);
  const DlgColorSet& c = ctrl->Report()->Colours();
  EXPECT_EQ(c.colours[kDlgNormal], 0x010101u);
  EXPECT_EQ(c.colours[kDlgSelected], 0x020202u);
  EXPECT_EQ(c.colours[kText], 0x030303u);
  EXPECT_EQ(c.colours[kListBox], 0x080808u);
  EXPECT_EQ(c.colours[kDisabled], 0x070707u);
}

TEST_F(ControlTest, KeyboardTable) {
  Open();
  container->routes[7] = GoldenRoute();
  Call(5, {I4(7)});
  Call(13, {I4(7)});
  CRouteReport& r = *ctrl->Report();
  // Set before member 23, so that the turns button can be shown when the package value arrives.
  r.Settings().m_bEnableTurnsDialog = true;
  Call(23, {I2(0x9E)});  // a package with the turn view: "Show Turns" is shown
  // Tab passes over disabled buttons, so all three are enabled to make the whole chain reachable.
  r.GoToButton().EnableWindow(TRUE);
  r.GpsTrackButton().EnableWindow(TRUE);
  r.ShowTurnsButton().EnableWindow(TRUE);
  struct Case {
    HWND from;
    int vk;
    uint32_t modifiers;
    HWND to;  // null: ExitFocus fired, the focus stays
  };
  const HWND tree = r.Tree().GetSafeHwnd(), list = r.List().GetSafeHwnd();
  const HWND gps = r.GpsTrackButton().GetSafeHwnd(), go = r.GoToButton().GetSafeHwnd();
  const HWND turns = r.ShowTurnsButton().GetSafeHwnd();
  // Tab goes tree, list, GPS track, Go To, Show Turns and then out of the control; Shift+Tab goes
  // back and leaves from the tree. With Ctrl the key leaves from the middle of the chain, in
  // either direction.
  const Case cases[] = {
      {tree, VK_TAB, 0, list},     {list, VK_TAB, 0, gps},       {gps, VK_TAB, 0, go},
      {go, VK_TAB, 0, turns},      {turns, VK_TAB, 0, HWND{}},   {tree, VK_TAB, kShift, HWND{}},
      {list, VK_TAB, kShift, tree}, {go, VK_TAB, kCtrl, HWND{}}, {list, VK_TAB, kCtrl | kShift, HWND{}},
  };
  for (const Case& c : cases) {
    ::SetFocus(c.from);
    // Cleared after the focus is placed, so events caused by the set-up do not count.
    container->log.clear();
    key(c.vk, c.modifiers);
    pump();
    if (c.to) {
      char cls[64] = {}, text[64] = {};
      ::GetClassNameA(::GetFocus(), cls, 64);
      ::GetWindowTextA(::GetFocus(), text, 64);
      EXPECT_EQ(::GetFocus(), c.to) << cls << " " << text << " id " << ::GetDlgCtrlID(::GetFocus());
      // A move between the report's own windows must not tell the container that the focus is
      // leaving.
      EXPECT_TRUE(container->log.empty());
    } else {
      // The control only fires the event; moving the focus elsewhere is left to the container.
      EXPECT_EQ(::GetFocus(), c.from);
      EXPECT_EQ(container->log, (std::vector<DISPID>{kEv_ExitFocus}));
    }
  }
  // Enter on "Go To" runs Go To.
  ::SetFocus(go);
  container->log.clear();
  key(VK_RETURN);
  pump();
  EXPECT_EQ(container->log, (std::vector<DISPID>{kEv_SetMapMBR}));
  // SetBackFocus: the last tab stop of the report.
  EXPECT_EQ(Call(19, {}), S_OK);
  // The same window from which Tab leaves in the table above, so coming back in reverse order
  // lands where the chain ends.
  EXPECT_EQ(::GetFocus(), turns);
}

TEST_F(ControlTest, WindowsAndGdiObjectsComeBackAfterTheControl) {
  // Both snapshots are taken before the second control exists, so whatever the fixture itself
  // holds cancels out in the comparison.
  const auto windows = live_windows();
  const auto gdi = live_gdi_objects();
  {
    plat::ComObject<CPellastorCtrl>* other = nullptr;
    ASSERT_EQ(plat::CreateObject(&other), S_OK);
    RECT r{0, 0, 700, 300};
    ASSERT_EQ(other->CreateControlWindow(host.GetSafeHwnd(), &r, nullptr), S_OK);
    container->routes[7] = GoldenRoute();
    other->Report()->AddRoute(7);
    other->Report()->SetActiveRoute(7);
    other->SetColors(1, 2, 3, 4, 5, 6, 7, 8);
    other->ShowTurnView();
    pump();
    EXPECT_EQ(other->DestroyControlWindow(), S_OK);
    other->Release();
  }
  // Lets messages still waiting after the release run before the windows and GDI objects are
  // compared.
  pump();
  EXPECT_EQ(live_windows(), windows);
  EXPECT_EQ(live_gdi_objects(), gdi);
}

// A list's rows, the cells of each joined by "|".
std::vector<std::string> RowTexts(HWND list) {
  std::vector<std::string> out;
  for (const auto& row : plat::win::ListViewRows(list)) {
    std::string line;
    // Empty cells keep their separator: "a", "" and "c" give "a||c", so a text that moved to
    // another column is noticed.
    for (size_t i = 0; i < row.texts.size(); ++i) line += (i ? "|" : "") + row.texts[i];
    out.push_back(line);
  }
  return out;
}

// The rich static registered in process for the turn view, revoked at the end.
class InProcessRichStatic {
 public:
  // EXPECT is used because googletest's ASSERT macros return from the function and cannot stand in
  // a constructor.
  InProcessRichStatic() {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    EXPECT_EQ(plat::CreateObject(&factory), S_OK);
    factory->set_creator(&plat::CreateInstance<richstatic::CRichStatic>);
    EXPECT_EQ(plat::register_inproc_class(richstatic::CLSID_RichStatic, "", "", factory, &cookie_), S_OK);
    factory->Release();
  }
  ~InProcessRichStatic() { plat::revoke_inproc_class(cookie_); }
  // A copy would revoke the same registration a second time.
  InProcessRichStatic(const InProcessRichStatic&) = delete;
  InProcessRichStatic& operator=(const InProcessRichStatic&) = delete;

 private:
  DWORD cookie_ = 0;
};

TEST_F(ControlTest, UserChangesSurviveShowTurnsAndBack) {
  // The dwords are hexadecimal: types 0x10, 0x13 and 2 are 16, 19 and 2, with widths 36, 200 and
  // 80, the same columns that Open sets. ListPercent 0x19 is 25. The key ends in Pellastor because
  // SetRegPath appends that to the path passed below.
  RegistrySandbox reg(R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Report\Pellastor]
"ListColCount"=dword:00000003
"COL0Type"=dword:00000010
"COL0Width"=dword:00000024
"COL1Type"=dword:00000013
"COL1Width"=dword:000000c8
"COL2Type"=dword:00000002
"COL2Width"=dword:00000050
"ListPercent"=dword:00000019
"ReportHeaderDisplayOrder"="2,3,4"
)");
  InProcessRichStatic rich;
  Open();
  VARIANT path;
  plat::SetVariantBstr(path, plat::bstr_from_cp1252("Software\\Quorvel\\Report"));
  ASSERT_EQ(Call(4, {path}), S_OK);
  ASSERT_EQ(Call(3, {}), S_OK);
  container->routes[7] = GoldenRoute();
  ASSERT_EQ(Call(5, {I4(7)}), S_OK);
  ASSERT_EQ(Call(13, {I4(7)}), S_OK);
  CRouteReport& report = *ctrl->Report();
  HWND list = report.List().GetSafeHwnd();
  // The user gives column 2 another type through the column menu, widens column 1 and moves the splitter.
  ScriptedResponders responders;
  // The answer is set up before the click because the menu opens during it. The command id is the
  // base plus the column type, so 3 selects type 3.
  responders.choose_menu_command(kColumnMenuBase + 3);
  header_click(list, 2);
  pump();
  ASSERT_EQ(report.Settings().m_itinColumns[2].type, 3);
  // Column 1 starts at 200, so a drag of 40 makes it 240.
  header_drag_divider(list, 1, 40);
  pump();
  ASSERT_EQ(report.List().GetColumnWidth(1), 240);
  RECT tree{};
  report.Tree().GetWindowRect(&tree);
  // The drag starts 2 pixels right of the tree, on the splitter, and ends 300 pixels from the
  // tree's left edge.
  drag(POINT{tree.right + 2, tree.top + 20}, POINT{tree.left + 300, tree.top + 20});
  pump();
  const int percent = static_cast<int>(report.TreeShare() * 100.0);
  // If the drag had left the share at the stored 25, the comparison at the end would prove
  // nothing.
  ASSERT_NE(percent, 25);
  const std::vector<std::string> rows = RowTexts(list);
  ASSERT_FALSE(rows.empty());
  // Show Turns and back: the report read its settings again and kept what the user did.
  ASSERT_EQ(Call(28, {}), S_OK);
  ASSERT_TRUE(ctrl->TurnViewShown());
  ASSERT_EQ(Call(27, {}), S_OK);
  pump();
  const std::vector<ReportColumn>& columns = report.Settings().m_itinColumns;
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].type, 16);  // its width is the icons' (the report sets it)
  // The first column is left out because its width is not the user's. The third keeps width 80
  // although its type changed from 2 to 3.
  EXPECT_EQ((std::vector<ReportColumn>(columns.begin() + 1, columns.end())),
            (std::vector<ReportColumn>{{19, 240}, {3, 80}}));
  EXPECT_EQ(report.List().GetColumnWidth(1), 240);
  // Compared in whole percent, the precision in which ListPercent is stored.
  EXPECT_EQ(static_cast<int>(report.TreeShare() * 100.0), percent);
  EXPECT_EQ(RowTexts(list), rows);  // the route's rows are shown again
  // The control window has to go before rich leaves scope and revokes its class; TearDown would
  // run too late for that.
  ctrl->DestroyControlWindow();
}

TEST_F(ControlTest, PropertiesVerbOpensThePageAndOkOrCancelCloseIt) {
  Open();
  ASSERT_EQ(Call(1, {I2(-4)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
  // Read after the cookie was set, so the comparison is with this state and not with that of a new
  // control.
  const bool modified = ctrl->Modified();
  std::array<COLORREF, kColourSlots> colours{};
  // The colours and columns are copied, since a reference into the control would follow a change
  // and the comparison would pass regardless.
  std::copy(std::begin(ctrl->Colours().colours), std::end(ctrl->Colours().colours), colours.begin());
  const std::vector<ReportColumn> columns = ctrl->Report()->Settings().m_itinColumns;
  IOleVerbs* verbs = nullptr;
  ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(IID_IOleVerbs, reinterpret_cast<void**>(&verbs)), S_OK);
  // Both buttons are tried on one control, so the second round also shows that the page can be
  // opened again after it was closed.
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(verbs->DoVerb(OLEIVERB_PROPERTIES, nullptr, host.GetSafeHwnd(), nullptr), S_OK);
    // The page is modeless: DoVerb has returned while it is still open, which is what lets the
    // test click its buttons.
    pump();
    ASSERT_NE(ctrl->PropertyPage(), nullptr);
    HWND page = ctrl->PropertyPage()->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(page));
    EXPECT_EQ(::GetActiveWindow(), page);
    char caption[64] = {};
    ::GetWindowTextA(page, caption, sizeof caption);
    EXPECT_STREQ(caption, "General");
    // A second verb while it is open brings the same page forward.
    EXPECT_EQ(verbs->DoVerb(OLEIVERB_PROPERTIES, nullptr, host.GetSafeHwnd(), nullptr), S_OK);
    EXPECT_EQ(ctrl->PropertyPage()->GetSafeHwnd(), page);
    click(::GetDlgItem(page, button));
    pump();
    EXPECT_FALSE(::IsWindow(page));
    EXPECT_EQ(ctrl->PropertyPage(), nullptr);
    // The control is as it was.
    EXPECT_EQ(ctrl->ControlCookie(), -4);
    EXPECT_EQ(ctrl->Modified(), modified);
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), std::begin(ctrl->Colours().colours)));
    EXPECT_EQ(ctrl->Report()->Settings().m_itinColumns, columns);
    EXPECT_TRUE(ctrl->Report()->IsWindowVisible());
    EXPECT_TRUE(ctrl->Report()->IsWindowEnabled());
  }
  EXPECT_EQ(verbs->DoVerb(OLEIVERB_SHOW, nullptr, host.GetSafeHwnd(), nullptr), E_NOTIMPL);
  // OLEOBJ_S_INVALIDVERB is a success code, so the exact value is compared; a check for failure
  // would miss it.
  EXPECT_EQ(verbs->DoVerb(1, nullptr, host.GetSafeHwnd(), nullptr), OLEOBJ_S_INVALIDVERB);
  EXPECT_EQ(ctrl->PropertyPage(), nullptr);
  verbs->Release();
}

TEST_F(ControlTest, PropertyPageAnswersIUnknownOnly) {
  IUnknown* page = nullptr;
  ASSERT_EQ(plat::CreateInstance<CPellastorPropPage>(nullptr, IID_IUnknown, reinterpret_cast<void**>(&page)), S_OK);
  // Needs no release, since a query that fails hands out no reference.
  void* other = nullptr;
  EXPECT_EQ(page->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
  page->Release();
}

}  // namespace
