/*
 * Answers where folders are, from two tables: tokens beginning with a question mark and numeric
 * ids. GetFolder picks the table by the variant's type and passes tokens on to ResolveToken, which
 * also counts and records each request. ProvideDataFolders fills the tables and registers one
 * object with the framework under two interfaces.
 */
#include <host/datadrivers/folder_service.h>
#include <host/framework.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/dl.h>
#include <plat/sys/folders.h>

namespace host {

HRESULT FolderService::ResolveToken(BSTR token, BSTR* path) {
  if (path == nullptr) return E_POINTER;
  *path = nullptr;
  ++calls_;
  const std::string name = plat::bstr_to_cp1252(token);
  auto it = tokens_.find(name);
  const bool resolved = it != tokens_.end() && it->second.code == kFolderResolved;
  resolutions_.push_back(resolved ? name + " -> " + it->second.path : name + ": not known");
  // Three outcomes: an unknown token and one stored with a failure code both return without a
  // path, while any success code comes back together with its path.
  if (it == tokens_.end()) return kFolderUnknown;
  if (FAILED(it->second.code)) return it->second.code;
  *path = plat::bstr_from_cp1252(it->second.path);
  return it->second.code;
}

HRESULT FolderService::GetFolder(VARIANT spec, BSTR* path) {
  if (path == nullptr) return E_POINTER;
  *path = nullptr;
  if (spec.vt == VT_BSTR) {
    std::string text = plat::bstr_to_cp1252(spec.bstrVal);
    if (!text.empty() && text[0] == '?') {
      HRESULT hr = ResolveToken(spec.bstrVal, path);
      // The token's own success code is turned into S_OK, and other codes pass through unchanged.
      return hr == kFolderResolved ? S_OK : hr;
    }
    *path = plat::bstr_from_cp1252(text);
    // Text without a leading question mark counts as a path already and is returned as it came.
    return S_OK;
  }
  if (spec.vt == VT_I4) {
    auto it = ids_.find(plat::VariantI4(spec));
    // An unknown id is not a failure: the caller gets S_FALSE and a null path, so it must check
    // for more than FAILED.
    if (it == ids_.end()) return S_FALSE;
    *path = plat::bstr_from_cp1252(it->second);
    return S_OK;
  }
  return S_FALSE;
}

void FolderService::SetDataFolder(const std::string& dir) {
  SetToken("?ProductData.RoutingConnectivity", dir + "/network/connectivity");
  SetToken("?ProductData.RoutingSpeedTable", dir + "/network/routing");
  SetToken("?ProductData.RoutingRoadEdits", dir + "/network/routing");
}

void FolderService::SetAppFolder(const std::string& dir) {
  SetToken("?App", dir);
  SetFolderId(kFolderIdCoordSystems, dir);
}

void FolderService::SetToken(const std::string& token, const std::string& path, HRESULT code) {
  // Setting a token again replaces both its path and its code.
  tokens_[token] = Token{path, code};
}

void FolderService::RemoveToken(const std::string& token) { tokens_.erase(token); }

void FolderService::SetFolderId(LONG id, const std::string& path) { ids_[id] = path; }

FolderService* ProvideDataFolders(Framework& framework, const std::string& dir) {
  plat::ComObject<FolderService>* object = nullptr;
  if (FAILED(plat::CreateObject(&object))) return nullptr;
  object->SetDataFolder(dir);
  const std::string docs = plat::DocumentsFolder();
  object->SetToken("?Docs.GPSLogs", docs + "/GPSLogs");
  object->SetFolderId(kFolderIdDocuments, docs);
  char program[4096] = "";
  const DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
  // A length equal to the buffer size means the name was cut off, so it is dropped like a failed
  // call.
  std::string folder = n > 0 && n < sizeof program ? std::string(program, n) : std::string();
  // Cuts off the program's own name: "/opt/x/host" gives "/opt/x" and then "/opt/x/app". Without a
  // slash the folder is empty and "./app" is used.
  folder = folder.substr(0, folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
  object->SetAppFolder((folder.empty() ? std::string(".") : folder) + "/app");
  IUnknown* unknown = static_cast<IQuorvelFramework_FolderService*>(object);
  framework.provide_service(IID_IQuorvelFramework_FolderService, unknown);
  framework.provide_service(IID_IQuorvelFramework_Folders, unknown);
  object->Release();  // the framework holds it
  // The pointer returned carries no reference of its own, so it is good only while the framework
  // keeps the service.
  return object;
}

}  // namespace host
