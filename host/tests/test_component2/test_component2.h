// The second test deliverable's classes and exports, for the host's tests.
#pragma once

#include <plat/com/guid.h>

#include <cstdint>
#include <string>

inline constexpr CLSID CLSID_QuorvelTestComponent2 = {
    0x5883A6F5, 0x6CF7, 0x4437, {0xBD, 0x02, 0x46, 0x85, 0x6E, 0x39, 0x49, 0xFC}};
inline constexpr CLSID CLSID_QuorvelTestControl2 = {
    0x77800761, 0x2CF9, 0x42DD, {0xBD, 0x45, 0xBD, 0xD3, 0xDC, 0xF6, 0xF4, 0x3A}};

inline constexpr const char* kTestComponent2ProgId = "Quorvel.Test.Component2.1";
inline constexpr const char* kTestComponent2IndependentProgId = "Quorvel.Test.Component2";
inline constexpr const char* kTestControl2ProgId = "Quorvel.Test.Control2.1";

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
