/*
 * Connects the COM objects for annotation objects, layers and selections to the model, which finds
 * each by its number. Calls pass that number on to the model, and the last release tells the model
 * to forget it.
 */
#include "map_faces.h"

namespace host::map {

// The interface map lists both interfaces, so the one that does not fit this object's kind is
// refused here; S_FALSE leaves the others to the normal lookup.
HRESULT MapContainerObject::QueryInterfaceOverride(REFIID iid, void** out) {
  const bool refused = kind == ContainerKind::kAnnotation ? IsEqualGUID(iid, IID_IQuorvelFramework_MapObjects)
                                                          : IsEqualGUID(iid, IID_IQuorvelFramework_MapLayerOwner);
  if (!refused) return S_FALSE;
  *out = nullptr;
  return E_NOINTERFACE;
}

void MapContainerObject::FinalRelease() {
  // The number is the model's key for this container.
  if (model) model->forget_container(number);
  model = nullptr;
}

namespace {

// Keeps the object alive for the whole call: a sink may drop the last outside reference meanwhile.
struct SelfHold {
  explicit SelfHold(IUnknown* self) : self_(self) {}
  plat::ComPtr<IUnknown> self_;
};

}  // namespace

HRESULT MapContainerObject::Message(LONG code, intptr_t arg) {
  if (!model) return E_UNEXPECTED;
  // The cast picks one of the two IUnknown bases, since a plain conversion would be ambiguous.
  SelfHold hold(static_cast<IQuorvelFramework_MapLayerOwner*>(this));
  return plat::com_guard([&] { return model->container_message(number, code, arg); });
}

HRESULT MapContainerObject::AttachSink(IUnknown* sink, LONG, LONG) {
  if (!model) return E_UNEXPECTED;
  SelfHold hold(static_cast<IQuorvelFramework_MapLayerOwner*>(this));
  return plat::com_guard([&] { return model->attach_sink(number, sink); });
}

HRESULT MapContainerObject::DetachSink(LONG, LONG) {
  if (!model) return E_UNEXPECTED;
  SelfHold hold(static_cast<IQuorvelFramework_MapLayerOwner*>(this));
  return plat::com_guard([&] { return model->detach_sink(number); });
}

void MapSelectionObject::FinalRelease() {
  if (model) model->forget_selection(number);
  model = nullptr;
}

}  // namespace host::map
