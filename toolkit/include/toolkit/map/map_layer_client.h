// The client of one host map layer: creates the layer through the host's layer factory, receives the
// layer's attach and detach events (IQuorvelFramework_MapLayerSink) and takes the layer down again.
//
// The client is not reference counted (AddRef and Release answer 0): its owner decides its lifetime.
// It holds the layer with one reference. Every release of the holder nulls it and happens only for a
// non-null holder, and a new reference is taken before the old one is dropped, so that a host that
// reports the detach (event 2) from inside DetachSink does not make the client release the layer twice.
//
// Destroying the client takes down a layer it still holds (Message(16, 0), DetachSink, release), so
// that the host keeps no pointer to a client that is gone; the owner's callbacks are not called then.
//
// Host pointers: the deliverable's framework and annotation service (BindGlobalHostServices); a
// missing pointer, interface or failed call skips the steps that need it. UI thread only.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

namespace toolkit {

// The owner's callbacks, in this order.
class MapLayerOwnerCallbacks {
 public:
  virtual void OnLayerAttached(IUnknown* layer) = 0;
  virtual void OnLayerDetached(IUnknown* layer) = 0;
  virtual void OnLayerNotified(LONG value) = 0;

 protected:
  ~MapLayerOwnerCallbacks() = default;
};

class CMapLayerClient : public IQuorvelFramework_MapLayerSink {
 public:
  CMapLayerClient() = default;
  CMapLayerClient(const CMapLayerClient&) = delete;
  CMapLayerClient& operator=(const CMapLayerClient&) = delete;

  // IUnknown: IUnknown and IQuorvelFramework_MapLayerSink answer this object.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 0; }
  ULONG Release() override { return 0; }
  // event 1: hold the given layer (none when null), OnAttach, then the owner's OnLayerAttached.
  // event 2: the owner's OnLayerDetached; for the held layer also OnDetach and the layer let go.
  // event 3: the owner's OnLayerNotified(value). Others: nothing. Always S_OK.
  HRESULT OnLayerEvent(IUnknown* layer, LONG event, LONG value) override;
  virtual void OnAttach() {}
  virtual void OnDetach() {}

  virtual ~CMapLayerClient();

  void SetOwner(MapLayerOwnerCallbacks* owner) { owner_ = owner; }
  // Takes down a held layer first (as DestroyLayer), then creates a layer of `kind`, tells the layer
  // manager (Notify(10, 0)) and attaches this client as the layer's sink.
  void CreateLayer(const GUID& kind);
  // Message(16, 0), DetachSink, release; then the layer manager's Notify(5, 0), or, without a manager
  // or when it fails, a redraw by the annotation service.
  void DestroyLayer();

  IUnknown* layer() const { return layer_.get(); }

 protected:
  // Step 1 of DestroyLayer: the layer hidden, detached and let go (needs no framework).
  void TakeDownLayer();

  MapLayerOwnerCallbacks* owner_ = nullptr;
  plat::ComPtr<IUnknown> layer_;
};

}  // namespace toolkit
