#include <toolkit/map/map_layer_client.h>

#include <toolkit/host_binding.h>
#include <toolkit/map/map_object_ref.h>

namespace toolkit {

namespace {

// Whether two pointers name one COM object (their IUnknown identities are equal).
bool same_object(IUnknown* a, IUnknown* b) {
  if (!a || !b) return a == b;
  if (a == b) return true;
  plat::ComPtr<IUnknown> ia, ib;
  a->QueryInterface(IID_IUnknown, ia.put_void());
  b->QueryInterface(IID_IUnknown, ib.put_void());
  return ia && ia.get() == ib.get();
}

template <typename I>
plat::ComPtr<I> find_service(REFIID iid) {
  IUnknown* found = nullptr;
  FindFrameworkServiceAnywhere(iid, GlobalFramework(), &found);
  plat::ComPtr<I> service;
  service.Attach(static_cast<I*>(static_cast<void*>(found)));  // the walk's result is the iid's pointer
  return service;
}

}  // namespace

HRESULT CMapLayerClient::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IQuorvelFramework_MapLayerSink)) {
    *out = static_cast<IQuorvelFramework_MapLayerSink*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CMapLayerClient::OnLayerEvent(IUnknown* layer, LONG event, LONG value) {
  switch (event) {
    case 1:
      layer_ = layer;  // the new reference is taken before the old one goes
      OnAttach();
      if (owner_) owner_->OnLayerAttached(layer);
      break;
    case 2:
      if (owner_) owner_->OnLayerDetached(layer);
      // Only the held layer is let go; the detach of another layer changes nothing here.
      if (layer_ && same_object(layer, layer_.get())) {
        OnDetach();
        layer_.reset();
      }
      break;
    case 3:
      if (owner_) owner_->OnLayerNotified(value);
      break;
    default:
      break;
  }
  return S_OK;
}

CMapLayerClient::~CMapLayerClient() {
  owner_ = nullptr;  // the owner is going away with us
  TakeDownLayer();
}

void CMapLayerClient::TakeDownLayer() {
  if (!layer_) return;
  plat::ComPtr<IQuorvelFramework_MapObjects> objects;
  if (SUCCEEDED(layer_->QueryInterface(IID_IQuorvelFramework_MapObjects, objects.put_void())) && objects) {
    objects->Message(MAPOBJ_SHOW, 0);
    objects->DetachSink(0, 0);  // a host may report the detach from in here and so let the layer go
  }
  layer_.reset();
}

void CMapLayerClient::CreateLayer(const GUID& kind) {
  // A layer already held leaves the map first, so that it is not drawn twice and keeps no sink here.
  if (layer_) DestroyLayer();
  if (auto factory = find_service<IQuorvelFramework_MapLayers2>(IID_IQuorvelFramework_MapLayers2)) {
    IUnknown* created = nullptr;
    if (FAILED(factory->CreateLayer(kind, &created)) && created) {
      created->Release();
      created = nullptr;
    }
    layer_.Attach(created);
  }
  if (!layer_) return;
  if (auto manager = find_service<IQuorvelFramework_MapLayers>(IID_IQuorvelFramework_MapLayers))
    manager->Notify(10, 0);
  if (!layer_) return;
  plat::ComPtr<IQuorvelFramework_MapObjects> objects;
  if (SUCCEEDED(layer_->QueryInterface(IID_IQuorvelFramework_MapObjects, objects.put_void())) && objects)
    objects->AttachSink(static_cast<IQuorvelFramework_MapLayerSink*>(this), 0, 0);
}

void CMapLayerClient::DestroyLayer() {
  TakeDownLayer();
  auto manager = find_service<IQuorvelFramework_MapLayers>(IID_IQuorvelFramework_MapLayers);
  if (!manager || FAILED(manager->Notify(5, 0))) {
    if (IQuorvelFramework_AnnotationList2* service = MapAnnotationService()) service->Redraw(0);
  }
}

}  // namespace toolkit
