// Type codes and feature codes: packing, levels, parents and ancestor lists.
#include <ambrel/qvl_codes.h>
#include <qvfc/fc_hierarchy.h>

// Six bits of group, six of type and four of subtype: group 2, type 3, subtype 1 gives 0x0831.
// Values are not masked, so a type above 63 would spill into the group bits.
uint16_t QVLMakeTypeCode(uint16_t group, uint16_t type, uint16_t subtype) {
  return static_cast<uint16_t>((uint32_t{group} << 10) | (uint32_t{type} << 4) | subtype);
}

// From the top: scope 2 bits, form 3, format 4, class 7, group 6, type 6, subtype 4. The low 16
// bits are laid out exactly as in a type code, which the type-code-only mode of the filters builds
// on.
uint32_t QVLMakeFC(uint16_t scope, uint16_t form, uint16_t format, uint16_t cls, uint16_t group, uint16_t type,
                   uint16_t subtype) {
  return (uint32_t{scope} << 30) | (uint32_t{form} << 27) | (uint32_t{format} << 23) | (uint32_t{cls} << 16) |
         (uint32_t{group} << 10) | (uint32_t{type} << 4) | subtype;
}

// The store functions only OR bits in, so the field must be zero beforehand: storing 2 over 1
// leaves 3.
void QVLStoreScope(uint32_t& fc, uint16_t value) { fc |= uint32_t{value} << 30; }
void QVLStoreForm(uint32_t& fc, uint16_t value) { fc |= uint32_t{value} << 27; }
void QVLStoreFormat(uint32_t& fc, uint16_t value) { fc |= uint32_t{value} << 23; }
void QVLStoreClass(uint32_t& fc, uint16_t value) { fc |= uint32_t{value} << 16; }
void QVLStoreGroup(uint32_t& fc, uint16_t value) { fc |= uint32_t{value} << 10; }
void QVLStoreType(uint32_t& fc, uint16_t value) { fc |= uint32_t{value} << 4; }
void QVLStoreSubtype(uint32_t& fc, uint16_t value) { fc |= value; }
void QVLStoreGroup(uint16_t& code, uint16_t value) { code = static_cast<uint16_t>(code | (uint32_t{value} << 10)); }
void QVLStoreType(uint16_t& code, uint16_t value) { code = static_cast<uint16_t>(code | (uint32_t{value} << 4)); }
void QVLStoreSubtype(uint16_t& code, uint16_t value) { code = static_cast<uint16_t>(code | value); }

// The shift alone leaves the six group bits of a 16-bit code; the FC variant has class bits above
// them and needs the mask.
uint16_t QVLExtractGroup(uint16_t code) { return static_cast<uint16_t>(code >> 10); }
uint16_t QVLExtractType(uint16_t code) { return static_cast<uint16_t>((code >> 4) & 63); }
uint16_t QVLExtractSubtype(uint16_t code) { return static_cast<uint16_t>(code & 15); }
uint16_t QVLExtractScopeFC(uint32_t fc) { return static_cast<uint16_t>(fc >> 30); }
uint16_t QVLExtractFormFC(uint32_t fc) { return static_cast<uint16_t>((fc >> 27) & 7); }
uint16_t QVLExtractFormatFC(uint32_t fc) { return static_cast<uint16_t>((fc >> 23) & 15); }
uint16_t QVLExtractClassFC(uint32_t fc) { return static_cast<uint16_t>((fc >> 16) & 127); }
uint16_t QVLExtractGroupFC(uint32_t fc) { return static_cast<uint16_t>((fc >> 10) & 63); }
uint16_t QVLExtractTypeFC(uint32_t fc) { return static_cast<uint16_t>((fc >> 4) & 63); }
uint16_t QVLExtractSubtypeFC(uint32_t fc) { return static_cast<uint16_t>(fc & 15); }

void QVLDecodeTypeCode(uint16_t code, uint16_t& group, uint16_t& type, uint16_t& subtype) {
  group = QVLExtractGroup(code);
  type = QVLExtractType(code);
  subtype = QVLExtractSubtype(code);
}

// The lowest non-zero field decides: 0x0831 is a subtype, 0x0830 a type and 0x0800 a group. Code 0
// also counts as a group.
QVLTypeLevel QVLGetTypecodeLevel(uint16_t code) {
  if (code & 0x000F) return QVL_LEVEL_SUBTYPE;
  if (code & 0x03F0) return QVL_LEVEL_TYPE;
  return QVL_LEVEL_GROUP;
}

// Out-of-range levels are clamped first: 0 and below give 0, 3 gives 2, and 9 counts as 6 and
// gives 5.
QVLTypeLevel QVLGetParentLevel(int32_t level) {
  return static_cast<QVLTypeLevel>(level <= 0 ? 0 : (level > 6 ? 6 : level) - 1);
}

// The deepest level is its own child level, and a negative level counts as 0 and gives 1.
QVLTypeLevel QVLGetChildLevel(int32_t level) {
  return static_cast<QVLTypeLevel>(level >= 6 ? 6 : (level < 0 ? 0 : level) + 1);
}

uint32_t QVLGetParentFC(uint32_t fc) { return qvfc::FcParent(fc); }

// The second argument is the possible ancestor, the first the code below it; swapping them
// reverses the question.
BOOL QVLIsParentCode(uint32_t code, uint32_t candidate) { return qvfc::FcIsAncestor(code, candidate) ? TRUE : FALSE; }

// Entries run from the FC's own level outwards, most specific first. An FC at level 4 with lowest
// 2 adds three entries; a lowest beyond the FC's own level adds none.
void QVLFindAncestorFCs(uint32_t fc, CDWordArray& out, BOOL append, int32_t lowest) {
  if (!append) out.RemoveAll();
  if (lowest < 0) lowest = 0;
  for (int32_t level = QVLGetTypecodeLevelFC(fc); level >= lowest; --level) out.Add(QVLGetLevelFC(level, fc));
}
