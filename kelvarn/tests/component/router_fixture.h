// Shared set-up of the routing component's tests: the linked CRoadRouter registered in process under its
// CLSID and ProgIDs (so that host::Host creates this very code by ProgID), and a host running the data
// component and the routing component over a scratch data folder whose network/ is the synth_10k region.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <host/datadrivers/folder_service.h>
#include <host/datadrivers/host_data_component.h>
#include <host/framework.h>
#include <kelvarn_component/road_router.h>
#include <plat/com/classreg.h>
#include <plat/testing/environment.h>

namespace kelvarn::testing {

inline std::filesystem::path Synth10k() { return std::filesystem::path(QVNET_FIXTURES) / "synth_10k"; }
inline bool HaveSynth10k() { return std::filesystem::exists(Synth10k() / "manifest.txt"); }

// The component's linked class in process for the object's life.
class InProcessRouter {
 public:
  InProcessRouter() {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(&plat::CreateInstance<CRoadRouter>);
    plat::register_inproc_class(CLSID_Kelvarn, kKelvarnProgId, kKelvarnIndependentProgId, factory, &cookie_);
    factory->Release();
  }
  ~InProcessRouter() { plat::revoke_inproc_class(cookie_); }

 private:
  DWORD cookie_ = 0;
};

// A component made directly (not through the host).
inline plat::ComPtr<IQuorvelFramework_RoadRouter> MakeRouter(bool withEngine = true) {
  if (!withEngine) CRoadRouter::FailNextEngineCreation();
  plat::ComPtr<IQuorvelFramework_RoadRouter> r;
  plat::CreateInstance<CRoadRouter>(nullptr, IID_IQuorvelFramework_RoadRouter, r.put_void());
  return r;
}
inline CRoadRouter* Impl(IQuorvelFramework_RoadRouter* r) { return static_cast<CRoadRouter*>(r); }

// A host with the folder service pointing at a scratch data folder (network/ linked to synth_10k, the
// road edits in edits/), ready to start components.
class HostedRouter {
 public:
  // network: a qvnet output folder (synth_10k unless told otherwise), linked as DIR/network.
  explicit HostedRouter(const std::filesystem::path& network = Synth10k()) : host_(Config(scratch_.path().string())) {
    std::filesystem::create_directory_symlink(network, scratch_ / "network");
    scratch_.make_dir("edits");
    folders_ = host::ProvideDataFolders(host_.framework(), scratch_.path().string());
    folders_->SetToken("?ProductData.RoutingRoadEdits", (scratch_ / "edits").string());
  }
  // Starts the data component (unless withData is false) and the routing component together.
  bool Start(bool withData = true) {
    std::vector<std::string> ids;
    if (withData) ids.push_back(host::kHostDataProgId);
    ids.push_back(kKelvarnIndependentProgId);
    bool ok = host_.start(ids);
    for (host::ComponentEntry& e : host_.framework().entries()) {
      if (e.prog_id == kKelvarnIndependentProgId) {
        e.component->QueryInterface(IID_IQuorvelFramework_RoadRouter4, router_.put_void());
        cookie_ = e.cookie;
      }
      if (host::HostDataComponent* d = host::HostDataComponent::From(e.component.get())) data_ = d;
    }
    return ok && router_;
  }
  host::Host& host() { return host_; }
  host::FolderService* folders() { return folders_; }
  IQuorvelFramework_RoadRouter* router() { return router_.get(); }
  CRoadRouter* impl() { return Impl(router_.get()); }
  host::HostDataComponent* data() { return data_; }
  SHORT cookie() const { return cookie_; }
  const plat::testing::ScratchDir& scratch() const { return scratch_; }
  std::filesystem::path EditsFile() const { return scratch_ / "edits/RoadEdits.tbl"; }
  void Shutdown() {
    router_.reset();
    data_ = nullptr;
    host_.shutdown();
  }

 private:
  static host::HostConfig Config(const std::string& dir) {
    host::HostConfig c;
    c.settings_folder = dir;
    return c;
  }
  InProcessRouter inproc_;
  plat::testing::ScratchDir scratch_;
  host::Host host_;
  host::FolderService* folders_ = nullptr;
  plat::ComPtr<IQuorvelFramework_RoadRouter> router_;
  host::HostDataComponent* data_ = nullptr;
  SHORT cookie_ = -1;
};

}  // namespace kelvarn::testing
