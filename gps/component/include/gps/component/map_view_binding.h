// CGpsMapView: the component's binding to one of the host's map views by name ("Primary" or
// "Secondary"): the view and its IQuorvelFramework_MapPane4 interface, both held while bound. The
// window calls made through it come with map tracking.
#pragma once

#include <typelibs/host/framework.h>

#include <plat/com/unknown.h>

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

 private:
  GUID m_kind = kMapWindowKindPrimary;
  plat::ComPtr<IUnknown> m_view;
  plat::ComPtr<IQuorvelFramework_MapPane4> m_pane4;
};

}  // namespace gps::component
