/*
 * Wraps one annotation object of the host's map: the annotation service creates it, and messages
 * that carry a parameter or the address of a small block change or query it. Create fills both the
 * handle and the command interface queried from it. Methods that message the object need the
 * command interface, while removing or deleting goes through the service with the handle. The ids
 * that AddTagObject makes gather in created_ until ClearObjects or an assignment empties the list.
 */
#include <toolkit/map/map_object_ref.h>

#include <toolkit/host_binding.h>
#include <toolkit/map/map_tag.h>

namespace toolkit {

IQuorvelFramework_AnnotationList2* MapAnnotationService() {
  // The binding's walk stored the pointer that QueryInterface gave for the service's IID.
  return static_cast<IQuorvelFramework_AnnotationList2*>(static_cast<void*>(GlobalAnnotationList2()));
}

// The copy shares the object in the map but starts with an empty created_ list, so the ids stay
// recorded in the original alone.
CMapObjectRef::CMapObjectRef(const CMapObjectRef& other) : handle_(other.handle_), command_(other.command_) {}

CMapObjectRef& CMapObjectRef::operator=(const CMapObjectRef& other) {
  // Without this test, assigning an object to itself would lose its created_ list.
  if (this != &other) {
    handle_ = other.handle_;
    command_ = other.command_;
    created_.clear();
  }
  return *this;
}

HRESULT CMapObjectRef::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IQuorvelFramework_MapLayerOwner)) {
    *out = static_cast<IQuorvelFramework_MapLayerOwner*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

void CMapObjectRef::Create() {
  IQuorvelFramework_AnnotationList2* service = MapAnnotationService();
  // With a handle already held the call does nothing, so the object in the map is not replaced.
  if (handle_ || !service) return;
  IUnknown* handle = nullptr;
  // A failed call may still have filled the handle, so that reference is given back before Attach
  // takes over whatever is left.
  if (FAILED(service->CreateObject(&handle, static_cast<IQuorvelFramework_MapLayerOwner*>(this))) && handle) {
    handle->Release();
    handle = nullptr;
  }
  handle_.Attach(handle);
  if (handle_ && FAILED(handle_->QueryInterface(IID_IQuorvelFramework_MapLayerOwner, command_.put_void())))
    command_.reset();
}

void CMapObjectRef::RemoveFromMap() {
  if (IQuorvelFramework_AnnotationList2* service = MapAnnotationService(); service && handle_)
    service->RemoveObject(handle_.get());
}

void CMapObjectRef::Show() {
  // The flag travels by address, so it has to be a variable that lives until Message returns.
  int32_t show = 1;
  if (command_) command_->Message(MAPOBJ_SHOW, reinterpret_cast<intptr_t>(&show));
}

void CMapObjectRef::Hide() {
  int32_t show = 0;
  if (command_) command_->Message(MAPOBJ_SHOW, reinterpret_cast<intptr_t>(&show));
}

void CMapObjectRef::SetStyle(LONG value) {
  if (command_) command_->Message(MAPOBJ_SET_STYLE, value);
}

LONG CMapObjectRef::GetObjectCount() {
  // Stays 0 when there is no command interface or the host writes nothing.
  int32_t count = 0;
  if (command_) command_->Message(MAPOBJ_GET_COUNT, reinterpret_cast<intptr_t>(&count));
  return count;
}

void CMapObjectRef::ClearObjects(bool redraw) {
  IQuorvelFramework_AnnotationList2* service = MapAnnotationService();
  // The count is asked first, so an object without items costs no service call. The redraw choice
  // is passed as -1 for yes and 0 for no.
  if (service && command_ && GetObjectCount() != 0)
    service->ClearObject(reinterpret_cast<uintptr_t>(handle_.get()), -1, redraw ? -1 : 0, 0);
  created_.clear();
}

bool CMapObjectRef::ObjectExists(LONG id1, LONG id2) {
  if (!command_) return false;
  // The answer comes back in the block's flag, which starts at 0, so a message that writes nothing
  // reads as "does not exist".
  QvTestBlock block{static_cast<uint32_t>(id1), static_cast<uint32_t>(id2), 0};
  command_->Message(MAPOBJ_TEST, reinterpret_cast<intptr_t>(&block));
  return block.flag != 0;
}

void CMapObjectRef::DeleteObject(LONG id) {
  IQuorvelFramework_AnnotationList2* service = MapAnnotationService();
  if (!service) return;
  QvObjectBlock block{reinterpret_cast<uintptr_t>(handle_.get()), 0, static_cast<uint32_t>(id)};
  service->DeleteItem(&block, -1, 0);
}

HRESULT CMapObjectRef::SetAttribute(uint32_t id1, uint32_t id2, int32_t attribute, intptr_t value) {
  // The block lasts only for this call. The caller must have tested command_, as AddTagObject and
  // SetTagLabels do.
  QvAttributeBlock block{id1, id2, attribute, value};
  return command_->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&block));
}

MapTagRecord CMapObjectRef::AddTagObject(LONG y, LONG x, const char* line1, const char* line2) {
  MapTagRecord record;
  if (!command_) return record;
  QvCreateTagBlock create{kMapTagObjectClass, 0, 0, 0, 0};
  if (FAILED(command_->Message(MAPOBJ_CREATE, reinterpret_cast<intptr_t>(&create)))) return record;
  created_.emplace_back(create.id1, create.id2);
  record.id1 = create.id1;
  record.id2 = create.id2;
  // The record gets the handle and command interface but no created_ list, which is enough for it
  // to change its labels later.
  record.layer = *this;
  // The parameters come as y, x, while the block takes x before y.
  QvPositionValue position{0, static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  SetAttribute(create.id1, create.id2, MAPATTR_POSITION, reinterpret_cast<intptr_t>(&position));
  SetAttribute(create.id1, create.id2, MAPATTR_FEATURE, static_cast<intptr_t>(kMapTagFeatureCode));
  if (line1) {
    QvLabelValue label{0, line1};
    SetAttribute(create.id1, create.id2, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&label));
  }
  if (line2) {
    QvLabelValue label{1, line2};
    SetAttribute(create.id1, create.id2, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&label));
  }
  SetAttribute(create.id1, create.id2, MAPATTR_HIDDEN, 0);
  SetAttribute(create.id1, create.id2, MAPATTR_STYLE73, 4);
  SetAttribute(create.id1, create.id2, MAPATTR_STYLE76, 2);
  if (IQuorvelFramework_AnnotationList2* service = MapAnnotationService()) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(handle_.get());
    QvDisplayBlock display{2, h, h, create.id1, create.id2};
    service->ShowObject(1, &display, -1);
  }
  return record;
}

void CMapObjectRef::SetTagLabels(uint32_t id1, uint32_t id2, const char* line1, const char* line2) {
  if (!command_) return;
  // A null line is sent as an empty text and so replaces the old label, whereas AddTagObject sends
  // nothing for a null line.
  QvLabelValue first{0, line1 ? line1 : ""};
  SetAttribute(id1, id2, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&first));
  QvLabelValue second{1, line2 ? line2 : ""};
  SetAttribute(id1, id2, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&second));
}

}  // namespace toolkit
