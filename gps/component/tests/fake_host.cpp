/*
 * Plays the framework side of the GPS component's host binding. Queries are answered in
 * QueryInterfaceOverride, where a test can withhold a service. Most service calls append a line to
 * `calls`, which Has searches and Take empties, and registrations are also kept in tables for
 * timers, keys, command positions and states. Menus, commands and keys draw their ids from one
 * counter, so no two share an id. Press uses the key table to route a key back to the sink that
 * registered it.
 */
#include "fake_host.h"

#include <algorithm>

namespace gps::component::testing {

namespace {

std::string Text(BSTR b) { return plat::bstr_to_cp1252(b); }

}  // namespace

HRESULT PeerComponent::QueryInterfaceOverride(REFIID iid, void** out) {
  ++asked[iid];
  (void)out;
  // S_FALSE leaves `out` alone and passes the query on, so counting doesn't change the answer.
  return S_FALSE;
}

// `which` runs from 0 to 4 in the order `points` is declared, so 4 is the command menu sink.
size_t PeerComponent::Advised(int which) const { return points[which].sink_count(); }

HRESULT FakeHost::QueryInterfaceOverride(REFIID iid, void** out) {
  // Tested ahead of everything else, so a withheld IID is refused even though the host implements
  // it.
  if (withheld.count(iid)) return E_NOINTERFACE;
  void* p = nullptr;
  // Each cast goes to the exact interface before the pointer becomes void*, because every base
  // sits at its own address and the wrong one would lead to another interface's methods.
  if (iid == IID_IQuorvelFramework_Timer) p = static_cast<IQuorvelFramework_Timer*>(this);
  if (iid == IID_IQuorvelFramework_CommandMenu) p = static_cast<IQuorvelFramework_CommandMenu*>(this);
  if (iid == IID_IQuorvelFramework_KeyCommandHost) p = static_cast<IQuorvelFramework_KeyCommandHost*>(this);
  if (iid == IID_IQuorvelFramework_FolderService) p = static_cast<IQuorvelFramework_FolderService*>(this);
  if (iid == IID_IQuorvelFramework_Folders) p = static_cast<IQuorvelFramework_Folders*>(this);
  if (iid == IID_IQuorvelFramework_StatusText) p = static_cast<IQuorvelFramework_StatusText*>(this);
  if (iid == IID_IQuorvelFramework_MessageBox) p = static_cast<IQuorvelFramework_MessageBox*>(this);
  if (iid == IID_IQuorvelFramework_WindowManager) p = static_cast<IQuorvelFramework_WindowManager*>(this);
  if (iid == IID_IQuorvelFramework_FileDialog) p = static_cast<IQuorvelFramework_FileDialog*>(this);
  if (iid == IID_IQuorvelFramework_GpsHostService) p = static_cast<IQuorvelFramework_GpsHostService*>(this);
  if (iid == IID_ITavellexWizard) p = static_cast<ITavellexWizard*>(this);
  if (!p) return S_FALSE;
  // This reference belongs to the caller. The cast from void* works because every COM interface
  // starts with the IUnknown methods.
  static_cast<IUnknown*>(p)->AddRef();
  *out = p;
  return S_OK;
}

HRESULT FakeHost::GetCount(SHORT* count) {
  *count = static_cast<SHORT>(entries.size());
  return S_OK;
}

// `index` is a place in the list and not a cookie: after Remove the later entries move down one
// index but keep their cookies. The caller gets a reference of its own.
HRESULT FakeHost::GetItem(SHORT index, IUnknown** component, SHORT* cookie) {
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return E_INVALIDARG;
  *component = entries[static_cast<size_t>(index)].component.get();
  (*component)->AddRef();
  *cookie = entries[static_cast<size_t>(index)].cookie;
  return S_OK;
}

HRESULT FakeHost::GetComponent(SHORT cookie, IUnknown** component) {
  for (Entry& e : entries) {
    if (e.cookie != cookie) continue;
    *component = e.component.get();
    (*component)->AddRef();
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT FakeHost::SetTimer(LONG ms, IUnknown* sink, SHORT* id) {
  const SHORT t = static_cast<SHORT>(timers.size() + 1);
  // The table holds a reference on the sink until KillTimer erases the entry.
  timers[t] = sink;
  *id = t;
  calls.push_back("SetTimer(" + std::to_string(ms) + ")");
  return S_OK;
}

HRESULT FakeHost::KillTimer(SHORT id) {
  // An unknown id erases nothing, yet the call is recorded and succeeds.
  timers.erase(id);
  calls.push_back("KillTimer(" + std::to_string(id) + ")");
  return S_OK;
}

HRESULT FakeHost::BeginCommands(SHORT cookie) {
  calls.push_back("BeginCommands(" + std::to_string(cookie) + ")");
  return S_OK;
}

HRESULT FakeHost::EndCommands(SHORT cookie) {
  calls.push_back("EndCommands(" + std::to_string(cookie) + ")");
  return S_OK;
}

HRESULT FakeHost::AddMenu(SHORT, LONG* id, LONG, BSTR text, BSTR, BSTR help, HICON, LONG voiceIndex) {
  *id = nextId++;
  calls.push_back("AddMenu(" + Text(text) + "," + Text(help) + "," + std::to_string(voiceIndex) + ")");
  return S_OK;
}

HRESULT FakeHost::AddCommand(SHORT, LONG* id, LONG, BSTR text, BSTR, BSTR shortcut, BSTR menuText, BSTR help,
                             LONG position, LONG, LONG) {
  *id = nextId++;
  // Kept so that CommandIdAt can find the id from the position.
  positions[*id] = position;
  calls.push_back("AddCommand(" + std::to_string(position) + "," + Text(text) + "," + Text(shortcut) + "," +
                  Text(menuText) + "," + Text(help) + ")");
  return S_OK;
}

// Leaves no line; only the latest state for each id is kept.
HRESULT FakeHost::SetCommandState(SHORT, LONG id, LONG state) {
  commandStates[id] = state;
  return S_OK;
}

HRESULT FakeHost::RegisterKey(LONG key, LONG modifier, BSTR text, IUnknown* sink, LONG, LONG* id) {
  *id = nextId++;
  // Appended in order of registration, which Press relies on to number a sink's keys.
  keys.push_back({*id, key, sink});
  calls.push_back("RegisterKey(" + std::to_string(key) + "," + std::to_string(modifier) + "," + Text(text) + ")");
  return S_OK;
}

HRESULT FakeHost::UnregisterKey(LONG id) {
  // The order of the remaining keys is kept, so later keys of the same sink move up one number in
  // Press.
  keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const Key& k) { return k.id == id; }), keys.end());
  calls.push_back("UnregisterKey");
  return S_OK;
}

// An unknown token sets the path to null and is told apart by the return code, not by an error.
HRESULT FakeHost::ResolveToken(BSTR token, BSTR* path) {
  const auto it = tokens.find(Text(token));
  if (it == tokens.end()) {
    *path = nullptr;
    return kFolderUnknown;
  }
  *path = plat::bstr_from_cp1252(it->second);
  return kFolderResolved;
}

HRESULT FakeHost::GetFolder(VARIANT spec, BSTR* path) {
  *path = nullptr;
  const auto it = folderIds.find(plat::VariantI4(spec));
  // The type has to be exactly VT_I4: the same number sent as VT_I2 fails even if the id is in the
  // table.
  if (spec.vt != VT_I4 || it == folderIds.end()) return E_FAIL;
  *path = plat::bstr_from_cp1252(it->second);
  return S_OK;
}

HRESULT FakeHost::SetText(SHORT, BSTR text) {
  calls.push_back("status(" + Text(text) + ")");
  return S_OK;
}

// Answers 1 at once, whatever the style, so the code under test doesn't wait for a user.
HRESULT FakeHost::Show(BSTR text, BSTR title, LONG, LONG* answer) {
  *answer = 1;
  calls.push_back("message(" + Text(title) + ": " + Text(text) + ")");
  return S_OK;
}

HRESULT FakeHost::BringPageUp(SHORT windowCookie) {
  calls.push_back("BringPageUp(" + std::to_string(windowCookie) + ")");
  return S_OK;
}

HRESULT FakeHost::DialogOwner(LONG kind, HWND* window) {
  *window = nullptr;
  calls.push_back("DialogOwner(" + std::to_string(kind) + ")");
  return S_OK;
}

// Leaves no line, unlike ResetPosition.
HRESULT FakeHost::SetPosition(double, double, double, double, double, LONG, double) { return S_OK; }

HRESULT FakeHost::ResetPosition(LONG a, LONG b) {
  calls.push_back("ResetPosition(" + std::to_string(a) + "," + std::to_string(b) + ")");
  return S_OK;
}

HRESULT FakeHost::GetWizardFolder(BSTR* folder) {
  *folder = plat::bstr_from_cp1252(wizardFolder);
  return S_OK;
}

SHORT FakeHost::Add(IUnknown* component) {
  // The entry takes the host's reference on the component, and the cookie stored is the one
  // returned: the first Add gives 1, the next 2.
  entries.push_back({component, nextCookie});
  return nextCookie++;
}

void FakeHost::Remove(SHORT cookie) {
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.cookie == cookie; }),
                entries.end());
}

// Hands over the lines and leaves the list empty, so each check sees only what happened since the
// one before.
std::vector<std::string> FakeHost::Take() { return std::exchange(calls, {}); }

bool FakeHost::Has(const std::string& line) const {
  // Compares whole lines: "SetTimer(10)" doesn't match a recorded "SetTimer(100)".
  return std::find(calls.begin(), calls.end(), line) != calls.end();
}

LONG FakeHost::CommandIdAt(LONG position) const {
  // The map is ordered by id and ids only grow, so if two commands share a position the one added
  // first is found. Ids start at 100, which keeps 0 free for "none".
  for (const auto& [id, p] : positions) {
    if (p == position) return id;
  }
  return 0;
}

// Only the first registration of the key is pressed, and its modifier isn't considered.
HRESULT FakeHost::Press(LONG key, LONG* handled) {
  for (const Key& k : keys) {
    if (k.key != key) continue;
    // The number counts from 1 over the keys of the same sink, up to and including this one. With
    // keys A and C from one sink and B from another, registered in the order A, B, C, pressing C
    // sends 2 and pressing B sends 1; once A is unregistered, C sends 1.
    LONG number = 0;
    for (const Key& other : keys) {
      if (other.sink.get() == k.sink.get()) ++number;
      if (other.id == k.id) break;
    }
    plat::ComPtr<IQuorvelFramework_GpsRouteSink> sink;
    k.sink->QueryInterface(IID_IQuorvelFramework_GpsRouteSink, sink.put_void());
    return sink->KeyCommand(number, 1, 0, handled);
  }
  // No such key is registered; `handled` is left unwritten.
  return E_FAIL;
}

HRESULT FakeMenuContext::GetPaneName(BSTR* name) {
  *name = plat::bstr_from_cp1252(pane);
  return S_OK;
}

}  // namespace gps::component::testing
