// Connect's folders: the GPS logs folder and the application folder (coordinate-system tables and the
// device list), through the host's folder service, else through its folder ids named by two values under
// the settings key; a failure is shown as a status text.
#include <gps/component/folder_paths.h>
#include <gps/component/gps_system.h>
#include <gps/component/module_strings.h>
#include <gps/component/registry_store.h>

#include <sarnex/sarnex.h>

namespace gps::component {

namespace {

// A resolved token's path, empty when the service answers a failure, 0x00040008 or no path.
std::string ResolveToken(IQuorvelFramework_FolderService* service, const char* token) {
  Bstr text(token);
  BSTR path = nullptr;
  const HRESULT hr = service->ResolveToken(text, &path);
  std::string out;
  // kFolderUnknown has the failure bit clear, so SUCCEEDED alone would let it pass as a real path.
  if (SUCCEEDED(hr) && hr != kFolderUnknown && path) out = plat::bstr_to_cp1252(path);
  // SysFreeString accepts null, so the failure paths need no exit of their own.
  SysFreeString(path);
  return out;
}

// Any failure gives an empty string, which ResolveFolders treats as not found. The argument may be
// any object offering the folders interface: the framework is passed for the logs, m_folders for
// the coordinate tables.
std::string FolderOfId(IUnknown* folders, int32_t id) {
  plat::ComPtr<IQuorvelFramework_Folders> service;
  if (!folders || FAILED(folders->QueryInterface(IID_IQuorvelFramework_Folders, service.put_void())) || !service) {
    return {};
  }
  VARIANT spec{};
  plat::SetVariantI4(spec, id);
  BSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(service->GetFolder(spec, &path)) && path) out = plat::bstr_to_cp1252(path);
  SysFreeString(path);
  return out;
}

}  // namespace

void CGpsSystem::ShowStatusText(const char* text) {
  plat::ComPtr<IUnknown> service;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_StatusText, m_framework.get(), service.put());
  plat::ComPtr<IQuorvelFramework_StatusText> status;
  // Without a status service the text is dropped silently, so a missing folder does not make
  // Connect fail.
  if (!service || FAILED(service->QueryInterface(IID_IQuorvelFramework_StatusText, status.put_void())) || !status) {
    return;
  }
  Bstr t(text);
  status->SetText(m_componentCookie, t);
}

void CGpsSystem::LoadCoordSystem(const std::string& folder) {
  // Tables opened earlier are closed first, so one set at most is open. The flag records whether
  // the new ones opened, and Disconnect relies on it.
  if (m_coordSystemOpen) GeoCoord::CloseCoordSystem();
  m_coordSystemOpen = GeoCoord::InitCoordSystem(WithTrailingSeparator(folder).c_str()) != FALSE;
}

// The two folders are settled separately: each flag stays true until its folder is found, so the
// folder service may supply one and the settings key the other.
void CGpsSystem::ResolveFolders() {
  bool logsPending = true;
  bool coordsPending = true;
  plat::ComPtr<IUnknown> found;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_FolderService, m_framework.get(), found.put());
  plat::ComPtr<IQuorvelFramework_FolderService> service;
  if (found) found->QueryInterface(IID_IQuorvelFramework_FolderService, service.put_void());
  if (service) {
    const std::string logs = ResolveToken(service.get(), "?Docs.GPSLogs");
    if (!logs.empty()) {
      m_logsFolder = WithTrailingSeparator(logs);
      logsPending = false;
    }
    const std::string app = ResolveToken(service.get(), "?App");
    if (!app.empty()) {
      LoadCoordSystem(app);
      const std::string file = m_deviceFileName.empty() ? std::string(kDefaultDeviceFile) : m_deviceFileName;
      // The saved device settings are applied again here because the list's entries have only now
      // been read.
      if (m_deviceList.LoadDeviceList(WithTrailingSeparator(app) + file)) ApplySavedDeviceSettings();
      coordsPending = false;
    }
  }
  if (logsPending) {
    int32_t id = 0;
    if (m_hasSettingsKey && RegReadDword(Key(), "", "QuorvelDocs", &id)) {
      const std::string docs = FolderOfId(m_framework.get(), id);
      if (!docs.empty()) {
        // The stored id names the documents folder, so the logs folder's name is added here; the
        // token above already names the logs folder itself.
        m_logsFolder = WithTrailingSeparator(WithTrailingSeparator(docs) + ModuleString(kStrLogsFolder));
        logsPending = false;
      }
    }
    // When both ways fail, m_logsFolder keeps its previous value, at first the GPSLogs folder set
    // by the constructor.
    if (logsPending && m_framework) ShowStatusText("Could not get the GPS Logs folder");
  }
  if (coordsPending) {
    int32_t id = 0;
    std::string folder;
    if (m_hasSettingsKey && RegReadDword(Key(), "", "CsMapPath", &id) && m_folders) folder = FolderOfId(m_folders, id);
    if (!folder.empty()) {
      LoadCoordSystem(folder);
    } else if (m_framework) {
      ShowStatusText("Could not get the Coord System class folder");
    }
  }
}

}  // namespace gps::component
