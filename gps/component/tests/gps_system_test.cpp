// The GPS object: life without a host, its interface map, and creation aggregated through the class
// registry from libgps.so.
#include "system_fixture.h"

#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <atomic>

namespace gps::component::testing {
namespace {

using SystemLife = GpsSystemTest;

// The object sits in its own block so that its destructor has finished before the last check.
// WorkerStarted is static on CGpsManager, which is why it can still be asked once no object is
// left.
TEST_F(SystemLife, ConstructionStartsTheWorkerAndDestructionJoinsIt) {
  {
    // Nothing connects this object to a host, so the checks below see what construction alone
    // provides: an empty device list and a logs folder that is already set.
    Holder gps;
    EXPECT_TRUE(CGpsManager::WorkerStarted());
    EXPECT_TRUE(gps->Rinex() != nullptr);
    EXPECT_TRUE(gps->Icon());
    EXPECT_EQ(gps->DeviceList().GetCount(), 0);
    EXPECT_NE(gps->LogsFolder().find("/GPSLogs/"), std::string::npos);
  }
  EXPECT_FALSE(CGpsManager::WorkerStarted());
}

TEST_F(SystemLife, InterfaceMapAnswersEveryRow) {
  Holder gps;
  // The list is kept by hand: an interface added to the object is covered only once its id is
  // added here too.
  const IID rows[] = {
      IID_IUnknown, IID_IConnectionPointContainer, IID_IQuorvelFramework_ComponentSink,
      IID_IQuorvelFramework_ComponentSink2, IID_IQuorvelFramework_ComponentSink3,
      IID_IQuorvelFramework_ControlProviderSink, IID_IQuorvelFramework_SettingsRootSink,
      IID_IQuorvelFramework_SettingsRootSink2, IID_IQuorvelFramework_FocusSink, IID_IQuorvelFramework_TimerSink,
      IID_IQuorvelFramework_SettingChangeSink, IID_IQuorvelFramework_OptionChangeSink, IID_IQuorvel_GPS_System,
      IID_IQuorvel_GPS_System2, IID_IQuorvel_GPS_Display, IID_IQuorvel_GPS_Display2, IID_IQuorvel_GPS_PanMap,
      IID_IQuorvel_GPS_Status, IID_IQuorvel_GPS_RinexLog, IID_IQuorvel_GPS_Advanced, IID_IQuorvel_GPS_Logging,
      IID_IQuorvel_GPS_Average, IID_IQuorvel_GPS_Waypoints, IID_IQuorvel_GPS_AutoPan, IID_IQuorvel_GPS_Device,
      IID_IQuorvel_GPS_Settings, IID_IQuorvel_GPS_Component, IID_IQuorvelFramework_MapViewSink, IID_IQuorvelFramework_GpsHostSink,
      IID_IQuorvelFramework_CommandMenuSink, IID_IQuorvelFramework_GpsRouteSink,
      IID_IQuorvelFramework_ContextMenuSink, IID_IQuorvelFramework_SuspendSink, IID_IQuorvelFramework_StubSinkA,
      IID_IQuorvelFramework_StubSinkB, IID_IQuorvelFramework_StubSinkC,
  };
  // COM lets each interface pointer of one object have a different address; only the IUnknown
  // pointer must always be the same. Each row is therefore queried back to IUnknown before it is
  // compared with this one.
  plat::ComPtr<IUnknown> identity;
  ASSERT_EQ(gps.p->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
  for (const IID& iid : rows) {
    plat::ComPtr<IUnknown> p;
    EXPECT_EQ(gps.p->QueryInterface(iid, p.put_void()), S_OK);
    ASSERT_TRUE(p);
    plat::ComPtr<IUnknown> back;
    ASSERT_EQ(p->QueryInterface(IID_IUnknown, back.put_void()), S_OK);
    EXPECT_EQ(back.get(), identity.get()) << "one identity for every row";
  }
  for (const IID& iid : {IID_IQuorvel_GPS_Status_Metric, IID_IQuorvel_GPS_Advanced_Metric}) {
    // The pointer starts non-null so that the check below proves the failed query wrote null into
    // it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(gps.p->QueryInterface(iid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
  }
  // The three event sources are found through the container.
  plat::ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(gps.p->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
  // These ids are looked up as event sources with FindConnectionPoint, not queried from the object
  // as interfaces.
  for (const IID& iid : {IID_IQuorvel_GPS_PanMapEvent, IID_IQuorvel_GPS_LoggingEvent, IID_IQuorvel_GPS_StatusEvent}) {
    plat::ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
  }
  // The three SettingsRootSink operations after the first do nothing.
  plat::ComPtr<IQuorvelFramework_SettingsRootSink> root;
  ASSERT_EQ(gps.p->QueryInterface(IID_IQuorvelFramework_SettingsRootSink, root.put_void()), S_OK);
  EXPECT_EQ(root->SetSettingsPath(nullptr), S_OK);
  EXPECT_EQ(root->Placeholder6(0, 0, 0), S_OK);
}

// An outer object that aggregates the GPS object, as a host may.
class Outer final : public IUnknown {
 public:
  // Only IUnknown is answered here; each other id goes to the inner object. This keeps the outer
  // object's identity the one that clients see.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  // The count never deletes anything, because the test keeps this object on the stack. It starts
  // at 1 for that owner.
  ULONG Release() override { return --refs; }
  // A raw pointer that holds a reference: nothing in this class releases it, so the test has to.
  IUnknown* inner = nullptr;
  std::atomic<ULONG> refs{1};
};

TEST_F(SystemLife, CreatedAggregatedFromTheLibraryThroughTheClassRegistry) {
  plat::testing::RegistrySandbox reg;
  HMODULE lib = LoadLibraryA(GPS_LIBRARY_PATH);
  ASSERT_TRUE(lib) << plat::last_dl_error();
  // The three exports fetched here take no arguments and return an HRESULT, so one function type
  // serves them all.
  auto sym = [&](const char* name) {
    return reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(lib, name)));
  };
  ASSERT_EQ(sym("DllRegisterServer")(), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgIDA("Quorvel.TB2003.GPS", &clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_QuorvelGps));
  // This lookup overwrites clsid, so the creation below uses the class found under the versioned
  // ProgID.
  ASSERT_EQ(CLSIDFromProgIDA("Quorvel.TB2003.GPS.1", &clsid), S_OK);

  Outer outer;
  // Under COM's aggregation rule the creator must ask for IID_IUnknown. What comes back is the
  // inner object's own IUnknown, which does not forward to the outer one.
  ASSERT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
            S_OK);
  // Asked for another interface, an aggregated creation is refused.
  void* refused = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IQuorvel_GPS_RinexLog, &refused),
            CLASS_E_NOAGGREGATION);
  {
    // The block releases both interface pointers before the inner object is let go; a reference
    // still held would keep the library in use.
    plat::ComPtr<IQuorvel_GPS_RinexLog> rinex;
    ASSERT_EQ(outer.QueryInterface(IID_IQuorvel_GPS_RinexLog, rinex.put_void()), S_OK);
    plat::ComPtr<IUnknown> back;
    // The query travels from the inner interface to Outer::QueryInterface, which answers IUnknown
    // with itself, hence the address of outer.
    ASSERT_EQ(rinex->QueryInterface(IID_IUnknown, back.put_void()), S_OK);
    EXPECT_EQ(back.get(), static_cast<IUnknown*>(&outer)) << "the aggregated object answers the outer identity";
    LONG logging = -1;
    EXPECT_EQ(rinex->IsRinexLogging(0, &logging), S_OK);
    EXPECT_EQ(logging, 0);
  }
  EXPECT_EQ(sym("DllCanUnloadNow")(), S_FALSE);
  // This gives back the reference from CoCreateInstance. It has to be called on the inner pointer,
  // since Outer keeps a separate count of its own.
  outer.inner->Release();
  // Cleared so that the outer object cannot forward a query to an object that is gone.
  outer.inner = nullptr;
  EXPECT_EQ(sym("DllCanUnloadNow")(), S_OK) << "no object of the library is left";
  EXPECT_EQ(sym("DllUnregisterServer")(), S_OK);
}

}  // namespace
}  // namespace gps::component::testing
