// CRoadRouter's binding to the host: Connect with the routing data set-up (folder service first, then
// the registry values under the settings key), Notify id 7 and Disconnect.
#include <kelvarn_component/road_router.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/base/winerror.h>
#include <plat/sys/debug_output.h>
#include <plat/sys/path.h>
#include <plat/sys/registry.h>
#include <plat/text/codepage.h>

namespace kelvarn {

namespace {

constexpr char kConnectivityToken[] = "?ProductData.RoutingConnectivity";
constexpr char kSpeedTableToken[] = "?ProductData.RoutingSpeedTable";

// One trailing separator dropped.
std::string TrimFolder(std::string folder) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// A key below HKEY_LOCAL_MACHINE opened for reading only (a missing key is never created).
class ReadOnlyKey {
 public:
  explicit ReadOnlyKey(const std::string& path) {
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = HKEY{};
    open_ = key_ != HKEY{};
  }
  ~ReadOnlyKey() {
    if (open_) RegCloseKey(key_);
  }
  ReadOnlyKey(const ReadOnlyKey&) = delete;
  ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

  bool open() const { return open_; }
  // REG_SZ (or REG_EXPAND_SZ) up to its first zero; another type counts as absent.
  bool String(const char* name, std::string* out) const {
    if (!open_) return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::string buffer(size, '\0');
    if (size != 0 &&
        RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
      return false;
    buffer.resize(std::min<size_t>(size, buffer.size()));
    size_t zero = buffer.find('\0');
    if (zero != std::string::npos) buffer.resize(zero);
    *out = buffer;
    return true;
  }
  // REG_DWORD of exactly 4 bytes; another type or size counts as absent.
  bool Dword(const char* name, DWORD* out) const {
    if (!open_) return false;
    DWORD type = 0, size = 4;
    BYTE bytes[4] = {};
    if (RegQueryValueExA(key_, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS) return false;
    if (type != REG_DWORD || size != 4) return false;
    *out = static_cast<DWORD>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
  }

 private:
  HKEY key_{};
  bool open_ = false;
};

}  // namespace

void CRoadRouter::DoConnect(IUnknown* framework) {
  framework_ = framework;  // a framework held before is released
  IUnknown* own = GetControllingUnknown();
  listSinks_.AdviseAll(cookie_, own, framework);
  listSinks2_.AdviseAll(cookie_, own, framework);
  busySinks_.AdviseAll(cookie_, own, framework);
  SetUpRoutingData();
}

bool CRoadRouter::ResolveFolderToken(const char* token, bool requireResolved, std::string* folder) {
  if (!framework_) return false;
  IUnknown* found = nullptr;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_FolderService, framework_.get(), &found);
  if (found == nullptr) return false;
  plat::ComPtr<IQuorvelFramework_FolderService> service;
  service.Attach(static_cast<IQuorvelFramework_FolderService*>(found));
  Bstr name(token);
  BSTR path = nullptr;
  HRESULT hr = service->ResolveToken(name, &path);
  bool ok = path != nullptr && (!requireResolved || hr == kFolderResolved);
  if (ok) *folder = TrimFolder(plat::bstr_to_cp1252(path));
  SysFreeString(path);
  return ok;
}

bool CRoadRouter::ResolveRegistryFolder(const char* valueName, std::string* folder) {
  if (!framework_) return false;
  std::string spec;
  {
    ReadOnlyKey key(settingsKey_);
    if (!key.String(valueName, &spec)) return false;
  }
  plat::ComPtr<IQuorvelFramework_Folders> folders;
  if (FAILED(framework_->QueryInterface(IID_IQuorvelFramework_Folders, folders.put_void())) || !folders) return false;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = plat::bstr_from_cp1252(spec);
  BSTR path = nullptr;
  HRESULT hr = folders->GetFolder(v, &path);
  VariantClear(&v);
  bool ok = SUCCEEDED(hr) && path != nullptr;
  if (ok) *folder = TrimFolder(plat::bstr_to_cp1252(path));
  SysFreeString(path);
  return ok;
}

void CRoadRouter::OpenNetworkFolder(const std::string& folder) {
  engine_->OpenNetwork(folder);
  // Only a network that opened may be searched: a failed open leaves the switch as it was.
  if (engine_->state().NetworkOpen()) engine_->SetConnectivitySearch(true);
}

// Loads the folder's speed table; a table that leaves default speeds in force (missing, empty or
// damaged) is said on the diagnostics stream, since route times then differ from the data's own, and so
// is each line the load read otherwise than written.
void CRoadRouter::LoadSpeedTableOf(const std::string& folder) {
  const std::string file = folder + "\\Speed.tbl";
  engine_->LoadSpeedTable(file);
  const plat::MappedPath mapped = plat::map_path(file);
  speedTableShown_ = mapped.path.empty() ? file : mapped.path;
  missingRowsSaid_.clear();
  const SpeedTable& speeds = engine_->state().speeds();
  for (const std::string& note : speeds.LoadNotes())
    OutputDebugStringA(("CRoadRouter: the speed table " + speedTableShown_ + ", " + note).c_str());
  const std::string& why = speeds.LoadProblem();
  if (why.empty()) return;
  const bool cut = why.rfind("line ", 0) == 0;
  OutputDebugStringA(("CRoadRouter: the speed table " + speedTableShown_ + (cut ? ", " : " ") + why + ": " +
                      (cut ? "road types without a row before it take" : "every road type takes") +
                      " the default speed, 35 mph")
                         .c_str());
  // Every road type is already named as running at the default speed.
  if (!cut) speedTableShown_.clear();
}

void CRoadRouter::SayCalculationProblems() {
  if (speedTableShown_.empty()) return;
  const SpeedTable& speeds = engine_->state().speeds();
  for (int32_t i = 0; i < engine_->GetStepCount(); ++i) {
    const uint32_t type = engine_->GetStepRoadType(i);
    // A speed the host set is the one the route runs at, row or none.
    if (speeds.HasRow(type) || speeds.RowForType(type).speed != SpeedTable::Row{}.speed) continue;
    if (!missingRowsSaid_.insert(type).second) continue;
    OutputDebugStringA(("CRoadRouter: the speed table " + speedTableShown_ + " has no row for road type " +
                        std::to_string(type) + ", which the route takes: it runs at the default speed, 35 mph")
                           .c_str());
  }
}

std::string CRoadRouter::ShownNetworkDamage() const {
  // The damage begins with the file's path in the platform's form: shown as the file layer maps it.
  const std::string& damage = engine_->state().network().Damage();
  const size_t colon = damage.find(": ");
  if (colon == std::string::npos) return damage;
  const plat::MappedPath mapped = plat::map_path(damage.substr(0, colon));
  return mapped.error == 0 ? mapped.path + damage.substr(colon) : damage;
}

void CRoadRouter::SetUpRoutingData() {
  if (!engine_) return;
  std::string folder;
  if (ResolveFolderToken(kConnectivityToken, true, &folder)) {
    OpenNetworkFolder(folder);
    std::string speeds;
    if (ResolveFolderToken(kSpeedTableToken, false, &speeds)) LoadSpeedTableOf(speeds);
    return;
  }
  if (ResolveRegistryFolder("ConnectivityPath", &folder)) OpenNetworkFolder(folder);
  std::string speeds;
  if (ResolveRegistryFolder("SpeedTablePath", &speeds)) LoadSpeedTableOf(speeds);
}

void CRoadRouter::DoNotify(LONG id, const std::u16string& keyPath) {
  if (id != 7 || !engine_) return;
  ReadOnlyKey key(plat::utf16_to_cp1252(keyPath));
  DWORD possible = 0, actual = 0;
  if (!key.Dword("MinPossibleTransitionNodes", &possible) || !key.Dword("MinActualTransitionNodes", &actual)) return;
  engine_->SetMinTransitionNodes(possible, actual);  // refuses values outside 1-49
}

void CRoadRouter::DoDisconnect() {
  SaveEditsIfChanged();
  DropAll();
  listSinks_.UnadviseAll();
  listSinks2_.UnadviseAll();
  busySinks_.UnadviseAll();
  framework_.reset();
}

}  // namespace kelvarn
