// The base of a pane without controls: its dialog template and empty tooltip, Tab-order and owner-draw
// tables (the tests' recording panes are built on it; the control's own panes are all real).
#pragma once

#include <gps/component/control/gps_panes.h>

#include <toolkit/pane_dialog_impl.h>

#include <array>

namespace gps::component {

template <typename Pane>
class PlaceholderPaneBase : public toolkit::CPaneDialogImpl<Pane> {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 0> kToolTipRows{};
  static constexpr std::array<toolkit::PaneTabStopEntry, 0> kTabStopRows{};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};

  explicit PlaceholderPaneBase(toolkit::CCompositeControlBase* owner) : toolkit::CPaneDialogImpl<Pane>(owner) {}
};

}  // namespace gps::component
