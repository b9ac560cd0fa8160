// Test helpers for the host's map: what a user does on the map (every such change fires the view
// event with source -1), reads of the MapTags of an annotation object, and a sink that records the
// map's events.
#pragma once

#include <host/map/map_model.h>
#include <plat/com/unknown.h>

#include <string>
#include <vector>

namespace host::testing {

// The view under the user's hand is "Primary".
// Pans so that the point (dx, dy) pixels off the centre becomes the centre.
void UserPan(map::MapModel& model, int32_t dx, int32_t dy);
void UserZoom(map::MapModel& model, int32_t magnification);
void UserRotate(map::MapModel& model, double radians);
void UserResize(map::MapModel& model, int32_t width, int32_t height);
// Centres on the clicked pixel.
void UserClick(map::MapModel& model, double px, double py);

struct MapTagView {
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  std::vector<std::string> labels;  // "" for a line never set
  lumera::PackedPoint position;
  bool selected = false;
  bool visible = false;  // its annotation object is drawn on the map
};
// The MapTags (objects with feature code 0x08860421) of a container, in creation order.
std::vector<MapTagView> MapTags(map::MapModel& model, int32_t container);

// The reference count of an object (AddRef and Release around the read).
ULONG RefCount(IUnknown* object);

// Records the map's events: "ViewChanged(source, y, x)" and "AnnotationsChanged(cN, change)". Advised
// on the model's annotation component while it lives.
class MapEventRecorder {
 public:
  explicit MapEventRecorder(map::MapModel& model);
  ~MapEventRecorder();
  MapEventRecorder(const MapEventRecorder&) = delete;
  MapEventRecorder& operator=(const MapEventRecorder&) = delete;

  const std::vector<std::string>& events() const;
  void clear();

 private:
  plat::ComPtr<IUnknown> sink_;
  plat::ComPtr<IUnknown> source_;
  DWORD view_cookie_ = 0;
  DWORD annotation_cookie_ = 0;
};

}  // namespace host::testing
