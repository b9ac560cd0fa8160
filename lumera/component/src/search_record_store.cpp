/*
 * Keeps deep copies of map records, each with a kind number, and writes a kept record back into
 * buffers that a caller supplies. Add clips the texts and filters the points of its source;
 * CopyStoredRecord clips again to the room the receiver reports. Records and kinds sit in two
 * parallel lists that grow and empty together, so one index serves both. The pointer from at is
 * borrowed and ends with Clear.
 */
#include <lumera/component/search_record_store.h>

#include <algorithm>
#include <cstring>

namespace lumera {

namespace {

// Length of a zero-terminated text, reading at most `limit` bytes.
size_t BoundedLength(const char* text, size_t limit) {
  const void* end = std::memchr(text, 0, limit);
  return end == nullptr ? limit : static_cast<size_t>(static_cast<const char*>(end) - text);
}

}  // namespace

StoredMapRecord::StoredMapRecord() {
  // Each slot points into this object's own text buffers, so the slots are valid only as long as
  // the record itself.
  for (int32_t i = 0; i < kTextSlots; ++i) slots[i] = QuorvelTextSlot{0, kTextBytes, texts[i]};
}

void CopyStoredRecord(const StoredMapRecord& from, QuorvelMapRecord* out) {
  out->key = from.key;
  out->featureCode = from.featureCode;
  std::copy(std::begin(from.values), std::end(from.values), out->values);
  std::copy(std::begin(from.rect), std::end(from.rect), out->rect);

  int32_t used = 0;
  if (out->texts != nullptr) {
    int32_t n = std::min(from.textCount, out->textSlots);
    for (int32_t i = 0; i < n; ++i) {
      QuorvelTextSlot& slot = out->texts[i];
      // A slot without room or buffer is passed over and not counted in textCount.
      if (slot.length <= 0 || slot.text == nullptr) continue;
      const QuorvelTextSlot& src = from.slots[i];
      // One byte is kept for the terminator: a slot length of 10 takes at most 9 characters.
      size_t len = std::min(BoundedLength(src.text, StoredMapRecord::kTextBytes - 1),
                            static_cast<size_t>(slot.length - 1));
      std::memcpy(slot.text, src.text, len);
      slot.text[len] = '\0';
      slot.id = src.id;
      ++used;
    }
  }
  out->textCount = used;

  uint32_t places = 0;
  // The sign test comes before the cast, which would turn a negative count into a huge one.
  if (out->points != nullptr && out->pointPlaces > 0)
    places = std::min(static_cast<uint32_t>(out->pointPlaces), out->points->GetCount());
  uint32_t n = std::min(places, from.points.GetSize());
  for (uint32_t i = 0; i < n; ++i) out->points->SetPacked(i, from.points[i]);
  out->pointCount = static_cast<int32_t>(n);
}

void SearchRecordStore::Add(const QuorvelMapRecord& source, int32_t kind) {
  auto stored = std::make_unique<StoredMapRecord>();
  stored->key = source.key;
  stored->featureCode = source.featureCode;
  std::copy(std::begin(source.values), std::end(source.values), stored->values);
  std::copy(std::begin(source.rect), std::end(source.rect), stored->rect);

  if (source.texts != nullptr) {
    int32_t n = std::min({source.textCount, source.textSlots, StoredMapRecord::kTextSlots});
    for (int32_t i = 0; i < n; ++i) {
      const QuorvelTextSlot& src = source.texts[i];
      QuorvelTextSlot& slot = stored->slots[i];
      slot.id = src.id;
      size_t len = 0;
      if (src.text != nullptr && src.length > 0)
        len = BoundedLength(src.text, std::min<size_t>(static_cast<size_t>(src.length), StoredMapRecord::kTextBytes - 1));
      // A null text has len 0, but memcpy still needs a valid pointer.
      std::memcpy(slot.text, src.text == nullptr ? "" : src.text, len);
      slot.text[len] = '\0';
    }
    stored->textCount = std::max(n, 0);
  }

  if (source.points != nullptr && source.pointCount > 0) {
    uint32_t n = std::min(static_cast<uint32_t>(source.pointCount), source.points->GetCount());
    stored->points.SetGrowBy(0);
    // The capacity test counts stored points, not i, so points outside the world use up no place.
    for (uint32_t i = 0; i < n && stored->points.GetSize() < StoredMapRecord::kPointPlaces; ++i) {
      PackedPoint p = source.points->GetPacked(i);
      if (IsPackedPointInWorld(p)) stored->points.Add(p);
    }
  }

  records_.push_back(std::move(stored));
  kinds_.push_back(kind);
}

void SearchRecordStore::Clear() {
  records_.clear();
  kinds_.clear();
}

const StoredMapRecord* SearchRecordStore::at(uint32_t index) const {
  return index < records_.size() ? records_[index].get() : nullptr;
}

}  // namespace lumera
