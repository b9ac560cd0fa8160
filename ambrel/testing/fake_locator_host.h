// FakeLocatorHost: the locators' host for tests and fuzz targets. Phrase tables and timestamps are set by
// the test; the collating sequence and its character steps are Wendle's; regions come from a small table;
// the interrupt questions can answer "stop" at a given call and count the calls.
#pragma once

#include "locator_host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_testing {

struct FakeRegion {
  std::string country;
  std::string code;
  std::string name;
  std::string parent;  // empty when none
};

class FakeLocatorHost : public QVLLocatorHost {
 public:
  FakeLocatorHost();

  BOOL ExpandName(const char* codes, int32_t count, QVLPhraseKind kind, CString& out) const override;
  int32_t GetPlacesTimestamp() const override { return placesTimestamp; }
  int32_t GetSpatialTimestamp() const override { return spatialTimestamp; }
  BOOL IsPhraseFileEmpty(const CString& fileName) const override {
    return !emptyPhraseFile.empty() && fileName == emptyPhraseFile.c_str();
  }
  CString GetCollSequence() const override;
  uint8_t GetCharOrder(char c) const override;
  char NextASCIICharAfterNoCase(char c) const override;
  char NextASCIICharBeforeNoCase(char c) const override;
  void FormatRegion(CString& name, CString& parent, const CString& country, const CString& state) const override;
  BOOL bAdmHasChild(const CString& country, const CString& state) const override;
  BOOL AssertValidateResultCodes(const CQVLResult&) const override { return TRUE; }
  BOOL bInterruptProgressPlaceOrID(int32_t fresh) override;
  BOOL bInterruptProgressSpatial() override;
  BOOL bNewFCSystem() const override { return newFCSystem; }

  // Phrase number -> text (an empty text is a gap), per kind.
  std::vector<std::string> placePhrases;
  std::vector<std::string> spatialPhrases;
  int32_t placesTimestamp = 0;
  int32_t spatialTimestamp = 0;
  std::string emptyPhraseFile;  // the phrase file that answers "empty"
  std::vector<FakeRegion> regions;
  BOOL newFCSystem = FALSE;
  // Call number (1-based) at which the question answers stop; 0 = never.
  int64_t stopPlaceAtCall = 0;
  int64_t stopSpatialAtCall = 0;
  int64_t placeCalls = 0;
  int64_t spatialCalls = 0;

 private:
  uint8_t m_orders[256];
  char m_chars[256];
  bool m_interrupted = false;
};

}  // namespace ambrel_testing
