// The string ids of the search runner and the place and region choice.
#pragma once

#include <cstdint>

namespace lumera {

inline constexpr uint32_t kStrFromOne = 228;           // "\nfrom: %s"
inline constexpr uint32_t kStrZoomIn = 253;            // with the minimum magnification
inline constexpr uint32_t kStrSearchFailed = 255;
inline constexpr uint32_t kStrMoreInformation = 256;
inline constexpr uint32_t kStrAlongNamedRoute = 257;   // with the route name
inline constexpr uint32_t kStrAlongRoute = 258;
inline constexpr uint32_t kStrNeedCalculatedRoute = 259;
inline constexpr uint32_t kStrRegionAmbiguous = 260;
inline constexpr uint32_t kStrProductRegion = 265;     // with the parser's text
inline constexpr uint32_t kStrPlaces = 266;            // count, title
inline constexpr uint32_t kStrPlacesAtLeast = 267;     // count, title
inline constexpr uint32_t kStrTooManyCategories = 284; // count, limit
inline constexpr uint32_t kStrFromSeveral = 285;       // " [from: %s]"
inline constexpr uint32_t kStrWordsCategories = 286;   // count text
inline constexpr uint32_t kStrWordsHeadings = 287;     // count text
inline constexpr uint32_t kStrWordsCategory = 290;     // name
inline constexpr uint32_t kStrWordsHeading = 291;      // name
inline constexpr uint32_t kStrWordCategories = 316;    // word, count text
inline constexpr uint32_t kStrWordHeadings = 317;      // word, count text
inline constexpr uint32_t kStrWordCategory = 318;      // word, name
inline constexpr uint32_t kStrWordHeading = 319;       // word, name
inline constexpr uint32_t kStrRegionTooLarge = 320;
inline constexpr uint32_t kStrResultLimit = 261;       // limit, total
inline constexpr uint32_t kStrResultLimitMore = 262;   // limit
inline constexpr uint32_t kStrWithin = 308;            // "Within %s..."
inline constexpr uint32_t kStrFindTravelPois = 309;
inline constexpr uint32_t kStrDeleteMapTag = 310;
inline constexpr uint32_t kStrAlongTheWay = 370;
inline constexpr uint32_t kStrByRadius = 371;

// Adds these strings to the deliverable's table (called once with the others).
void RegisterSearchStrings();

}  // namespace lumera
