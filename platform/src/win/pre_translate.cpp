// The message loop's look before translation: the window objects from the message's window up through its
// parents may consume a queued message (CWnd::PreTranslateMessage).
#include <plat/win/wrappers.h>

#include "win/internal.h"

namespace plat::win::detail {

bool pre_translate_walk(MSG* m) {
  HWND h = m->hwnd;
  while (h && IsWindow(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h)) {
      if (w->PreTranslateMessage(m)) return true;
      // The handler may have destroyed its own window (and freed its object): go on by handle only.
      if (!IsWindow(h)) return false;
    }
    h = GetParent(h);
  }
  return false;
}

}  // namespace plat::win::detail
