// The test deliverable's classes, its control interface and its exported log, for the host's tests.
#pragma once

#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>

inline constexpr CLSID CLSID_QuorvelTestComponent = {
    0xCF5336F2, 0x0295, 0x40E3, {0xA4, 0xE4, 0x44, 0xA2, 0x6E, 0x77, 0xEF, 0x55}};
inline constexpr CLSID CLSID_QuorvelTestControl = {
    0x184D2862, 0x6B56, 0x48F7, {0xB7, 0x10, 0xF4, 0x7F, 0x4D, 0xD5, 0xEF, 0xE1}};
inline constexpr IID IID_IQuorvel_Test_Control = {
    0x719D3893, 0x933B, 0x4A68, {0x91, 0x97, 0xE0, 0xA3, 0x94, 0x61, 0x85, 0x33}};

inline constexpr const char* kTestComponentProgId = "Quorvel.Test.Component.1";
inline constexpr const char* kTestComponentIndependentProgId = "Quorvel.Test.Component";
inline constexpr const char* kTestControlProgId = "Quorvel.Test.Control.1";
inline constexpr LONG kTestCaptionStringId = 301;

// The control interface, shaped like the real components' controls.
struct IQuorvel_Test_Control : IUnknown {
  virtual HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT component_cookie, SHORT window_cookie) = 0;
  virtual HRESULT SetState(void* state) = 0;
  virtual HRESULT GetState(void* state, VARIANT_BOOL disconnecting) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT Message(LONG code, VARIANT a, VARIANT b, VARIANT* result) = 0;
};

// The module's exports beside the four of every COM deliverable:
//   int QvTestLog(char* buffer, int size): the log, one call per line ("C1 SetCookie(1)", "W1 Connect"),
//     NUL-terminated, cut to size - 1; answers the length it needs without the NUL.
//   void QvTestClearLog(): empties it.
//   int QvTestLiveObjects(): the module's live objects.
using QvTestLogFn = int (*)(char*, int);
using QvTestClearLogFn = void (*)();
using QvTestLiveObjectsFn = int (*)();
