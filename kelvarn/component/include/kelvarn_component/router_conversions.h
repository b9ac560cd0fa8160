// The routing interface's enumerations and the engine's codes: VARIANT_BOOL, road class and kind, road
// preference and distance unit, each one table.
#pragma once

#include <plat/base/wintypes.h>

#include <cstdint>

namespace kelvarn {

// True only for VARIANT_TRUE (-1).
inline bool BoolIn(VARIANT_BOOL v) { return v == VARIANT_TRUE; }
inline VARIANT_BOOL BoolOut(bool v) { return v ? VARIANT_TRUE : VARIANT_FALSE; }

// Road class 1-14, anything else 0.
uint8_t ClassIn(LONG roadClass);
// Kind 0-7 to the high nibble (3 and 4 cross); anything else 0x00.
uint8_t KindNibble(LONG kind);
// The road type byte: class | kind nibble.
inline uint8_t RoadTypeIn(LONG roadClass, LONG kind) { return static_cast<uint8_t>(ClassIn(roadClass) | KindNibble(kind)); }
// The byte split back: class 1-14 (else 0) and the kind of the nibble (0x80 and above: 0).
void SplitRoadType(uint8_t type, LONG* roadClass, LONG* kind);

// Preference 0 normal, 1 preferred, 2 avoid to the stored 2, 0, 4; anything else preferred (0).
uint32_t PreferenceIn(LONG preference);
// A stored 2, 0, 4 to 0, 1, 2; false for any other stored value (scenic 1, 3): the out value stays.
bool PreferenceOut(uint8_t stored, LONG* preference);

// Interface unit (0 miles, 1 nautical miles, 2 metres, 3 kilometres) to the engine's (0 miles,
// 1 kilometres, 2 nautical miles, 3 metres); -1 for another unit.
int32_t EngineUnit(LONG unit);
// The same with another unit counted as miles.
inline int32_t EngineUnitOrMiles(LONG unit) {
  int32_t u = EngineUnit(unit);
  return u < 0 ? 0 : u;
}

}  // namespace kelvarn
