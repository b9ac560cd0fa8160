// Texts of the components' rich-text markup as a plain terminal shows them.
#pragma once

#include <string>

namespace host {

// The text without its markup tags ("<b>", "</i>", ...).
std::string WithoutTags(const std::string& text);

}  // namespace host
