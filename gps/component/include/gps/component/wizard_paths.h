// The path helpers of the exchange-wizard launch, on fixed 260-byte buffers. "/" and "\" count alike as
// separators; a separator appended is "/" when the path already holds one, else "\".
#pragma once

#include <cstddef>

namespace gps::component {

inline constexpr size_t kWizardPathSize = 260;

// Appends a separator unless the path ends in one; false (path untouched) for a path longer than 258
// bytes or one not terminated within its buffer.
bool AppendBackslash(char (&path)[kWizardPathSize]);
// Removes "." segments and resolves ".." against the segment before it (a ".." at the root or at the
// start of a relative path is dropped), keeping a drive root ("C:\") or a lone root separator; runs of
// separators become one. The result never grows and stays terminated within the buffer; false for a path
// not terminated within it.
bool CanonicalizePath(char (&path)[kWizardPathSize]);

}  // namespace gps::component
