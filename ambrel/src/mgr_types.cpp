// The type system: "LocatorCodes.tab", parent linking, transient types and
// the lookups on the shared store.
#include <ambrel/qvl_mgr.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/fs.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <algorithm>
#include <memory>
#include <string>

#include "damage_note.h"
#include "mgr_internal.h"
#include "tab_read.h"

using ambrel::detail::parse_hd;
using ambrel::detail::parse_lu;
using ambrel::detail::parse_version_cell;

namespace {

constexpr const char* kTypesFile = "LocatorCodes.tab";
// Cuts names into single words: "Bars & Grills (Late)" gives Bars, Grills and Late, unless one of
// them is an ignore word.
constexpr const char* kKeywordSeparators = " ,;/-&()[]";

// The separator is added only if it is missing, so a folder may be given with or without its
// closing backslash.
CString join_path(const char* folder, const char* name) {
  CString path(folder);
  ambrel::detail::append_separator(path);
  path += name;
  return path;
}

// From version 9 on, the minimum is one more than the highest column CacheFileTypes reads: 25 at
// version 11, 23 at 10 and 21 at 9. The tests run from the highest version down, so 10.5 gives 24.
int32_t minimum_fields(double version) {
  if (version >= 11.0) return 26;
  if (version >= 10.0) return 24;
  if (version >= 9.0) return 22;
  if (version >= 8.0) return 14;
  return 13;
}

// The lines of the types file that give no type although they are no comment (";" first) and no empty
// line: the loader skips them, and says so once when the load ends.
class TypesFileDamage {
 public:
  void Short(const CString& line, int32_t number, int32_t count, int32_t minimum) {
    // Blank lines and comments have too few fields as well, so they are told apart here before
    // anything is counted.
    const std::string_view text = line.view();
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos || text[first] == ';') return;
    // The old value is tested, so the first bad line writes m_first and later ones only raise the
    // count.
    if (m_skipped++ == 0)
      m_first = plat::format("line %d has %d of the %d fields a row needs", number, count, minimum);
  }
  // For rows that have enough fields but codes that cannot be used. They share the counter with
  // the short rows, so the report names whichever came first.
  void Dropped(int32_t number, const char* why) {
    if (m_skipped++ == 0) m_first = plat::format("line %d has %s", number, why);
  }
  void Report(const CString& path, int32_t lines, int32_t types) const {
    // No types at all is reported even when no line was skipped, as with an empty file. If there
    // are types, a note is made only when lines were skipped.
    if (types == 0) {
      const std::string first = m_skipped ? ", the first skipped: " + m_first : std::string();
      ambrel::detail::note_damage(
          path, plat::format("no type row (lines read: %d%s): no category is loaded, so no result has a type name",
                             lines, first));
    } else if (m_skipped) {
      ambrel::detail::note_damage(
          path, plat::format("%d of its lines %s no type (the first: %s): those types are unknown", m_skipped,
                             m_skipped == 1 ? "gives" : "give", m_first));
    }
  }

 private:
  int32_t m_skipped = 0;
  std::string m_first;
};

// Closes the qvFC handle of the load on every exit.
struct FilterHandle {
  // Zero means that there is no handle, so a failed FilterCreate is neither used nor destroyed.
  HFILTER h = 0;
  ~FilterHandle() {
    if (h) FilterDestroy(h);
  }
};

}  // namespace

namespace ambrel::detail {

void append_separator(CString& folder) { QVLAppendIfMissing(folder, '\\'); }

// Other programs may keep the file open for reading and writing meanwhile. A failure is returned,
// whereas CacheFileTypes throws when it cannot open the file.
bool open_text_file(const char* path, CStdioFile& file) {
  return file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText) != FALSE;
}

// Words on the manager's ignore list are left out, so that list has to be loaded before any type
// is built. Repeated words stay in, and the stable sort keeps words that differ only in case in
// the order of the text.
void split_keywords(const char* text, const CQVLMgr& mgr, CStringArray& out) {
  CStringArray words;
  QVL_ParseSeparatedStrings(text, words, kKeywordSeparators, FALSE);
  out.RemoveAll();
  for (int32_t i = 0; i < words.GetSize(); ++i)
    if (!words[i].IsEmpty() && !mgr.IsIgnoreWord(words[i])) out.Add(words[i]);
  if (out.GetSize() > 1)
    std::stable_sort(out.GetData(), out.GetData() + out.GetSize(), [](const CString& a, const CString& b) {
      return plat::collate_no_case(a.view(), b.view()) < 0;
    });
}

}  // namespace ambrel::detail

// ---------------------------------------------------------------------------------------------------
// Loading.

float CQVLMgr::ReadTypesFileVersion(const char* folder) {
  // The answer 0 stands for no folder, no readable file and no usable key row alike, so callers
  // can only take it as an unknown version.
  if (!folder || !*folder) return 0.0f;
  CStdioFile file;
  if (!ambrel::detail::open_text_file(join_path(folder, kTypesFile), file)) return 0.0f;
  CString line;
  CStringArray fields;
  while (file.ReadString(line)) {
    int32_t count = QVLSplitLine(fields, line, '\t', 0, TRUE, FALSE, TRUE);
    // The key row may stand on any line, and one whose version cell does not parse to more than 0
    // does not end the search.
    if (count < 2 || fields[0].CompareNoCase("KEY") != 0) continue;
    double v = parse_version_cell(fields[1]);
    if (v > 0.0) return static_cast<float>(v);
  }
  return 0.0f;
}

float CQVLMgr::GetTypesVersion() const { return m_pTypeMgr ? m_pTypeMgr->m_fTypesVersion : 0.0f; }
// An unknown version is 0 and so counts as the old system.
BOOL CQVLMgr::bNewFCSystem() const { return GetTypesVersion() >= 9.0f ? TRUE : FALSE; }
// A store without types is not valid. That is how a failed load is noticed and tried again by the
// next InitializeTypeSystemIfNecessary.
BOOL CQVLMgr::IsTypeSystemValid() const { return m_pTypeMgr && m_pTypeMgr->m_fcMap.GetCount() > 0 ? TRUE : FALSE; }

// Fills the maps and lists from the file, row by row, and sorts them at the end. The old types are
// cleared before the file is opened, so a load that throws has already lost them. Parents are not
// linked here: EstablishFCParentage has to run afterwards.
void CQVLMgr::CacheFileTypes(const char* folderArg) {
  CString folder = folderArg && *folderArg ? CString(folderArg) : m_strRefDir;
  if (folder.IsEmpty() || !m_pTypeMgr) return;
  QVTypeMgr& store = *m_pTypeMgr;
  store.ClearTypes();
  FilterHandle legacy;
  // This include filter is asked further down which types of a version 9 file also belong in the
  // map of 16-bit codes.
  legacy.h = FilterCreate(QVFC_KIND_INCLUDE);
  if (legacy.h) FilterAdd(legacy.h, QVL_LEGACY_FC_BASE);

  const CString path = join_path(folder, kTypesFile);
  TypesFileDamage damage;
  CStdioFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText, &error))
    throw new CFileException(error.m_cause, error.m_lOsError, path);

  double version = 0.0;  // unknown until a key row gives it
  // Until a key row is read, rows are measured against the smallest layout.
  int32_t minimum = 13;
  CString line;
  CStringArray f;
  int32_t lineNumber = 0;
  while (file.ReadString(line)) {
    ++lineNumber;
    const int32_t count = QVLSplitLine(f, line, '\t', 0, TRUE, FALSE, TRUE);
    if (count == 0) continue;
    if (f[0].CompareNoCase("KEY") == 0) {
      // The first usable key row settles the version, and with it the column layout of the rows
      // after it. Later key rows are skipped.
      if (version == 0.0 && count >= 2) {
        double v = parse_version_cell(f[1]);
        if (v > 0.0) {
          // Older layouts are refused as a whole, not row by row, and the load ends with an
          // exception.
          if (v < 7.0) {
            CString text;
            text.Format(QVLLoadString(IDS_QVL_FILE_VERSION), path, "types", 7, v);
            throw new CQVLException(text);
          }
          version = v;
          minimum = minimum_fields(version);
          store.m_fTypesVersion = static_cast<float>(version);
        }
      }
      continue;
    }
    if (count < minimum) {
      damage.Short(line, lineNumber, count, minimum);
      if (QVLTraceEnabled())
        QVLTrace(plat::format("Skipping line %ld of types file.\n%d fields read.  %d expected.", lineNumber, count,
                              minimum));
      continue;
    }
    // When the first line is no key row and long enough, it holds column titles and no type. The
    // table gives the column for each level, from scope at level 0 (column 15) to subtype at level
    // 6 (column 4), the same columns the codes are read from.
    if (lineNumber == 1) {
      static constexpr int32_t kTitleColumns[7] = {15, 16, 17, 18, 2, 3, 4};
      for (int32_t level = 0; level < 7; ++level)
        if (kTitleColumns[level] < count) store.m_levelTitles[level] = f[kTitleColumns[level]];
      continue;
    }
    // An unknown version is not taken for version 7 and is read with the unshifted columns.
    const bool v7 = version != 0.0 && version < 8.0;
    const bool v9 = version >= 9.0;
    // Columns are numbered as from version 8 on. Version 7 has no zoom column 5, so columns 6 to
    // 13 lie one place to the left: the string ID, column 12, is read from field 11. A column past
    // the end reads as empty. The reference points into f, so its text must be copied before the
    // next line is read.
    auto col = [&](int32_t c) -> const CString& {
      static const CString kEmpty;
      int32_t at = (v7 && c >= 6 && c <= 13) ? c - 1 : c;
      return at < count ? f[at] : kEmpty;
    };
    auto hd = [&](int32_t c) { return parse_hd(col(c).view()); };
    // A cell that is no number counts as 0 here and does not cost the row, unlike the codes below.
    auto flag = [&](int32_t c) -> int32_t {
      auto v = hd(c);
      return v && *v != 0 ? 1 : 0;
    };
    auto group = hd(2), type = hd(3), subtype = hd(4);
    // Files before version 9 lack these columns. The zeros let the checks and QVLMakeFC below
    // serve both layouts.
    std::optional<int16_t> other = int16_t{0}, scope = int16_t{0}, form = int16_t{0}, format = int16_t{0},
                           cls = int16_t{0};
    if (v9) {
      other = hd(14);
      scope = hd(15);
      form = hd(16);
      format = hd(17);
      cls = hd(18);
    }
    if (!group || !type || !subtype || !other || !scope || !form || !format || !cls) {
      damage.Dropped(lineNumber, "a code that is no number");
      continue;
    }
    // The ends are exclusive: scope 3 passes and 4 is dropped. The limits are 2, 3, 4, 7, 6, 6 and
    // 4 bits, 32 together, so codes in range cannot spill into their neighbours in the FC. This
    // has to come before the casts, where -1 would turn into 65535.
    auto in_range = [](int16_t v, int16_t end) { return v >= 0 && v < end; };
    if (!in_range(*scope, 4) || !in_range(*form, 8) || !in_range(*format, 16) || !in_range(*cls, 128) ||
        !in_range(*group, 64) || !in_range(*type, 64) || !in_range(*subtype, 16)) {
      damage.Dropped(lineNumber, "a code out of its range");
      continue;
    }
    auto u16 = [](int16_t v) { return static_cast<uint16_t>(v); };
    const uint16_t code = QVLMakeTypeCode(u16(*group), u16(*type), u16(*subtype));
    const uint32_t fc = QVLMakeFC(u16(*scope), u16(*form), u16(*format), u16(*cls), u16(*group), u16(*type), u16(*subtype));
    CQVLType* existing = nullptr;
    // The first row with a code wins, and repeats are not counted as damage. Before version 9 the
    // 16-bit code decides; from 9 on the full FC does, so types may share group, type and subtype
    // if their outer codes differ.
    if ((!v9 && store.m_codeMap.Lookup(code, existing)) || store.m_fcMap.Lookup(fc, existing)) {
      if (QVLTraceEnabled()) QVLTrace(plat::format("WARNING: duplicate type %lu ignored\n", v9 ? fc : uint32_t{code}));
      continue;
    }
    // From version 10 a row carries its own checks: the complete FC in column 22 and the deepest
    // allowed level in column 23. With a deepest level of 4, a level 5 code is dropped. A check
    // cell that does not parse is passed over and the row stays.
    if (version >= 10.0) {
      if (auto check = parse_lu(col(22).view()); check && *check != fc) {
        damage.Dropped(lineNumber, "a check FC that differs from its codes");
        continue;
      }
      if (auto deepest = hd(23); deepest && QVLGetTypecodeLevelFC(fc) > *deepest) {
        damage.Dropped(lineNumber, "a level below its deepest level");
        continue;
      }
    }
    // The record is held here until the store takes it, so an exception while the columns are read
    // does not leak it.
    auto record = std::make_unique<CQVLType>();
    CQVLType& t = *record;
    t.m_nScope = u16(*scope);
    t.m_nForm = u16(*form);
    t.m_nFormat = u16(*format);
    t.m_nClass = u16(*cls);
    t.m_nGroup = u16(*group);
    t.m_nType = u16(*type);
    t.m_nSubtype = u16(*subtype);
    t.m_nLevel = v9 ? QVLGetTypecodeLevelFC(fc) : QVLGetTypecodeLevel(code);
    const CString& nameColumn = col(1);
    // The name ends at the first semicolon, but the keywords are later taken from the whole
    // column. "Cafe; coffee shop" is named Cafe and can also be found by coffee and shop, unless
    // these are ignore words.
    int semicolon = nameColumn.Find(';');
    t.m_strName = semicolon < 0 ? nameColumn : nameColumn.Left(semicolon);
    if (version == 0.0 || version >= 8.0) {
      auto zoom = hd(5);
      // A missing zoom, or one outside 0 to 31, becomes -1, which no valid cell can give.
      t.m_nSuggestedZoom = zoom && *zoom >= 0 && *zoom <= 31 ? *zoom : int16_t{-1};
    }
    t.m_bFlagA = flag(6);
    t.m_bPlace = flag(7);
    t.m_bSpatial = flag(8);
    t.m_bFlagB = flag(9);
    t.m_nNumberA = hd(10).value_or(0);
    t.m_strIconFile = col(11);
    t.m_strID = col(12);
    // IDs are keys of m_idMap, and AddOrModifyTransientType puts its ID in upper case in the same
    // way before looking it up.
    t.m_strID.MakeUpper();
    if (v9) {
      t.m_bOther = *other != 0;
      t.m_strBitmapFile = col(19);
      t.m_strText2 = col(20);
      t.m_strText3 = col(21);
    }
    if (version >= 11.0) {
      t.m_b3DSpatial = flag(24);
      t.m_strBitmapFile2 = col(25);
    }
    t.m_fFileVersion = static_cast<float>(version);
    ambrel::detail::split_keywords(nameColumn, *this, t.m_keywords);

    // From here on the maps and lists share one plain pointer, so removing a type means taking it
    // out of each of them before it is deleted.
    CQVLType* raw = record.release();
    store.m_fcMap.SetAt(fc, raw);
    // From version 9 on, several FCs can have the same 16-bit code and would overwrite each other
    // in this map. So only types that match the legacy base go in, and none if there is no handle.
    if (!v9 || (legacy.h && FilterCompare(legacy.h, fc))) store.m_codeMap.SetAt(code, raw);
    store.m_alpha.Add(raw);
    store.m_hier.Add(raw);
    // A type without an ID is still loaded and can be found by code, but not through m_idMap.
    if (raw->m_strID.IsEmpty()) {
      if (QVLTraceEnabled())
        QVLTrace(plat::format("WARNING: empty ID for %d:%d:%d\n", raw->m_nGroup, raw->m_nType, raw->m_nSubtype));
    } else {
      if (store.m_idMap.Lookup(raw->m_strID, existing) && QVLTraceEnabled())
        QVLTrace(plat::format("WARNING: duplicate type string IDs for %s\n", raw->m_strID));
      // With a repeated ID the later row takes over the entry. The earlier type stays in the other
      // maps and lists.
      store.m_idMap.SetAt(raw->m_strID, raw);
    }
  }
  damage.Report(path, lineNumber, store.m_fcMap.GetCount());
  store.m_alpha.FreeExtra();
  store.m_hier.FreeExtra();
  store.m_strImageDir = folder;
  // The rows were appended in file order, so the lists are unsorted up to this point. Touch comes
  // last and makes the manager rebuild its cached filters.
  ReconstructTypeLists();
  store.Touch();
}

// Needed after every addition to the lists, since GetAllTypesForLevel, FilterSetAll and
// EstablishFCParentage take over the order of m_hier. Equal names in m_alpha are ordered by FC, so
// the result does not depend on the order of arrival.
void CQVLMgr::ReconstructTypeLists() {
  if (!m_pTypeMgr) return;
  CQVLTypeArray& alpha = m_pTypeMgr->m_alpha;
  std::stable_sort(QVLTypesBegin(alpha), QVLTypesEnd(alpha), [](const CQVLType* a, const CQVLType* b) {
    int r = QVLTypeNameOrder(a, b);
    if (r != 0) return r < 0;
    return a && b && a->GetFC() < b->GetFC();
  });
  CQVLTypeArray& hier = m_pTypeMgr->m_hier;
  std::stable_sort(QVLTypesBegin(hier), QVLTypesEnd(hier), [](const CQVLType* a, const CQVLType* b) {
    // Null sorts before any type and equals another null, which gives the sort the consistent
    // order it requires.
    if (!a || !b) return a == nullptr && b != nullptr;
    return a->GetFC() < b->GetFC();
  });
}

// ---------------------------------------------------------------------------------------------------
// Linking.

namespace {

// Clears one side of the link only: a parent's m_children still holds the type afterwards. The
// caller must reset the parent as well or unlink the child first.
void reset_links(CQVLType* t) {
  t->m_pParent = nullptr;
  t->m_children.RemoveAll();
  t->m_nChildCount = 0;
  t->m_nPlaceChildren = t->m_nSpatialChildren = t->m_n3DSpatialChildren = t->m_nOtherChildren = 0;
  t->m_bDescPlace = t->m_bDescSpatial = t->m_bDesc3DSpatial = t->m_bDescOther = 0;
}

// Keeps the children array and the counts per kind in step. It does not look for an existing link,
// so linking a child twice would count it twice. With link flags the child's kinds are marked on
// the parent at once; without them EstablishFCParentage works the marks out later.
void link_child(CQVLType* parent, CQVLType* child, int32_t linkFlags) {
  child->m_pParent = parent;
  ++parent->m_nChildCount;
  parent->m_children.Add(child);
  if (child->m_bPlace) ++parent->m_nPlaceChildren;
  if (child->m_bSpatial) ++parent->m_nSpatialChildren;
  if (child->m_b3DSpatial) ++parent->m_n3DSpatialChildren;
  if (child->m_bOther) ++parent->m_nOtherChildren;
  if (linkFlags) {
    if (child->m_bPlace) parent->m_bDescPlace = 1;
    if (child->m_bSpatial) parent->m_bDescSpatial = 1;
    if (child->m_b3DSpatial) parent->m_bDesc3DSpatial = 1;
    if (child->m_bOther) parent->m_bDescOther = 1;
  }
}

// The counts are lowered by the kinds the child has now, so this must run before those flags
// change. The child's m_pParent and the parent's descendant flags are left to the caller.
void unlink_child(CQVLType* parent, int32_t index) {
  CQVLType* child = parent->m_children[index];
  parent->m_children.RemoveAt(index);
  --parent->m_nChildCount;
  if (child->m_bPlace) --parent->m_nPlaceChildren;
  if (child->m_bSpatial) --parent->m_nSpatialChildren;
  if (child->m_b3DSpatial) --parent->m_n3DSpatialChildren;
  if (child->m_bOther) --parent->m_nOtherChildren;
}

void append_message(CString& messages, const CString& line) {
  if (!messages.IsEmpty()) messages += "\n";
  messages += line;
}

}  // namespace

void CQVLMgr::MarkChildFlagRecurseUp(CQVLType* type, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) {
  // Starts at the type itself and goes up to its root. Flags are only set on the way, so a zero
  // argument leaves an old flag standing.
  for (CQVLType* t = type; t; t = t->m_pParent) {
    if (place) t->m_bDescPlace = 1;
    if (spatial) t->m_bDescSpatial = 1;
    if (spatial3D) t->m_bDesc3DSpatial = 1;
    if (other) t->m_bDescOther = 1;
  }
}

// Links the types in ascending FC order (the hierarchical list), so that the children's order does not
// depend on hashing. In transient-only mode only the transient types are relinked: every transient child
// is first taken out of every children array, the transient types lose their links, and each is linked
// again under the parent it was added with; the root list loses its transient entries and gains each
// parentless transient type once.
CQVLMgr::RefDirError CQVLMgr::EstablishFCParentage(int32_t linkFlags, CString& messages, BOOL transientOnly) {
  messages.Empty();
  if (!m_pTypeMgr) return kRefDirOk;
  QVTypeMgr& store = *m_pTypeMgr;
  RefDirError result = kRefDirOk;
  const bool v9 = bNewFCSystem() != FALSE;
  std::vector<CQVLType*> set;
  for (int32_t i = 0; i < store.m_hier.GetSize(); ++i) {
    CQVLType* t = store.m_hier[i];
    if (t && (!transientOnly || t->m_bTransient)) set.push_back(t);
  }
  if (transientOnly) {
    for (int32_t i = 0; i < store.m_hier.GetSize(); ++i) {
      CQVLType* t = store.m_hier[i];
      if (!t || t->m_bTransient) continue;
      // Backwards again, because unlink_child removes the entry from the array being walked.
      for (int32_t c = t->m_children.GetSize() - 1; c >= 0; --c)
        if (t->m_children[c]->m_bTransient) unlink_child(t, c);
      // With link flags the descendant flags are the kinds of the direct children: they are taken again
      // from the children that stay, so that the flag of a removed or changed transient child does not
      // linger (the transient children add theirs when they are linked again below).
      if (linkFlags) {
        t->m_bDescPlace = t->m_nPlaceChildren > 0;
        t->m_bDescSpatial = t->m_nSpatialChildren > 0;
        t->m_bDesc3DSpatial = t->m_n3DSpatialChildren > 0;
        t->m_bDescOther = t->m_nOtherChildren > 0;
      }
    }
    for (int32_t i = store.m_roots.GetSize() - 1; i >= 0; --i)
      if (store.m_roots[i]->m_bTransient) store.m_roots.RemoveAt(i);
  } else {
    store.m_roots.RemoveAll();
  }
  // The transient children are already out of the arrays of the types that stay, so no entry is
  // left behind that linking would double.
  for (CQVLType* t : set) reset_links(t);

  // Level 0 has no parent to look for, so linking starts at 1. Within a level the types come in
  // ascending FC order, which becomes the order of each children array.
  for (int32_t level = 1; level <= 6; ++level) {
    for (CQVLType* t : set) {
      if (t->m_nLevel != level) continue;
      const uint32_t fc = t->GetFC();
      // Before version 9 the outer codes are zeros and groups are the top of the tree, so a group
      // from the file stays without a parent. A transient one is linked all the same.
      if (v9 || level != QVL_LEVEL_GROUP || t->m_bTransient) {
        // A transient type may skip levels, so the parent it was added with is used; the others
        // take their own code cut one level up. If the store has no such parent, no ancestor
        // further out is tried and the type becomes a root.
        uint32_t parentFC = (t->m_bTransient && t->m_nTransientParentFC) ? t->m_nTransientParentFC
                                                                         : QVLGetLevelFC(level - 1, fc);
        CQVLType* parent = nullptr;
        if (parentFC != fc && store.m_fcMap.Lookup(parentFC, parent) && parent && parent != t)
          link_child(parent, t, linkFlags);
      }
      // An invalid type is reported but stays linked, and the remaining types are still worked
      // through.
      if (!t->Validate()) {
        CString line;
        line.Format(QVLLoadString(IDS_QVL_TYPE_INVALID), fc, t->m_strName);
        append_message(messages, line);
        result = kRefDirErrors;
      }
    }
  }
  // Without link flags a kind is marked on a parent only if more than one child carries it. With
  // three place children and one spatial child, place is marked on the parent and on all its
  // ancestors, spatial by this step on none.
  if (linkFlags == 0) {
    for (int32_t level = 6; level >= 1; --level) {
      for (CQVLType* t : set) {
        if (t->m_nLevel != level || !t->m_pParent) continue;
        bool noDescFlag = !t->m_bDescPlace && !t->m_bDescSpatial && !t->m_bDesc3DSpatial && !t->m_bDescOther;
        // Types that already have a descendant flag are passed over, except childless ones while
        // the all-kinds switch is on.
        if (!noDescFlag && !(store.m_bAllKinds && t->m_children.GetSize() == 0)) continue;
        CQVLType* p = t->m_pParent;
        if (p->m_bDescPlace && p->m_bDescSpatial && p->m_bDesc3DSpatial && p->m_bDescOther) continue;
        MarkChildFlagRecurseUp(p, p->m_nPlaceChildren > 1, p->m_nSpatialChildren > 1, p->m_n3DSpatialChildren > 1,
                               p->m_nOtherChildren > 1);
      }
    }
  }
  for (CQVLType* t : set)
    if (!t->m_pParent) store.m_roots.Add(t);
  if (transientOnly) {
    CQVLType* scope1 = nullptr;
    // This is the scope AddOrModifyTransientType demands of each type it adds. The root list is
    // not rebuilt in this mode, so the scope type is looked for first and added only if it is
    // absent.
    if (store.m_fcMap.Lookup(0x40000000u, scope1) && scope1 && !scope1->m_pParent) {
      bool present = false;
      for (int32_t i = 0; i < store.m_roots.GetSize() && !present; ++i) present = store.m_roots[i] == scope1;
      if (!present) store.m_roots.Add(scope1);
    }
  }
  static constexpr struct {
    const char* name;
    int32_t CQVLType::*flag;
  } kKinds[] = {{"Place", &CQVLType::m_bPlace},
                {"Spatial", &CQVLType::m_bSpatial},
                {"3DSpatial", &CQVLType::m_b3DSpatial},
                {"Other", &CQVLType::m_bOther}};
  // A kind on a child that its parent lacks is worth a warning: a listing limited to that kind
  // drops the parent, and the child cannot be reached through it. A warning does not replace an
  // error found earlier.
  for (CQVLType* t : set) {
    if (!t->m_pParent) continue;
    for (const auto& kind : kKinds) {
      if (t->*kind.flag && !(t->m_pParent->*kind.flag)) {
        std::string fmt = std::string("QVLMgr WARNING: '") + kind.name +
                          "' flag hidden in parent of %s type 0x%08X (%lu) -- stringid=%s";
        const uint32_t fc = t->GetFC();
        append_message(messages, CString(plat::format(fmt.c_str(), t->m_strName, fc, fc, t->m_strID)));
        if (result != kRefDirErrors) result = kRefDirWarnings;
      }
    }
  }
  store.Touch();
  return result;
}

CQVLMgr::RefDirError CQVLMgr::InitializeTypeSystemIfNecessary(const char* folderArg, CString& loadError,
                                                              CString& linkErrors, CString& linkWarnings) {
  loadError.Empty();
  linkErrors.Empty();
  linkWarnings.Empty();
  CString folder = folderArg && *folderArg ? CString(folderArg) : m_strRefDir;
  if (!m_pTypeMgr) m_pTypeMgr = new QVTypeMgr;
  float fileVersion = ReadTypesFileVersion(folder);
  float loaded = GetTypesVersion();
  // Both versions must be known before the store is replaced, so a file that cannot be read does
  // not cost the loaded types. Replacing it ends the life of the maps and lists the getters below
  // hand out.
  if (fileVersion != 0.0f && loaded != 0.0f && fileVersion > loaded) {
    delete m_pTypeMgr;
    m_pTypeMgr = new QVTypeMgr;
  }
  RefDirError result = kRefDirOk;
  // A valid store is kept as it is. The call then returns kRefDirOk with the three texts empty.
  if (!IsTypeSystemValid()) {
    // The ignore words must come first, because the load asks for them while it splits each name
    // into keywords.
    CacheFileIgnoreKeys(folder);
    try {
      CacheFileTypes(folder);
    } catch (CException* e) {
      plat::ExceptionOwner owner(e);
      char text[1024] = {};
      e->GetErrorMessage(text, sizeof text);
      loadError = text;
      // A failed load is told by this text too, so it must not be empty even if the exception has
      // no message.
      if (loadError.IsEmpty()) loadError = "The type system could not be loaded from " + join_path(folder, kTypesFile);
      // Rows read before the failure are thrown away. The store then counts as not valid and the
      // next call loads again.
      m_pTypeMgr->ClearTypes();
      return kRefDirErrors;
    }
    EstablishTypeParentage();
    CString messages;
    // The load leaves the types unlinked, so they are linked here once in full. The messages go to
    // either the errors or the warnings, depending on the worst result.
    result = EstablishFCParentage(m_nTypeLinkFlags, messages, FALSE);
    if (result == kRefDirErrors) linkErrors = messages;
    if (result == kRefDirWarnings) linkWarnings = messages;
  }
  RefreshCaches();
  const int32_t codeOnly = bNewFCSystem() ? 0 : 1;
  m_stdZIP.m_bTypeCodeOnly = m_stdPhone.m_bTypeCodeOnly = m_stdPoint.m_bTypeCodeOnly = m_stdCity.m_bTypeCodeOnly = codeOnly;
  return result;
}

// ---------------------------------------------------------------------------------------------------
// Transient types.

int32_t CQVLMgr::AddOrModifyTransientType(uint32_t fc, const char* id, const char* name, uint32_t parentFC,
                                          int32_t flagAZero, int32_t place, int32_t spatial, int32_t spatial3D,
                                          int32_t other, int32_t flagB, int16_t suggestedZoom,
                                          const char* extraKeywords, const char* iconFile, const char* bitmapFile,
                                          const char* bitmapFile2, const char* text3, const char* text2,
                                          int32_t noRelink) {
  // All checks come before the first change, so a refused call returns 0 and leaves the store as
  // it was.
  if (!m_pTypeMgr) return 0;
  QVTypeMgr& store = *m_pTypeMgr;
  CString sid(id);
  sid.MakeUpper();
  if (sid.IsEmpty()) return 0;
  if (QVLGetLevelFC(0, fc) != 0x40000000u || QVLGetLevelFC(0, parentFC) != 0x40000000u) return 0;
  CQVLType* existing = nullptr;
  // An ID can be used again only for the same transient type with the same FC. A type from the
  // file cannot be replaced this way, and a transient type cannot change its FC.
  if (store.m_idMap.Lookup(sid, existing) && (!existing->m_bTransient || existing->GetFC() != fc)) return 0;
  if (!name || !*name) return 0;
  CQVLType* parent = nullptr;
  // The parent has to be in the store already, so a chain of transient types must be added from
  // the outside in.
  if (!store.m_fcMap.Lookup(parentFC, parent) || !parent) return 0;
  // The parent must be a proper ancestor, so that every relink finds the same place in the tree.
  if (!QVLIsParentCode(fc, parentFC)) return 0;
  CQVLType* sameFC = nullptr;
  // The reverse check: the FC must not belong to a type with another ID. For a new type existing
  // is null, so any holder of the FC refuses the call.
  if (store.m_fcMap.Lookup(fc, sameFC) && sameFC != existing) return 0;

  CQVLType* t = existing;
  bool moved = false;
  if (t) {
    CQVLTypeArray one;
    one.Add(t);
    // The name and keywords may change, so the type leaves the keyword dictionary now and is
    // entered again below with its new words.
    for (int32_t i = 0; i < store.m_keywords.GetSize(); ++i) store.m_keywords[i]->RemoveTypes(one);
    // This compares with the old parent, so it must stand before m_nTransientParentFC is
    // overwritten.
    moved = t->m_nTransientParentFC != parentFC;
    // The type is unlinked while it still has its old kinds, since the parent's counts are lowered
    // by them.
    if (t->m_pParent) {
      for (int32_t c = t->m_pParent->m_children.GetSize() - 1; c >= 0; --c)
        if (t->m_pParent->m_children[c] == t) unlink_child(t->m_pParent, c);
      t->m_pParent = nullptr;
    }
  } else {
    t = new CQVLType;
  }
  QVLDecodeFC(fc, t->m_nScope, t->m_nForm, t->m_nFormat, t->m_nClass, t->m_nGroup, t->m_nType, t->m_nSubtype);
  t->m_nLevel = QVLGetTypecodeLevelFC(fc);
  t->m_strName = name;
  t->m_strID = sid;
  // The argument is inverted: 0 sets m_bFlagA and any other value clears it.
  t->m_bFlagA = flagAZero == 0 ? 1 : 0;
  t->m_bPlace = place != 0;
  t->m_bSpatial = spatial != 0;
  t->m_b3DSpatial = spatial3D != 0;
  t->m_bOther = other != 0;
  t->m_bFlagB = flagB != 0;
  t->m_nSuggestedZoom = suggestedZoom;
  t->m_strIconFile = iconFile;
  t->m_strBitmapFile = bitmapFile;
  t->m_strBitmapFile2 = bitmapFile2;
  t->m_strText3 = text3;
  t->m_strText2 = text2;
  t->m_bTransient = 1;
  // Kept for the relinking, which would otherwise place the type by its code alone.
  t->m_nTransientParentFC = parentFC;
  t->m_fFileVersion = store.m_fTypesVersion;
  CString keywordText = CString(name) + " " + CString(extraKeywords);
  ambrel::detail::split_keywords(keywordText, *this, t->m_keywords);
  // A type that is being modified is already in these. None goes into the map of 16-bit codes, so
  // a transient type is found by FC or ID.
  if (!existing) {
    store.m_fcMap.SetAt(fc, t);
    store.m_idMap.SetAt(sid, t);
    store.m_alpha.Add(t);
    store.m_hier.Add(t);
  }
  link_child(parent, t, m_nTypeLinkFlags);
  // The type has a parent now, so an entry left from a time without one must go.
  for (int32_t i = store.m_roots.GetSize() - 1; i >= 0; --i)
    if (store.m_roots[i] == t) store.m_roots.RemoveAt(i);
  if (store.m_bKeywordsBuilt)
    for (int32_t i = 0; i < t->m_keywords.GetSize(); ++i) AddKeyToTypeDictionary(t->m_keywords[i], t);
  ReconstructTypeLists();
  // Only an existing type that changed its parent needs the relink, as a new one was linked above.
  // A nonzero noRelink leaves it out.
  if (moved && noRelink == 0) {
    CString messages;
    EstablishFCParentage(m_nTypeLinkFlags, messages, TRUE);
  }
  store.Touch();
  return 1;
}

void CQVLMgr::ClearTransientTypes(BOOL all, uint32_t fc, BOOL includeSelf) {
  if (!m_pTypeMgr) return;
  QVTypeMgr& store = *m_pTypeMgr;
  CQVLTypeArray doomed;
  // The types are gathered first and removed later, because changing the map during the walk would
  // upset its position. Without all, those below fc are taken, and fc itself only with
  // includeSelf.
  for (POSITION p = store.m_fcMap.GetStartPosition(); p;) {
    DWORD key = 0;
    CQVLType* t = nullptr;
    store.m_fcMap.GetNextAssoc(p, key, t);
    if (!t || !t->m_bTransient) continue;
    if (all || QVLIsParentCode(key, fc) || (includeSelf && key == fc)) doomed.Add(t);
  }
  for (int32_t i = 0; i < store.m_keywords.GetSize(); ++i) store.m_keywords[i]->RemoveTypes(doomed);
  // The types leave the dictionary and the store before the first is deleted. The relinking below
  // reads m_bTransient through the children arrays, so they must hold no deleted type by then.
  for (int32_t i = 0; i < doomed.GetSize(); ++i) store.Unlink(doomed[i]);
  for (int32_t i = 0; i < doomed.GetSize(); ++i) delete doomed[i];
  CString messages;
  EstablishFCParentage(m_nTypeLinkFlags, messages, TRUE);
  ReconstructTypeLists();
  store.Touch();
}

// ---------------------------------------------------------------------------------------------------
// Lookups.

CQVLType* CQVLMgr::GetTypeForCode(uint16_t code) const {
  // From version 9 on this map holds only types that match the legacy base, so a type can be in
  // the store and still not be found here.
  return m_pTypeMgr ? QVLGetTypeForCode(m_pTypeMgr->m_codeMap, code) : nullptr;
}
CQVLType* CQVLMgr::GetTypeForFC(uint32_t fc, BOOL walkUp) const {
  return m_pTypeMgr ? QVLGetTypeForFC(m_pTypeMgr->m_fcMap, fc, walkUp) : nullptr;
}
CQVLType* CQVLMgr::GetTypeForStringID(const char* id) const {
  return m_pTypeMgr ? QVLGetTypeForID(m_pTypeMgr->m_idMap, id) : nullptr;
}
BOOL CQVLMgr::bIsRootType(uint32_t fc) const {
  CQVLType* t = GetTypeForFC(fc, FALSE);
  // An unknown code gives FALSE, just like a type that has a parent.
  return t && t->m_pParent == nullptr ? TRUE : FALSE;
}
// These getters return addresses inside the store, or null without one. They are no longer valid
// once InitializeTypeSystemIfNecessary has replaced it.
CQVLTypeCodeMap* CQVLMgr::GetTypeMap() const { return m_pTypeMgr ? &m_pTypeMgr->m_codeMap : nullptr; }
CQVLTypeFCMap* CQVLMgr::GetFCMap() const { return m_pTypeMgr ? &m_pTypeMgr->m_fcMap : nullptr; }
CQVLTypeArray* CQVLMgr::GetRootTypes() const { return m_pTypeMgr ? &m_pTypeMgr->m_roots : nullptr; }
CQVLTypeArray* CQVLMgr::GetTypesAlpha() const { return m_pTypeMgr ? &m_pTypeMgr->m_alpha : nullptr; }
CQVLTypeArray* CQVLMgr::GetTypesHierarchical() const { return m_pTypeMgr ? &m_pTypeMgr->m_hier : nullptr; }
