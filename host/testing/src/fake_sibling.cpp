/*
 * Stands in for a component that the code under test creates through COM. RegisterFakeSibling puts
 * two interface lists into a class factory and registers it. Each object the factory makes then
 * gets a connection point per sink interface and answers for the listed service interfaces. A
 * process-wide count of live objects and the sink counts per point let a test see what was created
 * and what was advised.
 */
#include <host/testing/fake_sibling.h>

#include <plat/com/classreg.h>

#include <algorithm>

namespace host::testing {

int& FakeSibling::live_count() {
  static int n = 0;
  return n;
}
int FakeSibling::live() { return live_count(); }
FakeSibling::FakeSibling() { ++live_count(); }
FakeSibling::~FakeSibling() { --live_count(); }

// A listed service is answered with this object's own IUnknown, so a caller may hold and release
// it but must not call that interface's methods through it.
HRESULT FakeSibling::QueryInterfaceOverride(REFIID iid, void** out) {
  if (std::find(services_.begin(), services_.end(), iid) == services_.end()) return S_FALSE;
  IUnknown* self = static_cast<plat::ConnectionPointContainerImpl*>(this);
  self->AddRef();
  *out = self;
  return S_OK;
}

void FakeSibling::OfferSinks(const std::vector<IID>& iids) {
  // An interface offered twice still gets one point, because Point finds the first before a second
  // is made.
  for (const IID& iid : iids)
    if (!Point(iid)) points_.push_back(std::make_unique<plat::ConnectionPoint>(this, iid));
}

plat::ConnectionPoint* FakeSibling::Point(REFIID iid) {
  for (auto& p : points_)
    if (p->iid() == iid) return p.get();
  return nullptr;
}

size_t FakeSibling::Advised(REFIID iid) {
  plat::ConnectionPoint* p = Point(iid);
  return p ? p->sink_count() : 0;
}

size_t FakeSibling::AdvisedTotal() {
  size_t n = 0;
  for (auto& p : points_) n += p->sink_count();
  return n;
}

namespace {

class SiblingFactory : public plat::ComObjectRoot, public IClassFactory {
 public:
  QV_COM_MAP_BEGIN(SiblingFactory)
  QV_COM_ENTRY(IID_IClassFactory, IClassFactory)
  QV_COM_MAP_END()
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    plat::ComObject<FakeSibling>* s = nullptr;
    HRESULT hr = plat::CreateObject(&s);
    if (FAILED(hr)) return hr;
    s->OfferSinks(sinks);
    s->OfferServices(services);
    // QueryInterface takes the caller's reference first; Release then gives up the one held since
    // creation.
    hr = s->QueryInterface(iid, out);
    s->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  std::vector<IID> sinks;
  std::vector<IID> services;
};

}  // namespace

DWORD RegisterFakeSibling(const CLSID& clsid, const char* progId, std::vector<IID> sinks, std::vector<IID> services) {
  plat::ComObject<SiblingFactory>* f = nullptr;
  if (FAILED(plat::CreateObject(&f))) return 0;
  // Both lists are in place before registration, so the first CreateInstance already sees them.
  f->sinks = std::move(sinks);
  f->services = std::move(services);
  DWORD cookie = 0;
  plat::register_inproc_class(clsid, progId, "", f, &cookie);
  f->Release();
  return cookie;
}

}  // namespace host::testing
