// The widths of the result list's columns, per result field: a cache filled from the user's resizing,
// the saved widths (SavedSettings\ResultFields, Field%02ld_Width) and the host's result-field service.
//
// A field without a width holds -1 ("none"), also when a later field got one: the panes then take their
// own default for it. Without a registry root nothing is read or written.
#include <lumera/component/lumera_component.h>
#include <lumera/component/settings_values.h>
#include <lumera/component/value_checks.h>

#include <plat/text/format.h>

namespace lumera {

namespace {

std::string WidthName(int32_t field) { return plat::format("Field%02d_Width", field); }

}  // namespace

std::string CLumeraComponent::FieldWidthsPath() const {
  const std::string root = RegistryRoot();
  return root.empty() ? root : root + "SavedSettings\\ResultFields";
}

int32_t CLumeraComponent::GetResultFieldWidth(int32_t field) {
  if (!IsValidResultField(field)) return -1;
  int32_t& width = m_fieldWidths[static_cast<size_t>(field)];
  if (width >= 0 || m_fieldWidthAsked[static_cast<size_t>(field)]) return width;
  // Ask the host once for every field not asked yet; a field it has no width for stays -1 and is not
  // asked again.
  if (auto* fields = svc<IQuorvelFramework_HostService13>(kSvcHostService13)) {
    for (int32_t f = 0; f <= kMaxResultField; ++f) {
      const size_t i = static_cast<size_t>(f);
      if (m_fieldWidths[i] >= 0 || m_fieldWidthAsked[i]) continue;
      LONG answer = -1;
      m_fieldWidths[i] = SUCCEEDED(fields->GetFieldWidth(f, &answer)) && answer >= 0 ? static_cast<int32_t>(answer) : -1;
      m_fieldWidthAsked[i] = true;
    }
  }
  return width;
}

void CLumeraComponent::SetResultFieldWidth(int32_t column, int32_t width) {
  if (column < 0 || static_cast<size_t>(column) >= m_fieldTypes.size()) return;
  const int32_t field = m_fieldTypes[static_cast<size_t>(column)];
  // -1 is a column without a field; a number outside the result fields has no width to keep.
  if (!IsValidResultField(field)) return;
  m_fieldWidths[static_cast<size_t>(field)] = width;
  m_fieldWidthAsked[static_cast<size_t>(field)] = true;
  SaveResultFieldWidths(column);
}

void CLumeraComponent::SaveResultFieldWidths(int32_t column) {
  const std::string path = FieldWidthsPath();
  if (path.empty()) return;
  int32_t first = 0, last = kMaxResultField;
  if (column >= 0) {
    if (static_cast<size_t>(column) >= m_fieldTypes.size()) return;
    first = last = m_fieldTypes[static_cast<size_t>(column)];
    if (!IsValidResultField(first)) return;
  }
  toolkit::CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, path.c_str())) return;
  for (int32_t f = first; f <= last; ++f) {
    const int32_t width = m_fieldWidths[static_cast<size_t>(f)];
    // A field without a width (all of them but the resized one, mostly) writes nothing.
    if (column < 0 && width < 0) continue;
    key.SetDWORD(WidthName(f).c_str(), static_cast<DWORD>(width));
  }
}

void CLumeraComponent::LoadResultFieldWidths() {
  const std::string path = FieldWidthsPath();
  if (path.empty()) return;
  toolkit::CRegistryKey key;
  if (!key.Exists(HKEY_LOCAL_MACHINE, path.c_str()) || !key.Open(HKEY_LOCAL_MACHINE, path.c_str())) return;
  for (int32_t f = 0; f <= kMaxResultField; ++f) {
    int32_t width = 0;
    if (ReadDwordValue(key, WidthName(f).c_str(), &width)) {
      m_fieldWidths[static_cast<size_t>(f)] = width;
      m_fieldWidthAsked[static_cast<size_t>(f)] = true;
    }
  }
}

}  // namespace lumera
