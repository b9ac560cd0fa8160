// Feature table: host road feature codes -> routing road class (class in the low four bits).
//
// Mode 1 holds the built-in table of 41 codes (classes 1-9); sets 1-9 are its rows, sets 10-13 are
// empty, set 14 holds eight trail and path codes of class 14. Insertion never overwrites: a code keeps
// the class it has.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace kelvarn {

// The built-in codes of a set (1-14); empty for any other set.
std::vector<uint32_t> BuiltInSetCodes(int set);
// The class of a code in the built-in mode-1 table, or 0.
uint8_t BuiltInFeatureClass(uint32_t code);
bool IsSet14Code(uint32_t code);

class FeatureTable {
 public:
  FeatureTable() = default;

  // A mode different from the one in force empties the table; mode 1 then inserts the built-in table.
  void SetRoadClassMode(int mode);
  int GetRoadClassMode() const { return mode_; }

  // The class nibble, or -1 when the code is not in the table.
  int LookupFeatureClass(uint32_t code) const;
  // Found or not; *roadClass is written only when the class is 1-14.
  bool GetFeatureRoadClass(uint32_t code, uint8_t* roadClass) const;
  void SetFeatureRoadClass(uint32_t code, uint8_t typeByte);
  void RemoveFeatureRoadClass(uint32_t code);
  void ClearRoadClassFeatures(uint8_t typeByte);
  void SetRoadClassFeatures(uint8_t typeByte, const uint32_t* codes, int32_t count);
  uint32_t GetRoadClassFeatureCount(uint8_t typeByte) const;
  // Codes of the class in ascending (signed) code order, at most max; answers the number written.
  uint32_t GetRoadClassFeatures(uint8_t typeByte, uint32_t* codes, uint32_t max) const;
  bool ApplyRoadClassSet(int set);

 private:
  struct SignedLess {
    bool operator()(uint32_t a, uint32_t b) const { return static_cast<int32_t>(a) < static_cast<int32_t>(b); }
  };
  std::map<uint32_t, uint8_t, SignedLess> table_;
  int mode_ = -1;
};

}  // namespace kelvarn
