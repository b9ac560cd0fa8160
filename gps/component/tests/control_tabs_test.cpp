// The GPS control as a user and the host meet it: tabs, layout, focus and keys, colours and the message
// box service.
#include "control_fixture.h"

#include <typelibs/host/framework.h>

using namespace gps::component;
using namespace gps::component::testing;
using namespace plat::testing;

// The tests here drive a hosted control with clicks, keys, codes and interface calls, then read
// back the selected tab, the live windows, the focus, the drawn text and the recorded pane calls.
// Those that call host_control(false) connect by themselves, which lets them change state_ before
// GPS_Control_SetState hands it over. Pane windows are counted as a difference from an earlier
// count, so the order of counting, connecting and selecting matters. The RECT comparison stays
// outside any namespace so that argument-dependent lookup finds it from within EXPECT_EQ.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

class ControlTabsTest : public GpsControlTest {
 protected:
  // The key is the window class name that Windows gives to dialogs. The count covers every live
  // dialog and not just panes, so callers compare it with a count taken earlier.
  size_t dialogs() { return live_windows()["#32770"]; }
};

TEST_F(ControlTabsTest, BeforeSetStateNothingIsShownOrLatched) {
  host_control(false);
  const size_t before = dialogs();
  control_->GPS_Control_Connect(fake_->unknown(), framework(), 2, 1);
  EXPECT_EQ(control_->selected_tab(), -1);
  EXPECT_TRUE(latched().empty());
  EXPECT_EQ(dialogs(), before) << "no pane window";
}

TEST_F(ControlTabsTest, SetStateSelectsTheRecordsTab) {
  // The values 200 and 205 lie just outside the four tabs. They are still kept as the selection
  // and returned by GetState, but they create no pane window and latch no button.
  for (int32_t tab : {201, 202, 203, 204, 200, 205}) {
    SCOPED_TRACE(tab);
    remake();
    host_control(false);
    const size_t before = dialogs();
    control_->GPS_Control_Connect(fake_->unknown(), framework(), 2, 1);
    state_.SelectedSubtab = tab;
    state_.AveragingSupport = 1;
    control_->GPS_Control_SetState(&state_);
    const bool pane = tab >= 201 && tab <= 204;
    EXPECT_EQ(control_->selected_tab(), tab);
    EXPECT_EQ(dialogs(), before + (pane ? 1 : 0));
    EXPECT_EQ(latched(), pane ? std::vector<int>{tab} : std::vector<int>{});
    ControlState out{};
    control_->GPS_Control_GetState(&out);
    EXPECT_EQ(out.SelectedSubtab, tab);
  }
}

TEST_F(ControlTabsTest, AveragingSupportShowsTheAverageButton) {
  host_control(false);
  control_->GPS_Control_Connect(fake_->unknown(), framework(), 2, 1);
  state_.SelectedSubtab = kTabSettings;
  state_.AveragingSupport = 0;
  control_->GPS_Control_SetState(&state_);
  EXPECT_FALSE(IsWindowVisible(item(kTabAverage)));
  // The control shares this record, so the new value is already within its reach. The button stays
  // hidden until a message makes the control look at it again.
  state_.AveragingSupport = 1;
  EXPECT_FALSE(IsWindowVisible(item(kTabAverage))) << "only code 17 applies a changed value";
  message(17);
  EXPECT_TRUE(IsWindowVisible(item(kTabAverage)));
  state_.AveragingSupport = 0;
  message(17);
  EXPECT_FALSE(IsWindowVisible(item(kTabAverage)));
}

TEST_F(ControlTabsTest, StatusTabFollowsTheReceiverAndPlayback) {
  host_control();
  // The scripted receiver is neither tracking nor playing at this point, which leaves the Status
  // button disabled.
  EXPECT_FALSE(IsWindowEnabled(item(kTabStatus)));
  click(item(kTabStatus));
  pump();
  EXPECT_EQ(control_->selected_tab(), kTabSettings) << "a disabled tab does nothing";

  fake_->tracking = true;
  message(8);
  EXPECT_TRUE(IsWindowEnabled(item(kTabStatus)));
  EXPECT_EQ(fake_->calls, (std::vector<std::string>{"IsTracking(1)"}));
  click(item(kTabStatus));
  pump();
  EXPECT_EQ(control_->selected_tab(), kTabStatus);

  fake_->tracking = false;
  fake_->playing = true;
  fake_->calls.clear();
  // Playback is asked about only when tracking is false, which is why the list for code 8 above
  // holds IsTracking alone and this one holds both calls.
  message(13);
  EXPECT_TRUE(IsWindowEnabled(item(kTabStatus)));
  EXPECT_EQ(fake_->calls, (std::vector<std::string>{"IsTracking(1)", "IsPlaying(0)"}));
  fake_->playing = false;
  message(14);
  // The button can be disabled while its pane is still selected, so the enabled state and the
  // selection must be treated as separate things.
  EXPECT_FALSE(IsWindowEnabled(item(kTabStatus)));
  EXPECT_EQ(control_->selected_tab(), kTabStatus) << "only code 9 moves away from Status";
  message(9);
  EXPECT_EQ(control_->selected_tab(), kTabSettings);
}

TEST_F(ControlTabsTest, OnePaneWindowAtATimeWithoutLeaks) {
  host_control();
  // Without tracking the Status button would be disabled and its clicks ignored, so one of the
  // four panes would never be created.
  fake_->tracking = true;
  message(8);
  const size_t windows = dialogs();
  const auto gdi = live_gdi_objects();
  // The order ends with Settings, the tab selected at the start. Click 99 picks index 99 % 4 = 3,
  // so the counts before and after the loop describe the same situation and can be compared
  // directly.
  const int order[] = {kTabStatus, kTabGpsLog, kTabAverage, kTabSettings};
  for (int i = 0; i < 100; ++i) {
    click(item(order[i % 4]));
    pump();
    ASSERT_EQ(dialogs(), windows);
  }
  EXPECT_EQ(live_gdi_objects(), gdi);
  EXPECT_EQ(control_->selected_tab(), kTabSettings);
}

TEST_F(ControlTabsTest, PaneLayoutFollowsTheClientArea) {
  host_control(true, kTabGpsLog);
  RECT client{};
  GetClientRect(control_->m_hWnd, &client);
  // The pane leaves 78 units for the tabs on the left and 3 on each other side. A client area of
  // 700 by 120 therefore gives a right edge of 697 and a bottom edge of 117. The offset of 10 in
  // the new rectangle moves the control itself and does not show in client coordinates.
  EXPECT_EQ(child_rect(control_->m_hWnd, pane_window(kTabGpsLog)), (RECT{78, 3, client.right - 3, client.bottom - 3}));
  EXPECT_TRUE(IsWindowVisible(pane_window(kTabGpsLog)));
  RECT bigger{10, 10, 10 + 700, 10 + 120};
  control_->SetObjectRects(&bigger);
  pump();
  GetClientRect(control_->m_hWnd, &client);
  EXPECT_EQ(client.right, 700);
  EXPECT_EQ(child_rect(control_->m_hWnd, pane_window(kTabGpsLog)), (RECT{78, 3, 697, 117}));
}

TEST_F(ControlTabsTest, ClickingTheSelectedSettingsTabAppliesItsSubDialog) {
  host_control();
  const HWND pane = pane_window(kTabSettings);
  click(item(kTabSettings));
  pump();
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"Settings.Apply"}));
  EXPECT_EQ(pane_window(kTabSettings), pane) << "not recreated";
  // Leaving Settings for another tab must not add a second Apply either, since the list below
  // still holds the single entry from the repeated click.
  click(item(kTabGpsLog));
  pump();
  click(item(kTabGpsLog));
  pump();
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"Settings.Apply"})) << "another tab neither applies nor recreates";
}

TEST_F(ControlTabsTest, TheLatchedTabIsDrawnBold) {
  host_control(true, kTabGpsLog);
  // Both buttons are invalidated so that they paint again with the current latch state.
  InvalidateRect(item(kTabGpsLog), nullptr, FALSE);
  InvalidateRect(item(kTabSettings), nullptr, FALSE);
  pump();
  auto weight = [&](int id) {
    const auto texts = drawn_texts(item(id));
    // The last text drawn is the current one. The -1 keeps a button that drew nothing from passing
    // as bold.
    return texts.empty() ? -1 : static_cast<int>(texts.back().font.lfWeight);
  };
  EXPECT_EQ(control_->OwnerDrawRow(kTabGpsLog)->flags, 0x407u);
  EXPECT_EQ(weight(kTabGpsLog), FW_BOLD);
  EXPECT_NE(weight(kTabSettings), FW_BOLD);
}

// (focused tab, key) -> the new focus (a tab id, "pane" for the pane's first field, 0 for the host).
TEST_F(ControlTabsTest, KeysAmongTheTabsAndIntoThePane) {
  struct Row {
    const char* name;
    int from;
    uint32_t modifiers;
    int to;                                // tab id; 0: unchanged focus
    std::vector<std::string> pane_calls;   // recorded pane calls
    std::vector<std::string> host_calls;   // the host focus service's recorded calls (prefix match)
  };
  const std::vector<Row> rows = {
      {"Tab skips the disabled Status tab", kTabSettings, 0, kTabGpsLog, {}, {}},
      {"Shift+Tab back", kTabGpsLog, kShift, kTabSettings, {}, {}},
      {"Tab past the last goes into the pane", kTabAverage, 0, 0, {"Log.FocusFirst"}, {}},
      {"Shift+Tab out of the first goes to the host", kTabSettings, kShift, 0, {}, {"MoveFocus(-1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    remake();
    // The GPS Log tab is selected in each row, whichever button gets the focus. That is why
    // tabbing out of the Average button lands in the Log pane.
    host_control(true, kTabGpsLog);
    // Calls recorded while hosting are dropped, so the list holds only what the key caused.
    framework_->record().clear();
    focus(item(row.from));
    pump();
    key(VK_TAB, row.modifiers);
    pump();
    if (row.to) {
      EXPECT_EQ(GetFocus(), item(row.to));
    }
    EXPECT_EQ(panes_.log, row.pane_calls);
    const std::vector<std::string> host = focus_calls();
    // The sizes must match before the loop indexes both lists. Only the start of each entry is
    // compared, which leaves the later arguments of MoveFocus open.
    ASSERT_EQ(host.size(), row.host_calls.size());
    for (size_t i = 0; i < host.size(); ++i) EXPECT_EQ(host[i].rfind(row.host_calls[i], 0), 0u) << host[i];
  }
}

TEST_F(ControlTabsTest, FocusCodesAndTheAverageTab) {
  host_control(true, kTabGpsLog);
  EXPECT_FALSE(control_->FocusCurrentPane(true)) << "backward reports failure";
  EXPECT_TRUE(panes_.log.empty());
  EXPECT_TRUE(control_->FocusCurrentPane(false));
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"Log.FocusFirst"}));

  // Code 2: the pane's last field; when it finds none, the last visible and enabled tab.
  panes_.log.clear();
  // The recording pane now reports that it found no field to focus, which sends code 2 on to the
  // tab buttons.
  panes_.focus_last = false;
  message(2);
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"Log.FocusLast"}));
  EXPECT_EQ(GetFocus(), item(kTabAverage));
  // Without a pane: the last tab too; code 1 the first.
  remake();
  // The value 200 selects no pane, so the codes have only the tab buttons to work with.
  host_control(true, 200);
  message(2);
  EXPECT_EQ(GetFocus(), item(kTabAverage));
  EXPECT_TRUE(control_->FocusCurrentPane(false)) << "no pane: success without moving";
  message(1);
  EXPECT_EQ(GetFocus(), item(kTabSettings));

  control_->FocusAverageTab();
  EXPECT_EQ(GetFocus(), item(kTabAverage));
  state_.AveragingSupport = 0;
  message(17);
  // The focus is first moved to Settings, so that ending on GPS Log proves that the call moved it.
  focus(item(kTabSettings));
  control_->FocusAverageTab();
  EXPECT_EQ(GetFocus(), item(kTabGpsLog)) << "hidden 204: the last visible and enabled tab";
}

TEST_F(ControlTabsTest, ColourReplies) {
  host_control();
  const toolkit::Appearance& a = control_->appearance();
  struct Row {
    UINT msg;
    COLORREF bk, text;
    HBRUSH brush;
  };
  // The dialog row expects the text colour preset below, so that reply must leave it alone. The
  // edit row expects both colours to be replaced.
  const Row rows[] = {{WM_CTLCOLORDLG, a.colour(6), RGB(2, 2, 2), a.brush(4)},
                      {WM_CTLCOLOREDIT, a.colour(5), a.colour(9), a.brush(3)}};
  for (const Row& row : rows) {
    HDC dc = GetDC(control_->m_hWnd);
    SetBkColor(dc, RGB(1, 1, 1));
    SetTextColor(dc, RGB(2, 2, 2));
    LRESULT result = 0;
    ASSERT_TRUE(control_->ProcessWindowMessage(control_->m_hWnd, row.msg, dc.to_u32(),
                                               static_cast<LPARAM>(control_->m_hWnd.to_u32()), result, 0));
    // The reply to these messages is a brush handle carried in the result, which the window system
    // uses to paint the background.
    EXPECT_EQ(static_cast<uint32_t>(result), row.brush.to_u32());
    EXPECT_EQ(GetBkColor(dc), row.bk);
    EXPECT_EQ(GetTextColor(dc), row.text);
    ReleaseDC(control_->m_hWnd, dc);
  }
}

// A host message-box service that shows the box through the window layer.
class BoxService : public plat::ComObjectRoot, public IQuorvelFramework_MessageBox {
 public:
  QV_COM_MAP_BEGIN(BoxService)
  QV_COM_ENTRY(IID_IQuorvelFramework_MessageBox, IQuorvelFramework_MessageBox)
  QV_COM_MAP_END()
  HRESULT Show(BSTR text, BSTR title, LONG style, LONG* answer) override {
    // The box goes through the window layer, so a scripted responder can answer it and record its
    // text, caption and style.
    const int pressed = MessageBoxA(HWND{}, plat::bstr_to_cp1252(text).c_str(), plat::bstr_to_cp1252(title).c_str(),
                                    static_cast<UINT>(style));
    if (answer) *answer = pressed;
    return S_OK;
  }
};

TEST_F(ControlTabsTest, ShowMessageThroughTheHostsService) {
  host_control(false);
  ScriptedResponders responders;
  LONG answer = 55;
  control_->GPS_Control_Connect(fake_->unknown(), framework(), 2, 1);
  control_->ShowMessage("Delete the log?", "Quorvel GPS Warning", 0x34, &answer);
  // The answer is overwritten even when no box can be shown, so a caller never acts on the 55 it
  // started with.
  EXPECT_EQ(answer, 0) << "no service: nothing shown, the answer is no button";
  EXPECT_TRUE(responders.boxes_shown().empty());

  plat::ComObject<BoxService>* service = nullptr;
  plat::CreateObject(&service);
  // Here the service object itself is passed as the framework. This second Connect without a
  // Disconnect replaces the framework of the first one.
  control_->GPS_Control_Connect(fake_->unknown(), static_cast<IQuorvelFramework_MessageBox*>(service), 2, 1);
  // The reply is queued before the call, because the box has to be answered while ShowMessage is
  // still running.
  responders.answer_message_box(6);
  control_->ShowMessage("Delete the log?", "Quorvel GPS Warning", 0x34, &answer);
  ASSERT_EQ(responders.boxes_shown().size(), 1u);
  EXPECT_EQ(responders.boxes_shown()[0].text, "Delete the log?");
  EXPECT_EQ(responders.boxes_shown()[0].caption, "Quorvel GPS Warning");
  EXPECT_EQ(responders.boxes_shown()[0].style, 0x34u);
  EXPECT_EQ(answer, 6);
  // The control disconnects first and gives up its hold on the service; then the test releases its
  // own reference.
  control_->GPS_Control_Disconnect();
  service->Release();
}

}  // namespace
