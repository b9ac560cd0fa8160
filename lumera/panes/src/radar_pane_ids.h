// The Radar pane's control ids, strings and control sets (dialog 109).
#pragma once

#include <array>
#include <cstdint>

namespace lumera::radar_ids {

// These values must match the dialog's controls. All of them except kHeader and kCurrent also
// appear in kAllControls. The two sets below repeat the numbers by hand and state their sizes, so
// a new id needs both changed: a size larger than the list would fill up with zero ids.
inline constexpr int32_t kGroup = 457, kSearchFor = 474, kCategoryBox = 470, kCategoryList = 308,
                         kRepeatCheck = 471, kRepeat = 463, kRepeatUpDown = 468, kMinutes = 469,
                         kAreaLabel = 459, kRadius = 460, kRadiusUpDown = 472, kUnit = 473, kSearch = 433,
                         kList = 462, kHeader = 464, kRecenter = 405, kInsertStop = 406, kText = 465,
                         kInfo = 466, kDirections = 467, kProgressText = 475, kHint = 476, kProgress = 480,
                         kPercent = 477, kCurrent = 461, kInterrupt = 434;

// Every control UpdateControls enables or disables as a whole.
inline constexpr std::array<int32_t, 24> kAllControls{308, 470, 460, 472, 473, 468, 471, 463, 433, 462, 405, 406,
                                                      466, 467, 465, 475, 434, 476, 480, 477, 459, 474, 457, 469};
// The controls disabled while a search runs.
inline constexpr std::array<int32_t, 11> kIdleOnly{470, 472, 468, 460, 463, 471, 473, 459, 474, 469, 433};

inline constexpr int kLeftColumn = 185;
inline constexpr int kRadiusCapacity = 256;
inline constexpr int kRepeatCapacity = 100;
inline constexpr int kLabelCapacity = 50;
// RadiusLimit caps at this value before its cast to int32_t.
inline constexpr int32_t kMaxUpDown = 32767;

// ShowProgress picks one of the first four by LastRadarSearchType. kStrDistanceAbove is a format
// pattern with a single string argument, the formatted maximum.
inline constexpr uint32_t kStrNoResults = 344, kStrSearching = 348, kStrFromMapCentre = 342, kStrFromGps = 343,
                          kStrInterruptHint = 346, kStrDestinationsHint = 353, kStrInvalidDistance = 340,
                          kStrDistanceAbove = 341, kStrRoutedToExit = 360;

// RefuseRadius passes this as the second argument of LCMD_MESSAGE_BOX.
inline constexpr int32_t kMessageBoxStyle = 48;
inline constexpr int32_t kZoomLast = 31;

}  // namespace lumera::radar_ids
