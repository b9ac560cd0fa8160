// The host's folder services: IQuorvelFramework_FolderService (tokens such as
// "?ProductData.RoutingConnectivity" to paths) and IQuorvelFramework_Folders (a "?" token, a plain path
// or a 32-bit folder id to a path), one object answering both, served through
// Framework::provide_service.
//
// A data folder DIR (qvhost --data) gives:
//   "?ProductData.RoutingConnectivity"  DIR/network/connectivity
//   "?ProductData.RoutingSpeedTable"    DIR/network/routing
//   "?ProductData.RoutingRoadEdits"     DIR/network/routing
// and the GPS component's two:
//   "?Docs.GPSLogs"                     the documents folder (QUORVEL_DOCS) + "/GPSLogs"
//   "?App"                              the application folder (SetAppFolder; default: "app" beside
//                                       the program)
// Folder ids of GetFolder: kFolderIdDocuments (the documents folder) and kFolderIdCoordSystems (the
// application folder, where the coordinate-system tables lie).
// ResolveToken answers kFolderResolved (0x00040009) and the path for a known token, kFolderUnknown
// (0x00040008) and a null path for an unknown one; a token may be set to answer another code (tests).
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <map>
#include <string>
#include <vector>

namespace host {

class Framework;

inline constexpr LONG kFolderIdDocuments = 5;
inline constexpr LONG kFolderIdCoordSystems = 6;

class FolderService : public plat::ComObjectRoot,
                      public IQuorvelFramework_FolderService,
                      public IQuorvelFramework_Folders {
 public:
  QV_COM_MAP_BEGIN(FolderService)
  QV_COM_ENTRY(IID_IQuorvelFramework_FolderService, IQuorvelFramework_FolderService)
  QV_COM_ENTRY(IID_IQuorvelFramework_Folders, IQuorvelFramework_Folders)
  QV_COM_MAP_END()

  HRESULT ResolveToken(BSTR token, BSTR* path) override;
  HRESULT GetFolder(VARIANT spec, BSTR* path) override;

  // The three routing tokens of a data folder.
  void SetDataFolder(const std::string& dir);
  // "?App" and the coordinate-system folder id.
  void SetAppFolder(const std::string& dir);
  // A token's path and the code it answers (kFolderResolved unless told otherwise).
  void SetToken(const std::string& token, const std::string& path, HRESULT code = kFolderResolved);
  void RemoveToken(const std::string& token);
  // Folder ids of GetFolder (VT_I4).
  void SetFolderId(LONG id, const std::string& path);
  size_t calls() const { return calls_; }
  // Each ResolveToken in order: "<token> -> <path>", or "<token>: not known" (any code but
  // kFolderResolved).
  const std::vector<std::string>& resolutions() const { return resolutions_; }

 private:
  struct Token {
    std::string path;
    HRESULT code;
  };
  std::map<std::string, Token> tokens_;
  std::map<LONG, std::string> ids_;
  size_t calls_ = 0;
  std::vector<std::string> resolutions_;
};

// Creates the folder service for DIR and provides both interfaces on the framework, which holds it;
// answers it (borrowed) for further settings.
FolderService* ProvideDataFolders(Framework& framework, const std::string& dir);

}  // namespace host
