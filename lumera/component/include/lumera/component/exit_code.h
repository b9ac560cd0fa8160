// Whether a Radar destination is a motorway exit: its feature code is the exit-services code or lies
// below it in the feature-code hierarchy.
#pragma once

#include <cstdint>

namespace lumera {

bool IsRadarExitCode(uint32_t featureCode);

}  // namespace lumera
