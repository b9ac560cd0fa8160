// The image of a stop or waypoint row, by the point's type and its attribute bits 0x1 (stay), 0x2 and
// 0x4 (stop).
#pragma once

#include <cstdint>

namespace pellastor {

int32_t PointImage(int32_t pointType, int32_t attribute);

}  // namespace pellastor
