// CSearchDataDriver: the find component's data driver. The host's data-driver wrapper serves it, and the
// host calls its protocol operations directly to draw the component's highlighted results: it reads the
// driver's parameters, opens a request for a map rectangle, fetches the matching records one by one and
// closes the request. Only region requests (kind 1) are served.
//
// The component fills and empties the record store (AddRecord, ClearRecords) between requests.
//
// Parameters ("QVS.DataDriver.DataType", ".DataUsage" and their ".Value" forms) compare without regard
// to case. A DataUsage text is kept to 255 bytes and must be a 32-bit decimal (2147483648..4294967295 read
// as unsigned); anything else leaves text and value as they were and answers QVDD_E_PARAMETER.
//
// Requests: BeginRequest keeps the host's request record until EndRequest. EndRequest always forgets the
// request, even while the driver is disabled, so that no stale output record is written later.
// FetchCurrent copies the record the last FetchNext delivered (QVDD_E_NOTHING before any, and after a
// FetchNext that found nothing more).
//
// Region requests whose parameters ask for a route corridor (a positive
// "QVS.DataDriver.Ambrel.ATW.Radius" with points) deliver nothing. A rectangle with x1 > x2 crosses the
// +-180 degree line and is tested as its two halves. A line is found only when one of its points lies
// in the rectangle (see region_test.h).
#pragma once

#include <lumera/component/search_record_store.h>
#include <typelibs/host/data_driver.h>

#include <cstdint>
#include <string>

namespace lumera {

class CSearchDataDriver : public QuorvelDataDriverProtocol {
 public:
  static constexpr size_t kMaxName = 511;
  static constexpr size_t kMaxParameterText = 255;
  static constexpr int32_t kInitialDataType = 8;
  static constexpr uint32_t kInitialDataUsage = 0x10000001u;

  CSearchDataDriver();
  ~CSearchDataDriver() override;
  CSearchDataDriver(const CSearchDataDriver&) = delete;
  CSearchDataDriver& operator=(const CSearchDataDriver&) = delete;

  int32_t GetParameter(QuorvelDriverParam* param) override;                                  // 1
  int32_t SetParameter(const QuorvelDriverParam* param) override;                            // 2
  int32_t BeginRequest(QuorvelRequest* request, int32_t filter, const ParameterSet* params) override;  // 3
  int32_t FetchNext(intptr_t argument) override;                                             // 4
  int32_t FetchCurrent(intptr_t argument) override;                                          // 5
  int32_t EndRequest(intptr_t argument) override;                                            // 6
  int32_t Operation7(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation8(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation9(intptr_t, intptr_t, intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t ParameterSet10(const ParameterSet* set) override;                                  // 10
  int32_t ParameterSet11(const ParameterSet* set) override;                                  // 11
  int32_t ParameterSet12(const ParameterSet* set) override;                                  // 12
  int32_t GetName(char* buffer, int32_t size) override;                                      // 13
  int32_t SetName(const char* text) override;                                                // 14
  int32_t SetFlag1(uint8_t value) override { return SetFlag(0, value); }
  int32_t GetFlag1(uint8_t* value) override { return GetFlag(0, value); }
  int32_t SetFlag2(uint8_t value) override { return SetFlag(1, value); }
  int32_t GetFlag2(uint8_t* value) override { return GetFlag(1, value); }
  int32_t SetFlag3(uint8_t value) override { return SetFlag(2, value); }
  int32_t GetFlag3(uint8_t* value) override { return GetFlag(2, value); }
  int32_t SetFlag4(uint8_t value) override { return SetFlag(3, value); }
  int32_t GetFlag4(uint8_t* value) override { return GetFlag(3, value); }
  int32_t SetFlag5(uint8_t value) override { return SetFlag(4, value); }
  int32_t GetFlag5(uint8_t* value) override { return GetFlag(4, value); }
  int32_t SetFlag6(uint8_t value) override { return SetFlag(5, value); }
  int32_t GetFlag6(uint8_t* value) override { return GetFlag(5, value); }
  int32_t Operation27(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation28(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation29() override { return 0; }

  // The driver's own operations, after the protocol's: start, next and current record per kind.
  virtual int32_t BeginRegion(const ParameterSet* params);                                   // 30
  virtual int32_t BeginKind2(const ParameterSet*) { return QVDD_E_NOT_SUPPORTED; }         // 31
  virtual int32_t BeginKind3(const ParameterSet*) { return QVDD_E_NOT_SUPPORTED; }         // 32
  virtual int32_t FetchRegion();                                                             // 33
  virtual int32_t FetchKind2() { return QVDD_E_NOT_SUPPORTED; }                              // 34
  virtual int32_t FetchKind3() { return QVDD_E_NOT_SUPPORTED; }                              // 35
  virtual int32_t CurrentRegion();                                                           // 36
  virtual int32_t CurrentKind2() { return QVDD_E_NOT_SUPPORTED; }                            // 37
  virtual int32_t CurrentKind3() { return QVDD_E_NOT_SUPPORTED; }                            // 38

  // ---- The component's side (between requests) ----
  // Stores a copy of the record (kind 0 or 1): key, values, rectangle, at most 10 texts of 255 bytes
  // and at most 8192 points, only those inside the world range.
  void AddRecord(const QuorvelMapRecord& record, int32_t kind);
  void ClearRecords();
  const SearchRecordStore& records() const { return store_; }

  // ---- State, for the component and the tests ----
  bool enabled() const { return flags_[0] != 0; }
  bool active() const { return active_; }
  bool alongTheWay() const { return alongTheWay_; }
  uint32_t cursor() const { return cursor_; }
  const QuorvelRequest* request() const { return request_; }
  int32_t dataType() const { return dataType_; }
  uint32_t dataUsage() const { return dataUsage_; }
  const std::string& name() const { return name_; }

 private:
  int32_t SetFlag(int index, uint8_t value);
  int32_t GetFlag(int index, uint8_t* value) const;
  // The common checks of FetchRegion and CurrentRegion: 0 when a record may be copied.
  int32_t RegionReady() const;
  // Looks up the highlights parameter of slots 10-12 (nothing uses it) and answers -1.
  int32_t LookUpHighlights(const ParameterSet* set);

  std::string name_;
  uint8_t flags_[6] = {1, 0, 0, 0, 0, 0};
  int32_t dataType_ = kInitialDataType;
  std::string dataTypeText_;
  uint32_t dataUsage_ = kInitialDataUsage;
  std::string dataUsageText_;

  QuorvelRequest* request_ = nullptr;
  int32_t filter_ = 0;
  uint32_t cursor_ = 0;
  bool active_ = false;
  bool delivered_ = false;  // the record before the cursor is the one the last FetchNext delivered
  double radius_ = 0;
  const void* corridorPoints_ = nullptr;
  intptr_t corridorCount_ = 0;
  bool alongTheWay_ = false;

  SearchRecordStore store_;
};

}  // namespace lumera
