// The host's list of data drivers: what the components announce on their IQuorvelFramework_
// DataDriverListSink connection points. The lifecycle driver advises one DriverListSink on every
// component that offers that point, before the components start.
//
// DataDriverAdded(id, driver) and DataDriverRemoved(id, driver) with a driver both announce it (a
// component's Start announces its own wrapper with slot 4, then ends its announcements with slot 4 and
// no driver); a driver is listed once, in the order first announced, with the announcer's cookie.
// DataDriverListSink2 is not answered: the host takes no part in usage changes. Every call is logged:
//   "DataDriverAdded(ID, usage 0xUUUUUUUU)", "DataDriverRemoved(ID, usage 0xUUUUUUUU)",
//   "DataDriverRemoved(ID, none)"  (usage from the driver's parameter set; "usage ?" without one).
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <string>
#include <vector>

namespace host {

struct KnownDriver {
  LONG announcer = -1;
  plat::ComPtr<IUnknown> driver;  // its identity
  uint32_t usage = 0;
  bool has_usage = false;
};

class DriverListSink : public plat::ComObjectRoot, public IQuorvelFramework_DataDriverListSink {
 public:
  QV_COM_MAP_BEGIN(DriverListSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink, IQuorvelFramework_DataDriverListSink)
  QV_COM_MAP_END()

  HRESULT DataDriverAdded(LONG id, IUnknown* driver) override;
  HRESULT DataDriverRemoved(LONG id, IUnknown* driver) override;

  const std::vector<KnownDriver>& drivers() const { return drivers_; }
  const std::vector<std::string>& log() const { return log_; }
  // Forgets every driver (the host's shutdown), releasing them.
  void Clear() { drivers_.clear(); }

 private:
  void Learn(const char* event, LONG id, IUnknown* driver);
  std::vector<KnownDriver> drivers_;
  std::vector<std::string> log_;
};

// The usage of a driver wrapper ("QVS.DataDriver.DataUsage.Value"); false without a wrapper or value.
bool DriverUsage(IUnknown* driver, uint32_t* usage);

}  // namespace host
