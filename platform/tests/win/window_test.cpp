// Window objects: creation and destruction order, handles, the tree, longs, text, geometry and the
// procedure chain.
#include <plat/testing/win.h>
#include <plat/win/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using plat::testing::MessageSpy;

namespace {

class WindowObjectTest : public plat::testing::WindowTest {};

// Records every message it sees, handles none unless told.
class Recorder : public plat::Window {
 public:
  std::vector<UINT> seen;
  // TRUE leaves WM_NCCREATE unhandled and lets it pass down the chain. Another value is answered
  // directly, and FALSE stops the creation.
  LRESULT nccreate_answer = TRUE;
  // Given as the answer to WM_CREATE, which this class handles itself: 0 goes on with the creation
  // and -1 makes it fail.
  LRESULT create_answer = 0;
  int finals = 0;
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD) override {
    // Recorded before any decision, so messages the object answers itself are in the list too.
    seen.push_back(msg);
    if (msg == WM_NCCREATE && nccreate_answer != TRUE) {
      result = nccreate_answer;
      return TRUE;
    }
    if (msg == WM_CREATE) {
      result = create_answer;
      return TRUE;
    }
    return FALSE;
  }
  void OnFinalMessage(HWND) override { ++finals; }
};

LRESULT plain_proc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(h, msg, w, l); }

// The tests in this suite share this class, and its procedure does nothing beyond the default
// handling. What they observe therefore comes from the window objects and the system.
void register_plain() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "TestPlain";
  RegisterClassExA(&wc);  // a second registration fails harmlessly
}

// A popup without a border, so its client area starts exactly at (10, 20) on the screen, which the
// geometry test adds to its child positions. Class names are matched without regard to case, so
// the lower-case spelling finds TestPlain.
HWND top_window(int cx = 400, int cy = 300) {
  register_plain();
  return CreateWindowExA(0, "testplain", "top", WS_POPUP | WS_VISIBLE, 10, 20, cx, cy, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
}

// Used as a filter: other messages that may arrive during creation are left out before the order
// is compared.
const std::vector<UINT> kLifeMessages = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_DESTROY, WM_NCDESTROY};

TEST_F(WindowObjectTest, CreationWithObjectSeesEveryCreationMessageInOrder) {
  HWND top = top_window();
  Recorder rec;
  // The rectangle is given by its edges, so this is a 50 by 40 child at (1, 2). The object must be
  // attached before the first creation message, or WM_NCCREATE would be absent from its list.
  HWND h = rec.Create("TestPlain", top, RECT{1, 2, 51, 42}, "child", WS_CHILD | WS_VISIBLE, 0, 7);
  ASSERT_TRUE(h);
  EXPECT_EQ(rec.m_hWnd, h);
  std::vector<UINT> life;
  for (UINT m : rec.seen)
    if (std::find(kLifeMessages.begin(), kLifeMessages.end(), m) != kLifeMessages.end()) life.push_back(m);
  EXPECT_EQ(life, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(GetDlgCtrlID(h), 7);
  DestroyWindow(h);
  // Checked right after DestroyWindow returns: the final call has already happened, once, and
  // WM_NCDESTROY was the last message seen.
  EXPECT_EQ(rec.finals, 1);
  EXPECT_EQ(rec.seen.back(), WM_NCDESTROY);
}

TEST_F(WindowObjectTest, FailedCreationAnswersNullAfterDestroyMessages) {
  HWND top = top_window();
  // The first round refuses in WM_NCCREATE. The second lets that pass and fails in WM_CREATE with
  // -1. Either way the object still gets both destroy messages and its final call, so cleanup
  // placed there also runs after a failed creation.
  for (LRESULT nccreate : {LRESULT{FALSE}, LRESULT{TRUE}}) {
    Recorder rec;
    rec.nccreate_answer = nccreate;
    rec.create_answer = nccreate ? -1 : 0;
    EXPECT_FALSE(rec.Create("TestPlain", top, RECT{0, 0, 10, 10}, "", WS_CHILD));
    std::vector<UINT> expect = nccreate ? std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}
                                        : std::vector<UINT>{WM_NCCREATE, WM_DESTROY, WM_NCDESTROY};
    // The whole list is compared without a filter, so no size or move message may arrive when
    // creation fails.
    EXPECT_EQ(rec.seen, expect);
    EXPECT_EQ(rec.finals, 1);
  }
  // The parent must not keep a half-created child in its list.
  EXPECT_EQ(GetWindow(top, GW_CHILD), HWND{});
}

TEST_F(WindowObjectTest, DestroyOrderParentSeesLiveChildren) {
  HWND top = top_window();
  // Adds a log shared by the three nodes, so the order between windows can be read from one list.
  // The base handler still runs after the logging.
  struct Node : Recorder {
    std::vector<std::string>* log;
    std::string name;
    bool child_alive_at_destroy = false;
    HWND child{};
    BOOL ProcessWindowMessage(HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
      if (msg == WM_DESTROY) {
        log->push_back(name + ":destroy");
        // Looks at the child while the parent is inside WM_DESTROY. At that moment the child must
        // still be a window, so a parent may still use its children there.
        if (child) child_alive_at_destroy = IsWindow(child);
      }
      if (msg == WM_NCDESTROY) log->push_back(name + ":ncdestroy");
      return Recorder::ProcessWindowMessage(h, msg, w, l, r, id);
    }
  };
  std::vector<std::string> log;
  Node a, b, c;
  a.log = b.log = c.log = &log;
  a.name = "a";
  b.name = "b";
  c.name = "c";
  a.Create("TestPlain", top, RECT{0, 0, 100, 100}, "", WS_CHILD);
  b.Create("TestPlain", a.m_hWnd, RECT{0, 0, 50, 50}, "", WS_CHILD);
  c.Create("TestPlain", b.m_hWnd, RECT{0, 0, 20, 20}, "", WS_CHILD);
  a.child = b.m_hWnd;
  // The handle is copied beforehand so that the last check does not depend on what b.m_hWnd holds
  // after the destruction.
  const HWND hb = b.m_hWnd;
  DestroyWindow(a.m_hWnd);
  EXPECT_TRUE(a.child_alive_at_destroy);
  // WM_DESTROY travels from the parent down and WM_NCDESTROY from the innermost child back up. A
  // window is therefore finished after all its descendants.
  EXPECT_EQ(log, (std::vector<std::string>{"a:destroy", "b:destroy", "c:destroy", "c:ncdestroy", "b:ncdestroy",
                                           "a:ncdestroy"}));
  EXPECT_FALSE(IsWindow(hb));
}

TEST_F(WindowObjectTest, StaleHandleNeverReachesANewWindow) {
  HWND top = top_window();
  HWND a = CreateWindowExA(0, "Static", "a", WS_CHILD, 0, 0, 1, 1, top, plat::ChildId(1), HINSTANCE{}, nullptr);
  DestroyWindow(a);
  HWND b = CreateWindowExA(0, "Static", "b", WS_CHILD, 0, 0, 1, 1, top, plat::ChildId(2), HINSTANCE{}, nullptr);
  // The second window is created right after the first one is gone, when handing out the same
  // value again would be easiest to notice. A message to the old handle gives 0 and sets the error
  // code; it does not reach b.
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(SendMessageA(a, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowObjectTest, TreeNavigationInCreationOrder) {
  HWND top = top_window();
  HWND k[3];
  for (int i = 0; i < 3; ++i)
    k[i] = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 1, 1, top, plat::ChildId(10 + i), HINSTANCE{}, nullptr);
  // Placed under the middle child, so a depth-first walk has to visit it between k[1] and k[2],
  // and IsChild has to look deeper than one level.
  HWND grand = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 1, 1, k[1], plat::ChildId(99), HINSTANCE{}, nullptr);
  EXPECT_EQ(GetWindow(top, GW_CHILD), k[0]);
  EXPECT_EQ(GetWindow(k[0], GW_HWNDNEXT), k[1]);
  EXPECT_EQ(GetWindow(k[2], GW_HWNDPREV), k[1]);
  EXPECT_EQ(GetWindow(k[1], GW_HWNDFIRST), k[0]);
  EXPECT_EQ(GetWindow(k[1], GW_HWNDLAST), k[2]);
  EXPECT_EQ(GetWindow(k[2], GW_HWNDNEXT), HWND{});
  EXPECT_EQ(GetDlgItem(top, 11), k[1]);
  EXPECT_TRUE(IsChild(top, grand));
  EXPECT_FALSE(IsChild(k[0], grand));
  // The id is looked up by its current value, so changing it makes the child answer to 55.
  SetWindowLongPtrA(k[2], GWL_ID, 55);
  EXPECT_EQ(GetDlgItem(top, 55), k[2]);
  // Depth first in z-order.
  std::vector<HWND> order;
  // Returning TRUE keeps the enumeration going; FALSE would end it after the first window.
  EnumChildWindows(
      top, [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
      reinterpret_cast<LPARAM>(&order));
  EXPECT_EQ(order, (std::vector<HWND>{k[0], k[1], grand, k[2]}));
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.right, 1024);
  EXPECT_EQ(desk.bottom, 768);
}

TEST_F(WindowObjectTest, GetWindowTextCopiesAtMostSizeMinusOne) {
  HWND top = top_window();
  // The last character is a single byte above 127, so the text is 6 bytes long and must come back
  // unchanged.
  SetWindowTextA(top, "Hello\xB0");
  struct Case {
    int size;
    const char* expect;
    int answer;
  };
  // The size includes the terminator: 1 leaves room for nothing else, 4 gives three characters,
  // and 7 is the smallest size that holds the whole text.
  for (const Case& c : {Case{1, "", 0}, Case{4, "Hel", 3}, Case{7, "Hello\xB0", 6}, Case{50, "Hello\xB0", 6}}) {
    char buf[64];
    // Filled with a visible character so that a missing terminator would show up as extra text in
    // the comparison.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetWindowTextA(top, buf, c.size), c.answer) << c.size;
    EXPECT_STREQ(buf, c.expect) << c.size;
  }
  EXPECT_EQ(GetWindowTextLengthA(top), 6);
}

TEST_F(WindowObjectTest, ClientAreaAndMoveMessages) {
  HWND top = top_window();
  HWND plain = CreateWindowExA(0, "TestPlain", "", WS_CHILD, 5, 6, 100, 50, top, plat::ChildId(1), HINSTANCE{}, nullptr);
  // WS_BORDER takes one pixel on each side, so 100 becomes 98. The client edge below takes two
  // more on each side: 100 - 2 - 4 = 94 across and 50 - 2 - 4 = 44 down.
  HWND border = CreateWindowExA(0, "TestPlain", "", WS_CHILD | WS_BORDER, 0, 0, 100, 50, top, plat::ChildId(2), HINSTANCE{}, nullptr);
  HWND edge = CreateWindowExA(WS_EX_CLIENTEDGE, "TestPlain", "", WS_CHILD | WS_BORDER, 0, 0, 100, 50, top, plat::ChildId(3), HINSTANCE{}, nullptr);
  RECT rc;
  GetClientRect(plain, &rc);
  EXPECT_EQ(rc.right, 100);
  GetClientRect(border, &rc);
  EXPECT_EQ(rc.right, 98);
  GetClientRect(edge, &rc);
  EXPECT_EQ(rc.right, 94);
  EXPECT_EQ(rc.bottom, 44);
  RECT wr;
  GetWindowRect(plain, &wr);
  EXPECT_EQ(wr.left, 15);  // top at (10, 20) without border
  EXPECT_EQ(wr.top, 26);
  POINT p{0, 0};
  ClientToScreen(plain, &p);
  EXPECT_EQ(p.x, 15);
  MessageSpy spy(plain);
  // The left edge goes from 5 to 7 and the height from 50 to 60, so both the move and the size
  // message are due, in that order. When nothing changes, the pair around the position change is
  // still sent but those two are not.
  SetWindowPos(plain, HWND{}, 7, 6, 100, 60, SWP_NOZORDER);
  EXPECT_EQ(spy.messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  spy.clear();
  SetWindowPos(plain, HWND{}, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(spy.messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

TEST_F(WindowObjectTest, WindowPosChangingMayEditThePosition) {
  HWND top = top_window();
  struct Clamp : plat::Window {
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM l, LRESULT& r, DWORD) override {
      if (msg != WM_WINDOWPOSCHANGING) return FALSE;
      // lParam points to the structure the move itself goes on to use, so an edit here changes the
      // result. The requested 200 becomes 80, while the height of 30 goes through untouched.
      auto* wp = reinterpret_cast<WINDOWPOS*>(l);
      if (wp->cx > 80) wp->cx = 80;
      r = 0;
      return TRUE;
    }
  } clamp;
  clamp.Create("TestPlain", top, RECT{0, 0, 10, 10}, "", WS_CHILD);
  MoveWindow(clamp.m_hWnd, 0, 0, 200, 30, TRUE);
  RECT rc;
  GetClientRect(clamp.m_hWnd, &rc);
  EXPECT_EQ(rc.right, 80);
  EXPECT_EQ(rc.bottom, 30);
}

// ---- The procedure chain ----

int g_calls_a = 0, g_calls_b = 0;
// What each procedure replaced, and so where it passes its messages on. The tests fill these from
// the answer of SetWindowLongPtrA before sending anything.
WNDPROC g_prev_a = nullptr, g_prev_b = nullptr;
// Counts WM_USER alone, so messages the system sends on its own do not disturb the numbers.
LRESULT proc_a(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) ++g_calls_a;
  return CallWindowProcA(g_prev_a, h, m, w, l);
}
LRESULT proc_b(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) {
    ++g_calls_b;
    // Removes itself while running: puts back the previous entry.
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prev_b));
  }
  return CallWindowProcA(g_prev_b, h, m, w, l);
}

TEST_F(WindowObjectTest, SubclassChainAndRemovalWhileRunning) {
  HWND top = top_window();
  g_calls_a = g_calls_b = 0;
  // The order of the two calls builds the chain proc_b, proc_a, then the class procedure. The
  // first WM_USER passes through both and takes proc_b out; the second meets proc_a alone, giving
  // counts of 1 and 2.
  g_prev_a = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc_a)));
  g_prev_b = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc_b)));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(top, GWLP_WNDPROC)), &proc_b);
  SendMessageA(top, WM_USER, 0, 0);
  SendMessageA(top, WM_USER, 0, 0);
  EXPECT_EQ(g_calls_b, 1);
  EXPECT_EQ(g_calls_a, 2);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(top, GWLP_WNDPROC)), &proc_a);
}

// A plain procedure put on top of a window object's entry, then the object's entry put back as the
// procedure (what a subclass does when it restores the procedure it replaced): the object is the top
// again, the plain procedure is out of the chain, and an entry no longer in the chain is refused.
TEST_F(WindowObjectTest, PuttingBackAnObjectEntryMakesItTheTopAgain) {
  HWND top = top_window();
  // Returns FALSE after counting, so the message continues down the chain as if the object were
  // not there.
  struct Counter : plat::Window {
    int users = 0;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT&, DWORD) override {
      if (msg == WM_USER) ++users;
      return FALSE;
    }
  } obj;
  ASSERT_TRUE(obj.SubclassWindow(top));
  // The value the window reports as its procedure while the object is on top. It is kept to be put
  // back later, first while the object is attached and then after it has left.
  const LONG_PTR object_entry = GetWindowLongPtrA(top, GWLP_WNDPROC);
  g_calls_a = 0;
  g_prev_a = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc_a)));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(g_prev_a), object_entry);
  SendMessageA(top, WM_USER, 0, 0);  // proc_a, then the object through CallWindowProcA
  EXPECT_EQ(g_calls_a, 1);
  EXPECT_EQ(obj.users, 1);

  EXPECT_EQ(SetWindowLongPtrA(top, GWLP_WNDPROC, object_entry), reinterpret_cast<LONG_PTR>(&proc_a));
  EXPECT_EQ(GetWindowLongPtrA(top, GWLP_WNDPROC), object_entry);
  SendMessageA(top, WM_USER, 0, 0);
  EXPECT_EQ(g_calls_a, 1);
  EXPECT_EQ(obj.users, 2);

  EXPECT_EQ(obj.UnsubclassWindow(), top);
  // The object has been detached, so its old entry is refused with 0 and the count stays at 2
  // after another message.
  EXPECT_EQ(SetWindowLongPtrA(top, GWLP_WNDPROC, object_entry), 0);
  SendMessageA(top, WM_USER, 0, 0);
  EXPECT_EQ(obj.users, 2);
}

TEST_F(WindowObjectTest, ChildSubclassThunkSeesChildMessagesAndIsUnwound) {
  HWND top = top_window();
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top, plat::ChildId(5), HINSTANCE{}, nullptr);
  struct Owner : plat::Window {
    std::vector<UINT> chars;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM, LRESULT& r, DWORD map) override {
      // The thunk passes its map number, 1, as the last argument. The owner is not attached to the
      // edit itself, so this number is how it tells the child's messages from its own.
      if (map == 1 && msg == WM_CHAR) {
        chars.push_back(static_cast<UINT>(w));
        if (w == 'x') {  // swallowed
          r = 0;
          return TRUE;
        }
      }
      return FALSE;
    }
  } owner;
  // Declared after the owner it points to, so it is destroyed first.
  plat::ChildSubclass thunk;
  ASSERT_TRUE(thunk.Subclass(edit, &owner, 1));
  EXPECT_TRUE(thunk.Installed());
  SendMessageA(edit, WM_CHAR, 'a', 0);
  SendMessageA(edit, WM_CHAR, 'x', 0);
  char buf[8];
  GetWindowTextA(edit, buf, sizeof buf);
  // The 'a' went on to the edit because the owner returned FALSE. The 'x' was answered by the
  // owner and never became text, though both are in its list.
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(owner.chars, (std::vector<UINT>{'a', 'x'}));
  // Destroying the child takes the thunk out without a separate call.
  DestroyWindow(edit);
  EXPECT_FALSE(thunk.Installed());
}

// A window destroyed by a handler three sends deep: the outer frames answer without touching it.
TEST_F(WindowObjectTest, DestroyedThreeSendsDeep) {
  HWND top = top_window();
  struct Deep : plat::Window {
    int finals = 0;
    bool after_destroy_seen = false;
    BOOL ProcessWindowMessage(HWND h, UINT msg, WPARAM w, LPARAM, LRESULT& r, DWORD) override {
      if (msg == WM_USER) {
        // The parameter counts the depth: 0, 1 and 2 each send again, and 3 destroys the window.
        // Three outer handlers are then still running for a window that no longer exists, and each
        // of them checks that with the handle from its own argument.
        if (w < 3) {
          SendMessageA(h, WM_USER, w + 1, 0);
          after_destroy_seen = !IsWindow(h);
        } else {
          ::DestroyWindow(h);
        }
        r = 1;
        return TRUE;
      }
      return FALSE;
    }
    void OnFinalMessage(HWND) override { ++finals; }
  };
  auto* deep = new Deep;
  deep->Create("TestPlain", top, RECT{0, 0, 5, 5}, "", WS_CHILD);
  // Kept aside because it is needed for the check after the window has been destroyed.
  const HWND h = deep->m_hWnd;
  int finals_inside = -1;
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 1);
  finals_inside = deep->finals;
  EXPECT_TRUE(deep->after_destroy_seen);
  EXPECT_EQ(finals_inside, 1);  // once, after the outermost dispatch returned
  EXPECT_FALSE(IsWindow(h));
  // The object outlives its window here: its final call only counts, so the counters can be read
  // before it is deleted.
  delete deep;
}

TEST_F(WindowObjectTest, ClassCursorAndLongs) {
  HWND top = top_window();
  HCURSOR wait = LoadCursorA(HINSTANCE{}, IDC_WAIT);
  ASSERT_TRUE(wait);
  // The cursor is stored in the class and not in this window, so the change applies to other
  // TestPlain windows too. The arrow is set again below.
  SetClassLongPtrA(top, GCLP_HCURSOR, plat::ToParam(wait));
  EXPECT_EQ(GetClassLongPtrA(top, GCLP_HCURSOR), wait.to_u32());
  SetClassLongPtrA(top, GCLP_HCURSOR, plat::ToParam(LoadCursorA(HINSTANCE{}, IDC_ARROW)));
  SetWindowLongPtrA(top, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(top, GWLP_USERDATA), 1234);
  EXPECT_TRUE(GetWindowLongPtrA(top, GWL_STYLE) & WS_VISIBLE);
  char name[32];
  GetClassNameA(top, name, sizeof name);
  // The name comes back as it was registered, not in the lower-case form used to create the
  // window.
  EXPECT_STREQ(name, "TestPlain");
}

}  // namespace
