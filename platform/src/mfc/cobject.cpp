// CObject, CRuntimeClass and the process-wide table of serializable classes.
#include <plat/base/assert.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/exceptions.h>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Name -> every class registered under it (more than one is a programming error, reported when the
// name is looked up, so that the failure names the archive that needed it).
struct ClassTable {
  std::mutex mutex;
  std::unordered_map<std::string, std::vector<CRuntimeClass*>> by_name;
};

ClassTable& class_table() {
  static ClassTable* table = new ClassTable;  // never destroyed: registrations may outlive statics
  return *table;
}

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFFu, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const {
  if (m_pfnCreateObject == nullptr) return nullptr;
  return plat::translate_bad_alloc([this] { return m_pfnCreateObject(); });
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

CObject::~CObject() = default;

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFFu; }

namespace plat {

ClassRegistration::ClassRegistration(CRuntimeClass* cls) : cls_(cls) {
  ClassTable& t = class_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.by_name[cls->m_lpszClassName].push_back(cls);
}

ClassRegistration::~ClassRegistration() {
  ClassTable& t = class_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.by_name.find(cls_->m_lpszClassName);
  if (it == t.by_name.end()) return;
  auto& v = it->second;
  for (auto p = v.begin(); p != v.end(); ++p) {
    if (*p == cls_) {
      v.erase(p);
      break;
    }
  }
  if (v.empty()) t.by_name.erase(it);
}

CRuntimeClass* find_serializable_class(const char* name, size_t length) {
  ClassTable& t = class_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.by_name.find(std::string(name, length));
  if (it == t.by_name.end() || it->second.empty()) return nullptr;
  CRuntimeClass* first = it->second.front();
  for (CRuntimeClass* c : it->second)
    PLAT_ASSERT_MSG(c == first, "two serializable classes are registered under one class name");
  return first;
}

}  // namespace plat
