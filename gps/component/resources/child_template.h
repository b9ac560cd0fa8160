// The frame of the GPS panes' and child dialogs' templates: a child window that holds other controls.
#pragma once

#include <plat/win/dialog.h>

#include <utility>
#include <vector>

namespace gps::component {

inline plat::DialogTemplate ChildDialogTemplate(int cx, int cy, std::vector<plat::DialogItemTemplate> items = {}) {
  plat::DialogTemplate t;
  t.style = WS_CHILD;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = cx;
  t.cy = cy;
  t.items = std::move(items);
  return t;
}

}  // namespace gps::component
