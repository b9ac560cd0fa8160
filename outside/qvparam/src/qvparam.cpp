// Named parameter sets.
#include <qvparam/qvparam.h>

// Keeps name/value pairs in a vector whose order is the insertion order. Set, Remove and paramGet
// all resolve names through this linear search, so they share one matching rule. Set appends only
// when the search fails, which keeps names unique apart from case and makes the first match the
// only one.
int32_t ParameterSet::Find(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].name.CompareNoCase(name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ParameterSet::Set(const char* name, intptr_t value) {
  if (!name || !*name) return QVPARAM_E_NAME;
  const int32_t at = Find(name);
  if (at >= 0) {
    m_entries[static_cast<size_t>(at)].value = value;
  } else {
    m_entries.push_back({CString(name), value});
  }
  return 0;
}

int32_t ParameterSet::Remove(const char* name) {
  const int32_t at = Find(name);
  if (at < 0) return QVPARAM_E_ABSENT;
  // Later entries move down by one, so an index found earlier may now name another entry.
  m_entries.erase(m_entries.begin() + at);
  return 0;
}

int32_t ParameterSet::GetCount() const { return static_cast<int32_t>(m_entries.size()); }

BOOL ParameterSet::GetAt(int32_t index, CString& name, intptr_t& value) const {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return FALSE;
  name = m_entries[static_cast<size_t>(index)].name;
  value = m_entries[static_cast<size_t>(index)].value;
  return TRUE;
}

void ParameterSet::RemoveAll() { m_entries.clear(); }

BOOL paramGet(const ParameterSet* set, const char* name, intptr_t* value) {
  if (!set || !name || !value) return FALSE;
  const int32_t at = set->Find(name);
  if (at < 0) return FALSE;
  // GetAt also hands back the stored spelling, which is not needed here.
  CString spelling;
  return set->GetAt(at, spelling, *value);
}
