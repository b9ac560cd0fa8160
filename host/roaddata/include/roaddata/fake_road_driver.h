// A road data driver for tests, tools and benches: it serves the detailed roads of a "HostRoads.qrd"
// file (or hand-made features) through the host's data-driver protocol, the way the host's own drivers
// serve their map data. A region request delivers every feature whose bounding box meets the
// rectangle (bounds included), in file order, when the request's category filter admits its code.
// Features are delivered whole; a one-way feature's name is delivered with a leading "!".
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <sarnex/sarnex.h>
#include <typelibs/host/data_driver.h>

namespace roaddata {

struct ServedFeature {
  uint32_t key = 0;
  uint32_t code = 0;
  uint32_t values[4] = {0, 0, 0, 0};
  uint32_t rect[4] = {0, 0, 0, 0};  // delivered unchanged (the bounding box for features from a file)
  bool oneWay = false;
  bool hasLevels = false;
  uint8_t level1 = 0, level2 = 0;
  std::string name;
  std::vector<geoPoint> points;
};

class FakeRoadDriver : public QuorvelDataDriverProtocol {
 public:
  FakeRoadDriver() = default;

  // Loads "HostRoads.qrd"; false with a message naming the file and the problem.
  bool Load(const std::string& path, std::string* error);
  // Serves the given features instead (keys are kept; rect is filled from the points when all zero).
  void Serve(std::vector<ServedFeature> features);
  size_t FeatureCount() const { return features_.size(); }

  // Test hooks.
  uint32_t Requests() const { return requests_; }
  uint32_t Delivered() const { return delivered_; }
  void RefuseRequests(bool refuse) { refuse_ = refuse; }
  // Report the feature's own point count even where the output had fewer places (a careless driver).
  void ReportFullPointCount(bool on) { reportFull_ = on; }

  int32_t GetParameter(QuorvelDriverParam* param) override;
  int32_t SetParameter(const QuorvelDriverParam* param) override;
  int32_t BeginRequest(QuorvelRequest* request, int32_t filter, const ParameterSet* params) override;
  int32_t FetchNext(intptr_t argument) override;
  int32_t FetchCurrent(intptr_t argument) override;
  int32_t EndRequest(intptr_t argument) override;
  int32_t Operation7(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation8(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation9(intptr_t, intptr_t, intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t ParameterSet10(const ParameterSet*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t ParameterSet11(const ParameterSet*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t ParameterSet12(const ParameterSet*) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t GetName(char* buffer, int32_t size) override;
  int32_t SetName(const char* text) override;
  int32_t SetFlag1(uint8_t v) override { return SetFlag(0, v); }
  int32_t GetFlag1(uint8_t* v) override { return GetFlag(0, v); }
  int32_t SetFlag2(uint8_t v) override { return SetFlag(1, v); }
  int32_t GetFlag2(uint8_t* v) override { return GetFlag(1, v); }
  int32_t SetFlag3(uint8_t v) override { return SetFlag(2, v); }
  int32_t GetFlag3(uint8_t* v) override { return GetFlag(2, v); }
  int32_t SetFlag4(uint8_t v) override { return SetFlag(3, v); }
  int32_t GetFlag4(uint8_t* v) override { return GetFlag(3, v); }
  int32_t SetFlag5(uint8_t v) override { return SetFlag(4, v); }
  int32_t GetFlag5(uint8_t* v) override { return GetFlag(4, v); }
  int32_t SetFlag6(uint8_t v) override { return SetFlag(5, v); }
  int32_t GetFlag6(uint8_t* v) override { return GetFlag(5, v); }
  int32_t Operation27(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation28(intptr_t) override { return QVDD_E_NOT_SUPPORTED; }
  int32_t Operation29() override { return 0; }

 private:
  int32_t SetFlag(int i, uint8_t v) {
    flags_[i] = v;
    return 0;
  }
  int32_t GetFlag(int i, uint8_t* v) const {
    if (v == nullptr) return QVDD_E_NOT_SUPPORTED;
    *v = flags_[i];
    return 0;
  }
  void BuildIndex();
  void Deliver(const ServedFeature& f);

  std::vector<ServedFeature> features_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;  // grid cell -> feature indexes
  std::vector<uint32_t> wide_;  // features over too many cells to index
  std::string name_ = "Roads";
  uint8_t flags_[6] = {1, 0, 0, 0, 0, 0};
  QuorvelRequest* request_ = nullptr;
  bool active_ = false;
  bool includeOneWay_ = false;
  std::vector<uint32_t> matches_;
  size_t cursor_ = 0;
  uint32_t requests_ = 0;
  uint32_t delivered_ = 0;
  bool refuse_ = false;
  bool reportFull_ = false;
};

}  // namespace roaddata
