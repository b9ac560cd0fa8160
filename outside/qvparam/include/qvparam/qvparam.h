// Named parameter sets: ordered name/value pairs exchanged between components and the host.
//
// Conventions
// - Names compare without regard to case, by the platform's Windows-1252 case table (CString::
//   CompareNoCase); a name keeps its first spelling and its place in insertion order, and setting an
//   existing name replaces only its value.
// - Values are pointer-wide (intptr_t). An integer value is stored as itself; a pointer travels only
//   through paramFromPtr / paramPtr, so that a search for those two names finds every such place. A
//   value of 0 ("null") is a value like any other: paramGet tells a present null from an absent name.
// - The set owns its names, never what a value points to.
// - The library fixes no parameter names; each component or the host documents the names it uses.
// - Statuses are 0 for success and negative for failure. A set is not synchronised: one thread at a time.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

#include <cstdint>
#include <vector>

#define QVPARAM_API __attribute__((visibility("default")))

inline constexpr int32_t QVPARAM_E_NAME = -1;    // null or empty name
inline constexpr int32_t QVPARAM_E_ABSENT = -2;  // no such name

class QVPARAM_API ParameterSet {
 public:
  // Adds the name with its value, or replaces the value of an existing name (its spelling and place
  // stay). 0, or negative for a null or empty name.
  int32_t Set(const char* name, intptr_t value);
  // 0 when removed, negative when absent (or the name is null).
  int32_t Remove(const char* name);
  int32_t GetCount() const;
  // The entry at `index` in insertion order; FALSE, outputs untouched, for an index out of range.
  BOOL GetAt(int32_t index, CString& name, intptr_t& value) const;
  void RemoveAll();
  // Index of the name in insertion order, or -1.
  int32_t Find(const char* name) const;

 private:
  struct Entry {
    CString name;
    intptr_t value;
  };
  std::vector<Entry> m_entries;
};

// TRUE with *value when the name is present (a null value included); FALSE, *value untouched, when it is
// absent or an argument is null.
QVPARAM_API BOOL paramGet(const ParameterSet* set, const char* name, intptr_t* value);

// The one pair of pointer helpers for values.
inline intptr_t paramFromPtr(const void* p) { return reinterpret_cast<intptr_t>(p); }
template <class T>
T* paramPtr(intptr_t v) {
  return reinterpret_cast<T*>(v);
}
