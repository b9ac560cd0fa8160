// A reference to one annotation object of the host (the container of a component's MapTags) with that
// object's command interface, and the MapTag operations on it.
//
// Towards the host the reference is an IQuorvelFramework_MapLayerOwner (the owner given to
// CreateObject): QueryInterface answers IUnknown and that IID with itself, AddRef and Release answer 0,
// Message answers E_FAIL. Copying a reference copies (and AddRefs) the handle and the command interface
// and starts an empty list of created ids.
//
// Host pointers: the deliverable's annotation service (BindGlobalHostServices); a missing pointer,
// interface or failed call skips the steps that need it. UI thread only.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace toolkit {

struct MapTagRecord;

// The deliverable's annotation service (null when unbound).
IQuorvelFramework_AnnotationList2* MapAnnotationService();

class CMapObjectRef : public IQuorvelFramework_MapLayerOwner {
 public:
  CMapObjectRef() = default;
  CMapObjectRef(const CMapObjectRef& other);
  CMapObjectRef& operator=(const CMapObjectRef& other);
  virtual ~CMapObjectRef() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 0; }
  ULONG Release() override { return 0; }
  HRESULT Message(LONG, intptr_t) override { return E_FAIL; }

  // Only while no handle is held: the annotation service's CreateObject with this reference as owner,
  // then the handle's command interface.
  void Create();
  void RemoveFromMap();
  void Show();
  void Hide();
  void SetStyle(LONG value);
  LONG GetObjectCount();
  // The host's ClearObject when the annotation object holds anything; the created ids are emptied
  // in every case.
  void ClearObjects(bool redraw);
  bool ObjectExists(LONG id1, LONG id2);
  // The annotation service's DeleteItem({handle, 0, id}): the object {0, id}.
  void DeleteObject(LONG id);
  // A new MapTag at packed (x, y) (y first) with the given label lines (null: none). Without a command
  // interface or when the host refuses the object: an empty record.
  MapTagRecord AddTagObject(LONG y, LONG x, const char* line1, const char* line2);
  // New texts for the two label lines of an object made by AddTagObject.
  void SetTagLabels(uint32_t id1, uint32_t id2, const char* line1, const char* line2);

  IUnknown* handle() const { return handle_.get(); }
  IQuorvelFramework_MapLayerOwner* command() const { return command_.get(); }
  const std::vector<std::pair<uint32_t, uint32_t>>& created_ids() const { return created_; }

 private:
  HRESULT SetAttribute(uint32_t id1, uint32_t id2, int32_t attribute, intptr_t value);

  plat::ComPtr<IUnknown> handle_;
  plat::ComPtr<IQuorvelFramework_MapLayerOwner> command_;
  std::vector<std::pair<uint32_t, uint32_t>> created_;
};

}  // namespace toolkit
