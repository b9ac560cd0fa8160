// QVLLocatorHost: what the locators ask of their manager (phrase expansion and timestamps, the collating
// sequence and its character steps, region names and parents, interrupt questions, the type system in use).
// The location manager implements it; tests use a fake (ambrel/testing).
#pragma once

#include <ambrel/qvl_result.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

#include <cstdint>

enum QVLPhraseKind : int32_t { QVL_PHRASES_SPATIAL = 0, QVL_PHRASES_PLACES = 1 };

class QVLLocatorHost {
 public:
  virtual ~QVLLocatorHost() = default;

  // Expands phrase-coded bytes into out; FALSE when no phrase was used (out then holds nothing useful).
  virtual BOOL ExpandName(const char* codes, int32_t count, QVLPhraseKind kind, CString& out) const = 0;
  virtual int32_t GetPlacesTimestamp() const = 0;
  virtual int32_t GetSpatialTimestamp() const = 0;
  // Whether the phrase file of that name ("PlWords.tab", "SpWords.tab") was read and held no line: its
  // timestamp is then 0 because the file is empty, not because it belongs to other data.
  virtual BOOL IsPhraseFileEmpty(const CString& fileName) const {
    (void)fileName;
    return FALSE;
  }
  // The 255 bytes 1..255 in collating order.
  virtual CString GetCollSequence() const = 0;
  virtual uint8_t GetCharOrder(char c) const = 0;
  // 0 when no character qualifies.
  virtual char NextASCIICharAfterNoCase(char c) const = 0;
  virtual char NextASCIICharBeforeNoCase(char c) const = 0;
  // The region's name and its parent region's code; both empty unless country and state are set.
  virtual void FormatRegion(CString& name, CString& parent, const CString& country, const CString& state) const = 0;
  virtual BOOL bAdmHasChild(const CString& country, const CString& state) const = 0;
  virtual BOOL AssertValidateResultCodes(const CQVLResult& result) const = 0;
  // fresh non-zero clears the interrupted flag first; an interrupt once answered stays set.
  virtual BOOL bInterruptProgressPlaceOrID(int32_t fresh) = 0;
  virtual BOOL bInterruptProgressSpatial() = 0;
  virtual BOOL bNewFCSystem() const = 0;
};
