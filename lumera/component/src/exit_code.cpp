/*
 * Tests whether a feature code is kExitServicesCode itself or lies below it, by comparing its
 * ancestor at that code's level.
 */
#include <lumera/component/exit_code.h>

#include <ambrel/qvl_codes.h>
#include <typelibs/lumera/radar_categories.h>

namespace lumera {

bool IsRadarExitCode(uint32_t featureCode) {
  const int32_t rootLevel = QVLGetTypecodeLevelFC(kExitServicesCode);
  return QVLGetTypecodeLevelFC(featureCode) >= rootLevel && QVLGetLevelFC(rootLevel, featureCode) == kExitServicesCode;
}

}  // namespace lumera
