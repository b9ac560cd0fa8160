// CQVLBase: the common base of the three locators. It owns the sources (a folder with "<name>.idx",
// "<name>.dat" and, for some locators, "<name>ID.idx"), opens their files, reads and checks the index
// header of formats 3-8, answers ID lookups through the ID index and keeps each source's warning.
//
// A source is usable (state 2), failed (1: an open, read or check failed; skipped from then on) or closed
// (0). Its header fields are used only once the header was read whole and passed its checks.
#pragma once

#include "locator_host.h"

#include <ambrel/qvl_result.h>
#include <ambrel/qvl_util.h>
#include <plat/mfc/cstring.h>
#include <plat/sys/fs.h>

#include <cstdint>
#include <memory>
#include <vector>

// Limits of the locator file formats.
inline constexpr int32_t QVL_MAX_HEADER_FORMAT = 8;
inline constexpr uint32_t QVL_HEADER_BYTES_WITH_COLLATION = 353;  // collating text ends at offset 353
inline constexpr uint32_t QVL_COLLATION_TEXT_BYTES = 255;
inline constexpr uint32_t QVL_ID_ENTRY_BYTES = 8;
inline constexpr int32_t QVL_ERROR_TEXT_CHARS = 511;

enum QVLSourceState : int32_t { QVL_SOURCE_CLOSED = 0, QVL_SOURCE_FAILED = 1, QVL_SOURCE_USABLE = 2 };

struct QVLIndexHeader {
  uint16_t headerFormat = 0;
  uint16_t headerLength = 0;
  uint16_t reserved4 = 0;
  uint16_t reserved6 = 0;
  uint8_t versionMajor = 0;  // byte 8: the data processor's version
  uint8_t versionMinor = 0;  // byte 9
  uint16_t reserved10 = 0;
  uint16_t indexFormat = 0;
  uint16_t entrySize = 0;
  uint32_t blockCount = 0;
  uint16_t dataFormat = 0;
  uint16_t longestName = 0;
  uint32_t recordCount = 0;
  uint8_t tileLevel = 0;
  uint8_t layer = 0;
  uint8_t minMag = 0;
  uint8_t maxMag = 31;
  uint32_t sortLcid = 0;
  uint8_t stateWidth = 0;
  CString fixedCountry;
  QVLRect rect{QVL_MIN_X, QVL_MIN_Y, QVL_MAX_RECT_X, QVL_MAX_Y};
  int32_t phraseTimestamp = 0;
  uint16_t lowChar = 0;
  uint16_t highChar = 0;
  uint8_t recordLayout = 0;
  uint8_t collationCheck = 0;
  uint8_t collationMask[32] = {};
  CString collatingText;
};

// Decodes a header from the first bytes of an index file. False when the bytes end inside the fields of
// the header's format (a short header: nothing is to be stored). `fieldsEnd` gets the end of those fields.
bool QVLDecodeIndexHeader(const uint8_t* data, size_t size, QVLIndexHeader& header, uint32_t& fieldsEnd);
// The end of the fixed fields of a header format (22, 26, 27, 29 or 64).
uint32_t QVLHeaderFieldsEnd(uint16_t headerFormat);

struct QVLSource {
  CString folder;    // ends with "\"
  CString fileName;  // without extension; empty = the locator's base name
  int32_t state = QVL_SOURCE_USABLE;
  std::unique_ptr<CFile> index;
  std::unique_ptr<CFile> data;
  std::unique_ptr<CFile> idIndex;
  bool headerRead = false;
  bool shortHeaderSaid = false;  // an index too short for its header was said on the diagnostics stream
  uint32_t indexLength = 0;  // of the index file when its header was read (the files are read-only)
  QVLIndexHeader header;
  CString warning;
};

class CQVLBase {
 public:
  // Throws CQVLException 4401 without a host.
  explicit CQVLBase(QVLLocatorHost* host);
  virtual ~CQVLBase();
  CQVLBase(const CQVLBase&) = delete;
  CQVLBase& operator=(const CQVLBase&) = delete;

  virtual void AddSource(const char* folder, CString& error);
  uint32_t GetRecordCount() const;
  virtual void CloseAll();
  void EnsureSourceOpen(int16_t source, CString& error);
  // After a header was read and accepted; answers the derived locator's count of what it read.
  virtual int32_t OnSourceOpened(int16_t source, CString& error);
  void ReadIndexHeader(int16_t source, CString& error);
  BOOL IsSourceOpen(int16_t source) const;
  BOOL OpenAllSources(CString& error);
  BOOL OpenFiles(int16_t source, CString& error, BOOL indexFile);
  BOOL OpenIDIndex(int16_t source, CString& error);
  // The value of the key in the ID index of the current source, then of the others in order (the finding
  // source stays current; else the current source is restored). One-based values are decremented; a
  // one-based 0 is not found.
  BOOL FindInAnySource(uint32_t key, uint32_t& value, CString& error);
  BOOL FindInSource(uint32_t key, uint32_t& value, CString& error);
  virtual CString GetPhraseFileName() const { return CString(); }
  virtual int32_t GetPhraseTimestamp() const { return 0; }

  BOOL GetSourceRect(QVLRect& rect) const;
  BOOL GetWarning(CString& text) const;
  BOOL GetFixedCountryCode(CString& code) const;
  static BOOL FindResultByID(uint32_t id, const CQVLResultArray& results, int32_t& position);
  void ConvertElevationName(CQVLResult& result) const;

  int16_t GetSourceCount() const { return static_cast<int16_t>(m_sources.size()); }
  int16_t GetCurrentSource() const { return m_nCurrentSource; }
  void SetCurrentSource(int16_t source) { m_nCurrentSource = source; }
  const QVLSource& Source(int16_t i) const { return *m_sources[static_cast<size_t>(i)]; }
  void SetUnitSystem(int32_t units) { m_nUnitSystem = units; }
  // Usable, header read, and i a valid number.
  bool IsSourceUsable(int16_t i) const;

 protected:
  // Throws CQVLException on a format, timestamp or field mismatch; a sort-order mismatch is a warning.
  void ValidateHeader(int16_t source, uint32_t fieldsEnd, uint32_t fileLength);
  // The index path of a source with suffix ("" or "ID") and extension.
  CString SourcePath(int16_t source, const char* suffix, const char* extension) const;
  CString SourceFileName(int16_t source) const;
  // Reads [offset, offset + count) of a file, cut at its end. False on a file error (the source fails).
  bool ReadRange(int16_t source, CFile& file, uint32_t offset, uint32_t count, std::vector<uint8_t>& out,
                 CString& error);
  // The file's length, 0 when it cannot be had.
  static uint32_t FileLength(const CFile& file);
  // The smallest index entry a header may declare (0: the locator has no fixed-size entries).
  virtual uint32_t MinEntrySize() const { return 0; }

  QVLLocatorHost* m_pHost;
  CString m_strBaseName;
  BOOL m_bHasIDIndex = TRUE;
  BOOL m_bIDIndexOneBased = FALSE;
  int16_t m_nCurrentSource = -1;
  int32_t m_nUnitSystem = -1;
  int16_t m_nIndexHeaderFormat = QVL_MAX_HEADER_FORMAT;
  int16_t m_nIndexFileFormat = 0;
  int16_t m_nDataFileFormat = 0;
  std::vector<std::unique_ptr<QVLSource>> m_sources;

 private:
  void SetSortWarning(int16_t source);
  BOOL OpenOne(int16_t source, CString& error, std::unique_ptr<CFile>& file, const CString& path);
};
