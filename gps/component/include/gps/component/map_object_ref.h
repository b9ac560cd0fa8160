// CGpsMapObjectRef: the GPS component's reference to one host map layer of its own kind and the
// objects it keeps there: the position mark (class 15, attribute 50), the second mark (class 1,
// attribute 51) and a list of points (class 16) with an optional maximum length (the trail).
//
// The reference takes the layer's IUnknown as the layer identifier (pointer-wide in the display and
// object blocks) and the layer's IQuorvelFramework_MapObjects; Attach takes both when the layer attaches,
// Detach drops them. Without the object interface every operation does nothing and every read answers
// zero. Display-service calls go to the deliverable's annotation service (toolkit::MapAnnotationService)
// and are skipped while it is not bound.
//
// The display service's four slots without a published meaning are, in this host, can-undo (36),
// can-redo (42) and the bracket around one undoable action (37 opens, 43 closes); they are called only
// through the named wrappers below.
//
// UI thread only.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <cstdint>
#include <list>
#include <string>

namespace gps::component {

// Symbol codes of the marks and the type codes of averaged points.
inline constexpr uint32_t kAveragedTypeA = 0x08820817u;
inline constexpr uint32_t kAveragedTypeB = 0x08820818u;
inline constexpr int32_t kPositionMarkClass = 15;
inline constexpr int32_t kSecondMarkClass = 1;
inline constexpr int32_t kPointClass = 16;

// One object identifier on a layer.
struct GpsObjectId {
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  bool empty() const { return id1 == 0 && id2 == 0; }
  friend bool operator==(const GpsObjectId&, const GpsObjectId&) = default;
};

// The display service's undo bracket and questions (slots 37/43, 36, 42), skipped without the service.
bool HostCanUndo();
bool HostCanRedo();
void BeginUndoableAction();
void EndUndoableAction();
// MAPOBJ_SET_STYLE: the style value travels pointer-wide in place of a block pointer.
void SendLayerStyle(IQuorvelFramework_MapObjects* objects, uint32_t style);

class CGpsMapObjectRef {
 public:
  CGpsMapObjectRef() = default;
  CGpsMapObjectRef(const CGpsMapObjectRef&) = delete;
  CGpsMapObjectRef& operator=(const CGpsMapObjectRef&) = delete;

  // The layer attached (null: as Detach); the point list and the mark identifiers stay.
  void Attach(IUnknown* layer);
  void Detach();
  bool HasLayer() const { return static_cast<bool>(objects_); }
  uintptr_t LayerId() const { return layer_id_; }
  IQuorvelFramework_MapObjects* Objects() const { return objects_.get(); }

  // ---- Marks: the position mark takes five value words, the second mark three ----
  void ShowPositionMark(const uint32_t words[5]);
  void MovePositionMark(const uint32_t words[5]);
  void RemovePositionMark();
  bool HasPositionMark();
  void ShowSecondMark(const uint32_t words[3]);
  void MoveSecondMark(const uint32_t words[3]);
  void RemoveSecondMark();
  bool HasSecondMark();
  GpsObjectId PositionMarkId() const { return position_mark_; }
  GpsObjectId SecondMarkId() const { return second_mark_; }

  // ---- Points ----
  // A class-16 object: attribute 49 the position, 47 (typeB, typeA), 48 the labels given (non-empty),
  // shown; notification 12 when `notify`. Then, with a maximum of 2 or more and more entries than it,
  // the oldest entry is removed (the display-service call only while the service is bound). An empty
  // identifier when the host refuses the object.
  GpsObjectId AddPoint(const QvPointValue& position, const char* label1, const char* label2, uint32_t typeA,
                       uint32_t typeB, bool notify);
  // AddPoint with the words in the order b, a, c, d (callers pass packed y, packed x and the elevation's
  // low and high words), the label as the second label and no notification.
  GpsObjectId AddTrailPoint(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t typeA, uint32_t typeB,
                            const char* label);
  GpsObjectId AddAveragedPoint(const QvPointValue& position, const char* label1, const char* label2);
  // 10045; when the layer holds anything: slot 61 (redraw -1 when the low byte of `redraw` is set, else
  // 0) and notification 13. The list and the mark identifiers are emptied in every case.
  void ClearPoints(int32_t redraw);
  // Values of 1 or less leave the maximum (initially -1: no limit).
  void SetMaxPoints(int32_t n);
  int32_t MaxPoints() const { return max_points_; }
  const std::list<GpsObjectId>& Points() const { return points_; }

  int32_t GetPointCount();
  int32_t GetAveragedPointCount();
  GpsObjectId GetPointAt(int32_t index);
  bool IsAveragedPoint(GpsObjectId point);
  uint32_t GetPointType(GpsObjectId point);
  std::string GetPointLabel(GpsObjectId point);
  bool GetPointPosition(GpsObjectId point, QvPointValue* position);
  uint32_t GetPointValue(GpsObjectId point);
  // 10051: the object exists on the layer.
  bool HasObject(GpsObjectId id) { return Exists(id); }
  // Attribute 48 (label 0) and the point redrawn (slot 11).
  void SetPointLabel(GpsObjectId point, const char* text);
  // Slot 10, 10023 and the list entry unlinked (as the trimming of AddPoint does).
  void DeletePoint(GpsObjectId point);

  // ---- Undo, redo, tips, notifications ----
  void Undo();
  void Redo();
  // The tip as 8-bit text: at most size - 1 bytes and a terminator; a null buffer or size 0 does nothing.
  void GetUndoTip(char* buffer, int32_t size);
  void GetRedoTip(char* buffer, int32_t size);
  void NotifyHost9(intptr_t value);
  void NotifyHost10(intptr_t value);

 private:
  HRESULT Send(LONG code, void* block);
  void SetAttribute(GpsObjectId id, int32_t attribute, intptr_t value);
  HRESULT GetAttribute(GpsObjectId id, int32_t attribute, void* out);
  bool Exists(GpsObjectId id);
  GpsObjectId Create(int32_t objectClass);
  void Display(int which, GpsObjectId id);  // 9 show, 10 hide, 11 redraw
  void ShowMark(GpsObjectId* mark, int32_t objectClass, int32_t attribute, const uint32_t* words);
  void MoveMark(GpsObjectId* mark, int32_t attribute, const uint32_t* words);
  void RemoveMark(GpsObjectId* mark);
  void RemoveEntry(std::list<GpsObjectId>::iterator it);

  plat::ComPtr<IUnknown> layer_;
  uintptr_t layer_id_ = 0;
  plat::ComPtr<IQuorvelFramework_MapObjects> objects_;
  int32_t max_points_ = -1;
  std::list<GpsObjectId> points_;
  GpsObjectId position_mark_;
  GpsObjectId second_mark_;
};

}  // namespace gps::component
