// FakeLocatorHost: phrase expansion by the manager's rule, Wendle's collation, a region table.
#include "fake_locator_host.h"

#include <plat/text/ansi.h>
#include <wendle/wendle.h>

namespace ambrel_testing {

FakeLocatorHost::FakeLocatorHost() { WDLFillCollatingSequence(m_orders, m_chars); }

// Bytes index the table as unsigned, so codes 128 to 255 reach their own entries. A code past the
// table's end or on an empty entry stays as its own character: with "Port" at entry 1, the codes 1
// and 'A' give "PortA". The early return leaves out untouched, while a text without a phrase is
// still written and answered FALSE.
BOOL FakeLocatorHost::ExpandName(const char* codes, int32_t count, QVLPhraseKind kind, CString& out) const {
  const std::vector<std::string>& table = kind == QVL_PHRASES_PLACES ? placePhrases : spatialPhrases;
  if (!codes || count <= 0 || table.empty()) return FALSE;
  std::string text;
  bool used = false;
  for (int32_t k = 0; k < count; ++k) {
    const uint8_t c = static_cast<uint8_t>(codes[k]);
    if (c < table.size() && !table[c].empty()) {
      text += table[c];
      used = true;
    } else {
      text += static_cast<char>(c);
    }
  }
  out = CString(text.c_str());
  return used ? TRUE : FALSE;
}

// Starts at entry 1, so the string holds 255 characters and entry 0 is left out.
CString FakeLocatorHost::GetCollSequence() const { return CString(m_chars + 1, 255); }

uint8_t FakeLocatorHost::GetCharOrder(char c) const { return WDLGetCharOrder(m_orders, c); }

char FakeLocatorHost::NextASCIICharAfterNoCase(char c) const {
  return WDLNextASCIICharAfterNoCase(m_orders, m_chars, c);
}

char FakeLocatorHost::NextASCIICharBeforeNoCase(char c) const {
  return WDLNextASCIICharBeforeNoCase(m_orders, m_chars, c);
}

void FakeLocatorHost::FormatRegion(CString& name, CString& parent, const CString& country,
                                   const CString& state) const {
  // Cleared first, so an unknown region leaves both empty.
  name.Empty();
  parent.Empty();
  if (country.IsEmpty() || state.IsEmpty()) return;
  for (const FakeRegion& r : regions) {
    if (_mbsicmp(r.country.c_str(), country) == 0 && _mbsicmp(r.code.c_str(), state) == 0) {
      name = r.name.c_str();
      parent = r.parent.c_str();
      return;
    }
  }
}

// An empty state matches rows whose parent is empty.
BOOL FakeLocatorHost::bAdmHasChild(const CString& country, const CString& state) const {
  for (const FakeRegion& r : regions)
    if (_mbsicmp(r.country.c_str(), country) == 0 && _mbsicmp(r.parent.c_str(), state) == 0) return TRUE;
  return FALSE;
}

BOOL FakeLocatorHost::bInterruptProgressPlaceOrID(int32_t fresh) {
  if (fresh) m_interrupted = false;
  ++placeCalls;
  // The stop is held in m_interrupted until a fresh call, but placeCalls keeps counting, so a
  // fresh call past the limit stops again.
  if (stopPlaceAtCall && placeCalls >= stopPlaceAtCall) m_interrupted = true;
  return m_interrupted ? TRUE : FALSE;
}

BOOL FakeLocatorHost::bInterruptProgressSpatial() {
  ++spatialCalls;
  // Unlike the place question, this one answers stop at a single call.
  return (stopSpatialAtCall && spatialCalls == stopSpatialAtCall) ? TRUE : FALSE;
}

}  // namespace ambrel_testing
