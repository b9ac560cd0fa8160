// A small recording framework for the GPS component's host-binding tests: the component list (the GPS
// and other components), and the host services the component calls, each of which the test may
// withhold. Every service call is kept as a line of text ("SetTimer(100)", "AddCommand(3,4)").
#pragma once

#include <typelibs/host/framework.h>

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace gps::component::testing {

// Another component: answers the five host event connection points, and counts the QueryInterface
// calls it receives for each IID.
class PeerComponent : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(PeerComponent)
  QV_COM_ENTRY(IID_IConnectionPointContainer, IConnectionPointContainer)
  QV_COM_MAP_END()
  HRESULT QueryInterfaceOverride(REFIID iid, void** out);

  size_t Advised(int which) const;
  std::map<IID, int> asked;
  plat::ConnectionPoint points[5] = {
      {this, IID_IQuorvelFramework_SettingChangeSink}, {this, IID_IQuorvelFramework_OptionChangeSink},
      {this, IID_IQuorvelFramework_MapViewSink},       {this, IID_IQuorvelFramework_GpsHostSink},
      {this, IID_IQuorvelFramework_CommandMenuSink},
  };
};

class FakeHost : public plat::ComObjectRoot,
                 public IQuorvelFramework_ComponentList,
                 public IQuorvelFramework_Timer,
                 public IQuorvelFramework_CommandMenu,
                 public IQuorvelFramework_KeyCommandHost,
                 public IQuorvelFramework_FolderService,
                 public IQuorvelFramework_Folders,
                 public IQuorvelFramework_StatusText,
                 public IQuorvelFramework_MessageBox,
                 public IQuorvelFramework_WindowManager,
                 public IQuorvelFramework_FileDialog,
                 public IQuorvelFramework_GpsHostService,
                 public ITavellexWizard {
 public:
  QV_COM_MAP_BEGIN(FakeHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentList, IQuorvelFramework_ComponentList)
  QV_COM_MAP_END()
  HRESULT QueryInterfaceOverride(REFIID iid, void** out);

  // ComponentList
  HRESULT GetCount(SHORT* count) override;
  HRESULT GetItem(SHORT index, IUnknown** component, SHORT* cookie) override;
  HRESULT GetComponent(SHORT cookie, IUnknown** component) override;
  // Timer
  HRESULT SetTimer(LONG ms, IUnknown* sink, SHORT* id) override;
  HRESULT KillTimer(SHORT id) override;
  // CommandMenu
  HRESULT BeginCommands(SHORT cookie) override;
  HRESULT EndCommands(SHORT cookie) override;
  HRESULT AddMenu(SHORT cookie, LONG* id, LONG, BSTR text, BSTR, BSTR help, HICON, LONG voiceIndex) override;
  HRESULT AddCommand(SHORT cookie, LONG* id, LONG, BSTR text, BSTR, BSTR shortcut, BSTR menuText, BSTR help,
                     LONG position, LONG, LONG) override;
  HRESULT SetCommandState(SHORT cookie, LONG id, LONG state) override;
  // KeyCommandHost
  HRESULT RegisterKey(LONG key, LONG modifier, BSTR text, IUnknown* sink, LONG, LONG* id) override;
  HRESULT UnregisterKey(LONG id) override;
  // FolderService, Folders
  HRESULT ResolveToken(BSTR token, BSTR* path) override;
  HRESULT GetFolder(VARIANT spec, BSTR* path) override;
  // StatusText, MessageBox, WindowManager, FileDialog, GpsHostService, ITavellexWizard
  HRESULT SetText(SHORT cookie, BSTR text) override;
  HRESULT Show(BSTR text, BSTR title, LONG style, LONG* answer) override;
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT BringPageUp(SHORT windowCookie) override;
  HRESULT DialogOwner(LONG kind, HWND* window) override;
  HRESULT SetPosition(double, double, double, double, double, LONG, double) override;
  HRESULT ResetPosition(LONG a, LONG b) override;
  HRESULT GetWizardFolder(BSTR* folder) override;

  // ---- Test side ----
  void Withhold(REFIID iid) { withheld.insert(iid); }
  // Adds a component (the host's reference) with the next cookie.
  SHORT Add(IUnknown* component);
  void Remove(SHORT cookie);
  // Lines recorded since the last Take (cleared).
  std::vector<std::string> Take();
  bool Has(const std::string& line) const;
  // The command id the host gave for a position (0 none).
  LONG CommandIdAt(LONG position) const;
  // Presses a registered key: the command number among its sink's live commands.
  HRESULT Press(LONG key, LONG* handled);

  std::set<IID> withheld;
  std::map<std::string, std::string> tokens;  // token -> path
  std::map<LONG, std::string> folderIds;      // id -> path
  std::string wizardFolder;
  std::map<LONG, LONG> commandStates;         // id -> state
  std::vector<std::string> calls;
  struct Entry {
    plat::ComPtr<IUnknown> component;
    SHORT cookie;
  };
  std::vector<Entry> entries;
  struct Key {
    LONG id;
    LONG key;
    plat::ComPtr<IUnknown> sink;
  };
  std::vector<Key> keys;
  std::map<LONG, LONG> positions;  // command id -> position
  std::map<SHORT, plat::ComPtr<IUnknown>> timers;
  SHORT nextCookie = 1;
  LONG nextId = 100;
};

// A context of the map context menu answering a pane name.
class FakeMenuContext : public plat::ComObjectRoot, public IQuorvelFramework_MenuContext {
 public:
  QV_COM_MAP_BEGIN(FakeMenuContext)
  QV_COM_ENTRY(IID_IQuorvelFramework_MenuContext, IQuorvelFramework_MenuContext)
  QV_COM_MAP_END()
  HRESULT GetPaneName(BSTR* name) override;
  std::string pane = "Primary";
};

template <typename T>
struct Owned {
  plat::ComObject<T>* p = nullptr;
  Owned() { plat::CreateObject(&p); }
  ~Owned() {
    if (p) p->Release();
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* operator->() const { return p; }
};

}  // namespace gps::component::testing
