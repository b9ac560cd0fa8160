// The GPS component's calls on the host's annotation service (IQuorvelFramework_AnnotationList, bound
// at Connect): centring the map (message 18), setting its rotation (message 5) and reading it (query 5).
// Each does nothing (or answers false) while the service is not bound. Block: (a, b, 14, d, c).
#pragma once

#include <plat/base/wintypes.h>

#include <cstdint>

namespace gps::component {

// The flag of the first centring after tracking starts, and of every rotation.
inline constexpr LONG kFirstCentreFlag = 0x01040002;

// Message 18 with (a, b): the map centred on packed (x = a, y = b). A second entry does the same; the
// third sends (b, a) and is not used by tracking.
void SendMapMessage18(LONG a, LONG b, SHORT cookie, LONG d);
void SendMapMessage18Again(LONG a, LONG b, SHORT cookie, LONG d);
void SendMapMessage18Swapped(LONG a, LONG b, SHORT cookie, LONG d);
// Message 5: the rotation's double given as its low (a) and high (b) words.
void SendMapMessage5(LONG a, LONG b, SHORT cookie, LONG d);
// Query 5: the rotation's two words; false without the service or with a null pair.
bool QueryMap5(LONG pair[2]);

// The rotation in radians through messages 5 (flag kFirstCentreFlag) and query 5.
void SetMapRotation(double radians, SHORT cookie, LONG flag = kFirstCentreFlag);
bool GetMapRotation(double* radians);

}  // namespace gps::component
