// QuorvelFrameworkDataDriver: the host's wrapper of one data driver. It serves a protocol object
// (QuorvelDataDriverProtocol), owns the driver's parameter set and fires the driver's events to the
// components advised on it.
//
// Parameter set: "QVS.DataDriver.DataUsage.Value" (the usage mask the host gave the wrapper) and
// "QVS.DataDriver.Driver" (the served object, paramFromPtr; absent while none is served).
// Connection points: IQuorvelFramework_DataDriverSink and IQuorvelFramework_DataDriverSink2.
// Close() fires DataDriverSink slot 3 (DriverClosing) to every advised sink, then stops serving.
#pragma once

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <qvparam/qvparam.h>
#include <typelibs/host/data_driver.h>
#include <typelibs/host/framework.h>

namespace host {

inline constexpr CLSID CLSID_QuorvelFrameworkDataDriver = {0x0DF80AD2, 0x12D6, 0x4F89, {0x8D, 0xDC, 0x9F, 0x13, 0x20, 0xFB, 0x1B, 0x2A}};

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

  // ---- The host's side ----
  void SetUsage(uint32_t usage);
  uint32_t Usage() const { return usage_; }
  QuorvelDataDriverProtocol* Served() const { return served_; }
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

}  // namespace host
