// The map context menu's share of the component: the distance lists of the travel-POI entries (also
// the along-the-way work's choice of list) and the host's menu notifications.
#include <lumera/component/lumera_component.h>

namespace lumera {

const std::vector<double>* CLumeraComponent::SelectDistanceList(bool alongTheWay) const {
  switch (m_state.m_current_system) {
    case 0: return alongTheWay ? &m_atwPoisMetric : &m_findPoisMetric;
    case 1: return alongTheWay ? &m_atwPoisUS : &m_findPoisUS;
    case 2:
    case 3: return alongTheWay ? &m_atwPoisNautical : &m_findPoisNautical;
    default: return nullptr;
  }
}

HRESULT CLumeraComponent::ClearMenuFlag() {
  return plat::com_guard([&] {
    m_menuFlag = false;
    RefreshPanes(0);
    return S_OK;
  });
}

HRESULT CLumeraComponent::RefreshAfterMenu() {
  return plat::com_guard([&] {
    RefreshPanes(0);
    return S_OK;
  });
}

}  // namespace lumera
