// The host's windows: one top-level window of the class "QuorvelHost", made on the host's thread with
// the host and destroyed after its shutdown, and the map window, a child of it. The top window holds the
// components' control windows too (a control parent, so that Tab walks into them); there is no display.
#include <host/framework.h>
#include <host/map/map_model.h>

#include <plat/win/winuser.h>

namespace host {

namespace {

constexpr const char* kTopWindowClass = "QuorvelHost";
constexpr const char* kMapWindowClass = "QuorvelHostMap";

bool ensure_class(const char* name) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(nullptr, name, &wc)) return true;
  wc = WNDCLASSEXA{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace

void Host::create_windows() {
  if (!ensure_class(kTopWindowClass) || !ensure_class(kMapWindowClass)) return;
  top_window_ = CreateWindowExA(WS_EX_CONTROLPARENT, kTopWindowClass, "Quorvel",
                                WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                                nullptr);
  if (!top_window_) return;
  const map::ViewState& v = map_->primary();
  HWND map_window = CreateWindowExA(0, kMapWindowClass, "", WS_CHILD, 0, 0, v.width, v.height, top_window_, nullptr,
                                    nullptr, nullptr);
  map_->set_window(map_window);
}

void Host::destroy_windows() {
  map_->set_window(nullptr);
  if (top_window_) DestroyWindow(top_window_);  // the map window with it
  top_window_ = nullptr;
}

}  // namespace host
