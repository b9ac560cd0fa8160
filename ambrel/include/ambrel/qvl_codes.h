// Type codes and feature codes (FC) of the location library's type system.
//
// Type code, unsigned 16 bits: group (bits 10-15, 0..63), type (4-9, 0..63), subtype (0-3, 0..15).
// FC, unsigned 32 bits: scope (30-31, 0..3), form (27-29, 0..7), format (23-26, 0..15), class (16-22,
// 0..127), then the type code in the low 16 bits. Field values travel as uint16_t.
//
// A code's level is its innermost non-zero field below scope (QVLTypeLevel); its parent is the code with
// that field cleared; FC 0 is "no code" and the parent of every level-0 code. The level and ancestor rules
// are those of qvfc/fc_hierarchy.h, which this file forwards to.
//
// The make and store functions OR the shifted values in without masking: a value outside its field's
// range spills into the next field (QVLMakeTypeCode(0, 64, 0) == 0x0400). They build codes from zero with
// values that the caller has range-checked.
//
// The legacy FC of a type code is 0x08810000 + code (scope 0, form 1, format 1, class 1).
#pragma once

#include <ambrel/qvl_export.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/collections.h>

#include <cstdint>

enum QVLTypeLevel : int32_t {
  QVL_LEVEL_SCOPE = 0,
  QVL_LEVEL_FORM = 1,
  QVL_LEVEL_FORMAT = 2,
  QVL_LEVEL_CLASS = 3,
  QVL_LEVEL_GROUP = 4,
  QVL_LEVEL_TYPE = 5,
  QVL_LEVEL_SUBTYPE = 6,
};

inline constexpr uint32_t QVL_LEGACY_FC_BASE = 0x08810000u;
inline constexpr uint32_t QVLLegacyFC(uint16_t typeCode) { return QVL_LEGACY_FC_BASE + typeCode; }

AMBREL_API uint16_t QVLMakeTypeCode(uint16_t group, uint16_t type, uint16_t subtype);
AMBREL_API uint32_t QVLMakeFC(uint16_t scope, uint16_t form, uint16_t format, uint16_t cls, uint16_t group,
                              uint16_t type, uint16_t subtype);

AMBREL_API void QVLStoreScope(uint32_t& fc, uint16_t value);
AMBREL_API void QVLStoreForm(uint32_t& fc, uint16_t value);
AMBREL_API void QVLStoreFormat(uint32_t& fc, uint16_t value);
AMBREL_API void QVLStoreClass(uint32_t& fc, uint16_t value);
AMBREL_API void QVLStoreGroup(uint32_t& fc, uint16_t value);
AMBREL_API void QVLStoreType(uint32_t& fc, uint16_t value);
AMBREL_API void QVLStoreSubtype(uint32_t& fc, uint16_t value);
AMBREL_API void QVLStoreGroup(uint16_t& code, uint16_t value);
AMBREL_API void QVLStoreType(uint16_t& code, uint16_t value);
AMBREL_API void QVLStoreSubtype(uint16_t& code, uint16_t value);

AMBREL_API uint16_t QVLExtractGroup(uint16_t code);
AMBREL_API uint16_t QVLExtractType(uint16_t code);
AMBREL_API uint16_t QVLExtractSubtype(uint16_t code);
AMBREL_API uint16_t QVLExtractScopeFC(uint32_t fc);
AMBREL_API uint16_t QVLExtractFormFC(uint32_t fc);
AMBREL_API uint16_t QVLExtractFormatFC(uint32_t fc);
AMBREL_API uint16_t QVLExtractClassFC(uint32_t fc);
AMBREL_API uint16_t QVLExtractGroupFC(uint32_t fc);
AMBREL_API uint16_t QVLExtractTypeFC(uint32_t fc);
AMBREL_API uint16_t QVLExtractSubtypeFC(uint32_t fc);

AMBREL_API void QVLDecodeTypeCode(uint16_t code, uint16_t& group, uint16_t& type, uint16_t& subtype);
AMBREL_API void QVLDecodeFC(uint32_t fc, uint16_t& scope, uint16_t& form, uint16_t& format, uint16_t& cls,
                            uint16_t& group, uint16_t& type, uint16_t& subtype);

// 6 subtype, 5 type, else 4: a type code alone is never above group level (code 0 included).
AMBREL_API QVLTypeLevel QVLGetTypecodeLevel(uint16_t code);
// 0..6; the scope field never raises the level.
AMBREL_API QVLTypeLevel QVLGetTypecodeLevelFC(uint32_t fc);
// The FC cut to `level` (fields below it zeroed); 6 or above returns the FC, below 0 is taken as 0.
AMBREL_API uint32_t QVLGetLevelFC(int32_t level, uint32_t fc);
// level - 1 (0 stays 0); level + 1 (6 stays 6).
AMBREL_API QVLTypeLevel QVLGetParentLevel(int32_t level);
AMBREL_API QVLTypeLevel QVLGetChildLevel(int32_t level);
// 0 for a level-0 FC, else the FC with its innermost non-zero field cleared.
AMBREL_API uint32_t QVLGetParentFC(uint32_t fc);
// True when `candidate` is a proper ancestor of `code`.
AMBREL_API BOOL QVLIsParentCode(uint32_t code, uint32_t candidate);
// Appends the FC cut to each level from its own level down to `lowest` (most specific first); the array
// is emptied first unless `append`. A lowest level above the FC's own level appends nothing.
AMBREL_API void QVLFindAncestorFCs(uint32_t fc, CDWordArray& out, BOOL append, int32_t lowest);
