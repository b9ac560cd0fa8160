// The GPS component's two host map layers, both of the GPS layer kind and given the layer style
// 0x14000001 right after creation:
//   the trail layer: the trail, the position mark and the second mark (a CGpsMapObjectRef);
//   the averaging layer: the points of loaded logs and the averaged points, with pick mode and the
//     selection, which belong to the component.
// Each is a toolkit CMapLayerClient whose reference follows the layer's attach (event 1) and detach
// (event 2, or Remove).
//
// The host reports through the layer sink (event 3): a click on an object of the layer with the
// object's index on the layer (resolved with 10050), the start of its pick tool with -1 and its end with
// -2. In pick mode a click toggles the point's selection. OnPickStarted and OnPickEnded are raised only
// when the mode changes; leaving pick mode keeps the selection; every change of the selection raises
// OnSelectionChanged.
//
// UI thread only.
#pragma once

#include <gps/component/map_object_ref.h>
#include <gps/component/point_layer.h>

#include <toolkit/map/map_layer_client.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gps::component {

// The layer kind of the GPS component's layers.
inline constexpr GUID kGpsLayerKind = {0x3C5E8A41, 0x9D27, 0x4F60, {0xB8, 0x14, 0x6A, 0xE2, 0x05, 0x7D, 0x93, 0xC1}};
inline constexpr uint32_t kGpsLayerStyle = 0x14000001u;
// The host's layer notifications (event 3) for the pick tool.
inline constexpr LONG kPickToolStarted = -1;
inline constexpr LONG kPickToolEnded = -2;
inline constexpr char kAverageLabel[] = "GPS Average";

class CGpsLayer : public toolkit::CMapLayerClient, public toolkit::MapLayerOwnerCallbacks {
 public:
  CGpsLayer() { SetOwner(this); }
  // A layer of the GPS kind (a held one is taken down first) with its style.
  void Create();
  // The layer taken down (hidden, detached, let go) and the reference detached.
  void Remove();
  bool IsAttached() const { return ref_.HasLayer(); }
  CGpsMapObjectRef& Ref() { return ref_; }

  void OnAttach() override { ref_.Attach(layer()); }
  void OnDetach() override { ref_.Detach(); }
  void OnLayerAttached(IUnknown*) override {}
  void OnLayerDetached(IUnknown*) override {}
  void OnLayerNotified(LONG) override {}

 protected:
  CGpsMapObjectRef ref_;
};

class CGpsAveragingLayer : public CGpsLayer, public IGpsPointLayer {
 public:
  void SetEvents(IGpsPointLayerEvents* events) { events_ = events; }

  // ---- IGpsPointLayer ----
  void PickModeOff() override { SetPickMode(false); }
  int32_t SelectedCount() override { return static_cast<int32_t>(selected_.size()); }
  // Filled from attributes 67 (position, elevation), 66 (label) and 21 (type); valid until the next call.
  const MapPointRecord* SelectedPoint(int32_t index) override;
  int32_t ObjectCount() override { return ref_.GetPointCount(); }
  int32_t AveragedCount() override { return ref_.GetAveragedPointCount(); }

  // Pick mode ended here, not by the host's report, also ends the host's pick tool on the layer.
  void SetPickMode(bool on);
  bool PickMode() const { return pick_; }
  // Asks the host to start its pick tool on the layer; pick mode follows when the host reports the start.
  // False without a layer or when the host refuses.
  bool StartPickTool();
  const std::vector<GpsObjectId>& Selection() const { return selected_; }
  void OnLayerNotified(LONG value) override;

  // ---- The averaging commands; each edit is one undoable action ----
  // At least two selected points: their mean (longitudes relative to the first) as a new averaged point
  // "GPS Average". False when nothing was added.
  bool AverageSelected();
  // The mean of the selected points (false below two): degrees and the elevation as stored.
  bool SelectedMean(double* latitude, double* longitude, double* elevation);
  // Exactly one selected point: its label.
  bool RenameSelected(const char* label);
  // Every selected point deleted; the selection empties.
  void DeleteSelected();
  // Every point cleared (not undoable): pick mode off while attached, the selection emptied.
  void ClearAll();
  void Undo();
  void Redo();
  // Can-undo and can-redo asked of the host; the events raised for the answers that changed.
  void RefreshUndoState();
  // Every averaged point copied to `draw` as a class-16 object with attributes 49, 47 and 48. The number
  // copied.
  int32_t CopyAveragedPoints(IQuorvelFramework_MapObjects* draw);

 private:
  // `reported`: the host reported the change of its tool.
  void SetPickMode(bool on, bool reported);
  void SetSelection(std::vector<GpsObjectId> selection);
  void DropVanished();

  IGpsPointLayerEvents* events_ = nullptr;
  bool pick_ = false;
  std::vector<GpsObjectId> selected_;
  MapPointRecord record_;
  bool can_undo_ = false;
  bool can_redo_ = false;
};

}  // namespace gps::component
