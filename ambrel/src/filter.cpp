// Type settings and type filters: evaluation, editing, exclusion arrays, qvFC handles and archiving.
#include <ambrel/qvl_filter.h>
#include <plat/sys/fs.h>
#include <plat/text/format.h>

#include <algorithm>
#include <vector>

// The versionable flag lets Serialize receive objects of older schemas and branch on the number.
// Settings hold a full FC from schema 3 on, and filters a description from schema 4 on.
IMPLEMENT_SERIAL(CQVLTypeSetting, CObject, VERSIONABLE_SCHEMA | 3)
IMPLEMENT_SERIAL(CQVLTypeFilter, CObject, VERSIONABLE_SCHEMA | 4)

namespace {

CString archive_file_name(CArchive& ar) {
  CFile* f = ar.GetFile();
  return f ? f->GetFilePath() : CString();
}

// Thrown by pointer, as MFC code expects; the handler that ends the exception has to delete it.
[[noreturn]] void throw_corrupt(CArchive& ar, int cause, const std::string& detail) {
  throw new CArchiveException(cause, archive_file_name(ar), detail.c_str());
}

}  // namespace

const char* QVLFilterValueShortText(int32_t value) {
  switch (value) {
    case QVL_FILTER_HIDDEN: return "hid";
    case QVL_FILTER_VISIBLE: return "vis";
    case QVL_FILTER_MAYBE: return "may";
    default: return "???";
  }
}

// Removes one extension at most, in either case of letters: "City.DFT" becomes "City", while
// "a.dft.df2" becomes "a.dft".
void QVLCutFilterExtension(CString& name) {
  if (name.GetLength() < 4) return;
  CString tail = name.Right(4);
  if (tail.CompareNoCase(".dft") == 0 || tail.CompareNoCase(".df2") == 0) name = name.Left(name.GetLength() - 4);
}

// ---------------------------------------------------------------------------------------------------
// CQVLTypeSetting

CQVLTypeSetting::~CQVLTypeSetting() = default;

// The record is the code followed by a 16-bit value. Writing uses the 32-bit FC form; reading also
// takes the 16-bit type codes of schemas 1 and 2 and widens them with QVLLegacyFC.
void CQVLTypeSetting::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(m_nFC);
    ar << static_cast<WORD>(m_nValue);
    return;
  }
  UINT schema = ar.GetObjectSchema();
  if (schema == 1 || schema == 2) {
    WORD code = 0;
    ar >> code;
    m_nFC = QVLLegacyFC(code);
  } else {
    DWORD fc = 0;
    ar >> fc;
    m_nFC = fc;
  }
  WORD value = 0;
  ar >> value;
  // Checked before the cast so that no value outside the enumeration enters the filter. The WORD
  // is unsigned, so an upper bound is enough.
  if (value > QVL_FILTER_MAYBE)
    throw_corrupt(ar, CArchiveException::genericException,
                  plat::format("type setting value %u outside 0-2 for FC 0x%08X", value, m_nFC));
  m_nValue = static_cast<QVLTypeFilterValue>(value);
}

// Without `all`, only a hidden setting yields text; the others leave it empty, so the filter's own
// description can append each result unconditionally.
void CQVLTypeSetting::StringDescribe(BOOL all, BOOL newline, CString& text, int32_t) const {
  text.Empty();
  if (!all && m_nValue != QVL_FILTER_HIDDEN) return;
  uint16_t sc, fo, fm, cl, gr, ty, su;
  QVLDecodeFC(m_nFC, sc, fo, fm, cl, gr, ty, su);
  text.Format("Setting S:%d  F:%d  F:%2d  C:%2d  G:%2d  T:%2d  S:%2d 0x%08X (val %d=%s)", sc, fo, fm, cl, gr, ty, su,
              m_nFC, static_cast<int32_t>(m_nValue), QVLFilterValueShortText(m_nValue));
  if (newline) text += "\n";
}

// ---------------------------------------------------------------------------------------------------
// CQVLTypeFilter

CQVLTypeFilter::CQVLTypeFilter() : m_timeStamp(COleDateTime::GetCurrentTime()) {}

CQVLTypeFilter::CQVLTypeFilter(const CQVLTypeFilter& other) : CObject() { CopyFromFilter(other); }

CQVLTypeFilter& CQVLTypeFilter::operator=(const CQVLTypeFilter& other) {
  if (this != &other) CopyFromFilter(other);
  return *this;
}

CQVLTypeFilter::~CQVLTypeFilter() { Clear(TRUE); }

// The list owns its settings. It may hold null slots left by AddFilter, which delete accepts.
void CQVLTypeFilter::Clear(BOOL clearNames) {
  while (!m_settings.IsEmpty()) delete m_settings.RemoveHead();
  if (clearNames) {
    m_strName.Empty();
    m_strDescription.Empty();
  }
}

void CQVLTypeFilter::CopyFromFilter(const CQVLTypeFilter& other) {
  // Clearing comes before copying, so copying a filter onto itself would otherwise destroy its
  // settings.
  if (this == &other) return;
  Clear(TRUE);
  m_bTypeCodeOnly = other.m_bTypeCodeOnly;
  m_strName = other.m_strName;
  m_strDescription = other.m_strDescription;
  // Each setting is cloned because both filters delete what their lists hold.
  other.ForEachSetting([&](const CQVLTypeSetting& s) { m_settings.AddTail(new CQVLTypeSetting(s)); });
  m_timeStamp = other.m_timeStamp;
  m_bPredefined = other.m_bPredefined;
  ValidateSettings();
}

int32_t CQVLTypeFilter::GetSettingCount() const {
  int32_t n = 0;
  ForEachSetting([&](const CQVLTypeSetting&) { ++n; });
  return n;
}

// Sets one code while keeping the list in ascending FC order, which bPass depends on. Returns 1
// when the code already had a setting and 0 when one was added. With `validate` off, null slots
// may remain, and the caller runs ValidateSettings after its last change.
int32_t CQVLTypeFilter::AddFilter(uint32_t fc, QVLTypeFilterValue value, BOOL removeDescendants, BOOL markAncestors,
                                  BOOL stopIfUnchanged, BOOL validate) {
  // With no settings there are no relatives to adjust. Clear also drops null slots, and the names
  // stay.
  if (GetSettingCount() == 0) {
    Clear(FALSE);
    m_settings.AddHead(new CQVLTypeSetting(fc, value));
    return 0;
  }
  bool found = false;
  POSITION insertBefore = nullptr;
  for (POSITION p = m_settings.GetHeadPosition(); p;) {
    POSITION here = p;
    CQVLTypeSetting* s = m_settings.GetNext(p);
    if (!s) continue;
    if (s->m_nFC == fc) {
      bool unchanged = s->m_nValue == value;
      s->m_nValue = value;
      found = true;
      // An unchanged setting ends the call here, so descendants, ancestors and null slots stay as
      // they are.
      if (unchanged && stopIfUnchanged) return 1;
      break;
    }
    // The first larger code marks the insertion point: adding 20 to 10, 30 goes before 30. Without
    // a larger one the new setting goes to the tail.
    if (s->m_nFC > fc) {
      insertBefore = here;
      break;
    }
  }
  if (!found) {
    if (insertBefore)
      m_settings.InsertBefore(insertBefore, new CQVLTypeSetting(fc, value));
    else
      m_settings.AddTail(new CQVLTypeSetting(fc, value));
  }
  // A definite value covers everything below it, so settings of descendants are dropped. A maybe
  // leaves the decision to them and must keep them. Subtypes have nothing below.
  if (value != QVL_FILTER_MAYBE && removeDescendants && QVLGetTypecodeLevelFC(fc) != QVL_LEVEL_SUBTYPE) {
    for (POSITION p = m_settings.GetHeadPosition(); p;) {
      POSITION here = p;
      CQVLTypeSetting* s = m_settings.GetNext(p);
      if (s && QVLIsParentCode(s->m_nFC, fc)) {
        delete s;
        // The slot is emptied rather than removed; ValidateSettings takes it out later.
        m_settings.SetAt(here, nullptr);
      }
    }
  }
  // An ancestor with the opposite value would decide in bPass before this code is reached. Hiding
  // a subtype below a visible group therefore turns the group to maybe: the subtype is now
  // refused, and its siblings pass unless another setting decides.
  if (value != QVL_FILTER_MAYBE && markAncestors && QVLGetTypecodeLevelFC(fc) > QVL_LEVEL_SCOPE) {
    QVLTypeFilterValue opposite = value == QVL_FILTER_VISIBLE ? QVL_FILTER_HIDDEN : QVL_FILTER_VISIBLE;
    for (POSITION p = m_settings.GetHeadPosition(); p;) {
      CQVLTypeSetting* s = m_settings.GetNext(p);
      // An ancestor has zeros in the fields below its level and is thus numerically smaller than
      // its descendants, so larger codes need no ancestor test.
      if (s && s->m_nFC < fc && QVLIsParentCode(fc, s->m_nFC) && s->m_nValue == opposite) s->m_nValue = QVL_FILTER_MAYBE;
    }
  }
  if (validate) ValidateSettings();
  return found ? 1 : 0;
}

// Only the exact code is removed. Ancestors that were turned to maybe on its account keep that
// value.
void CQVLTypeFilter::RemoveSetting(uint32_t fc) {
  for (POSITION p = m_settings.GetHeadPosition(); p;) {
    POSITION here = p;
    CQVLTypeSetting* s = m_settings.GetNext(p);
    if (s && s->m_nFC == fc) {
      delete s;
      m_settings.SetAt(here, nullptr);
    }
  }
  ValidateSettings();
}

// Looks for the exact code, then with `inherit` climbs parent by parent, so the nearest ancestor
// wins, whereas in bPass the outermost definite one does. `found` is 1 for an inherited setting
// too; the visible default leaves it 0. The result may be maybe.
QVLTypeFilterValue CQVLTypeFilter::GetSetting(uint32_t fc, BOOL inherit, int32_t unused, int32_t& found) const {
  found = 0;
  if (GetSettingCount() == 0) return QVL_FILTER_VISIBLE;
  for (POSITION p = m_settings.GetHeadPosition(); p;) {
    CQVLTypeSetting* s = m_settings.GetNext(p);
    if (s && s->m_nFC == fc) {
      found = 1;
      return s->m_nValue;
    }
  }
  if (inherit && QVLGetTypecodeLevelFC(fc) > QVL_LEVEL_SCOPE) return GetSetting(QVLGetParentFC(fc), inherit, unused, found);
  return QVL_FILTER_VISIBLE;
}

// The walk in ascending FC order: an exact setting decides; in normal mode the outermost definite ancestor
// decides and the walk ends once the settings pass the code; in type-code-only mode the outer levels are
// ignored (group, type or whole-code match on the low 16 bits) and the walk never ends early, since the
// whole-FC order says nothing about the low 16 bits.
int32_t CQVLTypeFilter::bPass(uint32_t fc) const {
  bool any = false;
  for (POSITION p = m_settings.GetHeadPosition(); p;) {
    const CQVLTypeSetting* s = m_settings.GetNext(p);
    if (!s) continue;
    any = true;
    // An exact maybe passes like a visible setting.
    if (s->m_nFC == fc) return s->m_nValue != QVL_FILTER_HIDDEN;
    if (!m_bTypeCodeOnly) {
      if (QVLIsParentCode(fc, s->m_nFC)) {
        if (s->m_nValue == QVL_FILTER_VISIBLE) return 1;
        if (s->m_nValue == QVL_FILTER_HIDDEN) return 0;
        continue;
      }
      // Ancestors sort before their descendants, so once the settings are past this code none of
      // the remaining ones can apply.
      if (fc < s->m_nFC) return 1;
      continue;
    }
    uint16_t sg = QVLExtractGroupFC(s->m_nFC), st = QVLExtractTypeFC(s->m_nFC), ss = QVLExtractSubtypeFC(s->m_nFC);
    uint16_t cg = QVLExtractGroupFC(fc), ct = QVLExtractTypeFC(fc);
    bool match;
    // Zero fields widen the match. Low bits 0x0800 cover all of group 2, 0x0830 covers type 3 in
    // it with every subtype, and 0x0831 matches that code alone.
    if (st == 0 && ss == 0)
      match = sg == cg;
    else if (ss == 0)
      match = sg == cg && st == ct;
    else
      match = (s->m_nFC & 0xFFFFu) == (fc & 0xFFFFu);
    // A matching maybe decides nothing and the walk goes on.
    if (match) {
      if (s->m_nValue == QVL_FILTER_VISIBLE) return 1;
      if (s->m_nValue == QVL_FILTER_HIDDEN) return 0;
    }
  }
  (void)any;
  // With nothing decided the code passes, so a filter without settings lets everything through.
  return 1;
}

// Copies the settings whose codes are listed and ignores codes without one. The result follows the
// order of `fcs`, so the codes should be ascending to keep the order bPass walks by.
void CQVLTypeFilter::ExtractSettings(const CDWordArray& fcs, CQVLTypeFilter& out) const {
  std::vector<CQVLTypeSetting> copies;
  for (int32_t i = 0; i < fcs.GetSize(); ++i) {
    const uint32_t fc = fcs[i];
    for (POSITION p = m_settings.GetHeadPosition(); p;) {
      const CQVLTypeSetting* s = m_settings.GetNext(p);
      if (s && s->m_nFC == fc) {
        copies.emplace_back(*s);
        break;
      }
    }
  }
  // The copies were taken first, so `out` may be this very filter. Its names are kept.
  out.Clear(FALSE);
  for (const CQVLTypeSetting& s : copies) out.m_settings.AddTail(new CQVLTypeSetting(s));
}

namespace {
// AddFilter changes the list while settings are merged; working on copies keeps the loop valid
// even when a filter is merged with itself.
std::vector<CQVLTypeSetting> snapshot(const CQVLTypeFilter& f) {
  std::vector<CQVLTypeSetting> v;
  f.ForEachSetting([&](const CQVLTypeSetting& s) { v.emplace_back(s); });
  return v;
}
}  // namespace

// The other filter's definite settings win over those here. Maybes are left out, and null slots
// are removed once at the end instead of after each addition.
void CQVLTypeFilter::MergeFromFilter(const CQVLTypeFilter& other, BOOL removeDescendants, BOOL markAncestors) {
  for (const CQVLTypeSetting& s : snapshot(other))
    if (s.m_nValue != QVL_FILTER_MAYBE) AddFilter(s.m_nFC, s.m_nValue, removeDescendants, markAncestors, TRUE, FALSE);
  ValidateSettings();
}

// Hidden settings of the other filter are ignored. A maybe can replace a definite value here, but
// AddFilter then leaves ancestors and descendants untouched.
void CQVLTypeFilter::OrMaybesOrVisiblesWithFilter(const CQVLTypeFilter& other, BOOL validate) {
  for (const CQVLTypeSetting& s : snapshot(other))
    if (s.m_nValue == QVL_FILTER_VISIBLE || s.m_nValue == QVL_FILTER_MAYBE)
      AddFilter(s.m_nFC, s.m_nValue, TRUE, TRUE, TRUE, validate);
}

// Only visible settings are taken over, each removing settings below it and turning hidden
// ancestors to maybe, unless the code was already visible here.
void CQVLTypeFilter::OrVisiblesWithFilter(const CQVLTypeFilter& other, BOOL validate) {
  for (const CQVLTypeSetting& s : snapshot(other))
    if (s.m_nValue == QVL_FILTER_VISIBLE) AddFilter(s.m_nFC, QVL_FILTER_VISIBLE, TRUE, TRUE, TRUE, validate);
}

// GetNext has moved on before the slot is removed, so the walk's position stays valid.
void CQVLTypeFilter::ValidateSettings() {
  for (POSITION p = m_settings.GetHeadPosition(); p;) {
    POSITION here = p;
    CQVLTypeSetting* s = m_settings.GetNext(p);
    if (!s) m_settings.RemoveAt(here);
  }
}

// The codes come out in list order. Visible and maybe settings are not represented.
void CQVLTypeFilter::CreateExclusionArray(CDWordArray& out) const {
  out.RemoveAll();
  ForEachSetting([&](const CQVLTypeSetting& s) {
    if (s.m_nValue == QVL_FILTER_HIDDEN) out.Add(s.m_nFC);
  });
}

// Expects ascending codes and takes them from the end, descendants before ancestors. If a subtype
// and its group are both hidden, the subtype first turns the group to maybe; the group's own turn
// then sets it to hidden and deletes the subtype's setting.
void CQVLTypeFilter::BuildFromSortedExclusions(const CDWordArray& sorted) {
  for (int32_t i = sorted.GetSize() - 1; i >= 0; --i) {
    uint32_t code = sorted[i];
    AddFilter(code, QVL_FILTER_HIDDEN, TRUE, TRUE, TRUE, FALSE);
    if (QVLGetTypecodeLevelFC(code) > QVL_LEVEL_SCOPE) {
      uint32_t parent = code;
      // Every ancestor up to and including FC 0 gets a maybe, so the loop needs the parent chain
      // to end at 0. Descendants and outer levels are handled separately, hence both flags are
      // off.
      do {
        parent = QVLGetParentFC(parent);
        AddFilter(parent, QVL_FILTER_MAYBE, FALSE, FALSE, TRUE, FALSE);
      } while (parent != 0);
    }
  }
  ValidateSettings();
}

// Sorts a private copy, leaving the caller's array alone. Name and description are cleared as
// well, and an empty array gives a filter that passes everything.
void CQVLTypeFilter::CreateFromExclusionArray(const CDWordArray& codes) {
  CDWordArray sorted;
  sorted.Copy(codes);
  Clear(TRUE);
  if (sorted.GetSize() > 1) std::sort(sorted.GetData(), sorted.GetData() + sorted.GetSize());
  BuildFromSortedExclusions(sorted);
}

// Rebuilds the filter from its hidden codes alone, so explicit visible settings and maybes without
// a hidden descendant disappear. The names are saved because the rebuild clears them.
void CQVLTypeFilter::Simplify() {
  CString name = m_strName, description = m_strDescription;
  CDWordArray hidden;
  CreateExclusionArray(hidden);
  CreateFromExclusionArray(hidden);
  m_strName = name;
  m_strDescription = description;
}

// Only hidden codes go into the handle. The caller gets the handle to destroy, or 0 when creating
// it or adding any code failed.
HFILTER CQVLTypeFilter::CreateHFILTER() const {
  HFILTER h = FilterCreate(QVFC_KIND_EXCLUDE);
  if (!h) return 0;
  bool failed = false;
  ForEachSetting([&](const CQVLTypeSetting& s) {
    if (s.m_nValue == QVL_FILTER_HIDDEN && FilterAdd(h, s.m_nFC) < 0) failed = true;
  });
  // A partly filled handle would let hidden codes through, so it is destroyed.
  if (failed) {
    FilterDestroy(h);
    return 0;
  }
  return h;
}

// The handle's codes are sorted before they are processed (largest first), so that a hidden ancestor is
// never turned to maybe by the parent chain of its hidden descendant.
void CQVLTypeFilter::CopyFromHFILTER(HFILTER handle, const char* name, const char* description) {
  Clear(TRUE);
  m_strName = name;
  m_strDescription = description;
  // A handle of another kind leaves a named filter without settings.
  if (FilterGetType(handle) != QVFC_KIND_EXCLUDE) return;
  int32_t size = FilterGetSize(handle);
  if (size <= 0) return;
  std::vector<uint32_t> codes(static_cast<size_t>(size));
  int32_t got = FilterFillCodeArray(handle, codes.data(), size);
  CDWordArray sorted;
  // Uses the number of codes really delivered, which keeps unfilled zeros of the buffer from being
  // read as FC 0.
  for (int32_t i = 0; i < got; ++i) sorted.Add(codes[static_cast<size_t>(i)]);
  if (sorted.GetSize() > 1) std::sort(sorted.GetData(), sorted.GetData() + sorted.GetSize());
  BuildFromSortedExclusions(sorted);
}

// The order is name, description, settings, and both directions must agree on it. Storing also
// cuts the extension from the filter's own name, not just from the written text.
void CQVLTypeFilter::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    QVLCutFilterExtension(m_strName);
    ar << m_strName;
    ar << m_strDescription;
    SerializeSettings(ar);
    return;
  }
  UINT schema = ar.GetObjectSchema();  // 0xFFFFFFFF for a bare body
  CString name;
  ar >> name;
  QVLCutFilterExtension(name);
  m_strName = name;
  // The bare-body value is the largest unsigned number, so such a body is read with a description.
  if (schema > 3) ar >> m_strDescription;
  SerializeSettings(ar);
}

void CQVLTypeFilter::SerializeSettings(CArchive& ar) {
  if (ar.IsStoring()) {
    // Null slots go first, so that the count written equals the number of real settings that
    // follow.
    ValidateSettings();
    ar << static_cast<DWORD>(m_settings.GetCount());
    for (POSITION p = m_settings.GetHeadPosition(); p;) ar.WriteObject(m_settings.GetNext(p));
    return;
  }
  // The names have just been read and must survive, so only the settings are cleared.
  Clear(FALSE);
  DWORD count = 0;
  ar >> count;
  // Each setting record takes at least its two-byte tag.
  if (uint64_t{count} * 2 > ar.GetBytesLeft())
    throw_corrupt(ar, CArchiveException::endOfFile,
                  plat::format("settings count %u runs past the end of the archive", count));
  for (DWORD i = 0; i < count; ++i) {
    // The list takes over each object and deletes it in Clear. The class passed here is what the
    // static_cast below relies on.
    CObject* object = ar.ReadOwnedObject(RUNTIME_CLASS(CQVLTypeSetting));
    if (!object) continue;
    m_settings.AddTail(static_cast<CQVLTypeSetting*>(object));
  }
}

// One line per setting in list order; without `all`, just the hidden ones show up.
void CQVLTypeFilter::StringDescribe(CString& text, BOOL all) const {
  text.Empty();
  ForEachSetting([&](const CQVLTypeSetting& s) {
    CString line;
    s.StringDescribe(all, TRUE, line);
    text += line;
  });
}

void CQVLTypeFilter::TraceDescribe(int32_t) const {
  ForEachSetting([](const CQVLTypeSetting& s) { s.TraceDescribe(0, 0); });
}
