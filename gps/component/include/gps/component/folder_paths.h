// Path text helpers of the component. Paths are built with "\" as the host's tokens give them and are
// handed to the platform's file layer, which takes either separator; "/" and "\" count alike here.
#pragma once

#include <string>

namespace gps::component {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// The separator to append to `path`: "/" when the path already holds a "/", else "\".
char SeparatorFor(const std::string& path);
// `path` ending in a separator (one appended unless it ends in one already; "" stays "").
std::string WithTrailingSeparator(const std::string& path);
// The part after the last separator (all of it when there is none).
std::string AfterLastSeparator(const std::string& path);

}  // namespace gps::component
