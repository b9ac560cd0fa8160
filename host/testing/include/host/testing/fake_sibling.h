// A fake sibling component for tests of a component's host binding: a connection-point container for any
// set of sink IIDs, answering any service IIDs it is given (with itself, as an object that has no
// methods beyond IUnknown's), counting its live objects, firing its sinks on request, and registered in
// process under any ProgID so that the host creates it (the annotation component "Quorvel.TB2003.Brevand.1"
// among them).
#pragma once

#include <plat/com/connpoint.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>

#include <memory>
#include <string>
#include <vector>

namespace host::testing {

class FakeSibling : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(FakeSibling)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()
  FakeSibling();
  ~FakeSibling();
  HRESULT QueryInterfaceOverride(REFIID iid, void** out);

  // Adds connection points (before the component advises).
  void OfferSinks(const std::vector<IID>& iids);
  // Calls call(sink) on every sink advised for iid (the snapshot rules of the COM core).
  template <typename I, typename F>
  HRESULT Fire(REFIID iid, F&& call) {
    plat::ConnectionPoint* p = Point(iid);
    return p ? p->fire<I>(std::forward<F>(call)) : S_OK;
  }
  void OfferServices(const std::vector<IID>& iids) { services_ = iids; }
  plat::ConnectionPoint* Point(REFIID iid);
  size_t Advised(REFIID iid);
  size_t AdvisedTotal();

  static int live();

 private:
  static int& live_count();
  std::vector<std::unique_ptr<plat::ConnectionPoint>> points_;
  std::vector<IID> services_;
};

// Registers a class factory of FakeSibling objects in process under the ProgID; each created sibling
// offers the given sinks and services. Answers the cookie for plat::revoke_inproc_class.
DWORD RegisterFakeSibling(const CLSID& clsid, const char* progId, std::vector<IID> sinks,
                          std::vector<IID> services);

}  // namespace host::testing
