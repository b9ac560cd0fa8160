// The test deliverables' map part and its exports, for the host's tests. Both test deliverables carry
// it: each makes its MapTags through its own toolkit, on its own host binding.
#pragma once

#include <plat/com/unknown.h>

#include <cstdint>
#include <string>

// Beside the exports of test_component.h (QvTestLog, QvTestClearLog, QvTestLiveObjects):
//   int QvTestMapTagsBound(): 1 while the deliverable is bound to a host (between Connect and Disconnect).
//   uint32_t QvTestMapTagsAdd(int32_t y, int32_t x, const char* label): a MapTag; its id's second word, 0 if none.
//   int32_t QvTestMapTagsCount(): the MapTags' annotation object's object count.
//   int QvTestMapTagsExists(uint32_t id): 1 while the MapTag {0, id} exists.
//   void QvTestMapTagsDelete(uint32_t id): deletes the MapTag {0, id}.
using QvTestMapTagsBoundFn = int (*)();
using QvTestMapTagsAddFn = uint32_t (*)(int32_t, int32_t, const char*);
using QvTestMapTagsCountFn = int32_t (*)();
using QvTestMapTagsExistsFn = int (*)(uint32_t);
using QvTestMapTagsDeleteFn = void (*)(uint32_t);

// The map part inside a deliverable: made at Connect, after the binding; let go at Disconnect, before.
// A deliverable binds one set of host pointers, so it keeps one set of MapTags: the first component
// to connect owns it, and only that component's Disconnect lets it go.
namespace test_map_tags {
void ConnectMapTags(const void* component);
void DisconnectMapTags(const void* component);
void Log(const std::string& line);
}  // namespace test_map_tags
