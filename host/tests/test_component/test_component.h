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

// The second test deliverable (the same source built again): its own classes and ProgIDs.
inline constexpr CLSID CLSID_QuorvelTestComponent2 = {
    0x7869C8C2, 0x5179, 0x4BE6, {0xA5, 0xF6, 0xEE, 0xBD, 0x8E, 0x20, 0x34, 0x1B}};
inline constexpr CLSID CLSID_QuorvelTestControl2 = {
    0x219AEAB4, 0x740C, 0x46D7, {0xA6, 0xAA, 0xDC, 0x9E, 0x38, 0xF3, 0xAF, 0x91}};
inline constexpr const char* kTestComponent2ProgId = "Quorvel.Test.Component2.1";
inline constexpr const char* kTestComponent2IndependentProgId = "Quorvel.Test.Component2";
inline constexpr const char* kTestControl2ProgId = "Quorvel.Test.Control2.1";

// The control's window: dialog 105 with two owner-drawn tab buttons (201, 202, kind 10) and an icon
// button (203) showing the deliverable's own icon 110, drawn in kTestIconColour (the first deliverable)
// or kTestIcon2Colour (the second); its pane, dialog 106, holds an edit (301) and an owner-drawn Go
// button (302).
inline constexpr int kTestTabOne = 201, kTestTabTwo = 202, kTestIconButton = 203, kTestPaneEdit = 301,
                     kTestPaneGo = 302;
inline constexpr UINT kTestIconId = 110;
inline constexpr COLORREF kTestIconColour = RGB(200, 0, 0), kTestIcon2Colour = RGB(0, 0, 200);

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
