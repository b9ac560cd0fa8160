// CArchive loading from arbitrary bytes: strings, counts, scalars, class records and object records
// of a small family of serializable classes, one of which owns a collection of objects.
//
// Input: the first byte chooses the archive's buffer size (16 .. 4096 bytes, so that reads cross
// buffer boundaries); the rest is the archive. The archive is read as a sequence of operations, each
// chosen by one byte from the archive itself. Whatever loads must store, load and store again to the
// same bytes. Refusals are CArchiveException; anything else (a crash, a leak, a double free, another
// exception) is a finding.
#include <plat/mfc/archive.h>
#include <plat/sys/memfile.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

static uint64_t g_next_serial = 0;

// The classes have external linkage: their serialization operators are found by argument lookup.

// Every test object has a serial number, so that the driver can tell a new object from a
// back-reference to one that is already held.
class CFzBase : public CObject {
 public:
  uint64_t serial = g_next_serial++;
};

// Versionable: schema 2 (x, y as LONG, a double); schema 1 stored two WORDs.
class CFzPoint : public CFzBase {
  DECLARE_SERIAL(CFzPoint)
 public:
  LONG x = 0;
  LONG y = 0;
  double z = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << x << y << z;
      return;
    }
    if (ar.GetObjectSchema() == 1) {
      WORD a, b;
      ar >> a >> b;
      x = a;
      y = b;
    } else {
      ar >> x >> y >> z;
    }
  }
};

// Fixed schema: a string and flags.
class CFzLabel : public CFzBase {
  DECLARE_SERIAL(CFzLabel)
 public:
  CString text;
  BYTE flags = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << text << flags;
    else
      ar >> text >> flags;
  }
};

// Owns a collection of objects: the count is checked against the bytes left, and a second reference
// to an object already owned is refused (ReadOwnedObject).
class CFzBag : public CFzBase {
  DECLARE_SERIAL(CFzBag)
 public:
  CString title;
  std::vector<CObject*> items;
  ~CFzBag() override {
    for (CObject* o : items) delete o;
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << title;
      ar.WriteCount(static_cast<DWORD>(items.size()));
      for (CObject* o : items) ar.WriteObject(o);
      return;
    }
    ar >> title;
    DWORD n = ar.ReadCount(2);  // every record is at least a 2-byte tag
    items.reserve(n);
    for (DWORD i = 0; i < n; ++i) items.push_back(ar.ReadOwnedObject(nullptr));
  }
};

// Holds one point (the requested-class check), schema 3 and not versionable.
class CFzFrame : public CFzBase {
  DECLARE_SERIAL(CFzFrame)
 public:
  CFzPoint* corner = nullptr;
  ~CFzFrame() override { delete corner; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteObject(corner);
      return;
    }
    corner = static_cast<CFzPoint*>(ar.ReadOwnedObject(RUNTIME_CLASS(CFzPoint)));
  }
};


IMPLEMENT_SERIAL(CFzPoint, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CFzLabel, CObject, 1)
IMPLEMENT_SERIAL(CFzBag, CObject, 1)
IMPLEMENT_SERIAL(CFzFrame, CObject, 3)

namespace {

std::string store_all(const std::vector<CObject*>& objects) {
  CMemFile file;
  CArchive ar(&file, CArchive::store, 64);
  ar.WriteCount(static_cast<DWORD>(objects.size()));
  for (CObject* o : objects) ar << o;
  ar.Close();
  return std::string(file.view());
}

// Stores what was loaded, loads it back and stores again: the two stores must agree.
void check_round_trip(const std::vector<CObject*>& objects) {
  std::string first = store_all(objects);
  std::vector<CObject*> again;
  {
    CMemFile file(first);
    CArchive ar(&file, CArchive::load, 32);
    DWORD n = ar.ReadCount(2);
    for (DWORD i = 0; i < n; ++i) again.push_back(ar.ReadOwnedObject(nullptr));
    if (ar.GetBytesLeft() != 0) std::abort();
  }
  std::string second = store_all(again);
  for (CObject* o : again) delete o;
  if (first != second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int bufSize = 16 * (1 + data[0]);
  CMemFile file(data + 1, static_cast<UINT>(size - 1));
  std::vector<CObject*> owned;
  bool complete = false;
  try {
    CArchive ar(&file, CArchive::load, bufSize);
    for (int step = 0; step < 256 && ar.GetBytesLeft() > 0; ++step) {
      BYTE op;
      ar >> op;
      switch (op % 7) {
        case 0: {
          CString s;
          ar >> s;
          break;
        }
        case 1: {
          DWORD n = ar.ReadCount(1);
          std::vector<BYTE> bytes(n);
          if (ar.Read(bytes.data(), n) != n) std::abort();  // the count was checked against the bytes left
          break;
        }
        case 2:
          owned.push_back(ar.ReadOwnedObject(nullptr));
          break;
        case 3: {
          // A plain read may answer a back-reference to an object held elsewhere: keep only new ones.
          uint64_t before = g_next_serial;
          CObject* o = ar.ReadObject(nullptr);
          if (o != nullptr && static_cast<CFzBase*>(o)->serial >= before) owned.push_back(o);
          break;
        }
        case 4: {
          LONG l;
          SHORT s;
          double d;
          float f;
          ar >> l >> s >> d >> f;
          break;
        }
        case 5: {
          UINT schema = 0;
          ar.ReadClass(nullptr, &schema);
          break;
        }
        case 6:
          owned.push_back(ar.ReadOwnedObject(RUNTIME_CLASS(CFzBag)));
          break;
      }
    }
    complete = true;
    ar.Close();
  } catch (CArchiveException* e) {
    plat::ExceptionOwner owner(e);
    char text[64];
    e->GetErrorMessage(text, sizeof text);
  }
  if (complete) check_round_trip(owned);
  for (CObject* o : owned) delete o;
  return 0;
}
