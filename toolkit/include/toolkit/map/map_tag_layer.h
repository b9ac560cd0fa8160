// The component's MapTag layer: a map layer of the MapTag kind that shows the component's MapTags'
// annotation object and lets the user select MapTags there.
#pragma once

#include <toolkit/map/map_layer_client.h>
#include <toolkit/map/map_object_ref.h>

namespace toolkit {

class CMapTagLayer : public CMapLayerClient {
 public:
  // Holds the reference's handle (none when it has none) and creates the layer anew.
  void Recreate(const CMapObjectRef& annotation_object);
  // On attach: the layer's mode (Message(13, {1, mode})), then the annotation object to show.
  void OnAttach() override;
  // The number of selected MapTags; 0 without a layer or selection.
  LONG GetSelectedCount();
  // Deletes the selected MapTags; nothing without a selection.
  void DeleteSelected();

  int32_t mode() const { return mode_; }
  IUnknown* annotation_object() const { return annotation_object_.get(); }

 private:
  plat::ComPtr<IQuorvelFramework_MapObjects> MapObjects() const;

  int32_t mode_ = 2;
  plat::ComPtr<IUnknown> annotation_object_;
};

}  // namespace toolkit
