/*
 * Puts GPS points on the host's map: one part creates and styles a map layer, the other keeps a
 * selection of its points and turns commands into edits of that layer. Host notifications enter
 * through OnLayerNotified, which switches pick mode or toggles a picked point in the selection;
 * averaging, renaming and deleting then work on that selection. Those three edits are bracketed as
 * undoable actions, after which RefreshUndoState compares the host's undo state with the cached
 * flags. Listeners are optional and hear only of changes.
 */
#include <gps/component/gps_layers.h>

#include <algorithm>
#include <cmath>

namespace gps::component {

namespace {

constexpr double kUnitsPerDegree = 8388608.0;  // packed map coordinates: 2^23 units a degree

// Longitude counts up from -256 degrees and latitude counts down from +256, so y grows southward.
// Longitude -90 is 166 * 2^23 = 1392508928, and latitude 45 is 211 * 2^23 = 1769996288.
double UnpackLongitude(uint32_t x) { return x / kUnitsPerDegree - 256.0; }
double UnpackLatitude(uint32_t y) { return 256.0 - y / kUnitsPerDegree; }
// Rounding to the nearest unit lets an unpacked value pack back to the same integer. The
// 512-degree span fills all 32 bits, so degrees outside -256 to 256 do not fit.
uint32_t PackLongitude(double lon) { return static_cast<uint32_t>(std::llround((lon + 256.0) * kUnitsPerDegree)); }
uint32_t PackLatitude(double lat) { return static_cast<uint32_t>(std::llround((256.0 - lat) * kUnitsPerDegree)); }

}  // namespace

void CGpsLayer::Create() {
  CreateLayer(kGpsLayerKind);
  if (!layer()) return;
  plat::ComPtr<IQuorvelFramework_MapObjects> objects;
  // The style goes through the layer's object interface; a layer that does not offer it stays in
  // place unstyled.
  if (SUCCEEDED(layer()->QueryInterface(IID_IQuorvelFramework_MapObjects, objects.put_void())))
    SendLayerStyle(objects.get(), kGpsLayerStyle);
}

void CGpsLayer::Remove() {
  if (layer()) DestroyLayer();
  ref_.Detach();
}

// ---- Pick mode and selection ----

void CGpsAveragingLayer::SetPickMode(bool on) { SetPickMode(on, false); }

// reported is true when the host itself announced the change, so its tool is not messaged back.
void CGpsAveragingLayer::SetPickMode(bool on, bool reported) {
  if (pick_ == on) return;
  // Set before the host is messaged: a kPickToolEnded notice arriving during that call finds the
  // state already equal and returns, so listeners hear of the end once.
  pick_ = on;
  // Pick mode ended here (Clear All, the tab left, the control deactivated) ends the host's tool too.
  if (!on && !reported) {
    if (IQuorvelFramework_MapObjects* objects = ref_.Objects()) objects->Message(MAPOBJ_PICK_TOOL, 0);
  }
  if (!events_) return;
  if (on)
    events_->OnPickStarted();
  else
    events_->OnPickEnded();
}

// Only asks the host for the tool. pick_ changes later, when kPickToolStarted comes back through
// OnLayerNotified.
bool CGpsAveragingLayer::StartPickTool() {
  IQuorvelFramework_MapObjects* objects = ref_.Objects();
  return objects && SUCCEEDED(objects->Message(MAPOBJ_PICK_TOOL, 1));
}

void CGpsAveragingLayer::SetSelection(std::vector<GpsObjectId> selection) {
  // The comparison includes order: the same points in another order count as a change.
  if (selection == selected_) return;
  selected_ = std::move(selection);
  if (events_) events_->OnSelectionChanged();
}

void CGpsAveragingLayer::OnLayerNotified(LONG value) {
  if (value == kPickToolStarted) {
    SetPickMode(true, true);
    return;
  }
  if (value == kPickToolEnded) {
    SetPickMode(false, true);
    return;
  }
  // Any other value is a point index, and counts only in pick mode. Picking toggles: with A and B
  // selected, picking A leaves B, and picking C then gives B, C.
  if (!pick_ || value < 0) return;
  const GpsObjectId id = ref_.GetPointAt(value);
  if (id.empty()) return;
  // Edited as a copy, so that SetSelection still has the old list to compare with.
  std::vector<GpsObjectId> selection = selected_;
  if (auto it = std::find(selection.begin(), selection.end(), id); it != selection.end())
    selection.erase(it);
  else
    selection.push_back(id);
  SetSelection(std::move(selection));
}

// The result points into record_, which the next call overwrites, so a caller must copy what it
// wants to keep.
const MapPointRecord* CGpsAveragingLayer::SelectedPoint(int32_t index) {
  if (index < 0 || index >= SelectedCount()) return nullptr;
  const GpsObjectId id = selected_[static_cast<size_t>(index)];
  record_ = MapPointRecord{};
  QvPointValue position{};
  ref_.GetPointPosition(id, &position);
  // Longitudes from 0 eastward pack to 2^31 or more and so show as negative here; cast back to
  // uint32_t before unpacking.
  record_.packedX = static_cast<int32_t>(position.x);
  record_.packedY = static_cast<int32_t>(position.y);
  record_.elevation = position.value;
  record_.label = ref_.GetPointLabel(id);
  record_.typeCodeA = static_cast<int32_t>(ref_.GetPointType(id));
  return &record_;
}

// ---- Averaging commands ----

bool CGpsAveragingLayer::SelectedMean(double* latitude, double* longitude, double* elevation) {
  if (selected_.size() < 2) return false;
  double sumLat = 0.0, sumOffset = 0.0, sumElevation = 0.0;
  double firstLon = 0.0;
  size_t n = 0;
  for (const GpsObjectId& id : selected_) {
    QvPointValue p{};
    if (!ref_.GetPointPosition(id, &p)) continue;
    const double lon = UnpackLongitude(p.x);
    if (n == 0) firstLon = lon;
    // Longitudes relative to the first point, within half a turn, so that points on both sides of the
    // 180th meridian average across it.
    double offset = std::remainder(lon - firstLon, 360.0);
    sumOffset += offset;
    sumLat += UnpackLatitude(p.y);
    sumElevation += p.value;
    ++n;
  }
  // Checked again because points whose position could not be read were skipped. On false the
  // outputs are left unwritten.
  if (n < 2) return false;
  // For longitudes 179 and -179 the offsets are 0 and 2, their mean 1 gives 180, and the next step
  // turns that into -180. Results run from -180 up to, but not including, 180.
  double lon = std::remainder(firstLon + sumOffset / static_cast<double>(n), 360.0);
  if (lon >= 180.0) lon -= 360.0;
  if (latitude) *latitude = sumLat / static_cast<double>(n);
  if (longitude) *longitude = lon;
  if (elevation) *elevation = sumElevation / static_cast<double>(n);
  return true;
}

bool CGpsAveragingLayer::AverageSelected() {
  double lat = 0.0, lon = 0.0, elevation = 0.0;
  if (!ref_.HasLayer() || !SelectedMean(&lat, &lon, &elevation)) return false;
  const QvPointValue position{PackLongitude(lon), PackLatitude(lat), elevation};
  BeginUndoableAction();
  const GpsObjectId id = ref_.AddAveragedPoint(position, kAverageLabel, nullptr);
  EndUndoableAction();
  RefreshUndoState();
  return !id.empty();
}

bool CGpsAveragingLayer::RenameSelected(const char* label) {
  // Exactly one point must be selected. An empty label is accepted; only a null one is refused.
  if (!ref_.HasLayer() || selected_.size() != 1 || !label) return false;
  BeginUndoableAction();
  ref_.SetPointLabel(selected_.front(), label);
  EndUndoableAction();
  RefreshUndoState();
  return true;
}

void CGpsAveragingLayer::DeleteSelected() {
  if (!ref_.HasLayer() || selected_.empty()) return;
  BeginUndoableAction();
  // All deletions share one undoable action. The selection is emptied only after the loop, which
  // is still walking it.
  for (const GpsObjectId& id : selected_) ref_.DeletePoint(id);
  EndUndoableAction();
  SetSelection({});
  RefreshUndoState();
}

void CGpsAveragingLayer::ClearAll() {
  if (ref_.HasLayer()) PickModeOff();
  ref_.ClearPoints(1);
  SetSelection({});
  RefreshUndoState();
}

// Undoing an addition or redoing a deletion can remove points that are still selected. The
// survivors keep their order, so if nothing vanished SetSelection sees an equal list and stays
// silent.
void CGpsAveragingLayer::DropVanished() {
  std::vector<GpsObjectId> kept;
  for (const GpsObjectId& id : selected_)
    if (ref_.HasObject(id)) kept.push_back(id);
  SetSelection(std::move(kept));
}

void CGpsAveragingLayer::Undo() {
  ref_.Undo();
  DropVanished();
  RefreshUndoState();
}

void CGpsAveragingLayer::Redo() {
  ref_.Redo();
  DropVanished();
  RefreshUndoState();
}

void CGpsAveragingLayer::RefreshUndoState() {
  const bool canUndo = HostCanUndo();
  const bool canRedo = HostCanRedo();
  const bool undoChanged = canUndo != can_undo_, redoChanged = canRedo != can_redo_;
  // The cached flags are updated before any event goes out, and also when nobody listens, so a
  // handler never meets stale values.
  can_undo_ = canUndo;
  can_redo_ = canRedo;
  if (!events_) return;
  if (undoChanged) events_->OnUndoStateChanged(canUndo);
  if (redoChanged) events_->OnRedoStateChanged(canRedo);
}

int32_t CGpsAveragingLayer::CopyAveragedPoints(IQuorvelFramework_MapObjects* draw) {
  if (!draw || !ref_.HasLayer()) return 0;
  int32_t copied = 0;
  const int32_t count = ref_.GetPointCount();
  for (int32_t i = 0; i < count; ++i) {
    const GpsObjectId id = ref_.GetPointAt(i);
    if (id.empty() || !ref_.IsAveragedPoint(id)) continue;
    QvPointValue position{};
    ref_.GetPointPosition(id, &position);
    const std::string label = ref_.GetPointLabel(id);
    QvCreateBlock create{kPointClass, 0, 0, 0};
    // A point the target refuses to create is skipped and not counted. The ids used below are read
    // from this block after the create message.
    if (FAILED(draw->Message(MAPOBJ_CREATE, reinterpret_cast<intptr_t>(&create)))) continue;
    auto set = [&](int32_t attribute, const void* value) {
      // The block carries the address of a local value, so that value must live until Message
      // returns.
      QvAttributeBlock block{create.id1, create.id2, attribute, reinterpret_cast<intptr_t>(value)};
      draw->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&block));
    };
    set(MAPATTR_POINT, &position);
    const QvTypeCodesValue types{kAveragedTypeB, kAveragedTypeA};
    set(MAPATTR_TYPE_CODES, &types);
    if (!label.empty()) {
      const QvLabelValue text{0, label.c_str()};
      set(MAPATTR_LABEL, &text);
    }
    ++copied;
  }
  return copied;
}

}  // namespace gps::component
