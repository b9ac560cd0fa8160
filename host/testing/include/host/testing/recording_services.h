// Recording doubles of the host services that the find component's inline handlers call, before (or
// beside) their real host versions: scripted answers, every call logged with its arguments.
#pragma once

#include <plat/com/bstr.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <string>
#include <vector>

namespace host::testing {

// The live doubles of this header, for reference balance checks.
inline int& live_doubles() {
  // Being a local of an inline function, this is one counter for the whole program, shared by each
  // source file that includes the header. FakeRouter counts itself here too, so a balance check
  // should compare the count before and after a test.
  static int n = 0;
  return n;
}

// The host services the inline handlers call, each call logged with its arguments.
class RecordingHostServices : public plat::ComObjectRoot,
                              public IQuorvelFramework_Speech,
                              public IQuorvelFramework_InfoDisplay,
                              public IQuorvelFramework_HostService9,
                              public IQuorvelFramework_ActiveRoute,
                              public IQuorvelFramework_ProductInfo,
                              public IQuorvelFramework_HostService13 {
 public:
  QV_COM_MAP_BEGIN(RecordingHostServices)
  QV_COM_ENTRY(IID_IQuorvelFramework_Speech, IQuorvelFramework_Speech)
  QV_COM_ENTRY(IID_IQuorvelFramework_InfoDisplay, IQuorvelFramework_InfoDisplay)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_ActiveRoute, IQuorvelFramework_ActiveRoute)
  QV_COM_ENTRY(IID_IQuorvelFramework_ProductInfo, IQuorvelFramework_ProductInfo)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService13, IQuorvelFramework_HostService13)
  QV_COM_MAP_END()
  RecordingHostServices() { ++live_doubles(); }
  // Runs on the final Release, so a count that stays up after a test means some caller still holds
  // a reference.
  ~RecordingHostServices() { --live_doubles(); }
  // Speech
  HRESULT CanSpeak(SHORT* flag, LONG) override {
    // Logged without arguments. The flag is written unchecked, so callers must pass a valid
    // pointer.
    log.push_back("CanSpeak");
    *flag = canSpeak;
    return S_OK;
  }
  // Hands back a fresh copy of the text, which the caller must free with SysFreeString. The call
  // leaves no entry in the log, so tests can't count preparations, only the Speak that follows.
  HRESULT PrepareText(BSTR text, BSTR* spoken, LONG) override {
    *spoken = SysAllocString(text);
    return S_OK;
  }
  HRESULT Speak(BSTR text, LONG, LONG) override {
    // The text is converted to a narrow string so that tests can compare the entry with a plain
    // literal: the text "Hello" gives "Speak(Hello)". The two numbers are not recorded.
    log.push_back("Speak(" + plat::bstr_to_cp1252(text) + ")");
    return S_OK;
  }
  // InfoDisplay
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT ShowText(BSTR text, LONG) override {
    log.push_back("ShowText(" + plat::bstr_to_cp1252(text) + ")");
    return S_OK;
  }
  // HostService9 (placeholders shared with InfoDisplay's by name)
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  // One override fills the slot of the same name and signature in each base that declares it. That
  // is why 3 and 4 are not repeated here: a second definition in this class would not compile.
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT Placeholder9() override { return E_NOTIMPL; }
  HRESULT Placeholder10() override { return E_NOTIMPL; }
  HRESULT Placeholder11() override { return E_NOTIMPL; }
  HRESULT Placeholder12() override { return E_NOTIMPL; }
  HRESULT Placeholder13() override { return E_NOTIMPL; }
  HRESULT Placeholder14() override { return E_NOTIMPL; }
  HRESULT Placeholder15() override { return E_NOTIMPL; }
  HRESULT ClearHighlights(SHORT cookie) override {
    log.push_back("ClearHighlights(" + std::to_string(cookie) + ")");
    return S_OK;
  }
  HRESULT AddHighlight(SHORT cookie, LONG item) override {
    // The cookie comes first and the item second: cookie 2 with item 15 gives "AddHighlight(2,
    // 15)". No set of highlighted items is kept, so the log is the only trace of these calls.
    log.push_back("AddHighlight(" + std::to_string(cookie) + ", " + std::to_string(item) + ")");
    return S_OK;
  }
  // ActiveRoute
  HRESULT SetSelection(LONG s) override {
    log.push_back("SetSelection(" + std::to_string(s) + ")");
    // Kept so that GetSelection answers what was last set: after SetSelection(3) it gives 3
    // instead of the initial 7.
    selection = s;
    return S_OK;
  }
  // Reads the stored value without logging, so the log shows only changes of selection.
  HRESULT GetSelection(LONG* s) override {
    *s = selection;
    return S_OK;
  }
  HRESULT Apply() override {
    log.push_back("Apply");
    return S_OK;
  }
  // ProductInfo
  HRESULT GetProductText(LONG which, BSTR* text) override {
    // Only text 1 exists. Another number or a null pointer is refused before anything is written,
    // so the caller's BSTR stays as it was.
    if (which != 1 || !text) return E_INVALIDARG;
    *text = plat::bstr_from_cp1252(product);
    return S_OK;
  }
  // HostService13
  HRESULT ParseQuickSearch(BSTR input, BSTR regions, BSTR, LONG* hint, SHORT* reliable, BSTR* discriminants,
                           BSTR* display, BSTR* normalised) override {
    // The entry is named "Parse", not after the method, and leaves out the third string, so tests
    // must search for "Parse(". The answers below are fixed whatever the input, and the three
    // strings are new BSTRs that the caller must free.
    log.push_back("Parse(" + plat::bstr_to_cp1252(input) + ", " + plat::bstr_to_cp1252(regions) + ")");
    *hint = 5;
    *reliable = -1;
    *discriminants = plat::bstr_from_cp1252("2");
    *display = plat::bstr_from_cp1252("Shown");
    *normalised = plat::bstr_from_cp1252("NORMALISED");
    return S_OK;
  }

  // Shared by all the interfaces of this object, so it also shows the order of calls across
  // services, such as ShowText before Speak.
  std::vector<std::string> log;
  SHORT canSpeak = 1;
  // Starts at a nonzero value, so a test can tell a selection that was read from a variable left
  // at 0.
  LONG selection = 7;
  std::string product;
};

// The map view and the place lookup of code 38.
class FakeMapPlaces : public plat::ComObjectRoot,
                      public IQuorvelFramework_MapViewSource2,
                      public IQuorvelFramework_HostService10,
                      public IQuorvelFramework_PlaceObject {
 public:
  QV_COM_MAP_BEGIN(FakeMapPlaces)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSource2, IQuorvelFramework_MapViewSource2)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService10, IQuorvelFramework_HostService10)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceObject, IQuorvelFramework_PlaceObject)
  QV_COM_MAP_END()
  FakeMapPlaces() { ++live_doubles(); }
  ~FakeMapPlaces() { --live_doubles(); }
  // The latitude-like order matters: y is the first out value and x the second. Swapped arguments
  // go unnoticed while both centres hold the same default, so give them different values to test
  // the order.
  HRESULT GetCentre(LONG* y, LONG* x) override {
    *y = static_cast<LONG>(centreY);
    *x = static_cast<LONG>(centreX);
    return S_OK;
  }
  HRESULT GetMagnification(LONG* mag, LONG pair[2]) override {
    *mag = 14;
    // Both extra values are zeroed, so callers must pass room for two LONGs even if they need only
    // the magnification.
    pair[0] = pair[1] = 0;
    return S_OK;
  }
  HRESULT GetViewValue(double*) override { return E_NOTIMPL; }
  HRESULT GetViewValueKind(LONG*) override { return E_NOTIMPL; }
  HRESULT GetViewRect(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  // Only capability 7 follows the test's setting; a query for another number succeeds with flag 0.
  HRESULT QueryCapability(LONG capability, SHORT* flag) override {
    *flag = capability == 7 ? capable : 0;
    return S_OK;
  }
  // The point is ignored: this object is its own place. The cast picks one of its interface bases,
  // since a direct conversion to IUnknown would be ambiguous. The added reference belongs to the
  // caller, and without it the caller's Release would destroy the object too early.
  HRESULT GetPlaceAt(LONG, LONG, IUnknown** place) override {
    *place = static_cast<IQuorvelFramework_PlaceObject*>(this);
    (*place)->AddRef();
    return S_OK;
  }
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT GetKind(LONG* kind) override {
    *kind = placeKind;
    return S_OK;
  }
  HRESULT GetName(LONG, BSTR* name) override {
    *name = plat::bstr_from_cp1252("Springfield");
    return S_OK;
  }
  // The top bit is set, so as a LONG this is -2147483648. GetCentre passes the bits through, and a
  // caller gets the coordinate back by casting to uint32_t.
  uint32_t centreX = 0x80000000u;
  uint32_t centreY = 0x80000000u;
  SHORT capable = 1;
  LONG placeKind = 1;
};

}  // namespace host::testing
