// The fixture of every test that builds a CGpsSystem: the object runs the engine's real worker thread,
// so each test destroys its objects and checks the worker has stopped; the protocol tables the object
// filled are cleared again.
#pragma once

#include <gps/component/gps_system.h>

#include <gps/engine/dispatch.h>

#include <plat/com/unknown.h>

#include <gtest/gtest.h>

#include <memory>

namespace gps::component::testing {

inline constexpr char kSettingsKey[] = "Software\\Quorvel\\Components\\Quorvel.TB2003.GPS";

class GpsSystemTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_FALSE(CGpsManager::WorkerStarted()) << "the worker outlived its object";
    ClearProtocolHandlers();
    EXPECT_EQ(plat::module_object_count(), 0);
  }

  // A new object, not aggregated; the caller releases it (or uses Holder).
  static plat::ComObject<CGpsSystem>* NewSystem() {
    plat::ComObject<CGpsSystem>* gps = nullptr;
    EXPECT_EQ(plat::CreateObject(&gps), S_OK);
    return gps;
  }
  struct Holder {
    plat::ComObject<CGpsSystem>* p = NewSystem();
    ~Holder() {
      if (p) p->Release();
    }
    CGpsSystem* operator->() const { return p; }
    IUnknown* unknown() const { return static_cast<IConnectionPointContainer*>(p); }
    CGpsSystem& operator*() const { return *p; }
  };
  // The end of a test whose object was connected to a host of its own (after Disconnect and
  // FinalRelease): the object released before the host, the worker stopped, the protocol tables cleared
  // and the module's objects back to `residue` (what the host keeps for the process's life).
  template <class Host>
  static void ReleaseWithHost(Holder& gps, std::unique_ptr<Host>& host, int32_t residue) {
    gps.p->Release();
    gps.p = nullptr;
    host.reset();
    EXPECT_FALSE(CGpsManager::WorkerStarted()) << "the worker outlived its object";
    ClearProtocolHandlers();
    EXPECT_EQ(plat::module_object_count(), residue);
  }
};

}  // namespace gps::component::testing
