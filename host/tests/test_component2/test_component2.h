// The second test deliverable's classes and exports, for the host's tests.
#pragma once

#include <plat/com/guid.h>

#include <cstdint>
#include <string>

#include "test_component.h"

// The first deliverable's exports (test_component.h: QvTestLog, QvTestClearLog, QvTestLiveObjects) and
// the map part's, on the deliverable's own binding:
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

// The map part inside the deliverable: made at Connect, after the binding; let go at Disconnect, before.
namespace test_component2 {
void ConnectMapTags();
void DisconnectMapTags();
void Log(const std::string& line);
}  // namespace test_component2
