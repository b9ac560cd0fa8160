// CRoadRouter: construction, the lifecycle slots, the status interface, the queue of calls that arrive
// during a calculation and the progress call-back.
#include <kelvarn_component/road_router.h>

#include <plat/com/bstr.h>
#include <plat/text/codepage.h>

#include <utility>

namespace kelvarn {

namespace {
// Shared by the whole process and used up by the next FinalConstruct that would have created an
// engine.
bool g_failNextEngine = false;
}

void CRoadRouter::FailNextEngineCreation() { g_failNextEngine = true; }

CRoadRouter::CRoadRouter() = default;
CRoadRouter::~CRoadRouter() = default;

HRESULT CRoadRouter::FinalConstruct() {
  if (engine_) return S_OK;
  if (g_failNextEngine) {
    g_failNextEngine = false;
    // Success without an engine: Ready() stays false, so the calls that check it answer E_FAIL,
    // while the object itself can still be created and released.
    return S_OK;
  }
  engine_ = std::make_unique<CRouteEngine>();
  engine_->SetLocalSearch(false);
  engine_->SetConnectivitySearch(false);
  return S_OK;
}

void CRoadRouter::FinalRelease() {
  // A component released without Disconnect still lets go of what it holds on others.
  DropAll();
  listSinks_.UnadviseAll();
  listSinks2_.UnadviseAll();
  busySinks_.UnadviseAll();
  framework_.reset();
  // The engine holds this object as a bare pointer for its progress call-back, so that link is cut
  // as well as the sink reference.
  if (engine_) engine_->ClearProgressSink();
  progressSink_.reset();
}

// True means the call is queued and the caller must return at once; the caller answers S_OK before
// the work is done, so a later failure cannot reach the host.
bool CRoadRouter::Defer(std::function<void()> call) {
  if (!busy_) return false;
  deferred_.push_back(std::move(call));
  return true;
}

void CRoadRouter::RunDeferred() {
  // Calls queued by the queued calls themselves run in the same pass, in order.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    // Moved out before it runs, because a call that queues another can make the vector reallocate
    // and would otherwise destroy the function being executed. The index loop survives that growth
    // where iterators would not.
    std::function<void()> call = std::move(deferred_[i]);
    call();
  }
  deferred_.clear();
}

HRESULT CRoadRouter::SetCookie(SHORT cookie) {
  if (Defer([this, cookie] { cookie_ = cookie; })) return S_OK;
  cookie_ = cookie;
  return S_OK;
}

HRESULT CRoadRouter::Connect(IUnknown* framework) {
  // The queued call captures this counted reference, which keeps the framework alive after the
  // host's own call has returned.
  plat::ComPtr<IUnknown> held(framework);
  if (Defer([this, held] { DoConnect(held.get()); })) return S_OK;
  DoConnect(framework);
  return S_OK;
}

HRESULT CRoadRouter::Disconnect() {
  if (busy_) {
    // The stop request takes effect during the calculation, but the disconnect itself waits its
    // turn behind the calls queued earlier.
    if (engine_) engine_->state().SetStopRequested(true);
    deferred_.push_back([this] { DoDisconnect(); });
    return S_OK;
  }
  DoDisconnect();
  return S_OK;
}

HRESULT CRoadRouter::ComponentAdded(SHORT cookie) {
  // One body for the immediate and the queued case. It reads framework_ when it runs, so a Connect
  // queued before it has already taken effect.
  auto call = [this, cookie] {
    // When the component is aggregated this is the outer object's identity, not the inner one's.
    IUnknown* own = GetControllingUnknown();
    listSinks_.AdviseOne(cookie, own, framework_.get());
    listSinks2_.AdviseOne(cookie, own, framework_.get());
    busySinks_.AdviseOne(cookie, own, framework_.get());
  };
  if (Defer(call)) return S_OK;
  call();
  return S_OK;
}

HRESULT CRoadRouter::ComponentRemoved(SHORT cookie) {
  auto call = [this, cookie] {
    listSinks_.UnadviseOne(cookie, framework_.get());
    listSinks2_.UnadviseOne(cookie, framework_.get());
    busySinks_.UnadviseOne(cookie, framework_.get());
    // Drivers the leaver announced may die with it.
    std::vector<IUnknown*> announced;
    // Collected first, so that drivers_ is not being iterated while Drop works on it.
    for (const auto& [identity, d] : drivers_)
      if (d.announcer == cookie) announced.push_back(identity);
    for (IUnknown* identity : announced) Drop(identity);
  };
  if (Defer(call)) return S_OK;
  call();
  return S_OK;
}

HRESULT CRoadRouter::Notify(LONG id, void* data) {
  // Only id 7 with data is acted on; everything else is accepted and ignored.
  if (id != 7 || data == nullptr || engine_ == nullptr) return S_OK;
  // Copied now because a queued call runs after the host's buffer may be gone. The data must be
  // zero-terminated UTF-16 text.
  std::u16string path(static_cast<const char16_t*>(data));
  if (Defer([this, id, path] { DoNotify(id, path); })) return S_OK;
  DoNotify(id, path);
  return S_OK;
}

HRESULT CRoadRouter::SetRegistryKey(BSTR key) {
  return plat::com_guard([&] {
    settingsKey_ = plat::bstr_to_cp1252(key);
    return S_OK;
  });
}

HRESULT CRoadRouter::GetRouteStatus(LONG* status) {
  if (!Ready()) return E_FAIL;
  if (status == nullptr) return E_POINTER;
  *status = static_cast<LONG>(engine_->Status());
  return S_OK;
}

HRESULT CRoadRouter::GetNetworkOpen(VARIANT_BOOL* open) {
  if (!Ready()) return E_FAIL;
  if (open == nullptr) return E_POINTER;
  *open = engine_->state().NetworkOpen() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CRoadRouter::GetNetworkDamage(BSTR* text) {
  if (!Ready()) return E_FAIL;
  if (text == nullptr) return E_POINTER;
  // Any other status gives an empty text, still with S_OK.
  const bool damaged = engine_->Status() == kStatusNetworkDamaged;
  *text = plat::bstr_from_cp1252(damaged ? ShownNetworkDamage() : std::string());
  return S_OK;
}

HRESULT CRoadRouter::GetLegSearch(LONG leg, LONG* search) {
  if (!Ready()) return E_FAIL;
  if (search == nullptr) return E_POINTER;
  const std::vector<int32_t>& searches = engine_->LegSearches();
  // Legs count from 0: with two searches, 0 and 1 are answered, while -1 and 2 give E_INVALIDARG.
  // The negative test must precede the cast, which would turn -1 into a huge index.
  if (leg < 0 || static_cast<size_t>(leg) >= searches.size()) return E_INVALIDARG;
  *search = searches[static_cast<size_t>(leg)];
  return S_OK;
}

int32_t CRoadRouter::ProgressCallback(void* context, int32_t percent, bool* stop) {
  *stop = false;
  auto* self = static_cast<CRoadRouter*>(context);
  if (self == nullptr || !self->progressSink_) return 0;
  // The sink may clear itself (or be replaced) from inside the call: hold it for the call.
  plat::ComPtr<IQuorvelFramework_RouteProgressSink> sink = self->progressSink_;
  SHORT cancel = 0;
  HRESULT hr = sink->Progress(percent, &cancel);
  // The 16 bits must all be set, as in VARIANT_TRUE (-1, read here as 65535); a cancel value of 1
  // does not stop the search. The test is made even if Progress returned a failure.
  if (static_cast<uint16_t>(cancel) == 65535) *stop = true;
  return hr;
}

HRESULT CRoadRouter::SetProgressSink(IUnknown* sink) {
  if (!Ready()) return E_FAIL;
  if (sink == nullptr) return E_POINTER;
  // The old sink is let go before the new one is queried, so an object without the progress
  // interface leaves no sink at all, though the answer is still S_OK. ProgressCallback copes with
  // that by returning 0.
  progressSink_.reset();
  plat::ComPtr<IQuorvelFramework_RouteProgressSink> found;
  if (SUCCEEDED(sink->QueryInterface(IID_IQuorvelFramework_RouteProgressSink, found.put_void())) && found) {
    progressSink_ = found;
    // The context pointer is not counted; ProgressCallback casts it back to CRoadRouter, so it
    // must be exactly this type.
    engine_->SetProgressSink(&CRoadRouter::ProgressCallback, this);
  }
  return S_OK;
}

HRESULT CRoadRouter::ClearProgressSink() {
  if (!Ready()) return E_FAIL;
  progressSink_.reset();
  engine_->ClearProgressSink();
  return S_OK;
}

}  // namespace kelvarn
