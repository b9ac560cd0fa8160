// The framework's object root and run-time class records.
//
// Every class that uses the DECLARE_/IMPLEMENT_ macros has one CRuntimeClass record: its name, object
// size, schema (0xFFFF = not serializable; the VERSIONABLE_SCHEMA flag lets it load records of other
// schemas), creator (null unless dynamically creatable) and base class. IMPLEMENT_SERIAL also enters
// the class into one process-wide name -> class table, which CArchive uses to create the objects it
// loads; the entry leaves the table when the module that defined the class is unloaded.
//
//   class CPoint3 : public CObject {
//     DECLARE_SERIAL(CPoint3)
//    public:
//     void Serialize(CArchive& ar) override;
//   };
//   IMPLEMENT_SERIAL(CPoint3, CObject, VERSIONABLE_SCHEMA | 2)
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

class CArchive;
class CObject;

inline constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

struct PLAT_API CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;

  // A new object of the class, or null when the class is not dynamically creatable.
  // An allocation failure raises CMemoryException.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  // The schema without the VERSIONABLE_SCHEMA flag, as archives store it.
  UINT GetStoredSchema() const { return m_wSchema & ~VERSIONABLE_SCHEMA; }
};

class PLAT_API CObject {
 public:
  static CRuntimeClass classCObject;

  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();
  virtual void Serialize(CArchive& ar);

  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const;

  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

 protected:
  CObject() = default;
};

namespace plat {

// Enters a serializable class into the process-wide name table for the lifetime of this object (one
// static instance per IMPLEMENT_SERIAL).
class PLAT_API ClassRegistration {
 public:
  explicit ClassRegistration(CRuntimeClass* cls);
  ~ClassRegistration();
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;

 private:
  CRuntimeClass* cls_;
};

// The serializable class registered under `name` (bytes compared exactly), or null. A name registered
// by two different classes is a programming error, reported here (an assertion) when it is looked up.
PLAT_API CRuntimeClass* find_serializable_class(const char* name, size_t length);

}  // namespace plat

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                     \
 public:                                                \
  static CRuntimeClass class##class_name;               \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name)    \
  friend CArchive& operator>>(CArchive& ar, class_name*& object);

#define PLAT_IMPLEMENT_RUNTIMECLASS_(class_name, base_name, schema, creator)                          \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),    \
                                                 (schema), (creator), RUNTIME_CLASS(base_name)};       \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
  PLAT_IMPLEMENT_RUNTIMECLASS_(class_name, base_name, 0xFFFFu, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                              \
  CObject* class_name::CreateObject() { return new class_name; }                \
  PLAT_IMPLEMENT_RUNTIMECLASS_(class_name, base_name, 0xFFFFu, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_name, schema)                                          \
  CObject* class_name::CreateObject() { return new class_name; }                                 \
  PLAT_IMPLEMENT_RUNTIMECLASS_(class_name, base_name, (schema), class_name::CreateObject)        \
  static const ::plat::ClassRegistration plat_class_registration_##class_name(RUNTIME_CLASS(class_name)); \
  [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& object) {                     \
    object = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                  \
    return ar;                                                                                   \
  }
