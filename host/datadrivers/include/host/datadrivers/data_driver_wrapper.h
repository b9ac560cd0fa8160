// QuorvelFrameworkDataDriver: the host's wrapper of one data driver. It serves a protocol object
// (QuorvelDataDriverProtocol), owns the driver's parameter set and fires the driver's events to the
// components advised on it.
//
// The driver is not owned: a component hands the wrapper its driver's address and must detach it
// (SetDriver(null)) before the driver goes. Once detached the wrapper serves nothing: Served() answers
// null, DriverOrError QVDD_E_NO_DRIVER, and the parameter set loses what named the driver.
//
// Parameter set: "QVS.DataDriver.DataUsage.Value" (the usage mask: the host's, or the driver's own answer
// to GetParameter when it gives one at SetDriver) and "QVS.DataDriver.Driver" (the served object,
// paramFromPtr; absent while none is served). Every SetDriver and GetParameterSet is logged
// (data_driver_wrapper_log()), which qvhost prints.
// Connection points: IQuorvelFramework_DataDriverSink and IQuorvelFramework_DataDriverSink2.
// Close() fires DataDriverSink slot 3 (DriverClosing) to every advised sink, then stops serving.
#pragma once

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <qvparam/qvparam.h>
#include <typelibs/host/data_driver.h>
#include <typelibs/host/framework.h>

#include <string>
#include <vector>

namespace host {

inline constexpr CLSID CLSID_QuorvelFrameworkDataDriver = {0x0DF80AD2, 0x12D6, 0x4F89, {0x8D, 0xDC, 0x9F, 0x13, 0x20, 0xFB, 0x1B, 0x2A}};
inline constexpr const char* kDataUsageParameter = "QVS.DataDriver.DataUsage.Value";

class QuorvelFrameworkDataDriver : public plat::ComObjectRoot,
                                   public IQuorvelFramework_DataDriver,
                                   public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(QuorvelFrameworkDataDriver)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriver, IQuorvelFramework_DataDriver)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  QuorvelFrameworkDataDriver();
  void FinalRelease();

  HRESULT SetDriver(QuorvelDataDriverProtocol* driver) override;
  HRESULT GetParameterSet(ParameterSet** set) override;
  // The served driver's name (its GetName, at most 1023 bytes); empty when none is served.
  HRESULT GetName(BSTR* name) override;

  // ---- The host's side ----
  void SetUsage(uint32_t usage);
  uint32_t Usage() const { return usage_; }
  QuorvelDataDriverProtocol* Served() const { return served_; }
  QuorvelDataDriverProtocol* driver() const { return served_; }
  // 0 with the served driver, or QVDD_E_NO_DRIVER (out null) when none is attached.
  int32_t DriverOrError(QuorvelDataDriverProtocol** out) const;
  // DriverClosing(this) to every advised sink, then the served object is detached.
  void Close();
  size_t SinkCount() const { return sinks_.sink_count() + sinks2_.sink_count(); }

 private:
  ParameterSet set_;
  uint32_t usage_ = 0;
  QuorvelDataDriverProtocol* served_ = nullptr;
  plat::ConnectionPoint sinks_{this, IID_IQuorvelFramework_DataDriverSink};
  plat::ConnectionPoint sinks2_{this, IID_IQuorvelFramework_DataDriverSink2};
};

// Registers the wrapper class (and the host's data component) in process, once per process.
void register_data_driver_wrapper();
// The calls the wrappers received: "SetDriver(driver)", "SetDriver(null)", "GetParameterSet".
std::vector<std::string>& data_driver_wrapper_log();

}  // namespace host
