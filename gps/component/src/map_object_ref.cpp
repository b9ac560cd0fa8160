/*
 * Keeps GPS points and two marks as objects on one map layer. Attach binds the layer; objects are
 * then created, changed and queried by blocks passed through Send, while display, undo and
 * notifications go to the shared annotation service. A new object is created, given its attributes
 * and then displayed, in that order. points_ holds the ids of added points, oldest first, so that
 * the trail can be trimmed; the marks have their own ids. Without an attached layer the object
 * calls send nothing and the getters return empty values.
 */
#include <gps/component/map_object_ref.h>

#include <toolkit/map/map_object_ref.h>

#include <plat/com/bstr.h>

#include <cstring>

namespace gps::component {

namespace {

IQuorvelFramework_AnnotationList2* DisplayService() { return toolkit::MapAnnotationService(); }

// Shared by the undo and redo tips, which differ in the getter passed in. The text is cut to size
// - 1 characters and terminated: a buffer of 10 holds at most 9. Without a service or a tip the
// buffer holds an empty string.
void CopyTip(HRESULT (IQuorvelFramework_AnnotationList2::*get)(BSTR*), char* buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  IQuorvelFramework_AnnotationList2* service = DisplayService();
  if (!service) return;
  BSTR tip = nullptr;
  if (SUCCEEDED((service->*get)(&tip)) && tip) {
    const std::string text = plat::bstr_to_cp1252(tip);
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  // Reached with a null tip too, which SysFreeString accepts.
  SysFreeString(tip);
}

}  // namespace

bool HostCanUndo() {
  IQuorvelFramework_AnnotationList2* service = DisplayService();
  // S_OK alone means yes. SUCCEEDED would also accept S_FALSE.
  return service && service->UndoState() == S_OK;
}

bool HostCanRedo() {
  IQuorvelFramework_AnnotationList2* service = DisplayService();
  return service && service->RedoState() == S_OK;
}

void BeginUndoableAction() {
  if (IQuorvelFramework_AnnotationList2* service = DisplayService()) service->BeginStep();
}

void EndUndoableAction() {
  if (IQuorvelFramework_AnnotationList2* service = DisplayService()) service->EndStep();
}

void SendLayerStyle(IQuorvelFramework_MapObjects* objects, uint32_t style) {
  // Here the style value itself travels in the parameter, not the address of a block.
  if (objects) objects->Message(MAPOBJ_SET_STYLE, static_cast<intptr_t>(style));
}

void CGpsMapObjectRef::Attach(IUnknown* layer) {
  // Detaching first means that a null or failing layer leaves nothing of the former one behind.
  Detach();
  if (!layer) return;
  // COM gives the same IUnknown pointer for an object whichever interface is asked, so this
  // pointer can serve as the layer's identity. Holding the reference keeps the address from being
  // reused while layer_id_ is in use.
  if (FAILED(layer->QueryInterface(IID_IUnknown, layer_.put_void())) || !layer_) {
    layer_.reset();
    return;
  }
  layer_id_ = reinterpret_cast<uintptr_t>(layer_.get());
  if (FAILED(layer->QueryInterface(IID_IQuorvelFramework_MapObjects, objects_.put_void()))) objects_.reset();
}

void CGpsMapObjectRef::Detach() {
  objects_.reset();
  layer_.reset();
  layer_id_ = 0;
}

HRESULT CGpsMapObjectRef::Send(LONG code, void* block) {
  return objects_ ? objects_->Message(code, reinterpret_cast<intptr_t>(block)) : E_UNEXPECTED;
}

void CGpsMapObjectRef::SetAttribute(GpsObjectId id, int32_t attribute, intptr_t value) {
  // The value is a number or an address, depending on the attribute; the setters here pass
  // addresses of blocks or word arrays.
  QvAttributeBlock block{id.id1, id.id2, attribute, value};
  Send(MAPOBJ_SET_ATTRIBUTE, &block);
}

HRESULT CGpsMapObjectRef::GetAttribute(GpsObjectId id, int32_t attribute, void* out) {
  QvAttributeBlock block{id.id1, id.id2, attribute, reinterpret_cast<intptr_t>(out)};
  return Send(MAPOBJ_GET_ATTRIBUTE, &block);
}

bool CGpsMapObjectRef::Exists(GpsObjectId id) {
  if (!objects_) return false;
  // The flag starts at 0, so a send that fails reads as an object that does not exist.
  QvTestBlock block{id.id1, id.id2, 0};
  Send(MAPOBJ_TEST, &block);
  return block.flag != 0;
}

GpsObjectId CGpsMapObjectRef::Create(int32_t objectClass) {
  QvCreateBlock block{objectClass, 0, 0, 0};
  // An empty id reports the failure; ShowMark and AddPoint give up on it.
  if (FAILED(Send(MAPOBJ_CREATE, &block))) return {};
  return {block.id1, block.id2};
}

void CGpsMapObjectRef::Display(int which, GpsObjectId id) {
  IQuorvelFramework_AnnotationList2* service = DisplayService();
  if (!service) return;
  QvDisplayBlock block{2, layer_id_, layer_id_, id.id1, id.id2};
  // 9 shows the object, 10 hides it and 11 redraws it; another number does nothing.
  if (which == 9) service->ShowObject(1, &block, -1);
  if (which == 10) service->HideObject(1, &block, -1);
  if (which == 11) service->RedrawObject(1, &block, -1);
}

// ---- Marks ----

void CGpsMapObjectRef::ShowMark(GpsObjectId* mark, int32_t objectClass, int32_t attribute, const uint32_t* words) {
  // A mark that still exists is left alone, so calling this twice makes one mark. The layer is
  // asked rather than the stored id trusted, so a mark that has gone from the layer is created
  // anew.
  if (!objects_ || Exists(*mark)) return;
  const GpsObjectId id = Create(objectClass);
  if (id.empty()) return;
  *mark = id;
  // Set before the display call, so that the mark has its position when it is first shown.
  SetAttribute(id, attribute, reinterpret_cast<intptr_t>(words));
  Display(9, id);
}

void CGpsMapObjectRef::MoveMark(GpsObjectId* mark, int32_t attribute, const uint32_t* words) {
  if (!objects_ || !Exists(*mark)) return;
  SetAttribute(*mark, attribute, reinterpret_cast<intptr_t>(words));
  Display(11, *mark);
}

void CGpsMapObjectRef::RemoveMark(GpsObjectId* mark) {
  if (!objects_ || !Exists(*mark)) return;
  if (IQuorvelFramework_AnnotationList2* service = DisplayService()) {
    QvObjectBlock block{layer_id_, mark->id1, mark->id2};
    service->DeleteItem(&block, -1, 0);
  }
  *mark = {};
}

void CGpsMapObjectRef::ShowPositionMark(const uint32_t words[5]) {
  ShowMark(&position_mark_, kPositionMarkClass, MAPATTR_MARK5, words);
}
void CGpsMapObjectRef::MovePositionMark(const uint32_t words[5]) { MoveMark(&position_mark_, MAPATTR_MARK5, words); }
void CGpsMapObjectRef::RemovePositionMark() { RemoveMark(&position_mark_); }
bool CGpsMapObjectRef::HasPositionMark() { return Exists(position_mark_); }
void CGpsMapObjectRef::ShowSecondMark(const uint32_t words[3]) {
  ShowMark(&second_mark_, kSecondMarkClass, MAPATTR_MARK3, words);
}
void CGpsMapObjectRef::MoveSecondMark(const uint32_t words[3]) { MoveMark(&second_mark_, MAPATTR_MARK3, words); }
void CGpsMapObjectRef::RemoveSecondMark() { RemoveMark(&second_mark_); }
bool CGpsMapObjectRef::HasSecondMark() { return Exists(second_mark_); }

// ---- Points ----

void CGpsMapObjectRef::RemoveEntry(std::list<GpsObjectId>::iterator it) {
  const GpsObjectId id = *it;
  // Hidden while the object still exists, since the display call names it by its id.
  Display(10, id);
  QvObjectIdBlock block{id.id1, id.id2, 0};
  Send(MAPOBJ_DELETE, &block);
  // This ends the iterator, so a caller must not step on from it; DeletePoint returns at once.
  points_.erase(it);
}

GpsObjectId CGpsMapObjectRef::AddPoint(const QvPointValue& position, const char* label1, const char* label2,
                                       uint32_t typeA, uint32_t typeB, bool notify) {
  if (!objects_) return {};
  const GpsObjectId id = Create(kPointClass);
  if (id.empty()) return {};
  // Recorded at the back, which keeps the front entry the oldest for the trim below.
  points_.push_back(id);
  QvPointValue point = position;
  SetAttribute(id, MAPATTR_POINT, reinterpret_cast<intptr_t>(&point));
  // The block takes the two codes in the opposite order to the parameters.
  QvTypeCodesValue types{typeB, typeA};
  SetAttribute(id, MAPATTR_TYPE_CODES, reinterpret_cast<intptr_t>(&types));
  const char* labels[2] = {label1, label2};
  for (int32_t i = 0; i < 2; ++i) {
    // The slot number comes from the position in the array, so a trail point's single text stays
    // in slot 1 although slot 0 is left unset.
    if (!labels[i] || !*labels[i]) continue;
    QvLabelValue label{i, labels[i]};
    SetAttribute(id, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&label));
  }
  Display(9, id);
  if (notify) {
    if (IQuorvelFramework_AnnotationList2* service = DisplayService()) {
      QvObjectBlock block{layer_id_, id.id1, id.id2};
      service->Notify(12, reinterpret_cast<intptr_t>(&block));
    }
  }
  // The trail is trimmed with or without the display service; only the display call needs it.
  if (max_points_ >= 2 && points_.size() > static_cast<size_t>(max_points_)) RemoveEntry(points_.begin());
  // The new id survives the trim: a limit of 2 or more means that at least three entries stood in
  // the list, and the front one went. With a limit of 500 the 501st point removes the first.
  return id;
}

GpsObjectId CGpsMapObjectRef::AddTrailPoint(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t typeA,
                                            uint32_t typeB, const char* label) {
  // Callers pass y before x, and the block wants x first.
  QvPointValue position{b, a, 0.0};
  // c and d are the low and high halves of a double, copied bit for bit rather than converted.
  const uint64_t bits = static_cast<uint64_t>(c) | (static_cast<uint64_t>(d) << 32);
  static_assert(sizeof position.value == sizeof bits);
  std::memcpy(&position.value, &bits, sizeof bits);
  return AddPoint(position, nullptr, label, typeA, typeB, false);
}

GpsObjectId CGpsMapObjectRef::AddAveragedPoint(const QvPointValue& position, const char* label1, const char* label2) {
  // Averaged points are announced to the host with code 12; trail points are not.
  return AddPoint(position, label1, label2, kAveragedTypeA, kAveragedTypeB, true);
}

void CGpsMapObjectRef::ClearPoints(int32_t redraw) {
  if (!objects_) return;
  int32_t count = 0;
  Send(MAPOBJ_CLEAR, &count);
  if (count != 0) {
    if (IQuorvelFramework_AnnotationList2* service = DisplayService()) {
      // Only the low byte of redraw counts: 1 asks for a redraw, 0x100 does not.
      service->ClearObject(layer_id_, -1, (redraw & 0xFF) != 0 ? -1 : 0, 0);
      service->Notify(13, static_cast<intptr_t>(layer_id_));
    }
  }
  // The marks lie on the same layer, so their ids are dropped with those of the points.
  points_.clear();
  position_mark_ = {};
  second_mark_ = {};
}

void CGpsMapObjectRef::SetMaxPoints(int32_t n) {
  // A value below 2 keeps the former limit. Nothing is trimmed here, and AddPoint removes one
  // entry per added point, so a trail already above a lowered limit keeps its length.
  if (n > 1) max_points_ = n;
}

int32_t CGpsMapObjectRef::GetPointCount() {
  int32_t count = 0;
  if (objects_) Send(MAPOBJ_CLEAR, &count);
  return count;
}

int32_t CGpsMapObjectRef::GetAveragedPointCount() {
  QvCountTypesBlock block{0, kAveragedTypeA, kAveragedTypeB};
  if (!objects_ || FAILED(Send(MAPOBJ_COUNT_TYPES, &block))) return 0;
  return block.count;
}

GpsObjectId CGpsMapObjectRef::GetPointAt(int32_t index) {
  QvIndexBlock block{index, 0, 0};
  if (!objects_ || FAILED(Send(MAPOBJ_GET_BY_INDEX, &block))) return {};
  return {block.id1, block.id2};
}

uint32_t CGpsMapObjectRef::GetPointType(GpsObjectId point) {
  // 0 also stands for a failed read.
  uint32_t type = 0;
  if (!objects_ || FAILED(GetAttribute(point, MAPATTR_TYPE, &type))) return 0;
  return type;
}

bool CGpsMapObjectRef::IsAveragedPoint(GpsObjectId point) {
  const uint32_t type = GetPointType(point);
  return type == kAveragedTypeA || type == kAveragedTypeB;
}

std::string CGpsMapObjectRef::GetPointLabel(GpsObjectId point) {
  BSTR label = nullptr;
  if (!objects_ || FAILED(GetAttribute(point, MAPATTR_LABEL_TEXT, &label)) || !label) return {};
  std::string text = plat::bstr_to_cp1252(label);
  // The label text handed out by the layer is owned here and freed once copied.
  SysFreeString(label);
  return text;
}

bool CGpsMapObjectRef::GetPointPosition(GpsObjectId point, QvPointValue* position) {
  QvPointValue value{};
  const bool ok = objects_ && SUCCEEDED(GetAttribute(point, MAPATTR_POINT_READ, &value));
  // On failure the caller gets a zeroed position, not its old contents. A null pointer is allowed
  // when only the result matters.
  if (position) *position = ok ? value : QvPointValue{};
  return ok;
}

uint32_t CGpsMapObjectRef::GetPointValue(GpsObjectId point) {
  uint32_t value = 0;
  if (!objects_ || FAILED(GetAttribute(point, MAPATTR_VALUE, &value))) return 0;
  return value;
}

void CGpsMapObjectRef::SetPointLabel(GpsObjectId point, const char* text) {
  if (!objects_ || !text) return;
  // Slot 0 is the one that AddPoint fills from label1. The redraw afterwards brings the new text
  // onto the map.
  QvLabelValue label{0, text};
  SetAttribute(point, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&label));
  Display(11, point);
}

void CGpsMapObjectRef::DeletePoint(GpsObjectId point) {
  if (!objects_) return;
  for (auto it = points_.begin(); it != points_.end(); ++it) {
    if (*it == point) {
      // A point from the list must leave points_ as well, or a later trim would try to delete it a
      // second time.
      RemoveEntry(it);
      return;
    }
  }
  // An id that is not in points_ is hidden and deleted directly.
  Display(10, point);
  QvObjectIdBlock block{point.id1, point.id2, 0};
  Send(MAPOBJ_DELETE, &block);
}

// ---- Undo, redo, tips, notifications ----

void CGpsMapObjectRef::Undo() {
  if (IQuorvelFramework_AnnotationList2* service = DisplayService(); service && objects_) service->Undo();
}

void CGpsMapObjectRef::Redo() {
  if (IQuorvelFramework_AnnotationList2* service = DisplayService(); service && objects_) service->Redo();
}

void CGpsMapObjectRef::GetUndoTip(char* buffer, int32_t size) {
  CopyTip(&IQuorvelFramework_AnnotationList2::GetUndoTip, buffer, size);
}

void CGpsMapObjectRef::GetRedoTip(char* buffer, int32_t size) {
  CopyTip(&IQuorvelFramework_AnnotationList2::GetRedoTip, buffer, size);
}

void CGpsMapObjectRef::NotifyHost9(intptr_t value) {
  if (IQuorvelFramework_AnnotationList2* service = DisplayService(); service && objects_) service->Notify(9, value);
}

void CGpsMapObjectRef::NotifyHost10(intptr_t value) {
  if (IQuorvelFramework_AnnotationList2* service = DisplayService(); service && objects_) service->Notify(10, value);
}

}  // namespace gps::component
