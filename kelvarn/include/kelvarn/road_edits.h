// Road edits: the user's changes to the road network, a piece of road given by three points (A, M on the
// road, B) and its feature code, with flags per direction of travel. Two records are the same edit
// when A, M and B are equal.
//
// "RoadEdits.tbl": hexadecimal tokens separated by white space: format number (1), record size (38 =
// 56), then record-size one-byte tokens per record (a token that is not hexadecimal reads as 0, one
// above FF keeps its low 8 bits; a larger size keeps the first 56 bytes, a smaller one is zero-filled;
// an incomplete last record is dropped). Record sizes 0 and above 4096 make the file unreadable. A load
// parses the whole file before it replaces the store, so an unreadable file leaves the store (and the
// file) untouched. A save writes one record a line through a temporary file renamed over the target.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kelvarn {

class FeatureTable;

struct RoadEdit {
  uint32_t ax = 0, ay = 0;
  uint32_t mx = 0, my = 0;
  uint32_t bx = 0, by = 0;
  uint32_t flags = 0;  // bit 0 A->B allowed, bit 1 B->A, bits 2-3 turns A->B, bits 4-5 turns B->A
  uint32_t featureCode = 0;
  uint32_t roadClass = 0;  // filled by the store
  uint32_t values[4] = {0, 0, 0, 0};  // kept unchanged
  uint32_t id = 0;  // assigned by the store
};
static_assert(sizeof(RoadEdit) == 56, "RoadEdit is the 56-byte record of the file and the interface");

bool SameEdit(const RoadEdit& a, const RoadEdit& b);
// 56 little-endian bytes and back.
void EncodeRoadEdit(const RoadEdit& e, uint8_t out[56]);
RoadEdit DecodeRoadEdit(const uint8_t in[56]);

// The file's text for a list of edits.
std::string RoadEditsText(const std::vector<RoadEdit>& edits);
// Parses the file's text; false with a message for an unreadable file (record size 0 or above 4096).
bool ParseRoadEditsText(const std::string& text, std::vector<RoadEdit>* records, std::string* error);

class RoadEditStore {
 public:
  // The feature table gives each edit's road class (9 when the code is not in it); changed points at
  // the container's two edits-changed flags. Both may be null.
  RoadEditStore(const FeatureTable* features, bool* changed);

  // A new edit gets the smallest free identifier (written back into *edit). The same edit already
  // stored is replaced, keeping its identifier (written back into *edit) and taking its class from the
  // new feature code.
  bool AddRoadEdit(RoadEdit* edit);
  void RemoveRoadEdit(uint32_t id);
  void ClearRoadEdits();
  uint32_t GetRoadEditCount() const { return static_cast<uint32_t>(edits_.size()); }
  bool GetRoadEdit(uint32_t index, RoadEdit* out) const;
  bool FindRoadEdit(RoadEdit* edit, uint32_t* index) const;
  // The stored same edit takes every field but its identifier and class.
  bool UpdateRoadEdit(const RoadEdit& edit);
  const std::vector<RoadEdit>& edits() const { return edits_; }
  bool IdInUse(uint32_t id) const { return ids_.count(id) != 0; }

  // Folder in the platform's form; the file is folder\RoadEdits.tbl. A missing file changes nothing and
  // leaves the edits not loaded (false, empty *error); an unreadable one also changes nothing (false,
  // *error says why).
  bool LoadRoadEdits(const std::string& folder, std::string* error = nullptr);
  bool SaveRoadEdits(const std::string& folder, std::string* error = nullptr);
  bool Loaded() const { return loaded_; }
  bool ChangedSinceLoad() const { return changedSinceLoad_; }

 private:
  void MarkChanged();
  uint32_t ClassOf(uint32_t code) const;
  static std::string FilePath(const std::string& folder);

  const FeatureTable* features_;
  bool* changed_;
  std::vector<RoadEdit> edits_;
  std::set<uint32_t> ids_;
  bool loaded_ = false;
  bool changedSinceLoad_ = false;
};

}  // namespace kelvarn
