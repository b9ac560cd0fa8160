// The second test deliverable's MapTags: one annotation object made at Connect through the toolkit,
// its MapTags cleared and the object taken out of the annotation list at Disconnect.
#include "test_component2.h"

#include <plat/com/unknown.h>
#include <toolkit/host_binding.h>
#include <toolkit/map/map_object_ref.h>
#include <toolkit/map/map_tag.h>

#include <memory>

namespace test_component2 {

namespace {
// Null except between ConnectMapTags and DisconnectMapTags, so the exports that use it test it
// first and otherwise answer 0 or do nothing.
std::unique_ptr<toolkit::CMapObjectRef> g_tags;
}  // namespace

void ConnectMapTags() {
  g_tags = std::make_unique<toolkit::CMapObjectRef>();
  g_tags->Create();
  g_tags->SetStyle(kMapTagContainerStyle);
  // Written before TestComponent2 notes its own call, so "map tags made" stands above the
  // "Connect" line in the log.
  Log(std::string("map tags ") + (g_tags->handle() ? "made" : "none"));
}

void DisconnectMapTags() {
  // A repeated call, or one without a ConnectMapTags before it, ends here.
  if (!g_tags) return;
  g_tags->ClearObjects(true);
  g_tags->RemoveFromMap();
  g_tags.reset();
}

}  // namespace test_component2

// Asks the toolkit's global pointers, not g_tags, and needs both of them to be set.
extern "C" __attribute__((visibility("default"))) int QvTestMapTagsBound() {
  return toolkit::GlobalFramework() && toolkit::GlobalAnnotationList2() ? 1 : 0;
}

// Hands out just the id's second word; QvTestMapTagsExists pairs it with a first word of 0.
extern "C" __attribute__((visibility("default"))) uint32_t QvTestMapTagsAdd(int32_t y, int32_t x, const char* label) {
  if (!test_component2::g_tags) return 0;
  return test_component2::g_tags->AddTagObject(y, x, label, nullptr).id2;
}

extern "C" __attribute__((visibility("default"))) int32_t QvTestMapTagsCount() {
  return test_component2::g_tags ? test_component2::g_tags->GetObjectCount() : 0;
}

extern "C" __attribute__((visibility("default"))) int QvTestMapTagsExists(uint32_t id) {
  return test_component2::g_tags && test_component2::g_tags->ObjectExists(0, static_cast<LONG>(id)) ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) void QvTestMapTagsDelete(uint32_t id) {
  if (test_component2::g_tags) test_component2::g_tags->DeleteObject(static_cast<LONG>(id));
}
