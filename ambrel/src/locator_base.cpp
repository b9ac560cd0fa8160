// CQVLBase: sources, file opening, the index header and its checks, the ID index.
#include "locator_base.h"

#include "damage_note.h"
#include "le_bytes.h"

#include <ambrel/qvl_exception.h>
#include <plat/mfc/exceptions.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>
#include <plat/text/locale.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cstring>

namespace {

// ConvertElevationName compares a result's code with this value and leaves the name alone unless
// the two are equal.
constexpr uint32_t kElevationFC = 0x8813810u;
// ReadRange asks for the file's length only above this count, so the 8-byte reads of a binary
// search do not pay for a length query at each probe.
constexpr uint32_t kSmallReadBytes = 4096;

// The buffer has one byte more than the wanted characters for the ending NUL, so 511 characters
// take 512 bytes. It starts zero-filled, so a message call that writes nothing gives an empty
// text. The exception stays with the caller.
CString ExceptionText(CException* e, int32_t chars) {
  std::vector<char> buffer(static_cast<size_t>(chars) + 1, '\0');
  e->GetErrorMessage(buffer.data(), static_cast<UINT>(buffer.size()));
  return CString(buffer.data());
}

// Both buffers start empty, so a locale the system does not know gives "' ()'" instead of leftover
// bytes.
CString LocaleDescription(LCID lcid) {
  char language[128] = "";
  char country[128] = "";
  GetLocaleInfoA(lcid, LOCALE_SENGLANGUAGE, language, sizeof language);
  GetLocaleInfoA(lcid, LOCALE_SENGCOUNTRY, country, sizeof country);
  return CString(plat::format("'%s (%s)'", language, country).c_str());
}

// "For file F the N bytes ... are not a whole number of S-byte entries: the file is cut or damaged."
std::string CutFileText(const CString& path, uint32_t bytes, const char* what, uint32_t size, const char* entries) {
  return "For file " + std::string(path.str()) + " the " + std::to_string(bytes) + " " + what +
         " are not a whole number of " + std::to_string(size) + "-byte " + entries + ": the file is cut or damaged.";
}

// Throws a pointer in the MFC manner, so the handler that catches it has to release it. The text
// is cut to 511 characters first.
[[noreturn]] void ThrowText(const std::string& text) {
  throw new CQVLException(text.substr(0, QVL_ERROR_TEXT_CHARS).c_str());
}

}  // namespace

// These ends must stay in step with the reads in QVLDecodeIndexHeader. The common fields take 22
// bytes; format 4 adds the 4-byte record count (26), format 5 the tile level (27), format 6 the
// 2-byte longest name (29), and format 7 another 35 bytes (64). ValidateHeader refuses a header
// length below this end.
uint32_t QVLHeaderFieldsEnd(uint16_t format) {
  if (format < 4) return 22;
  if (format == 4) return 26;
  if (format == 5) return 27;
  if (format == 6) return 29;
  return 64;
}

// Decodes into a local header and copies it out at the very end, so h is untouched when the bytes
// run out. fieldsEnd may already be set by then, so it counts only after true.
bool QVLDecodeIndexHeader(const uint8_t* data, size_t size, QVLIndexHeader& h, uint32_t& fieldsEnd) {
  QVLByteReader r(data, size);
  QVLIndexHeader out;
  if (!r.U16(out.headerFormat) || !r.U16(out.headerLength) || !r.U16(out.reserved4) || !r.U16(out.reserved6) ||
      !r.U8(out.versionMajor) || !r.U8(out.versionMinor) || !r.U16(out.reserved10) || !r.U16(out.indexFormat) ||
      !r.U16(out.entrySize) || !r.U32(out.blockCount) || !r.U16(out.dataFormat))
    return false;
  const uint16_t f = out.headerFormat;
  // The longest name stands before the record count although it came with a later format: the
  // count lies at offset 22 in formats 4 and 5, but at 24 from format 6 on. The order of these
  // reads is therefore part of the file format.
  if (f > 5 && !r.U16(out.longestName)) return false;
  if (f >= 4 && !r.U32(out.recordCount)) return false;
  if (f >= 5 && !r.U8(out.tileLevel)) return false;
  if (f >= 7) {
    char country[3] = {0, 0, 0};
    uint32_t rect[4];
    uint32_t stamp = 0;
    if (!r.U8(out.layer) || !r.U8(out.minMag) || !r.U8(out.maxMag) || !r.U32(out.sortLcid) ||
        !r.U8(out.stateWidth) || !r.Bytes(country, 2) || !r.U32(rect[0]) || !r.U32(rect[1]) || !r.U32(rect[2]) ||
        !r.U32(rect[3]) || !r.U32(stamp) || !r.U16(out.lowChar) || !r.U16(out.highChar) || !r.U8(out.recordLayout))
      return false;
    out.layer = out.layer ? 1 : 0;
    // The third byte of the array stays zero and ends the text. Two zero bytes in the file give an
    // empty string, which readers of the records take to mean that the country is stored with each
    // entry.
    out.fixedCountry = country;
    out.rect = QVLRect{rect[0], rect[1], rect[2], rect[3]};
    out.phraseTimestamp = static_cast<int32_t>(stamp);
  }
  fieldsEnd = QVLHeaderFieldsEnd(f);
  // The collation fields count only when the header holds them whole.
  if (f >= 8 && out.headerLength >= QVL_HEADER_BYTES_WITH_COLLATION) {
    // The sum of the parts is 64 + 1 check byte + 32 mask bytes + 1 skipped + 255 text bytes =
    // 353, the length tested above. The extra array byte keeps the text terminated.
    char text[QVL_COLLATION_TEXT_BYTES + 1] = {};
    if (!r.U8(out.collationCheck) || !r.Bytes(out.collationMask, sizeof out.collationMask) || !r.Skip(1) ||
        !r.Bytes(text, QVL_COLLATION_TEXT_BYTES))
      return false;
    out.collatingText = text;
    fieldsEnd = QVL_HEADER_BYTES_WITH_COLLATION;
  }
  h = out;
  return true;
}

// The host is kept as a plain pointer and is not deleted by this class, so it must outlive the
// locator.
CQVLBase::CQVLBase(QVLLocatorHost* host) : m_pHost(host) {
  if (!host) throw new CQVLException(IDS_QVL_NO_MGR);
}

CQVLBase::~CQVLBase() { CQVLBase::CloseAll(); }

// Records the folder without opening a file; derived locators open it afterwards. "C:\data"
// becomes "C:\data\", and a null or empty folder becomes "\", because SourcePath joins folder and
// name without adding a separator.
void CQVLBase::AddSource(const char* folder, CString& /*error*/) {
  auto source = std::make_unique<QVLSource>();
  source->folder = folder ? folder : "";
  if (source->folder.IsEmpty() || source->folder[source->folder.GetLength() - 1] != '\\') source->folder += "\\";
  m_sources.push_back(std::move(source));
}

uint32_t CQVLBase::GetRecordCount() const {
  uint32_t sum = 0;
  for (const auto& s : m_sources)
    if (s->headerRead) sum += s->header.recordCount;
  return sum;
}

// Removes the sources themselves, not just their open files, so they must be added again before a
// look-up, and references got from Source() end here.
void CQVLBase::CloseAll() {
  m_sources.clear();  // the files close with their owners
  m_nCurrentSource = -1;
}

bool CQVLBase::IsSourceUsable(int16_t i) const {
  return i >= 0 && i < GetSourceCount() && Source(i).state == QVL_SOURCE_USABLE && Source(i).headerRead;
}

// Unlike IsSourceUsable this leaves the state out: a source whose later read failed still counts
// as open, so EnsureSourceOpen does not read its header again.
BOOL CQVLBase::IsSourceOpen(int16_t i) const {
  return (i >= 0 && i < GetSourceCount() && Source(i).headerRead) ? TRUE : FALSE;
}

// Does nothing for a source whose header was already accepted. error must be empty on entry,
// because text found in it after the header read marks the source failed. An index too short for
// its header sets no error and leaves headerRead false, so OnSourceOpened is not called and a
// later call tries again.
void CQVLBase::EnsureSourceOpen(int16_t i, CString& error) {
  if (i < 0 || i >= GetSourceCount() || IsSourceOpen(i)) return;
  if (!OpenFiles(i, error, TRUE)) return;
  ReadIndexHeader(i, error);
  if (!error.IsEmpty()) {
    m_sources[static_cast<size_t>(i)]->state = QVL_SOURCE_FAILED;
    return;
  }
  if (IsSourceOpen(i)) OnSourceOpened(i, error);
}

int32_t CQVLBase::OnSourceOpened(int16_t, CString&) { return 0; }

CString CQVLBase::SourceFileName(int16_t i) const {
  const CString& name = Source(i).fileName;
  return name.IsEmpty() ? m_strBaseName : name;
}

// With folder "C:\data\", base name "Place", suffix "ID" and extension ".idx" the path is
// "C:\data\PlaceID.idx".
CString CQVLBase::SourcePath(int16_t i, const char* suffix, const char* extension) const {
  return Source(i).folder + SourceFileName(i) + suffix + extension;
}

// An open file answers TRUE before the state is looked at. A source that is failed or closed
// answers FALSE without an error text, so callers cannot take an empty error as success.
BOOL CQVLBase::OpenOne(int16_t i, CString& error, std::unique_ptr<CFile>& file, const CString& path) {
  QVLSource& s = *m_sources[static_cast<size_t>(i)];
  if (file) return TRUE;
  if (s.state != QVL_SOURCE_USABLE) return FALSE;
  if (m_strBaseName.IsEmpty()) {
    s.state = QVL_SOURCE_FAILED;
    return FALSE;
  }
  try {
    file = std::make_unique<CFile>(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary);
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    file.reset();
    s.state = QVL_SOURCE_FAILED;
    error = ExceptionText(e, QVL_ERROR_TEXT_CHARS);
    return FALSE;
  }
  return TRUE;
}

BOOL CQVLBase::OpenFiles(int16_t i, CString& error, BOOL indexFile) {
  if (i < 0 || i >= GetSourceCount()) return FALSE;
  QVLSource& s = *m_sources[static_cast<size_t>(i)];
  return indexFile ? OpenOne(i, error, s.index, SourcePath(i, "", ".idx"))
                   : OpenOne(i, error, s.data, SourcePath(i, "", ".dat"));
}

// A locator without an ID index answers TRUE, so that OpenAllSources does not count the absent
// file as a failure.
BOOL CQVLBase::OpenIDIndex(int16_t i, CString& error) {
  if (!m_bHasIDIndex) return TRUE;
  if (i < 0 || i >= GetSourceCount()) return FALSE;
  QVLSource& s = *m_sources[static_cast<size_t>(i)];
  const bool opening = !s.idIndex;
  const CString path = SourcePath(i, "ID", ".idx");
  if (!OpenOne(i, error, s.idIndex, path)) return FALSE;
  // The entries are the whole file: a part of one at the end is a file cut or damaged.
  const uint32_t length = opening ? FileLength(*s.idIndex) : 0;
  if (length % QVL_ID_ENTRY_BYTES != 0) {
    // The file must be closed here: OpenOne answers TRUE for a file already open, whatever the
    // state. A length of 20 bytes, for example, is two entries and 4 bytes over, and ends here.
    s.idIndex.reset();
    s.state = QVL_SOURCE_FAILED;
    error = CString(CutFileText(path, length, "bytes", QVL_ID_ENTRY_BYTES, "ID entries").c_str());
    return FALSE;
  }
  // An empty ID index beside records: every look-up by ID answers "not found". The index stays (the
  // records are still found by name and area); the damage is said.
  if (opening && length == 0 && s.headerRead && s.header.recordCount > 0)
    ambrel::detail::note_damage(path, "the ID index is empty while " + std::string(SourceFileName(i).str()) +
                                          ".dat holds " + std::to_string(s.header.recordCount) +
                                          " records: no record is found by its ID; the file is cut or damaged");
  return TRUE;
}

// Needs the index file open and the source usable, otherwise it returns without a word. Exceptions
// do not leave it: a failed check or read becomes the failed state and an error text.
void CQVLBase::ReadIndexHeader(int16_t i, CString& error) {
  if (i < 0 || i >= GetSourceCount()) return;
  QVLSource& s = *m_sources[static_cast<size_t>(i)];
  if (!s.index || s.state != QVL_SOURCE_USABLE) return;
  try {
    const uint32_t length = s.index->GetLength();
    std::vector<uint8_t> bytes(std::min<uint32_t>(length, QVL_HEADER_BYTES_WITH_COLLATION));
    s.index->Seek(0, CFile::begin);
    bytes.resize(s.index->Read(bytes.data(), static_cast<UINT>(bytes.size())));
    QVLIndexHeader header;
    uint32_t fieldsEnd = 0;
    if (!QVLDecodeIndexHeader(bytes.data(), bytes.size(), header, fieldsEnd)) {
      // Too short for the header's fields: nothing is stored and the next opening tries again (the source
      // answers nothing meanwhile), which hides a cut or emptied file; that is said once.
      if (!s.shortHeaderSaid) {
        s.shortHeaderSaid = true;
        ambrel::detail::note_damage(SourcePath(i, "", ".idx"),
                                    "the index holds " + ambrel::detail::counted(length, "byte", "bytes") +
                                        ", too few for its header: none of its records are read; the file is cut "
                                        "or damaged");
      }
      return;
    }
    // Stored before the checks because ValidateHeader works on the source's own header. Until
    // headerRead is set, as the last step after the checks, the seek and the length, other methods
    // do not use these fields.
    s.header = header;
    s.warning.Empty();
    ValidateHeader(i, fieldsEnd, length);
    s.index->Seek(header.headerLength, CFile::begin);
    s.indexLength = length;
    s.headerRead = true;
  } catch (CQVLException* e) {
    plat::ExceptionOwner owner(e);
    s.state = QVL_SOURCE_FAILED;
    error = ExceptionText(e, QVL_ERROR_TEXT_CHARS);
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    s.state = QVL_SOURCE_FAILED;
    error = ExceptionText(e, QVL_ERROR_TEXT_CHARS + 1);
  }
}

void CQVLBase::ValidateHeader(int16_t i, uint32_t fieldsEnd, uint32_t fileLength) {
  QVLSource& s = *m_sources[static_cast<size_t>(i)];
  const QVLIndexHeader& h = s.header;
  const CString path = SourcePath(i, "", ".idx");
  // Always throws, so a check that fails ends ValidateHeader, and the later checks may rely on the
  // earlier ones.
  auto fail = [&](const std::string& text) {
    s.state = QVL_SOURCE_FAILED;
    ThrowText(text);
  };
  const CString version = QVLLoadString(IDS_QVL_FILE_VERSION);
  // Older header formats are accepted, since their absent fields keep their defaults; just a newer
  // one is refused. The index and data formats below must match exactly.
  if (m_nIndexHeaderFormat < h.headerFormat)
    fail(plat::format(version, path, "index header format", int32_t{m_nIndexHeaderFormat},
                      static_cast<double>(h.headerFormat)));
  // Must come before the general timestamp check, which would report the same case as a plain
  // mismatch. A locator that uses no phrases has timestamp 0 and so accepts headers with 0, the
  // default for formats below 7.
  if (h.phraseTimestamp != GetPhraseTimestamp() && GetPhraseTimestamp() == 0 &&
      m_pHost->IsPhraseFileEmpty(GetPhraseFileName()))
    fail(plat::format("For file %s expected the phrases of timestamp %ld, but the phrase file %s of the reference "
                      "folder is empty.",
                      path, h.phraseTimestamp, GetPhraseFileName()));
  if (h.phraseTimestamp != GetPhraseTimestamp())
    fail(plat::format(QVLLoadString(IDS_QVL_TIMESTAMP), path, GetPhraseFileName(), GetPhraseTimestamp(),
                      h.phraseTimestamp));
  if (h.indexFormat != m_nIndexFileFormat)
    fail(plat::format(version, path, "index file format", int32_t{m_nIndexFileFormat},
                      static_cast<double>(h.indexFormat)));
  if (h.dataFormat != m_nDataFileFormat)
    fail(plat::format(version, SourceFileName(i) + ".dat", "data file format", int32_t{m_nDataFileFormat},
                      static_cast<double>(h.dataFormat)));
  // The fields that size and place the entries must fit the file: entries start inside the file, after
  // the header's own fields, and are at least as large as what is read of each.
  const CString field = QVLLoadString(IDS_QVL_HEADER_FIELD);
  // Must precede the subtraction of the header length from the file length further down, which
  // would wrap for a header longer than the file.
  if (h.headerLength < fieldsEnd || h.headerLength > fileLength)
    fail(plat::format(field, path, "header length", uint32_t{h.headerLength}, fieldsEnd,
                      std::max(fieldsEnd, fileLength)));
  // A minimum above 0 also rules out an entry size of 0, by which the remainder below would
  // divide. With a 1000-byte file, a 64-byte header and 8-byte entries, 936 bytes are 117 whole
  // entries; a 1003-byte file leaves 3 over and is refused.
  if (MinEntrySize() && h.entrySize < MinEntrySize())
    fail(plat::format(field, path, "entry size", uint32_t{h.entrySize}, MinEntrySize(), uint32_t{0xFFFF}));
  // Fixed-size entries fill the file from the header on: a part of an entry at the end is a file cut or
  // damaged, whose last entries would be missed by every search.
  if (MinEntrySize() && (fileLength - h.headerLength) % h.entrySize != 0)
    fail(CutFileText(path, fileLength - h.headerLength, "bytes after the header", h.entrySize, "entries"));
  SetSortWarning(i);
}

// A different locale alone gives no warning: the header must ask for the collation check, and the
// two collating texts must differ in a position that counts.
void CQVLBase::SetSortWarning(int16_t i) {
  QVLSource& s = *m_sources[static_cast<size_t>(i)];
  const QVLIndexHeader& h = s.header;
  if (h.sortLcid == 0) return;
  const LCID user = GetUserDefaultLCID();
  if (user == h.sortLcid || h.collationCheck != 1) return;
  std::string fileText = h.collatingText.str();
  std::string ownText = m_pHost->GetCollSequence().str();
  // An all-zero mask is taken as no mask. Applied as it stands, it would blank all positions and
  // make any two sequences equal.
  const bool anyMask = std::any_of(std::begin(h.collationMask), std::end(h.collationMask), [](uint8_t b) { return b; });
  if (fileText.size() == QVL_COLLATION_TEXT_BYTES && ownText.size() == QVL_COLLATION_TEXT_BYTES && anyMask) {
    for (uint32_t k = 0; k < QVL_COLLATION_TEXT_BYTES; ++k) {
      // Positions whose mask bit is clear get the same byte in both texts and so cannot differ.
      // Bits run from the highest down: position 10 is byte 1, bit 0x20.
      if (!(h.collationMask[k >> 3] & (0x80u >> (k & 7)))) fileText[k] = ownText[k] = '\xFF';
    }
  }
  if (_mbscmp(fileText.c_str(), ownText.c_str()) == 0) return;
  const CString fileLocale = LocaleDescription(h.sortLcid);
  const CString userLocale = LocaleDescription(user);
  std::string text = plat::format(QVLLoadString(IDS_QVL_SORTED_FOR), SourcePath(i, "", ".idx"), fileLocale, userLocale);
  text += " " + plat::format(QVLLoadString(IDS_QVL_REGIONAL), fileLocale);
  s.warning = text.substr(0, QVL_ERROR_TEXT_CHARS).c_str();
}

// Opens files but reads no headers. It clears error first, so earlier text is lost. The first
// failure ends the pass with no current source; the source that failed is then skipped by the next
// call, which can succeed with the others.
BOOL CQVLBase::OpenAllSources(CString& error) {
  error.Empty();
  if (m_sources.empty()) return TRUE;
  for (int16_t i = 0; i < GetSourceCount(); ++i) {
    if (Source(i).state != QVL_SOURCE_USABLE) continue;  // failed or closed sources are left alone
    CString indexError, dataError, idError;
    const BOOL ok = OpenFiles(i, indexError, TRUE) && OpenFiles(i, dataError, FALSE) && OpenIDIndex(i, idError);
    if (!ok) {
      error = !indexError.IsEmpty() ? indexError : !dataError.IsEmpty() ? dataError : idError;
      m_nCurrentSource = -1;
      return FALSE;
    }
  }
  if (m_nCurrentSource < 0) m_nCurrentSource = 0;
  return TRUE;
}

// True does not mean that count bytes came: past the file's end out is shorter or empty, and
// callers must check its size.
bool CQVLBase::ReadRange(int16_t i, CFile& file, uint32_t offset, uint32_t count, std::vector<uint8_t>& out,
                         CString& error) {
  out.clear();
  // Seek takes a signed offset, so a larger value would turn negative. It is answered as an empty
  // read, not as an error.
  if (offset > 0x7FFFFFFFu) return true;  // past any file this layer opens
  try {
    // A large range is first cut at the file's end, so that no buffer outgrows the file.
    if (count > kSmallReadBytes) {
      const uint32_t length = file.GetLength();
      if (offset >= length) return true;
      count = std::min(count, length - offset);
    }
    out.resize(count);
    file.Seek(static_cast<LONG>(offset), CFile::begin);
    out.resize(file.Read(out.data(), static_cast<UINT>(out.size())));
    return true;
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    out.clear();
    m_sources[static_cast<size_t>(i)]->state = QVL_SOURCE_FAILED;
    error = ExceptionText(e, QVL_ERROR_TEXT_CHARS);
    return false;
  }
}

// A failed query looks like an empty file. In FindInSource that gives no entries and so "not
// found".
uint32_t CQVLBase::FileLength(const CFile& file) {
  try {
    return file.GetLength();
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    return 0;
  }
}

// Binary search on the file itself, one entry read per probe; a million entries take at most 20
// reads. Entries must ascend by unsigned ID. FALSE stands for "not found" as well as failure, and
// value is set only on TRUE.
BOOL CQVLBase::FindInSource(uint32_t key, uint32_t& value, CString& error) {
  if (!OpenAllSources(error)) return FALSE;
  const int16_t i = m_nCurrentSource;
  if (!IsSourceUsable(i) || !m_bHasIDIndex) return FALSE;
  QVLSource& s = *m_sources[static_cast<size_t>(i)];
  if (!s.idIndex) return FALSE;
  const uint32_t length = FileLength(*s.idIndex);
  // Signed, so that an empty index gives high = -1 and the loop is not entered.
  int64_t low = 0, high = static_cast<int64_t>(length / QVL_ID_ENTRY_BYTES) - 1;
  std::vector<uint8_t> entry;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    if (!ReadRange(i, *s.idIndex, static_cast<uint32_t>(mid * QVL_ID_ENTRY_BYTES), QVL_ID_ENTRY_BYTES, entry,
                   error))
      return FALSE;
    QVLByteReader r(entry.data(), entry.size());
    uint32_t id = 0, found = 0;
    if (!r.U32(id) || !r.U32(found)) return FALSE;
    if (id == key) {
      if (m_bIDIndexOneBased) {
        if (found == 0) return FALSE;  // a one-based value of 0 names nothing
        --found;
      }
      value = found;
      return TRUE;
    }
    if (key > id)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return FALSE;
}

// FindInSource looks at the current source, so the loop makes each source current in turn. An
// error text ends the search instead of moving on. With no current source the first step is
// skipped, and text left in error by the caller then ends the search at once.
BOOL CQVLBase::FindInAnySource(uint32_t key, uint32_t& value, CString& error) {
  const int16_t saved = m_nCurrentSource;
  if (saved >= 0 && saved < GetSourceCount() && FindInSource(key, value, error)) return TRUE;
  if (error.IsEmpty()) {
    for (int16_t i = 0; i < GetSourceCount(); ++i) {
      if (i == saved) continue;
      m_nCurrentSource = i;
      if (FindInSource(key, value, error)) return TRUE;
      if (!error.IsEmpty()) break;
    }
  }
  m_nCurrentSource = saved;
  return FALSE;
}

// Without an open current source the rectangle is the full range. The return value tells whether
// the rectangle is valid, not whether a source was open.
BOOL CQVLBase::GetSourceRect(QVLRect& rect) const {
  rect = QVLRect{QVL_MIN_X, QVL_MIN_Y, QVL_MAX_RECT_X, QVL_MAX_Y};
  if (IsSourceOpen(m_nCurrentSource)) rect = Source(m_nCurrentSource).header.rect;
  return QVLIsValidRect(rect, nullptr, nullptr);
}

BOOL CQVLBase::GetWarning(CString& text) const {
  text.Empty();
  bool any = false;
  for (const auto& s : m_sources) {
    if (s->warning.IsEmpty()) continue;
    if (!any) text = QVLLoadString(IDS_QVL_WARNING);
    any = true;
    text += s->warning + "\n";
  }
  return any ? TRUE : FALSE;
}

// The usable sources must agree: two with "US" give "US", while "US" beside "CA", or beside a
// source without a fixed country, gives an empty code and FALSE.
BOOL CQVLBase::GetFixedCountryCode(CString& code) const {
  code.Empty();
  bool first = true;
  for (int16_t i = 0; i < GetSourceCount(); ++i) {
    if (!IsSourceUsable(i)) continue;
    const CString& c = Source(i).header.fixedCountry;
    // A flag is needed because an empty code may be the first source's real answer, and a
    // following "US" has to count as a difference.
    if (first) {
      code = c;
      first = false;
    } else if (_mbscmp(code, c) != 0) {
      code.Empty();
      return FALSE;
    }
  }
  return code.IsEmpty() ? FALSE : TRUE;
}

// The results must ascend by ID and hold no null element. On FALSE position is where the ID would
// be inserted: for 25 among 10, 20, 30 it is 2.
BOOL CQVLBase::FindResultByID(uint32_t id, const CQVLResultArray& results, int32_t& position) {
  int32_t low = 0, high = static_cast<int32_t>(results.GetSize()) - 1;
  while (low <= high) {
    const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
    const uint32_t at = results[mid]->m_nID;
    if (at == id) {
      position = mid;
      return TRUE;
    }
    if (at < id)
      low = mid + 1;
    else
      high = mid - 1;
  }
  position = low;
  return FALSE;
}

// A unit system of -1 means none was set, and names then stay as stored.
void CQVLBase::ConvertElevationName(CQVLResult& result) const {
  if (m_nUnitSystem == -1 || result.GetFC(TRUE) != kElevationFC) return;
  CString name = result.m_strName;
  if (WendleConvertNamedElevation(name, m_nUnitSystem)) result.m_strName = name;
}
