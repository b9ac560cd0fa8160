// The host's setting changes reach its search services before the components hear them: a unit system
// (10030) and a latitude/longitude format (10060) the checks accept become the formats of the result
// sets made and re-formatted from then on; a sink of the events component reads them at the end of each
// batch, where the components re-format.
#include <host/events/host_events.h>
#include <host/framework.h>
#include <host/search/search_services.h>

#include <plat/com/connpoint.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BatchSink : public plat::ComObjectRoot, public IQuorvelFramework_UpdateBatchSink {
 public:
  QV_COM_MAP_BEGIN(BatchSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_UpdateBatchSink, IQuorvelFramework_UpdateBatchSink)
  QV_COM_MAP_END()
  HRESULT BeginUpdate() override { return S_OK; }
  HRESULT EndUpdate() override {
    seen.push_back(std::to_string(services->unitSystem()) + "/" + std::to_string(services->latLonFormat()));
    return S_OK;
  }
  host::search::SearchServices* services = nullptr;
  std::vector<std::string> seen;
};

TEST(HostSearchSettings, UnitSystemAndLatLonFormatReachTheSearchServicesBeforeTheBatchEnds) {
  host::HostConfig config;
  config.annotation_component = false;
  config.events_component = true;
  host::Host h(config);
  plat::ComObject<host::search::SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  plat::ComPtr<IUnknown> held;
  held.Attach(services->GetControllingUnknown());
  h.framework().provide_service(IID_IQuorvelFramework_HostService9, held.get());
  plat::ComObject<BatchSink>* sink = nullptr;
  ASSERT_EQ(plat::CreateObject(&sink), S_OK);
  plat::ComPtr<IUnknown> sinkHeld;
  sinkHeld.Attach(sink->GetControllingUnknown());
  sink->services = services;
  DWORD cookie = 0;
  ASSERT_EQ(plat::com_advise(static_cast<IConnectionPointContainer*>(h.events()), sinkHeld.get(),
                             IID_IQuorvelFramework_UpdateBatchSink, &cookie),
            S_OK);
  const struct {
    LONG id, value;
    const char* formats;  // unit system / lat-lon format after the change
  } changes[] = {
      {10060, 3, "0/3"},      {10030, 1, "1/3"},  {10060, 4, "1/3"},  // 4 is no lat/lon format
      {10030, 9, "1/3"},      {10050, 2, "1/3"},  {10040, 10041, "1/3"}, {10030, 1, "1/3"},
      {10060, 0, "1/0"},      {10030, 3, "3/0"},  {10060, -1, "3/0"},
  };
  std::vector<std::string> expected;
  for (const auto& c : changes) {
    EXPECT_TRUE(h.change_setting(c.id, c.value));
    EXPECT_EQ(std::to_string(services->unitSystem()) + "/" + std::to_string(services->latLonFormat()), c.formats)
        << c.id << " " << c.value;
    EXPECT_EQ(services->log().back(), "host setting(" + std::to_string(c.id) + ", " + std::to_string(c.value) +
                                          ") -> units " + std::string(1, c.formats[0]) + ", format " +
                                          std::string(c.formats + 2));
    expected.push_back(c.formats);
  }
  EXPECT_EQ(sink->seen, expected);
  EXPECT_EQ(plat::com_unadvise(static_cast<IConnectionPointContainer*>(h.events()),
                               IID_IQuorvelFramework_UpdateBatchSink, cookie),
            S_OK);
  // A host without the events component fires nothing but its services still follow.
  host::Host quiet(host::HostConfig{});
  quiet.framework().provide_service(IID_IQuorvelFramework_HostService9, held.get());
  EXPECT_FALSE(quiet.change_setting(10060, 5));
  EXPECT_EQ(services->latLonFormat(), 5);
}

}  // namespace
