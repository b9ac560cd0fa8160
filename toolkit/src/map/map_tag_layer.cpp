/*
 * Shows one annotation object in a map layer and works on the items selected there. Recreate only
 * stores the handle and asks for the layer; OnAttach sets the layer up once the host reports the
 * attach and the base class has stored layer_.
 */
#include <toolkit/map/map_tag_layer.h>

namespace toolkit {

void CMapTagLayer::Recreate(const CMapObjectRef& annotation_object) {
  // Set before CreateLayer, because the host may report the attach during that call and OnAttach
  // reads this handle.
  annotation_object_ = annotation_object.handle();
  CreateLayer(IID_IQuorvelFramework_MapLayerHost);
}

plat::ComPtr<IQuorvelFramework_MapObjects> CMapTagLayer::MapObjects() const {
  plat::ComPtr<IQuorvelFramework_MapObjects> objects;
  if (layer_ && FAILED(layer_->QueryInterface(IID_IQuorvelFramework_MapObjects, objects.put_void()))) objects.reset();
  return objects;
}

void CMapTagLayer::OnAttach() {
  plat::ComPtr<IQuorvelFramework_MapObjects> objects = MapObjects();
  if (!objects) return;
  QvLayerModeBlock mode{1, mode_};
  objects->Message(MAPOBJ_SET_LAYER, reinterpret_cast<intptr_t>(&mode));
  if (!annotation_object_) return;
  // These four locals point to one another, so the chain is good only until Message returns.
  IUnknown* list[1] = {annotation_object_.get()};
  QvObjectList shown{list, 1};
  QvObjectListRef ref{2, &shown};
  QvLayerObjectsBlock block{2, &ref};
  objects->Message(MAPOBJ_SET_LAYER, reinterpret_cast<intptr_t>(&block));
}

LONG CMapTagLayer::GetSelectedCount() {
  plat::ComPtr<IQuorvelFramework_MapObjects> objects = MapObjects();
  if (!objects) return 0;
  plat::ComPtr<IUnknown> selection;
  objects->Message(MAPOBJ_SELECTION, reinterpret_cast<intptr_t>(selection.put()));
  if (!selection) return 0;
  // The count starts at 0, which is also the answer when there is no layer or no selection.
  QvSelectionCountBlock block{selection.get(), 0};
  objects->Message(MAPOBJ_SELECTION_COUNT, reinterpret_cast<intptr_t>(&block));
  return block.count;
}

void CMapTagLayer::DeleteSelected() {
  plat::ComPtr<IQuorvelFramework_MapObjects> objects = MapObjects();
  if (!objects) return;
  plat::ComPtr<IUnknown> selection;
  objects->Message(MAPOBJ_SELECTION, reinterpret_cast<intptr_t>(selection.put()));
  // With nothing selected the host answers no selection: nothing to delete, nothing to release.
  if (selection) objects->Message(MAPOBJ_DELETE_SELECTED, reinterpret_cast<intptr_t>(selection.get()));
}

}  // namespace toolkit
