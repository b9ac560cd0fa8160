/*
 * Translates the interface's road, preference and unit numbers to the engine's encodings and back,
 * without keeping any state. Unknown input falls to a fixed default, except that EngineUnit
 * answers -1 and PreferenceOut answers false. Road kinds use one table in both directions, so the
 * two cannot drift apart.
 */
#include <kelvarn_component/router_conversions.h>

namespace kelvarn {

namespace {
constexpr uint8_t kKindNibbles[8] = {0x00, 0x10, 0x20, 0x40, 0x30, 0x50, 0x60, 0x70};
// Interface unit -> engine unit.
constexpr int32_t kEngineUnits[4] = {0, 2, 3, 1};
}  // namespace

uint8_t ClassIn(LONG roadClass) {
  return roadClass >= 1 && roadClass <= 14 ? static_cast<uint8_t>(roadClass) : 0;
}

uint8_t KindNibble(LONG kind) { return kind >= 0 && kind <= 7 ? kKindNibbles[kind] : 0x00; }

void SplitRoadType(uint8_t type, LONG* roadClass, LONG* kind) {
  *roadClass = ClassIn(type & 0x0F);
  *kind = 0;
  uint8_t nibble = type & 0xF0;
  // Type 0x35 splits into class 5 and nibble 0x30, found at index 4, so kind 4.
  for (LONG k = 0; k < 8; ++k) {
    if (kKindNibbles[k] == nibble) {
      *kind = k;
      break;
    }
  }
}

uint32_t PreferenceIn(LONG preference) {
  switch (preference) {
    case 0: return 2;
    case 2: return 4;
    default: return 0;
  }
}

bool PreferenceOut(uint8_t stored, LONG* preference) {
  switch (stored) {
    case 2: *preference = 0; return true;
    case 0: *preference = 1; return true;
    case 4: *preference = 2; return true;
    default: return false;
  }
}

int32_t EngineUnit(LONG unit) { return unit >= 0 && unit <= 3 ? kEngineUnits[unit] : -1; }

}  // namespace kelvarn
