// Two BSTR helpers of the find component.
#pragma once

#include <plat/com/bstr.h>

#include <cstdint>

namespace lumera {

// A new BSTR of ANSI (1252) text: `length` bytes, or up to the terminator when -1; null when the
// allocation fails (or the text is null).
BSTR MakeBstr(const char* text, int32_t length);
// Appends `count` wide characters to *text (a new BSTR; the old one freed). E_OUTOFMEMORY leaves *text.
HRESULT AppendToBstr(BSTR* text, const char16_t* chars, uint32_t count);

}  // namespace lumera
