/*
 * Builds the sentences for the info box from resource strings with placeholders. The Advanced pane
 * first parses the component's comma-separated code and keyword lists, then hands both to
 * CategoryMatchText, which picks its strings by how many codes and keywords there are. An empty
 * result tells the pane to keep the text that HelpWithPreview produced.
 */
#include "advanced_hints.h"

#include <lumera/resources/find_resources.h>
#include <plat/text/format.h>
#include <wendle/wendle.h>

namespace lumera::advanced {

namespace {

constexpr uint32_t kStrSeveralCategories = 204, kStrKeywordsSeveral = 210, kStrOneCategory = 212,
                   kStrNoCategories = 214, kStrKeywordSeveral = 221, kStrBrowsePreview = 235,
                   kStrKeywordsOne = 312, kStrKeywordOne = 313;

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

}  // namespace

std::vector<int32_t> ParseCodes(const CString& csv) {
  std::vector<int32_t> out;
  CStringArray parts;
  const int32_t n = WDLParseCommaSeparatedStrings(csv, parts);
  for (int32_t i = 0; i < n; ++i) {
    const plat::ScanLong32 scanned = plat::scan_long32(parts[i].str());
    // Skipped parts leave no gap: "12,x,7" gives 12 and 7, so a code cannot be paired with a
    // keyword by position.
    if (scanned.any_digits && !scanned.overflow) out.push_back(scanned.value);
  }
  return out;
}

std::vector<std::string> ParseWords(const CString& csv) {
  std::vector<std::string> out;
  CStringArray parts;
  const int32_t n = WDLParseCommaSeparatedStrings(csv, parts);
  for (int32_t i = 0; i < n; ++i) out.push_back(parts[i].str());
  return out;
}

std::string CategoryMatchText(const std::vector<int32_t>& codes, const std::vector<std::string>& keywords,
                              const std::function<std::string(int32_t)>& name_of) {
  if (codes.empty() && keywords.empty()) return LumeraControlString(kStrNoCategories);
  if (codes.empty()) return std::string();
  const std::string words = Joined(keywords);
  if (codes.size() == 1) {
    const std::string name = name_of(codes.front());
    std::string text;
    if (!keywords.empty())
      text = plat::format(LumeraControlString(keywords.size() == 1 ? kStrKeywordOne : kStrKeywordsOne).c_str(), words,
                          name);
    // The keyword sentence and the category sentence are joined directly, so a space between them
    // has to come from the strings themselves.
    return text + plat::format(LumeraControlString(kStrOneCategory).c_str(), name);
  }
  CString count;
  // The count is capped before it is narrowed to 32 bits. If WendleFormatNumber fails, the plain
  // digits are shown instead.
  const std::string digits = plat::format("%ld", static_cast<int32_t>(std::min<size_t>(codes.size(), INT32_MAX)));
  if (!WendleFormatNumber(digits.c_str(), count)) count = CString(digits.c_str());
  std::string text;
  if (!keywords.empty())
    text = plat::format(LumeraControlString(keywords.size() == 1 ? kStrKeywordSeveral : kStrKeywordsSeveral).c_str(),
                        words);
  return text + plat::format(LumeraControlString(kStrSeveralCategories).c_str(), count.str());
}

std::string HelpWithPreview(const std::string& help, const std::string& preview) {
  if (preview.empty()) return help;
  return help + " " + plat::format(LumeraControlString(kStrBrowsePreview).c_str(), preview);
}

}  // namespace lumera::advanced
