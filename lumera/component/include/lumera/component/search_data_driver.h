// CSearchDataDriver: the find component's data driver, which the host's data-driver wrapper serves.
// Until the driver's work exists every operation answers QVDD_E_NOT_SUPPORTED.
#pragma once

#include <typelibs/host/data_driver.h>

namespace lumera {

class CSearchDataDriver : public QuorvelDataDriverProtocol {
 public:
  int32_t GetParameter(QuorvelDriverParam*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetParameter(const QuorvelDriverParam*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t BeginRequest(QuorvelRequest*, int32_t, const ParameterSet*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t FetchNext(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t FetchCurrent(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t EndRequest(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation7(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation8(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation9(intptr_t, intptr_t, intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t ParameterSet10(const ParameterSet*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t ParameterSet11(const ParameterSet*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t ParameterSet12(const ParameterSet*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetName(char*, int32_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetName(const char*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetFlag1(uint8_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetFlag1(uint8_t*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetFlag2(uint8_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetFlag2(uint8_t*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetFlag3(uint8_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetFlag3(uint8_t*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetFlag4(uint8_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetFlag4(uint8_t*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetFlag5(uint8_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetFlag5(uint8_t*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t SetFlag6(uint8_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetFlag6(uint8_t*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation27(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation28(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation29() override { return QVDD_E_NOT_SUPPORTED; }
};

}  // namespace lumera
