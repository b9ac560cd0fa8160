// A test deliverable's MapTags: one annotation object made at Connect through the toolkit, its MapTags
// cleared and the object taken out of the annotation list at Disconnect.
#include "map_tags.h"

#include <toolkit/host_binding.h>
#include <toolkit/map/map_object_ref.h>
#include <toolkit/map/map_tag.h>

#include <memory>

namespace test_map_tags {

namespace {
// Holds one annotation object for the whole deliverable and gives the tests C functions that work
// on its MapTags. Connecting creates the object and records the owner, and the owner's disconnect
// destroys it. Each export fetches the pointer anew through Tags(), so outside that span it
// returns 0 or does nothing.
std::unique_ptr<toolkit::CMapObjectRef> g_tags;
// Used only for comparing addresses, never dereferenced.
const void* g_owner = nullptr;
}  // namespace

static toolkit::CMapObjectRef* Tags() { return g_tags.get(); }

void ConnectMapTags(const void* component) {
  if (g_tags) return;
  g_owner = component;
  g_tags = std::make_unique<toolkit::CMapObjectRef>();
  g_tags->Create();
  g_tags->SetStyle(kMapTagContainerStyle);
  Log(std::string("map tags ") + (g_tags->handle() ? "made" : "none"));
}

void DisconnectMapTags(const void* component) {
  if (!g_tags || component != g_owner) return;
  // The tags are cleared and the object taken off the map before reset() destroys the wrapper
  // these calls go through.
  g_tags->ClearObjects(true);
  g_tags->RemoveFromMap();
  g_tags.reset();
  g_owner = nullptr;
}
}  // namespace test_map_tags

extern "C" __attribute__((visibility("default"))) int QvTestMapTagsBound() {
  return toolkit::GlobalFramework() && toolkit::GlobalAnnotationList2() ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) uint32_t QvTestMapTagsAdd(int32_t y, int32_t x, const char* label) {
  toolkit::CMapObjectRef* tags = test_map_tags::Tags();
  // Only the second word of the id is returned; QvTestMapTagsExists supplies 0 as the first.
  return tags ? tags->AddTagObject(y, x, label, nullptr).id2 : 0;
}

extern "C" __attribute__((visibility("default"))) int32_t QvTestMapTagsCount() {
  toolkit::CMapObjectRef* tags = test_map_tags::Tags();
  return tags ? tags->GetObjectCount() : 0;
}

extern "C" __attribute__((visibility("default"))) int QvTestMapTagsExists(uint32_t id) {
  toolkit::CMapObjectRef* tags = test_map_tags::Tags();
  return tags && tags->ObjectExists(0, static_cast<LONG>(id)) ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) void QvTestMapTagsDelete(uint32_t id) {
  if (toolkit::CMapObjectRef* tags = test_map_tags::Tags()) tags->DeleteObject(static_cast<LONG>(id));
}
