// A one-dimensional SAFEARRAY: element size, lower bound 0, element count and the elements' storage.
// Only the calls a caller of a record array needs: create, redimension, access, destroy. A per-array
// element clear runs on each element that is dropped (by a smaller redimension or by destroy), so that
// records holding BSTRs free them.
#pragma once

#include <plat/base/export.h>
#include <plat/base/hresult.h>
#include <plat/base/wintypes.h>

#include <cstddef>

struct SAFEARRAY;
// Clears one element (its storage stays); called for every element a redimension drops or destroy ends.
using SafeArrayElementClear = void (*)(void* element);

// Null for a zero element size or a count whose storage would not fit in memory.
PLAT_API SAFEARRAY* SafeArrayCreateVector1(ULONG elementSize, ULONG count, SafeArrayElementClear clear);
// New elements are zeroed; dropped ones are cleared first. E_INVALIDARG for null, E_OUTOFMEMORY.
PLAT_API HRESULT SafeArrayRedim1(SAFEARRAY* array, ULONG count);
PLAT_API ULONG SafeArrayCount(const SAFEARRAY* array);
PLAT_API ULONG SafeArrayElementSize(const SAFEARRAY* array);
// The element's storage; null for null or an index outside 0..count-1.
PLAT_API void* SafeArrayElement(SAFEARRAY* array, ULONG index);
// Clears every element and frees the array; null does nothing.
PLAT_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
