// Predefined filter files (".dft" bare bodies, ".df2" object records) and filter name lists.
#include <ambrel/qvl_mgr.h>
#include <plat/mfc/archive.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/fs.h>

#include <memory>
#include <vector>

#include "mgr_internal.h"

namespace {

// Loads filter files from a folder into name-ordered arrays that own their filters, then answers
// questions from those arrays. The manager keeps two sets in m_predef, and a nonzero set number
// picks the second. LoadPredefFilters is the shared path: SetPredefFilterDir fills a kept set with
// it, while FindMissingAndDuplicateTypes fills a scratch array that it frees again. Each file
// passes through LoadFilterFromFile, whose failure text travels back in the error argument, so
// callers must look there to learn of a broken load.
constexpr const char* kCustomPlus = "+QVL_CUSTOM_FILTER_ID";
constexpr const char* kCustomMinus = "-QVL_CUSTOM_FILTER_ID";

bool ends_with_no_case(const CString& text, const char* tail) {
  CString t(tail);
  return text.GetLength() >= t.GetLength() && text.Right(t.GetLength()).CompareNoCase(t) == 0;
}

// A null status stands for "no date known", so callers test GetStatus before they compare dates.
COleDateTime null_time() {
  COleDateTime t;
  t.SetStatus(COleDateTime::null);
  return t;
}

// Places a loaded filter by exact name: replaces the filter of the same name, else inserts it before the
// first filter whose name compares greater.
void place_by_name(CQVLTypeFilterArray& filters, CQVLTypeFilter* filter) {
  // The scan relies on the array already being in ascending Compare order. Compare is
  // case-sensitive, so "Roads" and "roads" stay two entries.
  for (int32_t i = 0; i < filters.GetSize(); ++i) {
    int r = filters[i]->m_strName.Compare(filter->m_strName);
    if (r == 0) {
      // The array owns its filters, so the old one is freed before its slot is overwritten and its
      // pointer lost.
      delete filters[i];
      filters.SetAt(i, filter);
      return;
    }
    if (r > 0) {
      filters.InsertAt(i, filter);
      return;
    }
  }
  filters.Add(filter);
}

}  // namespace

void CQVLMgr::SetPredefFilterDir(const char* folder, int32_t set, CString& error) {
  PredefSet& s = m_predef[set ? 1 : 0];
  s.folder = folder;
  LoadPredefFilters(s.folder, s.filters, s.latest, error);
}

// Appends at the end without regard to name order and hands the filter to the set, which deletes
// it at the next load. Null is ignored.
void CQVLMgr::AddPredefFilter(CQVLTypeFilter* filter, int32_t set) {
  if (filter) m_predef[set ? 1 : 0].filters.Add(filter);
}

void CQVLMgr::DeleteAndClearFilterArray(CQVLTypeFilterArray& filters) {
  for (int32_t i = 0; i < filters.GetSize(); ++i) delete filters[i];
  filters.RemoveAll();
}

// Empties the array first, then reads the folder. An empty folder name gives an empty array, a
// null date and no error. A file that fails ends the load at once, leaving the filters read before
// it in place, so a non-empty error means the array may be partial.
void CQVLMgr::LoadPredefFilters(const char* folderArg, CQVLTypeFilterArray& filters, COleDateTime& latest,
                                CString& error, int32_t) {
  error.Empty();
  DeleteAndClearFilterArray(filters);
  latest = null_time();
  CString folder(folderArg);
  if (folder.IsEmpty()) return;
  ambrel::detail::append_separator(folder);
  // The order decides ties: place_by_name replaces an equal name, so a ".df2" filter wins over a
  // ".dft" filter of the same name.
  for (const char* ext : {".dft", ".df2"}) {
    std::vector<plat::FoundFile> entries;
    if (plat::list_folder((folder + "*" + ext).str(), entries) != 0) continue;
    for (const plat::FoundFile& entry : entries) {
      if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      auto filter = std::make_unique<CQVLTypeFilter>();
      COleDateTime modified;
      if (!LoadFilterFromFile(folder + CString(entry.name.c_str()), *filter, modified, error)) return;
      // The first valid date is taken as it is, because latest starts out null and has nothing to
      // compare with.
      if (modified.GetStatus() == COleDateTime::valid &&
          (latest.GetStatus() != COleDateTime::valid || modified > latest))
        latest = modified;
      // Ownership passes to the array here; until then the unique_ptr frees the filter on the
      // early return above.
      place_by_name(filters, filter.release());
    }
  }
}

int32_t CQVLMgr::LoadFilterFromFile(const char* path, CQVLTypeFilter& filter, COleDateTime& modified,
                                    CString& error) {
  error.Empty();
  filter.Clear(TRUE);
  modified = null_time();
  CFile file;
  CFileException openError;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &openError)) {
    char text[512] = {};
    openError.GetErrorMessage(text, sizeof text);
    error = text;
    return 0;
  }
  try {
    CArchive ar(&file, CArchive::load);
    // The extension alone picks the format. A bare body has no object record, so it is read
    // straight into a local filter; other files must hold a record of the filter class.
    if (ends_with_no_case(CString(path), ".dft")) {
      CQVLTypeFilter loaded;
      loaded.m_strName = ".dft";
      loaded.Serialize(ar);
      // The result is copied only after the body was read whole.
      filter.CopyFromFilter(loaded);
    } else {
      std::unique_ptr<CObject> object(ar.ReadOwnedObject(RUNTIME_CLASS(CQVLTypeFilter)));
      if (!object)
        throw new CArchiveException(CArchiveException::badClass, file.GetFilePath(),
                                    "the file holds a null object where a filter belongs");
      filter.CopyFromFilter(*static_cast<CQVLTypeFilter*>(object.get()));
    }
    ar.Close();
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    char text[512] = {};
    e->GetErrorMessage(text, sizeof text);
    error = text;
    if (error.IsEmpty()) error = CString("The filter file could not be read: ") + path;
    filter.Clear(TRUE);
    return 0;
  }
  filter.m_bPredefined = 1;
  plat::FileStatus status = plat::file_status(path);
  // If the file status cannot be read, modified stays null and the load still succeeds.
  if (status.error == 0) modified = COleDateTime(status.last_write);
  return 1;
}

// Ignores case, unlike the exact match in place_by_name. A null or empty name matches nothing.
int32_t CQVLMgr::bIsPredefFilterName(int32_t set, const char* name) const {
  if (!name || !*name) return 0;
  const CQVLTypeFilterArray& filters = m_predef[set ? 1 : 0].filters;
  for (int32_t i = 0; i < filters.GetSize(); ++i)
    if (filters[i] && filters[i]->m_strName.CompareNoCase(name) == 0) return 1;
  return 0;
}

// Reduces a comma-separated list to names the set knows. With filters A, B and C, "b,x" gives "b"
// in the spelling given, while "!B" gives "A,C" in array order; "!" alone names all listable
// filters.
void CQVLMgr::CanonicalizePredefFilterNameList(int32_t set, const char* listArg, CString& out) const {
  out.Empty();
  CString list(listArg);
  list.Trim();
  if (list.IsEmpty()) return;
  bool inverted = list[0] == '!';
  if (inverted) list = list.Mid(1);
  CStringArray names;
  QVL_ParseCommaSeparatedStrings(list, names, FALSE);
  auto append = [&](const CString& name) {
    if (!out.IsEmpty()) out += ",";
    out += name;
  };
  if (!inverted) {
    for (int32_t i = 0; i < names.GetSize(); ++i)
      if (bIsPredefFilterName(set, names[i])) append(names[i]);
  } else {
    const CQVLTypeFilterArray& filters = m_predef[set ? 1 : 0].filters;
    for (int32_t i = 0; i < filters.GetSize(); ++i) {
      const CString& name = filters[i]->m_strName;
      // A name with a comma would split into two when the list is parsed again, so it is left out.
      if (name.IsEmpty() || name.Find(',') >= 0) continue;
      bool given = false;
      for (int32_t k = 0; k < names.GetSize() && !given; ++k) given = names[k].CompareNoCase(name) == 0;
      if (!given) append(name);
    }
  }
  // Custom markers are not filter names, so the loops above drop them. The first one found goes
  // last, in the inverted form too.
  for (int32_t i = 0; i < names.GetSize(); ++i)
    if (names[i] == kCustomMinus || names[i] == kCustomPlus) {
      append(names[i]);
      break;
    }
}

int32_t CQVLMgr::FindMissingAndDuplicateTypes(const char* folder, BOOL place, BOOL spatial, BOOL spatial3D,
                                              BOOL other, CQVLTypeArray& missing, int32_t& count,
                                              CQVLDuplicateMap& duplicates, CStringArray& names, CString& error) {
  missing.RemoveAll();
  count = 0;
  duplicates.RemoveAll();
  names.RemoveAll();
  error.Empty();
  CQVLTypeFilterArray scratch;
  // Frees the scratch filters on the early return, on the normal ones and when an exception passes
  // through.
  struct Cleanup {
    CQVLTypeFilterArray& filters;
    ~Cleanup() { DeleteAndClearFilterArray(filters); }
  } cleanup{scratch};
  COleDateTime latest;
  LoadPredefFilters(folder, scratch, latest, error);
  // A partial set would report types as missing that an unread filter shows.
  if (!error.IsEmpty()) return 0;
  count = scratch.GetSize();
  CQVLTypeFilter combined;
  FilterOR(combined, scratch, place, spatial, spatial3D, other);
  combined.Simplify();
  combined.ForEachSetting([&](const CQVLTypeSetting& s) {
    // A type still hidden after the filters are combined is shown by none of them, so it counts as
    // missing.
    if (s.m_nValue != QVL_FILTER_HIDDEN) return;
    if (CQVLType* t = GetTypeForFC(s.m_nFC, FALSE)) missing.Add(t);
  });
  // Without a type manager the search for duplicates is skipped, but the missing types found so
  // far still count as success.
  if (!m_pTypeMgr) return 1;
  const CQVLTypeArray& hier = m_pTypeMgr->m_hier;
  for (int32_t i = 0; i < hier.GetSize(); ++i) {
    CQVLType* t = hier[i];
    if (!t || QVLGetTypecodeLevelFC(t->GetFC()) == QVL_LEVEL_SCOPE) continue;
    CStringArray passing;
    for (int32_t f = 0; f < scratch.GetSize(); ++f)
      if (scratch[f]->bPass(t->GetFC())) passing.Add(scratch[f]->m_strName);
    if (passing.GetSize() < 2) continue;
    CString joined;
    for (int32_t k = 0; k < passing.GetSize(); ++k) {
      if (k) joined += "|";
      joined += passing[k];
    }
    // A type passed by filters A and B is stored under its code as "A|B".
    duplicates.SetAt(t->GetFC(), joined);
    names.Append(passing);
  }
  // A filter's name was added once for each type it shares, so repeats are removed at the end.
  SortAndRemoveStringArrayDuplicates(names);
  return 1;
}
