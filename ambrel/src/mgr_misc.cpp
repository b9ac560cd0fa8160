// The point-to-vector type map ("vpmap.tab") and the type descriptions and image paths.
#include <ambrel/qvl_mgr.h>
#include <plat/sys/fs.h>
#include <plat/text/format.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "mgr_internal.h"
#include "tab_read.h"

// ---------------------------------------------------------------------------------------------------
// Point-to-vector map.

void CQVLMgr::ClearPVMap() {
  // The map holds plain pointers to arrays made by the loader, so each is deleted before RemoveAll
  // drops the pointers. GetNextAssoc has already moved `p` on when the delete happens.
  for (POSITION p = m_pvMap.GetStartPosition(); p;) {
    DWORD fc = 0;
    CDWordArray* a = nullptr;
    m_pvMap.GetNextAssoc(p, fc, a);
    delete a;
  }
  m_pvMap.RemoveAll();
  m_pvVectorMatch.RemoveAll();
  m_pvIDMatch.RemoveAll();
  // Lets the next load read the file again; otherwise the loader would return at once and leave
  // the map empty.
  m_bPVMapLoaded = false;
}

void CQVLMgr::LoadVectorFCToPointFCMapping(const char* folder, CString& message) {
  message.Empty();
  // A loaded map is kept even when another folder is given; ClearPVMap has to run first to change
  // it.
  if (m_bPVMapLoaded || !folder || !*folder) return;
  ClearPVMap();
  CString path(folder);
  ambrel::detail::append_separator(path);
  path += "vpmap.tab";
  CStdioFile file;
  if (!ambrel::detail::open_text_file(path, file)) {
    // The loaded flag stays false on this path, so a later call tries the file again.
    message = "The point-to-vector type map " + path + " could not be read.";
    return;
  }
  CString line;
  CStringArray f;
  int32_t lineNumber = 0;
  while (file.ReadString(line)) {
    // Counted before any line is skipped, so the trace messages give the line's real position in
    // the file.
    ++lineNumber;
    int32_t count = QVLSplitLine(f, line, '\t', 0, TRUE, FALSE, TRUE);
    if (count == 0) continue;
    // A line has three fields: the vector type's string ID, the point type's string ID and a
    // number used as a flag.
    if (count != 3) {
      if (QVLTraceEnabled())
        QVLTrace(plat::format("Skipping line %ld of vp file.\n%d fields read.  %d expected.", lineNumber, count, 3));
      continue;
    }
    CQVLType* point = GetTypeForStringID(f[1]);
    if (!point) {
      if (QVLTraceEnabled()) QVLTrace(plat::format("Skipping line %ld of vp file. Unknown stringID '%s'\n", lineNumber, f[1]));
      continue;
    }
    auto flag = ambrel::detail::parse_hd(f[2].view());
    if (!flag) continue;
    const uint32_t pointFC = point->GetFC();
    // Noted before the vector type is looked up: a line whose vector type is unknown still makes
    // an ID match possible for its point type.
    if (*flag != 0) QVLSortedInsert(m_pvIDMatch, pointFC);
    CQVLType* vector = GetTypeForStringID(f[0]);
    if (!vector) {
      if (QVLTraceEnabled()) QVLTrace(plat::format("Warning: line %ld of vp file. Unknown stringID '%s'\n", lineNumber, f[0]));
      continue;
    }
    CDWordArray* vectors = nullptr;
    // The first vector type of a point creates its array, which the map then owns; further lines
    // for the same point add to it.
    if (!m_pvMap.Lookup(pointFC, vectors)) {
      vectors = new CDWordArray;
      m_pvMap.SetAt(pointFC, vectors);
    }
    QVLSortedInsert(*vectors, vector->GetFC());
    // Keeps this list sorted for the search in PVMap_VectorMatchPossible. Points get in only with
    // a known vector type, so the list agrees with the keys of the map.
    QVLSortedInsert(m_pvVectorMatch, pointFC);
  }
  m_bPVMapLoaded = true;
}

int32_t CQVLMgr::PVMap_PointFCtoVectorFCs(uint32_t pointFC, CDWordArray& out) const {
  out.RemoveAll();
  CDWordArray* vectors = nullptr;
  if (!m_pvMap.Lookup(pointFC, vectors) || !vectors) return 0;
  // The caller gets a copy, so changing it leaves the map alone. A point without an entry returns
  // 0 and an empty array.
  out.Copy(*vectors);
  return 1;
}

// The search returns an index, so 0 is a hit on the first entry and only a negative value means
// not found.
int32_t CQVLMgr::PVMap_VectorMatchPossible(uint32_t pointFC) const { return QVLSortedFind(m_pvVectorMatch, pointFC) >= 0; }
int32_t CQVLMgr::PVMap_IsIDMatchPossible(uint32_t pointFC) const { return QVLSortedFind(m_pvIDMatch, pointFC) >= 0; }

// ---------------------------------------------------------------------------------------------------
// Descriptions and image paths.

int32_t CQVLMgr::GetTypeDescriptionForCode(CString& out, uint16_t code) const {
  out.Empty();
  CQVLType* t = GetTypeForCode(code);
  if (!t) return 0;
  out = t->m_strName;
  return 1;
}

int32_t CQVLMgr::GetTypeDescriptionForFC(CString& out, uint32_t fc, BOOL walkUp) const {
  out.Empty();
  CQVLType* t = GetTypeForFC(fc, walkUp);
  if (!t) return 0;
  out = t->m_strName;
  return 1;
}

int32_t CQVLMgr::GetTypeDescriptionForResult(const CQVLResult& result, CString& out, BOOL byFC, BOOL walkUp) const {
  if (!byFC) return GetTypeDescriptionForCode(out, result.GetTypeCode());
  // The 16-bit type code fills the low half of the constant: code 0x0102 becomes 0x08810102.
  // walkUp matters only on this path; the look-up by code above ignores it.
  return GetTypeDescriptionForFC(out, 0x08810000u + result.GetTypeCode(), walkUp);
}

int32_t CQVLMgr::GetTypeDescriptionsForFC(CString& name, CString& parentName, uint32_t fc, BOOL walkUp) const {
  name.Empty();
  parentName.Empty();
  CQVLType* t = GetTypeForFC(fc, walkUp);
  if (!t) return 0;
  name = t->m_strName;
  // A type without a parent still returns 1, with parentName left empty.
  if (t->m_pParent) parentName = t->m_pParent->m_strName;
  return 1;
}

int32_t CQVLMgr::GetHierDescriptionsForFC(uint32_t fc, CString& scope, CString& form, CString& format, CString& cls,
                                          CString& group, CString& type, CString& subtype) const {
  // The position in this array is the hierarchy level, 0 for scope to 6 for subtype, so the order
  // must match what QVLGetLevelFC expects.
  CString* out[7] = {&scope, &form, &format, &cls, &group, &type, &subtype};
  for (CString* s : out) s->Empty();
  if (!bNewFCSystem()) return 0;
  int32_t any = 0;
  for (int32_t level = 0; level < 7; ++level)
    if (CQVLType* t = GetTypeForFC(QVLGetLevelFC(level, fc), FALSE)) {
      *out[level] = t->m_strName;
      any = 1;
    }
  return any;
}

int32_t CQVLMgr::GetAllTypeDescriptionsForResult(const CQVLResult& result, CString& group, CString& type,
                                                  CString& subtype) const {
  group.Empty();
  type.Empty();
  subtype.Empty();
  const uint16_t g = result.GetTypecodeGroup(), t = result.GetTypecodeType(), s = result.GetTypecodeSubtype();
  int32_t any = GetTypeDescriptionForCode(group, QVLMakeTypeCode(g, 0, 0));
  // A zero part is not looked up, because the code would then be the one of the level above. Group
  // 3, type 5, subtype 0 asks for (3,0,0) and (3,5,0) and leaves the subtype empty.
  if (t != 0) any |= GetTypeDescriptionForCode(type, QVLMakeTypeCode(g, t, 0));
  if (s != 0) any |= GetTypeDescriptionForCode(subtype, QVLMakeTypeCode(g, t, s));
  return any;
}

int32_t CQVLMgr::GetNewHierDescriptionsForResult(const CQVLResult& result, CString& scope, CString& form,
                                                 CString& format, CString& cls, CString& group, CString& type,
                                                 CString& subtype) const {
  // Turns the result's type code into an FC first, since the seven levels are read from an FC.
  return GetHierDescriptionsForFC(QVLLegacyFC(result.GetTypeCode()), scope, form, format, cls, group, type, subtype);
}

int16_t CQVLMgr::GetSuggestedMagForResult(const CQVLResult& result) const {
  const CQVLType* t = GetTypeForCode(result.GetTypeCode());
  // A result whose type is unknown gets -1.
  return t ? t->m_nSuggestedZoom : static_cast<int16_t>(-1);
}

int32_t CQVLMgr::bResultHasAreaNode(const CQVLResult& result) const {
  // A box with equal latitudes or equal longitudes is a point or a line and has no area, whatever
  // its type says.
  if (result.m_nLat1 == result.m_nLat2 || result.m_nLon1 == result.m_nLon2) return 0;
  const CQVLType* t = GetTypeForCode(result.GetTypeCode());
  return t && !t->m_bFlagA ? 1 : 0;
}

// The image name of the type (or, with walk-up, of the nearest type above a missing one, and then of the
// nearest ancestor that names an image). The walk over codes stops at 0.
int32_t CQVLMgr::GetImagePathForFC(uint32_t fc, CString& path, int32_t which, BOOL walkUp) const {
  path.Empty();
  CQVLType* t = GetTypeForFC(fc, FALSE);
  if (!t && walkUp) {
    // A missing type has no parent pointer to follow, so this loop climbs by computing parent
    // codes until one belongs to a known type.
    uint32_t code = fc;
    while (!t && code != 0) {
      code = QVLGetParentFC(code);
      t = GetTypeForFC(code, FALSE);
    }
  }
  // From a known type the climb goes over the parent pointers. Without walkUp the loop runs once,
  // so a type that names no image returns 0.
  for (; t; t = walkUp ? t->m_pParent : nullptr) {
    path = ImagePathOf(t, which);
    if (!path.IsEmpty()) return 1;
  }
  return 0;
}

CString CQVLMgr::ImagePathOf(const CQVLType* t, int32_t which) const {
  const CString& name = which == 0 ? t->m_strIconFile : (which == 1 ? t->m_strBitmapFile : t->m_strBitmapFile2);
  // An empty name is returned empty, not as the bare image folder; GetImagePathForFC relies on
  // this to go on to the parent.
  if (name.IsEmpty() || IsRootedPath(name)) return name;
  CString path = m_pTypeMgr ? m_pTypeMgr->m_strImageDir : CString();
  ambrel::detail::append_separator(path);
  path += name;
  return path;
}

int32_t CQVLMgr::GetIconPathForFC(uint32_t fc, CString& path, BOOL walkUp) const {
  return GetImagePathForFC(fc, path, 0, walkUp);
}

int32_t CQVLMgr::GetBitmapPathForFC(uint32_t fc, CString& path, BOOL second, BOOL walkUp) const {
  return GetImagePathForFC(fc, path, second ? 2 : 1, walkUp);
}

namespace {

// The key under which an image path is compared: "/" read as "\", case folded as the file system of the
// image names does.
std::string image_key(const CString& path) {
  // Works on a copy, so the key serves for comparing while messages show the path as it was listed
  // or named.
  CString key = path;
  key.Replace('/', '\\');
  key.MakeLower();
  return key.str();
}

}  // namespace

int32_t CQVLMgr::ValidateImageFiles() const {
  // With tracing off the remarks could not be seen, so the folders are not read; 0 then does not
  // mean that the files were checked.
  if (!QVLTraceEnabled() || !m_pTypeMgr || m_pTypeMgr->m_strImageDir.IsEmpty()) return 0;
  CString folder = m_pTypeMgr->m_strImageDir;
  ambrel::detail::append_separator(folder);
  std::map<std::string, CString> files;  // key -> path as listed
  for (const char* pattern : {"icons\\*.ico", "bitmaps\\*.bmp"}) {
    CString sub(pattern);
    // Keeps the subfolder with its separator: "icons\*.ico" has the "\" at 5, so Left(6) gives
    // "icons\". The listing returns bare names, which need this part in front.
    sub = sub.Left(sub.Find('\\') + 1);
    std::vector<plat::FoundFile> entries;
    // A folder that cannot be listed is passed over; images named in it are still tested one by
    // one below.
    if (plat::list_folder((folder + pattern).str(), entries) != 0) continue;
    for (const plat::FoundFile& e : entries) {
      if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      CString path = folder + sub + CString(e.name.c_str());
      files.emplace(image_key(path), path);
    }
  }
  int32_t remarks = 0;
  std::set<std::string> named;
  const CQVLTypeArray& types = m_pTypeMgr->m_hier;
  for (int32_t i = 0; i < types.GetSize(); ++i) {
    const CQVLType* t = types[i];
    if (!t) continue;
    for (const CString* name : {&t->m_strIconFile, &t->m_strBitmapFile, &t->m_strBitmapFile2}) {
      if (name->IsEmpty()) continue;
      CString path = IsRootedPath(*name) ? *name : folder + *name;
      std::string key = image_key(path);
      // Recorded before the test for existence, so that the second loop sees every image name the
      // types use.
      named.insert(key);
      // The listing covers only two folders and two extensions, so a name not found there, such as
      // a rooted path, is looked up on disk before it is reported.
      if (files.count(key) || plat::file_status(path.str()).error == 0) continue;
      QVLTrace(plat::format("Image file %s of type 0x%08X (%s) does not exist.\n", path, t->GetFC(), t->m_strName));
      ++remarks;
    }
  }
  // The opposite direction: files that were listed but that no type names. Both kinds of remark go
  // into the count returned.
  for (const auto& [key, path] : files) {
    if (named.count(key)) continue;
    QVLTrace(plat::format("Image file %s is named by no type.\n", path));
    ++remarks;
  }
  return remarks;
}
