// Category filters: sets of 32-bit feature codes (FCs) behind opaque 32-bit handles.
//
// Conventions
// - HFILTER is a 32-bit value (callers keep it in 32-bit `long` slots); 0 is "no filter". A handle is an
//   index into one process-wide table plus a generation count, so a destroyed handle ("stale") is never
//   confused with a later one. Every function is safe to call from any thread (one mutex guards the
//   table).
// - Kinds: 1 inclusion filter, 2 exclusion list. The kind is only carried: membership means the same for
//   both ("fc falls under the filter"; for an exclusion list that reads "fc is excluded").
// - "Falls under": fc equals a code of the filter, or a code of the filter is a proper ancestor of fc in
//   the feature-code hierarchy (qvfc/fc_hierarchy.h). At most one lookup per level of fc.
// - Statuses: 0 success, negative failure. A null or stale handle is refused everywhere without effect:
//   FilterCompare, FilterGetType, FilterGetSize and FilterFillCodeArray answer 0, FilterAdd and
//   FilterDestroy a negative status (destroying twice is harmless).
// - FilterFillCodeArray writes the distinct codes in ascending unsigned order (ancestors therefore come
//   before their descendants), at most `capacity` of them.
#pragma once

#include <cstdint>

#define QVFC_API __attribute__((visibility("default")))

typedef int32_t HFILTER;

inline constexpr int32_t QVFC_KIND_INCLUDE = 1;
inline constexpr int32_t QVFC_KIND_EXCLUDE = 2;

inline constexpr int32_t QVFC_E_HANDLE = -1;    // null or stale handle
inline constexpr int32_t QVFC_E_ARGUMENT = -2;  // bad argument
inline constexpr int32_t QVFC_E_MEMORY = -3;    // the table or the code set could not grow

// A new, empty filter of kind 1 or 2; 0 for any other kind or when no handle can be made.
QVFC_API HFILTER FilterCreate(int32_t kind);
// Adds one code; 0 when added or already present, negative for a null or stale handle.
QVFC_API int32_t FilterAdd(HFILTER h, uint32_t fc);
// Non-zero when fc falls under the filter; 0 otherwise and for a null or stale handle.
QVFC_API int32_t FilterCompare(HFILTER h, uint32_t fc);
// The kind given at creation (1 or 2); 0 for a null or stale handle.
QVFC_API int32_t FilterGetType(HFILTER h);
// The number of distinct codes; 0 for a null or stale handle.
QVFC_API int32_t FilterGetSize(HFILTER h);
// Writes min(size, capacity) codes in ascending unsigned order and returns that count; 0 when `codes` is
// null, `capacity` is not positive or the handle is null or stale.
QVFC_API int32_t FilterFillCodeArray(HFILTER h, uint32_t* codes, int32_t capacity);
// Frees the filter: 0, or negative for a null or stale handle, which is left alone.
QVFC_API int32_t FilterDestroy(HFILTER h);
