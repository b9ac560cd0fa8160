/*
 * Collects the drivers that a component announces, through either event, into a list without
 * duplicates, and logs each announcement with the usage read from the driver's parameter set. Both
 * events run through Learn inside com_guard.
 */
#include <host/datadrivers/driver_list.h>

#include <host/datadrivers/data_driver_wrapper.h>
#include <plat/text/format.h>
#include <qvparam/qvparam.h>

namespace host {

// On false, *usage is left untouched.
bool DriverUsage(IUnknown* driver, uint32_t* usage) {
  plat::ComPtr<IQuorvelFramework_DataDriver> dd;
  if (driver == nullptr || FAILED(driver->QueryInterface(IID_IQuorvelFramework_DataDriver, dd.put_void())) || !dd)
    return false;
  ParameterSet* set = nullptr;
  intptr_t value = 0;
  if (FAILED(dd->GetParameterSet(&set)) || !paramGet(set, kDataUsageParameter, &value)) return false;
  *usage = static_cast<uint32_t>(value);
  return true;
}

void DriverListSink::Learn(const char* event, LONG id, IUnknown* driver) {
  if (driver == nullptr) {
    log_.push_back(plat::format("%s(%d, none)", event, static_cast<int>(id)));
    return;
  }
  KnownDriver k;
  k.announcer = id;
  // COM gives the same IUnknown pointer for an object whichever interface is asked, so the
  // comparison below recognises a driver announced twice.
  driver->QueryInterface(IID_IUnknown, k.driver.put_void());
  k.has_usage = DriverUsage(driver, &k.usage);
  log_.push_back(k.has_usage ? plat::format("%s(%d, usage 0x%08X)", event, static_cast<int>(id), k.usage)
                             : plat::format("%s(%d, usage ?)", event, static_cast<int>(id)));
  if (!k.driver) return;
  // A repeat is logged but not stored, so the first announcer and usage stay.
  for (const KnownDriver& d : drivers_)
    if (d.driver.get() == k.driver.get()) return;
  drivers_.push_back(std::move(k));
}

HRESULT DriverListSink::DataDriverAdded(LONG id, IUnknown* driver) {
  return plat::com_guard([&] {
    Learn("DataDriverAdded", id, driver);
    return S_OK;
  });
}

HRESULT DriverListSink::DataDriverRemoved(LONG id, IUnknown* driver) {
  return plat::com_guard([&] {
    Learn("DataDriverRemoved", id, driver);
    return S_OK;
  });
}

}  // namespace host
