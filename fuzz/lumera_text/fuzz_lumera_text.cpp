// The find component's search-text rewriting from arbitrary text: the matched-text rewriting, the
// intersection and history forms, the region rebuild from a codes text and a region index, and the
// comma split, and the host's QuickSearch classifier. No crash, no hang; a display text is never shorter
// than its history text; the classifier answers one of its hints, "not understood" exactly for a text
// without a letter or digit.
//
// Input: [byte: region index (signed)][byte: part limit][byte: flags] then the text, then after a 0 byte
// the region codes text (at most 4 KB in all).
#include <host/search/search_services.h>
#include <lumera/component/search_text.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  const int32_t regionIndex = static_cast<int8_t>(data[0]);
  const int32_t parts = data[1] % 8;
  const bool flag = (data[2] & 1) != 0;
  std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t zero = rest.find('\0');
  const std::string text = rest.substr(0, zero);
  const std::string codes = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
  const LONG hint = host::search::ClassifyQuickSearch(text);
  if (hint != 0 && hint != 1 && hint != 2 && hint != 3 && hint != 13 && hint != 16) std::abort();
  bool letterOrDigit = false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) letterOrDigit = true;
  }
  if (letterOrDigit && hint == 0) std::abort();
  const CString t(text.c_str());
  (void)lumera::RewriteMatchedText(t, parts);
  (void)lumera::CommaToAmpersand(t);
  (void)lumera::AdvancedHistoryText(t, flag);
  for (const CString& code : lumera::SplitAtCommas(CString(codes.c_str()), true)) {
    CString display, history;
    lumera::RebuildRegionText(t, regionIndex, code, flag, "Country", &display, &history);
    if (display.GetLength() < history.GetLength()) std::abort();
  }
  return 0;
}
