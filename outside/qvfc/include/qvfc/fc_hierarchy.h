// The feature-code hierarchy: levels of a 32-bit feature code (FC) and the ancestor rule.
//
// An FC packs seven fields, outermost first: scope (bits 30-31), form (27-29), format (23-26),
// class (16-22), group (10-15), type (4-9), subtype (0-3). Its level is the innermost non-zero field
// below scope: 6 subtype, 5 type, 4 group, 3 class, 2 format, 1 form, else 0 (the scope field never
// raises the level). Cutting an FC to level L zeroes every field below L.
//
// A is a proper ancestor of B when level(A) < level(B) and B cut to level(A) equals A. Hence FC 0 is an
// ancestor of every scope-0 code of level 1 or more, a level-0 code has no ancestors, and no code is
// its own ancestor. The proper ancestors of B are exactly the values B cut to each level below
// level(B), so a membership test needs at most one lookup per level.
//
// Header-only and free of dependencies so that every module that walks the hierarchy uses this one
// definition.
#pragma once

#include <cstdint>

namespace qvfc {

inline constexpr int32_t kFcLevelScope = 0;
inline constexpr int32_t kFcLevelSubtype = 6;

// Level of an FC, 0..6.
constexpr int32_t FcLevel(uint32_t fc) {
  if (fc & 0x0000000Fu) return 6;
  if (fc & 0x000003F0u) return 5;
  if (fc & 0x0000FC00u) return 4;
  if (fc & 0x007F0000u) return 3;
  if (fc & 0x07800000u) return 2;
  if (fc & 0x38000000u) return 1;
  return 0;
}

// The FC cut to `level`: fields below that level zeroed. Level 6 or above returns the FC unchanged; a
// negative level is treated as 0.
constexpr uint32_t FcCutToLevel(int32_t level, uint32_t fc) {
  constexpr uint32_t kMasks[6] = {0xC0000000u, 0xF8000000u, 0xFF800000u,
                                  0xFFFF0000u, 0xFFFFFC00u, 0xFFFFFFF0u};
  if (level >= 6) return fc;
  if (level < 0) level = 0;
  return fc & kMasks[level];
}

// The FC with its most specific non-zero field cleared; 0 for a level-0 FC.
constexpr uint32_t FcParent(uint32_t fc) {
  const int32_t level = FcLevel(fc);
  return level == 0 ? 0u : FcCutToLevel(level - 1, fc);
}

// True when `candidate` is a proper ancestor of `code`.
constexpr bool FcIsAncestor(uint32_t code, uint32_t candidate) {
  const int32_t lc = FcLevel(candidate);
  return lc < FcLevel(code) && FcCutToLevel(lc, code) == candidate;
}

// Calls `visit(value)` for the code itself and then each proper ancestor, most specific first, without
// repeating a value; stops early and returns true as soon as `visit` returns true.
template <class Visit>
constexpr bool FcVisitSelfAndAncestors(uint32_t fc, Visit&& visit) {
  if (visit(fc)) return true;
  uint32_t last = fc;
  for (int32_t level = FcLevel(fc) - 1; level >= 0; --level) {
    const uint32_t cut = FcCutToLevel(level, fc);
    if (cut == last) continue;  // an empty field between two levels yields the same value twice
    last = cut;
    if (visit(cut)) return true;
  }
  return false;
}

}  // namespace qvfc
