// The fixture of the toolkit's window tests: the virtual clock and window layer of WindowTest, the host's
// real framework object (its appearance values and its recorded MoveFocus calls) and a visible top
// window to hold the controls.
#pragma once

#include <host/framework.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <toolkit/appearance.h>

#include <ostream>
#include <string>
#include <vector>

// Rectangles compared field by field and printed as (left, top, right, bottom) in the tests.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace toolkit_test {

class ToolkitWindowTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    plat::CreateObject(&framework_);
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
  }
  void TearDown() override {
    plat::win::ResetThreadState();
    if (framework_) framework_->Release();
    WindowTest::TearDown();
  }
  IUnknown* framework() { return framework_->GetControllingUnknown(); }
  toolkit::Appearance host_appearance() {
    toolkit::Appearance a;
    toolkit::ReadAppearance(framework(), &a);
    return a;
  }
  // The host's recorded MoveFocus calls, in order.
  std::vector<std::string> focus_calls() {
    std::vector<std::string> out;
    for (const host::CallRecord& r : framework_->record())
      if (r.call.rfind("MoveFocus", 0) == 0) out.push_back(r.call);
    return out;
  }
  void clear_record() { framework_->record().clear(); }

  plat::ComObject<host::Framework>* framework_ = nullptr;
  HWND top_{};
};

}  // namespace toolkit_test
