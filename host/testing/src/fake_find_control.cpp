/*
 * Records each interface call as one line of text in a shared list and answers S_OK. Message is
 * the only call with scripted behaviour: it logs, runs the test's script for the code, then fills
 * the result. Connect and SetState keep plain pointers without counting references, and Disconnect
 * drops both, so the caller must keep the objects alive in between.
 */
#include <host/testing/fake_find_control.h>

#include <plat/com/bstr.h>
#include <plat/text/format.h>

#include <cstring>

namespace host::testing {

std::string VariantText(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_I4: return "I4:" + std::to_string(plat::VariantI4(v));
    case VT_BSTR: return "BSTR:" + plat::bstr_to_cp1252(v.bstrVal);
    case VT_BOOL: return "BOOL:" + std::to_string(v.boolVal);
    case VT_R8: return plat::format("R8:%g", v.dblVal);
    default: return "VT:" + std::to_string(v.vt);
  }
}

int& FakeFindControl::live_count() {
  static int n = 0;
  return n;
}
int FakeFindControl::live() { return live_count(); }
FakeFindControl::FakeFindControl() { ++live_count(); }
FakeFindControl::~FakeFindControl() { --live_count(); }

HRESULT FakeFindControl::Message(LONG code, VARIANT p1, VARIANT p2, VARIANT* result) {
  calls.push_back("Message(" + std::to_string(code) + ", " + VariantText(p1) + ", " + VariantText(p2) + ")");
  // Calls made by the script are recorded after this message, and values it changes, such as
  // radarAddItemAnswer, already apply to this answer. A script must not erase its own map entry,
  // because it runs in place there.
  if (auto it = scripts.find(code); it != scripts.end()) it->second();
  if (code == LCTL_RADAR_ADD_ITEM && result) {
    VariantClear(result);
    plat::SetVariantI4(*result, radarAddItemAnswer);
  } else if (code == LCTL_SEARCH_TEXT) {
    // The answer block: the address of four 32-bit values in the VT_I4 result.
    LumeraRect* rect = result && result->vt == VT_I4 ? reinterpret_cast<LumeraRect*>(plat::VariantPtr(*result)) : nullptr;
    // The result keeps its type and address; only the memory it points to changes.
    if (rect) std::memcpy(rect, &searchTextRect, sizeof *rect);
  } else if (result && code != LCTL_ROUTE_CHANGED) {
    // Other codes come back as VT_EMPTY, while a route change leaves the caller's result
    // untouched.
    VariantClear(result);
  }
  return S_OK;
}

HRESULT FakeFindControl::Connect(IUnknown* c, IUnknown* framework, SHORT componentCookie, SHORT windowCookie) {
  component = c;
  calls.push_back(std::string("Connect(") + (c ? "component" : "null") + ", " + (framework ? "framework" : "null") +
                  ", " + std::to_string(componentCookie) + ", " + std::to_string(windowCookie) + ")");
  return S_OK;
}

HRESULT FakeFindControl::SetState(ControlState* s) {
  state = s;
  calls.push_back(s ? "SetState" : "SetState(null)");
  return S_OK;
}

HRESULT FakeFindControl::GetState(ControlState*, VARIANT_BOOL disconnecting) {
  calls.push_back(std::string("GetState(") + (disconnecting ? "1" : "0") + ")");
  return S_OK;
}

HRESULT FakeFindControl::Disconnect() {
  calls.push_back("Disconnect");
  component = nullptr;
  state = nullptr;
  return S_OK;
}

}  // namespace host::testing
