// The find component's type library (LumeraLib): the component and control interfaces, their command
// codes and the identities of the two classes.
//
// Both interfaces are plain abstract structs, first own method in slot 3. The control relays every user
// action to the component as one IQuorvel_Lumera_Component::Message call; the component drives the
// control with IQuorvel_Lumera_Control::Message. Parameters that travel as "I4" carry either a number
// (plat::VariantI4) or an in-process pointer (plat::VariantPtr): never an owning plat::Variant.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>

#include <cstdint>

struct ControlState;

inline constexpr IID IID_IQuorvel_Lumera_Component = {
    0xF4FEE163, 0x7668, 0x472A, {0x80, 0xE4, 0xA4, 0x1A, 0x7C, 0xAA, 0xF5, 0x65}};
inline constexpr IID IID_IQuorvel_Lumera_Control = {
    0x69B6343E, 0x594E, 0x42D0, {0x9F, 0x7C, 0x85, 0x57, 0x15, 0xBE, 0x52, 0xEB}};

inline constexpr CLSID CLSID_LumeraComponent = {
    0x3FADDC5C, 0xF1C7, 0x4CD6, {0xA1, 0x92, 0xE2, 0x26, 0x51, 0x72, 0x40, 0xA6}};
inline constexpr CLSID CLSID_LumeraControl = {
    0xACD89E76, 0x5C64, 0x43C0, {0x84, 0xC1, 0xD9, 0xCE, 0x8A, 0xE4, 0xFA, 0x09}};
inline constexpr const char* kLumeraComponentProgId = "Quorvel.TB2003.Lumera_Component.1";
inline constexpr const char* kLumeraComponentIndependentProgId = "Quorvel.TB2003.Lumera_Component";
inline constexpr const char* kLumeraControlProgId = "Quorvel.TB2003.Lumera_Control.1";
inline constexpr const char* kLumeraControlIndependentProgId = "Quorvel.TB2003.Lumera_Control";

// The type-library record: kept as constants, not registered.
inline constexpr GUID LIBID_LumeraLib = {
    0x7B7E9A11, 0xD183, 0x40DF, {0x86, 0x90, 0xDC, 0x21, 0xF1, 0xE0, 0x2D, 0x1B}};
inline constexpr WORD kLumeraLibMajor = 1;
inline constexpr WORD kLumeraLibMinor = 0;
inline constexpr const char* kLumeraLibHelp = "Lumera 1.0 Type Library";

struct IQuorvel_Lumera_Component : IUnknown {
  // code: a LumeraCommand; p1..p6 belong to the caller and are read by value; result (may be null) is
  // cleared first. Always S_OK.
  virtual HRESULT Message(LONG code, VARIANT p1, VARIANT p2, VARIANT p3, VARIANT p4, VARIANT p5, VARIANT p6,
                          VARIANT* result) = 0;
};

struct IQuorvel_Lumera_Control : IUnknown {
  virtual HRESULT Message(LONG code, VARIANT p1, VARIANT p2, VARIANT* result) = 0;  // LumeraControlCommand
  virtual HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie, SHORT windowCookie) = 0;
  // The control borrows the address until Disconnect; it never copies or frees the record.
  virtual HRESULT SetState(ControlState* state) = 0;
  virtual HRESULT GetState(ControlState* state, VARIANT_BOOL disconnecting) = 0;
  virtual HRESULT Disconnect() = 0;
};

// Commands of the control and the panes to the component (IQuorvel_Lumera_Component::Message).
enum LumeraCommand : int32_t {
  LCMD_MESSAGE_BOX = 1,
  LCMD_CLEAR_RESULTS = 2,
  LCMD_PARSE_QUICKSEARCH = 3,
  LCMD_RUN_QUICKSEARCH = 4,
  LCMD_RUN_ADVANCED_SEARCH = 5,
  LCMD_SET_MAPTAG_EDIT_MODE = 6,
  LCMD_AUTO_MAPTAGS_CHANGED = 7,
  LCMD_PUBLISH_RESULT_STATE = 8,
  LCMD_GET_RESULT_FIELD_TEXT = 9,
  LCMD_SET_FIELD_WIDTH = 10,
  LCMD_GET_ITEM_ICON = 11,
  LCMD_SHOW_HOST_MESSAGE = 12,
  LCMD_GOTO_RESULT_MBR = 13,
  LCMD_ZOOM_TO_MBR = 14,
  LCMD_GOTO_POINT_AT_MAG = 15,
  LCMD_GOTO_POINT = 16,
  LCMD_HINT_HAS_FIELD = 17,
  LCMD_BROWSE_RESULTS = 18,
  LCMD_DELETE_ALL_MAPTAGS = 19,
  LCMD_DELETE_SELECTED_MAPTAGS = 20,
  LCMD_UPDATE_MAPTAG_COUNTS = 21,
  LCMD_ADD_MAPTAG = 22,
  LCMD_TEST_QUICKSEARCH_SUCCESS = 23,
  LCMD_GET_QUICKSEARCH_VALUE = 24,
  LCMD_CLEAR_SELECTION_HILITES = 25,
  LCMD_ADD_SELECTION_HILITE = 26,
  LCMD_APPLY_SELECTION_HILITES = 27,
  LCMD_CLEAR_HIGHLIGHTS = 28,
  LCMD_CLEAR_RESULT_INFO = 29,
  LCMD_LOAD_RESULT_INFO = 30,
  LCMD_GET_FIELD_NAME = 31,
  LCMD_GET_FIELD_WIDTH = 32,
  LCMD_FIND_CATEGORIES = 33,
  LCMD_GET_CATEGORY_NAME = 34,
  LCMD_RUN_OPTION_SEARCH = 35,
  LCMD_SPEAK_RESULT = 36,
  LCMD_CAN_SPEAK = 37,
  LCMD_GOTO_RESULT_MBR_NAMED = 38,
  LCMD_CAN_SHOW_INFO = 39,
  LCMD_SHOW_INFO_TEXT = 40,
  LCMD_ADD_RESULT_TO_ROUTE = 41,
  LCMD_CAN_EDIT_ROUTE = 42,
  LCMD_NOTIFY_ATTACHED = 43,
  LCMD_RADAR_RESET = 44,
  LCMD_RADAR_RUN = 45,
  LCMD_RADAR_INSERT_STOP = 46,
  LCMD_SHOW_COMPONENT_WINDOW = 47,
  LCMD_RADAR_START_TIMER = 48,
  LCMD_RADAR_STOP_TIMER = 49,
  LCMD_SUBTAB_CHANGED = 50,
};
inline constexpr int32_t kLumeraCommandFirst = LCMD_MESSAGE_BOX;
inline constexpr int32_t kLumeraCommandLast = LCMD_SUBTAB_CHANGED;

// Commands of the component to its control (IQuorvel_Lumera_Control::Message). Code 6 has no meaning.
enum LumeraControlCommand : int32_t {
  LCTL_FOCUS_FIRST = 1,
  LCTL_FOCUS_LAST = 2,
  LCTL_REFRESH_PANE = 3,
  LCTL_SEARCH_TEXT = 4,
  LCTL_SELECT_ALL = 5,
  LCTL_ROUTE_CHANGED = 7,
  LCTL_RADAR_RUN = 8,
  LCTL_RADAR_BEGIN = 9,
  LCTL_RADAR_CLEAR = 10,
  LCTL_RADAR_ADD_ITEM = 11,
  LCTL_RADAR_FINISHED = 12,
};

// Tab button ids of the control's panes (ControlState::SelectedSubtab, m_TabOfLastResults).
inline constexpr int32_t kLumeraTabQuickSearch = 427;
inline constexpr int32_t kLumeraTabAdvanced = 428;
inline constexpr int32_t kLumeraTabResults = 429;
inline constexpr int32_t kLumeraTabRadar = 430;
