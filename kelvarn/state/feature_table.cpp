/*
 * Maps feature codes to road classes, starting from fixed sets that callers can then change. The
 * free functions read the constant sets, while the FeatureTable methods work on table_, which
 * SetRoadClassMode empties and may refill. Type bytes and set numbers are cut to their low four
 * bits to give the class, and the methods that handle a whole class treat class 0 as no class.
 * Entries go in with emplace, so a code that already has a class keeps it until its entry is
 * removed.
 */
#include <kelvarn/feature_table.h>

#include <algorithm>

namespace kelvarn {

namespace {

const std::vector<uint32_t> kSets[15] = {
    {},
    {0x11070410, 0x11070430, 0x11070460, 0x11070480, 0x11072030, 0x11072080},
    {0x11070810, 0x11070820, 0x11070870, 0x11072450},
    {0x11070840, 0x11070C10},
    {0x11070C20, 0x11070C30, 0x11070CB0, 0x11071810},
    {0x11070420, 0x11070440, 0x11070470, 0x11070490},
    {0x11070CD0, 0x11070CE0},
    {0x11070CA0},
    {0x11070860, 0x11072430},
    {0x11070C40, 0x11070C50, 0x11070C60, 0x11070C70, 0x11070C80, 0x11070C90, 0x11070CC0, 0x11071010,
     0x11071030, 0x11071410, 0x11071820, 0x11071830, 0x11071850, 0x11071860, 0x11071880, 0x11071890},
    {},
    {},
    {},
    {},
    {0x11071860, 0x11071C10, 0x11071C20, 0x11071C30, 0x11071C40, 0x11071C50, 0x11071C60, 0x11071C70},
};

}  // namespace

std::vector<uint32_t> BuiltInSetCodes(int set) {
  if (set < 1 || set > 14) return {};
  return kSets[set];
}

// Set 14 is not searched: 0x11071860 is in sets 9 and 14 and gives 9 here.
uint8_t BuiltInFeatureClass(uint32_t code) {
  for (int c = 1; c <= 9; ++c)
    if (std::find(kSets[c].begin(), kSets[c].end(), code) != kSets[c].end()) return static_cast<uint8_t>(c);
  return 0;
}

bool IsSet14Code(uint32_t code) { return std::find(kSets[14].begin(), kSets[14].end(), code) != kSets[14].end(); }

void FeatureTable::SetRoadClassMode(int mode) {
  // Repeating the current mode keeps the entries changed since it was set; a real change of mode
  // drops them.
  if (mode == mode_) return;
  mode_ = mode;
  table_.clear();
  if (mode == 1) {
    for (int c = 1; c <= 9; ++c)
      for (uint32_t code : kSets[c]) table_.emplace(code, static_cast<uint8_t>(c));
  }
}

int FeatureTable::LookupFeatureClass(uint32_t code) const {
  auto it = table_.find(code);
  return it == table_.end() ? -1 : (it->second & 0x0F);
}

bool FeatureTable::GetFeatureRoadClass(uint32_t code, uint8_t* roadClass) const {
  auto it = table_.find(code);
  if (it == table_.end()) return false;
  uint8_t c = it->second & 0x0F;
  // A stored class of 0 or 15 still returns true but leaves *roadClass untouched, so the caller
  // needs a preset value.
  if (c >= 1 && c <= 14 && roadClass != nullptr) *roadClass = c;
  return true;
}

void FeatureTable::SetFeatureRoadClass(uint32_t code, uint8_t typeByte) {
  table_.emplace(code, static_cast<uint8_t>(typeByte & 0x0F));
}

void FeatureTable::RemoveFeatureRoadClass(uint32_t code) { table_.erase(code); }

void FeatureTable::ClearRoadClassFeatures(uint8_t typeByte) {
  uint8_t c = typeByte & 0x0F;
  if (c == 0) return;
  std::erase_if(table_, [c](const auto& e) { return e.second == c; });
}

void FeatureTable::SetRoadClassFeatures(uint8_t typeByte, const uint32_t* codes, int32_t count) {
  uint8_t c = typeByte & 0x0F;
  // Checked before the clearing, so a call with no codes leaves the class as it was.
  if (count < 1 || c == 0 || codes == nullptr) return;
  ClearRoadClassFeatures(c);
  for (int32_t i = 0; i < count; ++i) table_.emplace(codes[i], c);
}

uint32_t FeatureTable::GetRoadClassFeatureCount(uint8_t typeByte) const {
  uint8_t c = typeByte & 0x0F;
  if (c == 0) return 0;
  return static_cast<uint32_t>(std::count_if(table_.begin(), table_.end(), [c](const auto& e) { return e.second == c; }));
}

uint32_t FeatureTable::GetRoadClassFeatures(uint8_t typeByte, uint32_t* codes, uint32_t max) const {
  uint8_t c = typeByte & 0x0F;
  uint32_t n = 0;
  for (const auto& [code, cls] : table_) {
    if (n >= max) break;
    if (cls == c && c != 0) codes[n++] = code;
  }
  return n;
}

// The low four bits pick the class to empty, but only 1 to 14 refill it: 17 empties class 1 and
// adds nothing, and 16 gives class 0 and is refused.
bool FeatureTable::ApplyRoadClassSet(int set) {
  uint8_t c = static_cast<uint8_t>(set & 0x0F);
  if (c == 0) return false;
  ClearRoadClassFeatures(c);
  if (set >= 1 && set <= 14)
    for (uint32_t code : kSets[set]) table_.emplace(code, c);
  return true;
}

}  // namespace kelvarn
