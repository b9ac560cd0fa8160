// The find component's tracking of the host's point-of-interest data drivers: which drivers it tracks,
// the advises of both sinks on each, dropping them, and the data connections the Radar searches.
#include "component_fixture.h"

#include <host/datadrivers/data_driver_wrapper.h>
#include <qvparam/qvparam.h>
#include <wendle/wendle.h>

#include <string>
#include <vector>

namespace lumera::testing {
namespace {

using plat::ComObject;

// The tests use this bit to make a driver trackable. A driver with usage 0, or with 0x10000001,
// stays untracked because the bit is missing.
constexpr uint32_t kPoiUsage = 0x40000000u;
// Without kPoiUsage or the 0x10000000 bit beside it, this usage keeps a driver untracked, and
// switching a tracked driver to it gets the driver dropped.
constexpr uint32_t kMapOnlyUsage = 0x04000000u;

// Release returns the count left after undoing the AddRef, so the result is the current count and
// the object ends up unchanged. The tests compare it only with an earlier reading, not with a
// fixed number.
ULONG Refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

// A data connection that answers its name as one record.
struct NamedSource : WDLRegionSource {
  explicit NamedSource(const char* n) : name(n) {}
  int32_t QueryRegion(const geoRect&, HFILTER, CArray<WDLPOIInfo, WDLPOIInfo&>& found, CString&) override {
    WDLPOIInfo info;
    info.name = name.c_str();
    found.Add(info);
    return 0;
  }
  std::string name;
};

// A host driver wrapper with a usage, a connection and the protocol object it serves.
struct HostDriver {
  // Holds the reference from CreateObject until the destructor releases it.
  ComObject<host::QuorvelFrameworkDataDriver>* wrapper = nullptr;
  CSearchDataDriver served;
  ULONG startRefs = 0;

  HostDriver(uint32_t usage, WDLRegionSource* connection, const char* name = "Points") {
    plat::CreateObject(&wrapper);
    served.SetName(name);
    wrapper->SetDriver(&served);
    wrapper->SetUsage(usage);
    ParameterSet* set = nullptr;
    wrapper->GetParameterSet(&set);
    // With a null connection the parameter stays unset, which gives a driver that can be tracked
    // but has nothing to search.
    if (connection != nullptr) set->Set("QVS.DataDriver.Connection", paramFromPtr(connection));
    // Read last, so the baseline includes whatever references the setup itself took. A test that
    // sees this number again knows the component has given back all of its own.
    startRefs = Refs(unknown());
  }
  ~HostDriver() {
    // The wrapper can outlive this struct when a sink or the component still refers to it, so it
    // must let go of the served member before that member is destroyed.
    wrapper->SetDriver(nullptr);
    wrapper->Release();
  }
  // Going through one named interface gives the same pointer on each call, so adding, changing and
  // removing a driver all present the same identity.
  IUnknown* unknown() const { return static_cast<IQuorvelFramework_DataDriver*>(wrapper); }
  void set_usage(uint32_t usage) { wrapper->SetUsage(usage); }
};

class TrackingTest : public ComponentTest {
 protected:
  // The host disconnects a component before its last release; a tracked driver's sinks hold the component
  // until then.
  void TearDown() override {
    // A test's local drivers and sources are destroyed before this runs, so a driver still tracked
    // here has already lost its served object. The pointer is null when a test has released the
    // component itself.
    if (component_) c().Disconnect();
    ComponentTest::TearDown();
  }
  std::vector<std::string> ConnectionNames() {
    CArray<WDLRegionSource*, WDLRegionSource*> connections;
    c().DataConnections(connections);
    std::vector<std::string> names;
    // The downcast holds only because every connection in these tests is a NamedSource; a source
    // of another type would make it undefined behaviour.
    for (int i = 0; i < connections.GetSize(); ++i) names.push_back(static_cast<NamedSource*>(connections[i])->name);
    return names;
  }
};

TEST_F(TrackingTest, TracksPointOfInterestDriversOnce) {
  NamedSource a("a"), b("b");
  // The third usage has the 0x10000000 bit but not kPoiUsage, showing that the bit which lifts an
  // exclusion does not qualify a driver by itself.
  HostDriver poi(kPoiUsage, &a, "Restaurants"), mapOnly(kMapOnlyUsage, &b), own(0x10000001u, &b);
  EXPECT_EQ(c().DataDriverAdded(1, mapOnly.unknown()), S_OK);
  EXPECT_EQ(c().DataDriverAdded(1, own.unknown()), S_OK);
  EXPECT_EQ(c().trackedDriverCount(), 0u);
  EXPECT_EQ(mapOnly.wrapper->SinkCount(), 0u);
  EXPECT_EQ(c().DataDriverAdded(1, poi.unknown()), S_OK);
  EXPECT_EQ(c().DataDriverAdded(2, poi.unknown()), S_OK);  // announced twice
  EXPECT_EQ(c().trackedDriverCount(), 1u);
  EXPECT_EQ(poi.wrapper->SinkCount(), 2u);  // one advise of each sink
  EXPECT_EQ(c().trackedDriverNames(), std::vector<std::string>{"Restaurants"});
  EXPECT_EQ(ConnectionNames(), std::vector<std::string>{"a"});
  EXPECT_EQ(c().DataDriverAdded(1, nullptr), S_OK);
  // One removal is enough although the driver was announced twice, since the second announcement
  // added neither an entry nor an advise.
  c().DataDriverRemoved(1, poi.unknown());
  EXPECT_EQ(poi.wrapper->SinkCount(), 0u);
  EXPECT_EQ(c().trackedDriverCount(), 0u);
  EXPECT_EQ(Refs(poi.unknown()), poi.startRefs);
}

TEST_F(TrackingTest, RemovedAndClosingDrivers) {
  NamedSource a("a"), b("b");
  // The extra low bit on the second driver shows that usage is tested by bit, not compared as a
  // whole value.
  HostDriver first(kPoiUsage, &a), second(kPoiUsage | 0x1, &b), stranger(kPoiUsage, &b);
  c().DataDriverAdded(1, first.unknown());
  c().DataDriverAdded(1, second.unknown());
  EXPECT_EQ(ConnectionNames(), (std::vector<std::string>{"a", "b"}));
  // Slot 4 for a driver that is not tracked (another component's Start) changes nothing.
  EXPECT_EQ(c().DataDriverRemoved(4, stranger.unknown()), S_OK);
  EXPECT_EQ(c().DataDriverRemoved(4, nullptr), S_OK);
  EXPECT_EQ(c().trackedDriverCount(), 2u);
  // A driver that closes fires DataDriverSink slot 3 from its wrapper.
  first.wrapper->AddRef();
  // The extra reference around this call keeps the wrapper valid while its sinks drop it in the
  // middle of closing.
  first.wrapper->Close();
  EXPECT_EQ(first.wrapper->SinkCount(), 0u);
  first.wrapper->Release();
  EXPECT_EQ(ConnectionNames(), std::vector<std::string>{"b"});
  EXPECT_EQ(Refs(first.unknown()), first.startRefs);
  // Calls the sink method directly, without closing the wrapper, and expects the same result:
  // entry, advises and references all gone.
  EXPECT_EQ(c().DriverClosing(second.unknown()), S_OK);
  EXPECT_EQ(c().trackedDriverCount(), 0u);
  EXPECT_EQ(second.wrapper->SinkCount(), 0u);
  EXPECT_EQ(Refs(second.unknown()), second.startRefs);
}

TEST_F(TrackingTest, UsageChanges) {
  NamedSource a("a"), b("b");
  HostDriver poi(kPoiUsage, &a), later(0, &b);
  c().DataDriverAdded(1, poi.unknown());
  c().DataDriverAdded(1, later.unknown());
  EXPECT_EQ(c().trackedDriverCount(), 1u);
  // Tracked and still qualifying: nothing changes, no second advise.
  EXPECT_EQ(c().DataDriverChanged(1, poi.unknown()), S_OK);
  EXPECT_EQ(poi.wrapper->SinkCount(), 2u);
  later.set_usage(kPoiUsage);
  // A driver passed over when it was announced is picked up here, once its new usage qualifies.
  // The change notification therefore has to handle untracked drivers too.
  c().DataDriverChanged(1, later.unknown());
  poi.set_usage(kMapOnlyUsage);
  c().DataDriverChanged(1, poi.unknown());
  EXPECT_EQ(ConnectionNames(), std::vector<std::string>{"b"});
  EXPECT_EQ(poi.wrapper->SinkCount(), 0u);
  EXPECT_EQ(later.wrapper->SinkCount(), 2u);
  // Bit 0x10000000 lifts the exclusion of 0x04000000.
  poi.set_usage(kMapOnlyUsage | 0x10000000u | kPoiUsage);
  c().DataDriverChanged(1, poi.unknown());
  EXPECT_EQ(c().trackedDriverCount(), 2u);
}

TEST_F(TrackingTest, DriverWithoutConnectionIsTrackedAndSkipped) {
  NamedSource b("b");
  HostDriver none(kPoiUsage, nullptr), some(kPoiUsage, &b);
  c().DataDriverAdded(1, none.unknown());
  c().DataDriverAdded(1, some.unknown());
  EXPECT_EQ(c().trackedDriverCount(), 2u);
  EXPECT_EQ(none.wrapper->SinkCount(), 2u);
  // Two drivers are tracked but only one name comes back: the driver without a connection is left
  // out instead of adding a null entry that callers would dereference.
  EXPECT_EQ(ConnectionNames(), std::vector<std::string>{"b"});
}

TEST_F(TrackingTest, DisconnectAndReleaseLeaveNoAdvise) {
  NamedSource a("a");
  HostDriver poi(kPoiUsage, &a), other(kPoiUsage, &a);
  c().Connect(fw());
  c().DataDriverAdded(1, poi.unknown());
  c().DataDriverAdded(1, other.unknown());
  c().Disconnect();
  EXPECT_EQ(c().trackedDriverCount(), 0u);
  EXPECT_EQ(poi.wrapper->SinkCount(), 0u);
  EXPECT_EQ(other.wrapper->SinkCount(), 0u);
  component_->Release();
  // Cleared so that TearDown does not disconnect a component this test has already released.
  component_ = nullptr;
  EXPECT_EQ(poi.wrapper->SinkCount(), 0u);
  EXPECT_EQ(Refs(poi.unknown()), poi.startRefs);
  EXPECT_EQ(Refs(other.unknown()), other.startRefs);
}

TEST_F(TrackingTest, DataChangeEvents) {
  HostDriver poi(kPoiUsage, nullptr);
  int info = 0;
  EXPECT_EQ(c().DataChanged(poi.unknown(), &info), S_OK);
  EXPECT_EQ(c().DataChanged2(poi.unknown(), &info), S_OK);
  // Each of the two pointers is required: this call omits the driver, the next one the info.
  EXPECT_EQ(c().DataChanged(nullptr, &info), E_POINTER);
  EXPECT_EQ(c().DataChanged2(poi.unknown(), nullptr), E_POINTER);
  EXPECT_EQ(c().SourceChanged(0, 0, nullptr), S_OK);
  plat::ComPtr<IUnknown> sink2;
  EXPECT_EQ(component_->QueryInterface(IID_IQuorvelFramework_DataDriverSink2, sink2.put_void()), S_OK);
}

TEST_F(TrackingTest, WrapperAnswersTheServedDriversName) {
  HostDriver poi(kPoiUsage, nullptr, "Fuel stations");
  BSTR name = nullptr;
  ASSERT_EQ(poi.wrapper->GetName(&name), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(name), "Fuel stations");
  SysFreeString(name);
  EXPECT_EQ(poi.wrapper->GetName(nullptr), E_POINTER);
  // With no served driver the name is an empty string and the call still succeeds, so callers free
  // the string in both cases.
  poi.wrapper->SetDriver(nullptr);
  ASSERT_EQ(poi.wrapper->GetName(&name), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(name), "");
  SysFreeString(name);
}

}  // namespace
}  // namespace lumera::testing
