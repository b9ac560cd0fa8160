// CGpsMapView: the component's binding to one of the host's map views by name ("Primary" or
// "Secondary"): the view and its IQuorvelFramework_MapPane4 interface, both held while bound, and the
// window calls made through that interface.
#pragma once

#include <typelibs/host/framework.h>

#include <plat/com/unknown.h>

#include <cstdint>
#include <string>

namespace gps::component {

class CGpsMapView {
 public:
  // The map-window kind the binding is for (the Primary kind at first).
  void SetKind(const GUID& kind) { m_kind = kind; }
  // True unless the kind is the second map-pane-set kind.
  bool IsKindSet() const;
  // Binds to the host's view of that name (see the walk in the source); false when none binds.
  bool Attach(IUnknown* framework, const std::string& name);
  bool IsBound() const { return m_view && m_pane4; }
  void Unbind();
  IUnknown* View() const { return m_view.get(); }
  IQuorvelFramework_MapPane4* Pane4() const { return m_pane4.get(); }

  // ---- Window calls (map_view_calls.cpp); unbound: false, 0 or 1.0 and nothing sent ----
  // Message 1's window: the absolute width and height of its client rectangle.
  bool GetWindowSize(int32_t* width, int32_t* height) const;
  // Slot 9: packed (a, b) to the view's pixels, in place.
  void MapToScreen(LONG* a, LONG* b) const;
  // (a, b) converted, then message 43 (x, y, 0, 1, margin): the host's flag (1: within the margin of an
  // edge or outside).
  LONG TestPoint(LONG a, LONG b, LONG margin) const;
  // Message 42: two words out.
  bool QueryMap42(LONG out[2]) const;
  // Message 7.
  void RefreshView() const;
  // Slot 15 with 2: the level.
  LONG GetViewValue2() const;
  // Slot 15 with 4: the scale.
  double GetViewScale() const;
  // Slot 15 with 1: the corners (x, y) top-left, top-right, bottom-right, bottom-left.
  bool GetViewCorners(LONG corners[8]) const;

 private:
  GUID m_kind = kMapWindowKindPrimary;
  plat::ComPtr<IUnknown> m_view;
  plat::ComPtr<IQuorvelFramework_MapPane4> m_pane4;
};

}  // namespace gps::component
