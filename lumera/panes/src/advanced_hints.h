// The texts of the Advanced pane's rich-text box (414), without window code: the keyword-match text
// built from the categories the component found for the keyword field, and the preview sentence.
#pragma once

#include <plat/mfc/cstring.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumera::advanced {

// The category codes of a comma-separated list; a part without digits or that overflows 32 bits is
// skipped.
std::vector<int32_t> ParseCodes(const CString& csv);
// The parts of a comma-separated list (an empty text gives none).
std::vector<std::string> ParseWords(const CString& csv);
// The keyword-match text for the codes and keywords found; `name_of` answers a category's name (asked
// only for a single code). Empty when only keywords came back: the help text stays.
std::string CategoryMatchText(const std::vector<int32_t>& codes, const std::vector<std::string>& keywords,
                              const std::function<std::string(int32_t)>& name_of);
// The help text with the preview sentence appended (after a space) when there is a preview.
std::string HelpWithPreview(const std::string& help, const std::string& preview);

}  // namespace lumera::advanced
