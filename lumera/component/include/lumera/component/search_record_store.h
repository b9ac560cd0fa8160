// The record store of the search data driver: driver-owned copies of map records in the host's format,
// each with 10 text slots of 256 bytes and room for 8192 packed points, and the kind (0 or 1) each was
// added with.
//
// Copying in (Add) keeps the source's key, values and rectangle, its first texts (id and at most 255
// bytes each; a source slot with a buffer length of 0 or below, or no buffer, gives an empty text) and
// only those of its points that lie inside the world range. Copying out (CopyStoredRecord) fills an
// output record only to its room: texts while it has slots (a slot with a buffer length of 0 is
// skipped), points while it has places and its adapter has elements.
#pragma once

#include <lumera/packed_points.h>
#include <typelibs/host/data_driver.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumera {

struct StoredMapRecord {
  static constexpr int32_t kTextSlots = 10;
  static constexpr int32_t kTextBytes = 256;
  static constexpr uint32_t kPointPlaces = 8192;

  uint32_t key = 0;
  uint32_t featureCode = 0;
  uint32_t values[4] = {0, 0, 0, 0};
  uint32_t rect[4] = {0, 0, 0, 0};
  int32_t textCount = 0;
  QuorvelTextSlot slots[kTextSlots] = {};
  char texts[kTextSlots][kTextBytes] = {};
  PackedPointArray points;

  StoredMapRecord();
  StoredMapRecord(const StoredMapRecord&) = delete;
  StoredMapRecord& operator=(const StoredMapRecord&) = delete;
};

// Copies the stored record into the host's output record (see above). Words 12-15 are left alone.
void CopyStoredRecord(const StoredMapRecord& from, QuorvelMapRecord* out);

class SearchRecordStore {
 public:
  void Add(const QuorvelMapRecord& source, int32_t kind);
  void Clear();
  uint32_t size() const { return static_cast<uint32_t>(records_.size()); }
  bool empty() const { return records_.empty(); }
  // Null for an index out of range.
  const StoredMapRecord* at(uint32_t index) const;
  int32_t kindAt(uint32_t index) const { return index < kinds_.size() ? kinds_[index] : 0; }

 private:
  std::vector<std::unique_ptr<StoredMapRecord>> records_;
  std::vector<int32_t> kinds_;
};

}  // namespace lumera
