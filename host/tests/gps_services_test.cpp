// The host services the GPS component calls: command menu ids, keyboard commands and their numbering,
// the message box through the platform's responder, the file dialog's owner and the recorded calls.
#include <host/datadrivers/folder_service.h>
#include <host/framework.h>

#include "../src/gps_services.h"

#include <plat/sys/dl.h>
#include <plat/win/responders.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// A sink of keyboard commands that keeps the command numbers it is called with.
class KeySink : public plat::ComObjectRoot, public IQuorvelFramework_GpsRouteSink {
 public:
  QV_COM_MAP_BEGIN(KeySink)
  QV_COM_ENTRY(IID_IQuorvelFramework_GpsRouteSink, IQuorvelFramework_GpsRouteSink)
  QV_COM_MAP_END()
  HRESULT KeyCommand(LONG command, LONG code, LONG, LONG* handled) override {
    // Packs both numbers into one: command 2 with code 1 is kept as 21, command 1 with code 1 as
    // 11. The tens digit is the command's number within this sink, and the units digit is the code
    // passed with it.
    commands.push_back(command * 10 + code);
    // The out pointer may be null. The 1 written here is what a key press reports back as handled.
    if (handled) *handled = 1;
    return S_OK;
  }
  std::vector<LONG> commands;
};

// The tests here query the framework's services directly, so the annotation component is left out.
host::HostConfig WithoutMap() {
  host::HostConfig config;
  config.annotation_component = false;
  return config;
}

// rfind with start position 0 can match only at the beginning, so this is a prefix test. A
// recorded call may carry more text after the prefix, and its place in the record does not matter.
bool Recorded(host::Host& h, const std::string& prefix) {
  return std::any_of(h.record().begin(), h.record().end(),
                     [&](const host::CallRecord& r) { return r.call.rfind(prefix, 0) == 0; });
}

TEST(GpsServices, FrameworkAnswersEveryService) {
  host::Host h(WithoutMap());
  for (const IID& iid : host::GpsServices::iids()) {
    plat::ComPtr<IUnknown> p;
    EXPECT_EQ(h.framework_unknown()->QueryInterface(iid, p.put_void()), S_OK);
  }
  // Withholding acts on a host that is already built: the query made after it gets E_NOINTERFACE.
  // It comes after the loop so that the loop still meets the full set.
  h.framework().withhold_service(IID_IQuorvelFramework_CommandMenu);
  plat::ComPtr<IUnknown> p;
  EXPECT_EQ(h.framework_unknown()->QueryInterface(IID_IQuorvelFramework_CommandMenu, p.put_void()), E_NOINTERFACE);
}

TEST(GpsServices, CommandIdsAreUniqueAndNonZero) {
  host::Host h(WithoutMap());
  host::GpsServices& s = h.gps_services();
  Bstr text("Start GPS.");
  // The set drops duplicates, so one menu and eight commands give a size of 9 only if no two ids
  // are equal. Menu and command ids are therefore expected to share one number space.
  std::set<LONG> ids;
  LONG menu = 0;
  ASSERT_EQ(s.AddMenu(1, &menu, 0, text, text, text, nullptr, 0), S_OK);
  ids.insert(menu);
  // p is passed as the command's position, so the last pass records position 7, the line looked
  // for at the end of the test.
  for (LONG p = 0; p < 8; ++p) {
    LONG id = 0;
    ASSERT_EQ(s.AddCommand(1, &id, 0, text, text, text, text, text, p, -1, -1), S_OK);
    EXPECT_NE(id, 0);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 9u);
  // The id comes back only through the out pointer, so a null one is refused with E_POINTER.
  EXPECT_EQ(s.AddCommand(1, nullptr, 0, text, text, text, text, text, 0, -1, -1), E_POINTER);
  // The set is ordered, so rbegin is the highest id handed out. The state set for it is read back
  // unchanged, sign included.
  s.SetCommandState(1, *ids.rbegin(), -1);
  EXPECT_EQ(s.state_of(*ids.rbegin()), -1);
  EXPECT_TRUE(Recorded(h, "command(1, Start GPS., Start GPS., position 7)"));
}

// The number a sink receives is the place of the key among that sink's own live registrations, not
// a global count. G and W are commands 1 and 2 of sink a, while X is command 1 of sink b although
// it was registered between them. Once G is gone, W counts as 1, so a sink must not treat the
// number as fixed.
TEST(GpsServices, KeyCommandsAreNumberedPerSink) {
  host::Host h(WithoutMap());
  host::GpsServices& s = h.gps_services();
  plat::ComObject<KeySink>* a = nullptr;
  plat::ComObject<KeySink>* b = nullptr;
  plat::CreateObject(&a);
  plat::CreateObject(&b);
  Bstr text("toggle");
  LONG g = 0, w = 0, x = 0;
  s.RegisterKey(0x47, 2, text, static_cast<IQuorvelFramework_GpsRouteSink*>(a), -1, &g);
  s.RegisterKey(0x58, 2, text, static_cast<IQuorvelFramework_GpsRouteSink*>(b), -1, &x);
  s.RegisterKey(0x57, 2, text, static_cast<IQuorvelFramework_GpsRouteSink*>(a), -1, &w);
  LONG handled = 0;
  EXPECT_TRUE(h.press_key(0x57, &handled));
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(h.press_key(0x47));
  EXPECT_TRUE(h.press_key(0x58));
  // W was pressed before G, hence 21 before 11: the list follows the order of the presses, not of
  // the registrations.
  EXPECT_EQ(a->commands, (std::vector<LONG>{21, 11}));
  EXPECT_EQ(b->commands, (std::vector<LONG>{11}));
  EXPECT_EQ(s.UnregisterKey(g), S_OK);
  // A registration's number is spent after one use, and a second attempt gets E_INVALIDARG.
  EXPECT_EQ(s.UnregisterKey(g), E_INVALIDARG);
  h.press_key(0x57);
  EXPECT_EQ(a->commands.back(), 11) << "the W command is the sink's first live one now";
  // A key without a live registration reports false, and no sink is called.
  EXPECT_FALSE(h.press_key(0x47));
  // The remaining keys are unregistered before the sinks are released, so the service keeps no key
  // that points at them.
  s.UnregisterKey(w);
  s.UnregisterKey(x);
  a->Release();
  b->Release();
}

TEST(GpsServices, MessageBoxFileDialogAndStatusAreRecorded) {
  host::Host h(WithoutMap());
  host::GpsServices& s = h.gps_services();
  // The responder answers 6 for whatever box is shown, so Show returns without a user and passes
  // that 6 out through answer.
  plat::win::SetMessageBoxResponder([](const plat::win::MessageBoxShown&) { return 6; });
  Bstr text("Can't create /x");
  Bstr title("Quorvel GPS Error");
  LONG answer = 0;
  ASSERT_EQ(s.Show(text, title, 0x10, &answer), S_OK);
  EXPECT_EQ(answer, 6);
  // The responder is set by a free function and does not belong to this host, so it is cleared to
  // keep the 6 from answering boxes in later tests.
  plat::win::SetMessageBoxResponder(nullptr);
  HWND owner = nullptr;
  ASSERT_EQ(s.DialogOwner(2, &owner), S_OK);
  EXPECT_EQ(owner, h.top_window());
  s.SetText(3, text);
  s.ShowMessageText(4, text);
  s.ResetPosition(0, 0);
  // The record puts the title before the text, although Show takes the text first, and ends with
  // the responder's answer.
  for (const char* line : {"message box(Quorvel GPS Error: Can't create /x) = 6", "file dialog(2)",
                           "status text(3, Can't create /x)", "status message(4, Can't create /x)",
                           "gps position reset(0, 0)"}) {
    EXPECT_TRUE(Recorded(h, line)) << line;
  }
}

// The exchange wizard's folder: the framework names the folder of the built libraries, where the wizard's
// stand-in lies under the name the component asks for.
TEST(GpsServices, WizardFolderHoldsTheBuiltWizard) {
  host::Host h(WithoutMap());
  plat::ComPtr<ITavellexWizard> wizard;
  // Casting through one named interface picks a definite IUnknown of the framework object to
  // query.
  IUnknown* framework = static_cast<IQuorvelFramework_ComponentList*>(&h.framework());
  ASSERT_EQ(framework->QueryInterface(IID_ITavellexWizard, wizard.put_void()), S_OK);
  ASSERT_TRUE(wizard);
  EXPECT_EQ(wizard->GetWizardFolder(nullptr), E_POINTER);
  BSTR folder = nullptr;
  ASSERT_EQ(wizard->GetWizardFolder(&folder), S_OK);
  // The text is copied into a std::string before the BSTR is freed, because the caller owns the
  // BSTR and path is still needed below.
  const std::string path = plat::bstr_to_cp1252(folder);
  SysFreeString(folder);
  EXPECT_EQ(path, host::GpsServices::default_wizard_folder());
  HMODULE library = LoadLibraryA((path + "/Tavellex.dll").c_str());
  EXPECT_NE(library, nullptr) << path;
  // The lookup and FreeLibrary run only on a loaded module, so a failed load is reported with its
  // path and the rest of the test still runs.
  if (library) {
    EXPECT_NE(GetProcAddress(library, "RunTavellex"), nullptr);
    FreeLibrary(library);
  }
  EXPECT_TRUE(Recorded(h, "wizard folder(" + path + ")"));
  // The folder is read at each call: the wizard pointer obtained earlier returns the new value,
  // with no check that such a folder exists.
  h.gps_services().wizard_folder = "/elsewhere";
  ASSERT_EQ(wizard->GetWizardFolder(&folder), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(folder), "/elsewhere");
  SysFreeString(folder);
}

// The folder service keeps each resolution in order, for qvhost check to print: the GPS tokens found,
// an unknown token not.
TEST(GpsServices, FolderResolutionsAreKept) {
  host::Host h(WithoutMap());
  host::FolderService* folders = host::ProvideDataFolders(h.framework(), "/data");
  ASSERT_NE(folders, nullptr);
  folders->SetToken("?Docs.GPSLogs", "/docs/GPSLogs");
  // The ?App token gets its folder from this call and not from SetToken.
  folders->SetAppFolder("/app");
  for (const char* token : {"?Docs.GPSLogs", "?App", "?Nothing"}) {
    Bstr text(token);
    // Starts as null so that freeing it is harmless when a token resolves to nothing;
    // SysFreeString accepts null.
    BSTR path = nullptr;
    folders->ResolveToken(text, &path);
    SysFreeString(path);
  }
  EXPECT_EQ(folders->resolutions(),
            (std::vector<std::string>{"?Docs.GPSLogs -> /docs/GPSLogs", "?App -> /app", "?Nothing: not known"}));
}

}  // namespace
