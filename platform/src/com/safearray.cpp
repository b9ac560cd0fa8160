// The one-dimensional SAFEARRAY: a header and one zero-initialised block of count × element size bytes.
#include <plat/com/safearray.h>

#include <cstdlib>
#include <new>
#include <cstring>
#include <limits>

struct SAFEARRAY {
  ULONG elementSize = 0;
  ULONG lowerBound = 0;
  ULONG count = 0;
  // Null while count is 0.
  unsigned char* data = nullptr;
  // Releases what an element holds, given its address; null means elements need no cleanup.
  SafeArrayElementClear clear = nullptr;
};

namespace {

bool StorageFits(ULONG elementSize, ULONG count) {
  // Dividing avoids the overflow that multiplying could cause, and the count test avoids dividing
  // by zero.
  return count == 0 || elementSize <= std::numeric_limits<size_t>::max() / count;
}

// Clears the half-open range from..to, which must still be allocated.
void ClearRange(SAFEARRAY* a, ULONG from, ULONG to) {
  if (!a->clear) return;
  for (ULONG i = from; i < to; ++i) a->clear(a->data + static_cast<size_t>(i) * a->elementSize);
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector1(ULONG elementSize, ULONG count, SafeArrayElementClear clear) {
  if (elementSize == 0 || !StorageFits(elementSize, count)) return nullptr;
  auto* a = new (std::nothrow) SAFEARRAY;
  if (!a) return nullptr;
  a->elementSize = elementSize;
  a->clear = clear;
  if (count > 0) {
    // Elements start as zero bytes, so the clear callback must accept a zeroed element.
    a->data = static_cast<unsigned char*>(std::calloc(count, elementSize));
    if (!a->data) {
      delete a;
      return nullptr;
    }
  }
  a->count = count;
  return a;
}

HRESULT SafeArrayRedim1(SAFEARRAY* a, ULONG count) {
  if (!a) return E_INVALIDARG;
  if (count == a->count) return S_OK;
  if (!StorageFits(a->elementSize, count)) return E_OUTOFMEMORY;
  // The tail must be cleared while it still exists: going from 5 elements to 3 clears indexes 3
  // and 4.
  if (count < a->count) ClearRange(a, count, a->count);
  // Handled apart because realloc with size 0 has no portable result.
  if (count == 0) {
    std::free(a->data);
    a->data = nullptr;
    a->count = 0;
    return S_OK;
  }
  const size_t bytes = static_cast<size_t>(count) * a->elementSize;
  auto* grown = static_cast<unsigned char*>(std::realloc(a->data, bytes));
  if (!grown) return E_OUTOFMEMORY;  // the dropped elements are cleared already; the rest stay
  if (count > a->count) {
    const size_t old = static_cast<size_t>(a->count) * a->elementSize;
    // realloc leaves new space uninitialised: growing from 2 to 4 elements of 8 bytes zeroes 16
    // bytes from offset 16.
    std::memset(grown + old, 0, bytes - old);
  }
  a->data = grown;
  a->count = count;
  return S_OK;
}

ULONG SafeArrayCount(const SAFEARRAY* a) { return a ? a->count : 0; }
ULONG SafeArrayElementSize(const SAFEARRAY* a) { return a ? a->elementSize : 0; }

// The pointer goes stale when the array is resized or destroyed.
void* SafeArrayElement(SAFEARRAY* a, ULONG index) {
  if (!a || index >= a->count) return nullptr;
  return a->data + static_cast<size_t>(index) * a->elementSize;
}

HRESULT SafeArrayDestroy(SAFEARRAY* a) {
  if (!a) return S_OK;
  ClearRange(a, 0, a->count);
  std::free(a->data);
  delete a;
  return S_OK;
}
