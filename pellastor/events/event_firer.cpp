#include <pellastor/event_firer.h>

#include <span>

namespace pellastor {

CReportEventFirer::CReportEventFirer(plat::ConnectionPointContainerImpl* owner)
    : m_point(owner, pellastor_tlb::DIID__DPellastorEvents) {}

HRESULT CReportEventFirer::FireVariants(DISPID id, VARIANT* args, size_t count) {
  if (!HasSink()) return S_OK;
  struct Nesting {
    int32_t& depth;
    explicit Nesting(int32_t& d) : depth(d) { ++depth; }
    ~Nesting() { --depth; }
  } nesting(m_nDepth);
  // The arguments hold no owned values (by-value numbers, by-reference outputs): nothing to clear.
  return plat::fire_dispatch(m_point, id, std::span<VARIANT>(args, count));
}

}  // namespace pellastor
