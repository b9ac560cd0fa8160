// The averaging point layer as the GPS object sees it (the layer itself is in gps_layers.h): its pick
// mode, its selection and its counts, and the record of one map point.
//
// The flag pair for GPS_Control2_Message codes 4-9, whose pointer argument carries 0 or 1 in its value:
// Control2FlagData makes the value (null, or the address value 1), Control2Flag reads it without ever
// dereferencing it.
#pragma once

#include <plat/base/wintypes.h>

#include <cstdint>
#include <string>

namespace gps::component {

// One point of the map trail or the averaging layer.
struct MapPointRecord {
  int32_t reserved0 = 0;
  int32_t reserved1 = 0;
  int32_t kind = 2;
  int32_t packedX = 0;
  int32_t packedY = 0;
  double elevation = 0.0;
  double unused[8] = {};
  int32_t typeCodeA = 0;
  int32_t typeCodeB = 0;
  int32_t flags[5] = {0, 0, 1, 0, 0};
  // The comment and the label (the log display puts the point's date and time into the label).
  std::string comment;
  std::string label;
  uint32_t style = 0x02002000u;
  int32_t tail[2] = {0, 0};
};

// What the point layer calls on the object (on the user-interface thread).
class IGpsPointLayerEvents {
 public:
  virtual ~IGpsPointLayerEvents() = default;
  virtual void OnPickStarted() {}
  virtual void OnPickEnded() {}
  virtual void OnSelectionChanged() {}
  virtual void OnUndoStateChanged(bool /*flag*/) {}
  virtual void OnRedoStateChanged(bool /*flag*/) {}
};

class IGpsPointLayer {
 public:
  virtual ~IGpsPointLayer() = default;
  // Switches pick mode off; when it is already off nothing happens and no event is raised.
  virtual void PickModeOff() = 0;
  virtual int32_t SelectedCount() = 0;
  // The record of the index-th selected point; null outside 0..SelectedCount()-1.
  virtual const MapPointRecord* SelectedPoint(int32_t index) = 0;
  virtual int32_t ObjectCount() = 0;    // the layer's map objects (host map message 10045)
  virtual int32_t AveragedCount() = 0;  // its averaged points (host map message 10053)
};

inline LONG* Control2FlagData(bool on) { return on ? reinterpret_cast<LONG*>(uintptr_t{1}) : nullptr; }
inline bool Control2Flag(const LONG* data) { return data != nullptr; }

}  // namespace gps::component
