// CArchive against hand-made byte fixtures: the string, count and scalar layouts, the object-record
// protocol (new class, class tag, back-reference, the 0x7FFF + u32 forms, null), schemas, and every
// refusal of bad input (bad schema, unknown class, bad index, truncation, the wide-string marker,
// lengths and counts the file cannot hold).
#include <plat/mfc/archive.h>
#include <plat/sys/memfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

// The largest single allocation made while `g_watch` is set, to show that loading refuses a length
// the file does not hold before allocating it.
namespace {
// Stores and loads archives over memory files and compares them with records spelled out byte by
// byte, so the layout itself is tested and not just that storing and loading agree. Bytes builds
// the fixtures, store returns what a storing archive wrote, and load_cause and archive_cause turn
// an exception into its cause. The index values in the fixtures rely on classes and objects
// sharing one table, numbered from 1 in the order they appear. A replaced global operator new
// records the largest request while a switch is on.
std::atomic<bool> g_watch{false};
// Set to 0 by the test before it turns the switch on. Both variables are atomic because operator
// new may run on any thread, and they are constant-initialized, so allocations made during static
// start-up can already read them.
std::atomic<size_t> g_largest{0};
}  // namespace

// Replaces the global operator for the whole test program, and the default array form ends up here
// too. It must not allocate through new itself, or it would call itself.
void* operator new(std::size_t n) {
  if (g_watch.load(std::memory_order_relaxed)) {
    size_t cur = g_largest.load();
    // Raises the maximum without a lock. A failed exchange reloads cur, so the loop ends when n
    // has been stored or when another thread has stored something at least as large.
    while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {
    }
  }
  // malloc(0) may answer null, which new must not do on success, so at least one byte is
  // requested.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined, so that the compiler does not pair the free() below with a new-expression.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The test classes have external linkage: their serialization operators are found by argument lookup.
// A versionable point: schema 3 stores two LONGs; schema 1 stored two WORDs.
class CTestPoint : public CObject {
  DECLARE_SERIAL(CTestPoint)
 public:
  LONG x = 0;
  LONG y = 0;
  UINT loadedSchema = 0;
  // A second GetObjectSchema call for the same object, made only so that a test can check that the
  // schema is handed out once. That is why Serialize keeps the first answer in a field instead of
  // asking again.
  UINT secondSchemaCall = 0;
  // Storing writes the current layout, two LONGs or 8 bytes. Loading picks the layout by the
  // schema in the record, and has to fetch it before reading the fields.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << x << y;
      return;
    }
    loadedSchema = ar.GetObjectSchema();
    secondSchemaCall = ar.GetObjectSchema();
    if (loadedSchema == 1) {
      WORD a, b;
      ar >> a >> b;
      // The WORDs are unsigned, so widening them to LONG gives 0 to 65535 and no negative values.
      x = a;
      y = b;
    } else {
      ar >> x >> y;
    }
  }
};

// A fixed-schema class holding a string.
class CTestName : public CObject {
  DECLARE_SERIAL(CTestName)
 public:
  CString name;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << name;
    else
      ar >> name;
  }
};

// Owns a list of objects; loading refuses a second reference to an object (ReadOwnedObject).
class CTestOwner : public CObject {
  DECLARE_SERIAL(CTestOwner)
 public:
  std::vector<CObject*> items;
  // Deleting a null item does nothing. An owner whose loading broke off halfway frees here the
  // items it had already taken.
  ~CTestOwner() override {
    for (CObject* o : items) delete o;
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<DWORD>(items.size()));
      for (CObject* o : items) ar.WriteObject(o);
      return;
    }
    // The argument is the fewest bytes an item can take: a null or a short back-reference is one
    // WORD. A count that the rest of the file cannot hold is thus refused before the loop starts.
    DWORD n = ar.ReadCount(2);
    // Each object goes into the list before the next is read, so when a later read throws, the
    // destructor finds the earlier ones. The null argument accepts an object of any class.
    for (DWORD i = 0; i < n; ++i) items.push_back(ar.ReadOwnedObject(nullptr));
  }
};

// Run-time class only: not serializable.
class CTestPlain : public CObject {
  DECLARE_DYNAMIC(CTestPlain)
};


// The versionable flag lets records with another schema through to Serialize. Without it a stored
// schema that differs is refused with badSchema, as happens to CTestName.
IMPLEMENT_SERIAL(CTestPoint, CObject, VERSIONABLE_SCHEMA | 3)
IMPLEMENT_SERIAL(CTestName, CObject, 1)
IMPLEMENT_SERIAL(CTestOwner, CObject, 1)
IMPLEMENT_DYNAMIC(CTestPlain, CObject)

namespace {

// A registered serializable class without a creator ("cannot be created").
CRuntimeClass g_uncreatable = {"CTestUncreatable", 8, 1, nullptr, RUNTIME_CLASS(CObject)};
// Registered so that a record naming the class finds it; the refusal then comes from the null
// creator and not from an unknown name.
const plat::ClassRegistration g_uncreatable_registration(&g_uncreatable);

// Builds fixtures lowest byte first. The methods return the object itself so that calls can be
// chained, and the finished bytes are taken from s.
struct Bytes {
  std::string s;
  Bytes& u8(uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  // u8 keeps only the low 8 bits, so the values need no masking here: u16(0x1234) appends 34 12.
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& text(std::string_view t) {
    s.append(t);
    return *this;
  }
  // The marker 0xFFFF, the schema, the length of the name and the name without a NUL. new_class(3,
  // "CTestPoint") appends FF FF 03 00 0A 00 and then ten letters.
  Bytes& new_class(uint32_t schema, std::string_view name) {
    return u16(0xFFFF).u16(schema).u16(static_cast<uint32_t>(name.size())).text(name);
  }
};

std::string store(const std::function<void(CArchive&)>& f) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    f(ar);
    // Closing hands the buffered bytes to the file, so that the view copied below holds them all.
    ar.Close();
  }
  return std::string(file.view());
}

// The cause of the CArchiveException that f raises; -1 when it raises nothing.
int archive_cause(const std::function<void()>& f, std::string* detail = nullptr) {
  // Only CArchiveException is turned into a cause; anything else passes through and fails the
  // test.
  try {
    f();
  } catch (CArchiveException* e) {
    // Holds the exception until the block ends, so the detail and the cause have to be copied out
    // before that.
    plat::ExceptionOwner owner(e);
    if (detail) *detail = static_cast<const char*>(e->m_strDetail);
    return e->m_cause;
  }
  return -1;
}

int load_cause(const std::string& bytes, const std::function<void(CArchive&)>& f, std::string* detail = nullptr) {
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  // The exception is caught inside archive_cause, so the archive is destroyed in the ordinary way
  // and not during unwinding.
  return archive_cause([&] { f(ar); }, detail);
}

TEST(ArchiveStrings, LengthPrefixesAndRoundTrip) {
  struct Case {
    uint32_t length;
    std::string prefix;
  };
  // Lengths on both sides of each change of form: one byte up to 254, then 0xFF and a WORD up to
  // 0xFFFD, then 0xFF, 0xFFFF and a DWORD. 0xFFFE already needs the long form because that WORD is
  // the wide-string marker.
  const Case cases[] = {
      {0, Bytes().u8(0).s},
      {254, Bytes().u8(254).s},
      {255, Bytes().u8(0xFF).u16(255).s},
      {0xFFFD, Bytes().u8(0xFF).u16(0xFFFD).s},
      {0xFFFE, Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFE).s},
      {0x10005, Bytes().u8(0xFF).u16(0xFFFF).u32(0x10005).s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string payload(c.length, '\0');
    // Bytes from 0x80 to 0xE3, repeating every 100. They have the top bit set, so a conversion of
    // signed or non-ASCII characters would show.
    for (uint32_t i = 0; i < c.length; ++i) payload[i] = static_cast<char>(0x80 + i % 100);
    CString s(payload.data(), static_cast<int>(payload.size()));
    std::string bytes = store([&](CArchive& ar) { ar << s; });
    EXPECT_EQ(bytes, c.prefix + payload);

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CString back;
    ar >> back;
    EXPECT_EQ(back.GetLength(), static_cast<int>(c.length));
    EXPECT_EQ(std::memcmp(static_cast<const char*>(back), payload.data(), payload.size()), 0);
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
  }
}

TEST(ArchiveStrings, WideStringMarkerIsRefused) {
  std::string bytes = Bytes().u8(0xFF).u16(0xFFFE).u8(2).u8(0).u8('a').u8(0).s;
  EXPECT_EQ(load_cause(bytes, [](CArchive& ar) {
              CString s;
              ar >> s;
            }),
            CArchiveException::badIndex);
}

TEST(ArchiveStrings, LengthBeyondTheFileIsRefusedBeforeAllocating) {
  // Claimed lengths of nearly 2 GB, of 0xFFFFFFFF and of 4096 with four bytes present, and one of
  // 5 that is short by a single byte.
  const std::string cases[] = {
      Bytes().u8(0xFF).u16(0xFFFF).u32(0x7FFFFFF0).text("tiny").s,
      Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFF).text("tiny").s,
      Bytes().u8(0xFF).u16(0x1000).text("tiny").s,
      Bytes().u8(5).text("abcd").s,
  };
  for (const std::string& bytes : cases) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    g_largest = 0;
    // Switched on just before the read, so that the set-up above is not counted, and off again
    // before the checks, which may allocate for their messages.
    g_watch = true;
    std::string detail;
    int cause = archive_cause(
        [&] {
          CString s;
          ar >> s;
        },
        &detail);
    g_watch = false;
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    // The limit leaves room for the exception and its text. The 0x1000 case sits right on it:
    // allocating those 4096 bytes would already fail.
    EXPECT_LT(g_largest.load(), 4096u) << "an allocation followed the claimed length";
    EXPECT_NE(detail.find("runs past the end"), std::string::npos) << detail;
  }
}

TEST(ArchiveCounts, LayoutAndRoundTrip) {
  struct Case {
    DWORD count;
    std::string bytes;
  };
  // 0xFFFF is the mark of the long form, so a count of exactly 0xFFFF cannot use the short one: it
  // becomes FF FF FF FF 00 00, the mark followed by the DWORD.
  const Case cases[] = {
      {0, Bytes().u16(0).s},
      {0xFFFE, Bytes().u16(0xFFFE).s},
      {0xFFFF, Bytes().u16(0xFFFF).u32(0xFFFF).s},
      {0x12345, Bytes().u16(0xFFFF).u32(0x12345).s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
    CMemFile file(c.bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), c.count);
  }
}

TEST(ArchiveCounts, CountLargerThanTheBytesLeftIsRefused) {
  // After the count 8 bytes are left, enough for two items of 4 and far too few for 0xFFFFFFFF of
  // them.
  std::string bytes = Bytes().u16(0xFFFF).u32(0xFFFFFFFF).u32(1).u32(2).s;
  EXPECT_EQ(load_cause(bytes, [](CArchive& ar) { ar.ReadCount(4); }), CArchiveException::endOfFile);
  // Two items of four bytes are there.
  bytes = Bytes().u16(2).u32(1).u32(2).s;
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  EXPECT_EQ(ar.ReadCount(4), 2u);
  // An exact fit is accepted. Only the count has been consumed; the check does not read the items.
  EXPECT_EQ(ar.GetBytesLeft(), 8u);
}

TEST(ArchiveScalars, LittleEndianLayout) {
  std::string bytes = store([](CArchive& ar) {
    ar << static_cast<BYTE>(0xAB) << 'z' << static_cast<WORD>(0x1234) << static_cast<SHORT>(-2)
       << static_cast<LONG>(-1) << static_cast<DWORD>(0xDEADBEEF) << 1.5f << 2.0;
  });
  // The WORD 0xFFFE is the SHORT -2, and 0x3FC00000 is the bit pattern of 1.5f. The double 2.0 is
  // 0x4000000000000000 with its low half first, hence the zero DWORD before 0x40000000.
  std::string expected = Bytes()
                             .u8(0xAB)
                             .u8('z')
                             .u16(0x1234)
                             .u16(0xFFFE)
                             .u32(0xFFFFFFFF)
                             .u32(0xDEADBEEF)
                             .u32(0x3FC00000)
                             .u32(0)
                             .u32(0x40000000)
                             .s;
  EXPECT_EQ(bytes, expected);

  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  BYTE b;
  char c;
  WORD w;
  SHORT sh;
  LONG l;
  DWORD d;
  float f;
  double g;
  ar >> b >> c >> w >> sh >> l >> d >> f >> g;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(sh, -2);
  EXPECT_EQ(l, -1);
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(g, 2.0);
  EXPECT_EQ(archive_cause([&] { ar >> b; }), CArchiveException::endOfFile);
}

// Class 1 = CTestPoint, object 2 = (5, 6), object 3 = (7, 8) by class tag, a back-reference to 2,
// a null object.
std::string point_records() {
  // A class tag is the class index with the top bit of the WORD set: 0x8000 | 1 is 0x8001. The tag
  // adds no entry of its own, so the second point gets index 3, and the null, written as 0, takes
  // no index.
  return Bytes()
      .new_class(3, "CTestPoint")
      .u32(5)
      .u32(6)
      .u16(0x8001)
      .u32(7)
      .u32(8)
      .u16(2)
      .u16(0)
      .s;
}

TEST(ArchiveObjects, StoreWritesTheRecordForms) {
  CTestPoint a, b;
  a.x = 5;
  a.y = 6;
  b.x = 7;
  b.y = 8;
  // The second &a is written as the bare index 2, because the archive remembers the object it has
  // already stored. The cast gives the null pointer a type, so that the object form of the
  // operator is chosen.
  std::string bytes = store([&](CArchive& ar) { ar << &a << &b << &a << static_cast<CObject*>(nullptr); });
  EXPECT_EQ(bytes, point_records());
}

TEST(ArchiveObjects, LoadNewClassClassTagBackReferenceAndNull) {
  CMemFile file(point_records());
  CArchive ar(&file, CArchive::load);
  CObject* first = ar.ReadObject(RUNTIME_CLASS(CTestPoint));
  // Asking for a base class, or for none as in the next call, accepts a CTestPoint too.
  CObject* second = ar.ReadObject(RUNTIME_CLASS(CObject));
  CObject* again = ar.ReadObject(nullptr);
  CObject* none = ar.ReadObject(RUNTIME_CLASS(CTestPoint));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto* p1 = static_cast<CTestPoint*>(first);
  auto* p2 = static_cast<CTestPoint*>(second);
  EXPECT_EQ(p1->x, 5);
  EXPECT_EQ(p1->y, 6);
  EXPECT_EQ(p1->loadedSchema, 3u);
  EXPECT_EQ(p1->secondSchemaCall, 0xFFFFFFFFu) << "GetObjectSchema answers once per object";
  EXPECT_EQ(p2->x, 7);
  EXPECT_EQ(p2->y, 8);
  EXPECT_EQ(again, first);
  EXPECT_EQ(none, nullptr);
  // again is the same object as first, so deleting it as well would free it twice.
  delete first;
  delete second;
}

// In the long form the class bit moves to the top of the DWORD, so 0x80000001 is class 1 and a
// plain 2 is object 2. Loading accepts this form even for indexes that would fit the short one.
TEST(ArchiveObjects, BigForms) {
  // Class 1, object 2, then a class tag and an object index in the 0x7FFF + u32 form.
  std::string bytes = Bytes()
                          .new_class(3, "CTestPoint")
                          .u32(1)
                          .u32(2)
                          .u16(0x7FFF)
                          .u32(0x80000001u)
                          .u32(3)
                          .u32(4)
                          .u16(0x7FFF)
                          .u32(2)
                          .s;
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  CObject* a = ar.ReadObject(nullptr);
  CObject* b = ar.ReadObject(nullptr);
  CObject* c = ar.ReadObject(nullptr);
  EXPECT_EQ(static_cast<CTestPoint*>(b)->x, 3);
  EXPECT_EQ(c, a);
  delete a;
  delete b;
}

TEST(ArchiveObjects, StoreSwitchesToBigFormsAtIndex0x7FFF) {
  // Class 1 and objects 2 .. 0x7FFF take the short forms; a reference to object 0x7FFF and the
  // class record after it (index 0x8000) need the long ones.
  std::vector<CTestName> names(0x7FFE);
  CTestPoint point;
  CTestPoint point2;
  std::string bytes = store([&](CArchive& ar) {
    for (auto& n : names) ar << &n;
    // names.back() is object 0x7FFF, whose short form would be read as the escape, while
    // names.front() is object 2 and stays short. point then takes class 0x8000 and object 0x8001,
    // so the tag before point2 is 0x80000000 | 0x8000, or 0x80008000.
    ar << &names.back() << &names.front() << &point << &point2;
  });
  std::string tail = Bytes()
                         .u16(0x7FFF)
                         .u32(0x7FFF)
                         .u16(2)
                         .new_class(3, "CTestPoint")
                         .u32(0)
                         .u32(0)
                         .u16(0x7FFF)
                         .u32(0x80008000u)
                         .u32(0)
                         .u32(0)
                         .s;
  ASSERT_GT(bytes.size(), tail.size());
  // Just the end is compared by bytes; the names before it are checked by loading them back.
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  std::vector<CObject*> loaded;
  for (size_t i = 0; i < names.size(); ++i) loaded.push_back(ar.ReadObject(RUNTIME_CLASS(CTestName)));
  EXPECT_EQ(ar.ReadObject(nullptr), loaded.back());
  EXPECT_EQ(ar.ReadObject(nullptr), loaded.front());
  CObject* p = ar.ReadObject(nullptr);
  CObject* q = ar.ReadObject(nullptr);
  EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CTestPoint)));
  EXPECT_TRUE(q->IsKindOf(RUNTIME_CLASS(CTestPoint)));
  EXPECT_EQ(ar.GetBytesLeft(), 0u);
  for (CObject* o : loaded) delete o;
  delete p;
  delete q;
}

TEST(ArchiveObjects, VersionableClassLoadsAnOlderSchema) {
  // With schema 1 a body is two WORDs, 4 bytes instead of 8. Had the class tag not kept the
  // schema, the second point would ask for 8 bytes where 4 are left.
  std::string bytes = Bytes().new_class(1, "CTestPoint").u16(5).u16(6).u16(0x8001).u16(7).u16(8).s;
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  auto* a = static_cast<CTestPoint*>(ar.ReadObject(RUNTIME_CLASS(CTestPoint)));
  auto* b = static_cast<CTestPoint*>(ar.ReadObject(RUNTIME_CLASS(CTestPoint)));
  EXPECT_EQ(a->loadedSchema, 1u);
  EXPECT_EQ(a->x, 5);
  EXPECT_EQ(a->y, 6);
  EXPECT_EQ(b->loadedSchema, 1u) << "a class tag carries its record's schema";
  EXPECT_EQ(b->x, 7);
  delete a;
  delete b;
}

TEST(ArchiveObjects, RefusedRecords) {
  struct Case {
    const char* legend;
    std::string bytes;
    int cause;
  };
  // The first row also shows the order of the checks: CTestName is not the requested class either,
  // yet the answer is badSchema. The rows that start with a good point fail on the second read,
  // where the wrong kind of index is met.
  const Case cases[] = {
      {"fixed schema stored as another", Bytes().new_class(2, "CTestName").u8(0).s, CArchiveException::badSchema},
      {"unknown class", Bytes().new_class(1, "CNoSuchClass").s, CArchiveException::badClass},
      {"class name of 64 bytes", Bytes().new_class(1, std::string(64, 'C')).s, CArchiveException::badClass},
      {"class name length 0xFFFF", Bytes().u16(0xFFFF).u16(1).u16(0xFFFF).text("CTestName").s,
       CArchiveException::badClass},
      {"class that cannot be created", Bytes().new_class(1, "CTestUncreatable").s, CArchiveException::badClass},
      {"not the requested class", Bytes().new_class(1, "CTestName").u8(0).s, CArchiveException::badClass},
      {"back-reference into an empty table", Bytes().u16(5).s, CArchiveException::badIndex},
      {"class tag into an empty table", Bytes().u16(0x8001).s, CArchiveException::badIndex},
      {"class index 0", Bytes().u16(0x8000).s, CArchiveException::badIndex},
      {"object index naming a class", Bytes().new_class(3, "CTestPoint").u32(0).u32(0).u16(1).s,
       CArchiveException::badIndex},
      {"class tag naming an object", Bytes().new_class(3, "CTestPoint").u32(0).u32(0).u16(0x8002).s,
       CArchiveException::badIndex},
      {"big object index past the table", Bytes().u16(0x7FFF).u32(0x7FFFFFFF).s, CArchiveException::badIndex},
      {"big class index past the table", Bytes().u16(0x7FFF).u32(0xFFFFFFFF).s, CArchiveException::badIndex},
      {"empty file", "", CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    std::vector<CObject*> loaded;
    int cause = load_cause(c.bytes, [&](CArchive& ar) {
      // The bad record is the first or the second one, so three reads reach it. Objects loaded
      // before it stay in the vector, because the caller has to free them.
      for (int i = 0; i < 3; ++i) loaded.push_back(ar.ReadObject(RUNTIME_CLASS(CTestPoint)));
    });
    EXPECT_EQ(cause, c.cause);
    for (CObject* o : loaded) delete o;
  }
}

TEST(ArchiveObjects, EveryTruncationIsEndOfFile) {
  CTestOwner owner;
  auto* name = new CTestName;
  name->name = "a name";
  auto* point = new CTestPoint;
  // The owner takes both objects over and deletes them in its destructor, so the test does not.
  // The null shows that an empty place survives the trip.
  owner.items = {name, point, nullptr};
  std::string bytes = store([&](CArchive& ar) { ar << &owner << static_cast<CObject*>(name); });
  // Cuts after each byte short of the full length, so within a WORD, a name and a body as well as
  // between records.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    // Stays null when the first read throws, which makes the delete below harmless. When just the
    // final back-reference is cut off, it holds a complete owner that must be freed.
    CObject* top = nullptr;
    EXPECT_EQ(load_cause(bytes.substr(0, n),
                         [&](CArchive& ar) {
                           top = ar.ReadObject(RUNTIME_CLASS(CTestOwner));
                           ar.ReadObject(nullptr);
                         }),
              CArchiveException::endOfFile);
    delete top;
  }
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  auto* back = static_cast<CTestOwner*>(ar.ReadObject(RUNTIME_CLASS(CTestOwner)));
  ASSERT_EQ(back->items.size(), 3u);
  EXPECT_EQ(static_cast<CTestName*>(back->items[0])->name, "a name");
  EXPECT_EQ(back->items[2], nullptr);
  EXPECT_EQ(ar.ReadObject(nullptr), back->items[0]) << "a back-reference to an owned object, not taken";
  delete back;
}

TEST(ArchiveObjects, OwnerRefusesASecondReference) {
  // Owner (class 1, object 2) with three items: a new CTestName (class 3, object 4), a
  // back-reference to it, and a back-reference to the owner itself.
  std::string twice =
      Bytes().new_class(1, "CTestOwner").u16(2).new_class(1, "CTestName").u8(1).text("n").u16(4).s;
  // If this were accepted, the owner would stand in its own list and its destructor would delete
  // it again; in the other fixture the shared name would be deleted twice.
  std::string self = Bytes().new_class(1, "CTestOwner").u16(1).u16(2).s;
  for (const std::string& bytes : {twice, self}) {
    std::string detail;
    EXPECT_EQ(load_cause(
                  bytes, [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CTestOwner)); }, &detail),
              CArchiveException::badIndex);
    EXPECT_NE(detail.find("already has an owner"), std::string::npos) << detail;
  }
}

TEST(ArchiveObjects, NestingDeeperThanTheLimitIsRefused) {
  // Owners holding one owner each: 600 levels would run the loader deep into the stack.
  Bytes b;
  // Each further level is 4 bytes, the tag 0x8001 for another owner and a count of 1. The closing
  // 0 is a null item that ends the innermost list.
  b.new_class(1, "CTestOwner").u16(1);
  for (int i = 0; i < 600; ++i) b.u16(0x8001).u16(1);
  b.u16(0);
  std::string detail;
  EXPECT_EQ(load_cause(
                b.s, [](CArchive& ar) { delete ar.ReadObject(nullptr); }, &detail),
            CArchiveException::badIndex);
  EXPECT_NE(detail.find("nested"), std::string::npos) << detail;
  // 100 levels load.
  Bytes ok;
  ok.new_class(1, "CTestOwner").u16(1);
  for (int i = 0; i < 100; ++i) ok.u16(0x8001).u16(1);
  ok.u16(0);
  // -1 means that nothing was raised, and the delete then frees the whole chain through the
  // destructors.
  EXPECT_EQ(load_cause(ok.s, [](CArchive& ar) { delete ar.ReadObject(nullptr); }), -1);
}

TEST(ArchiveObjects, FailedObjectIsFreedAndLaterReferencesRefused) {
  // Object 2 (a CTestName) fails in its body; a caller that goes on reading and refers to it gets
  // badIndex, not a freed object.
  std::string bytes = Bytes().new_class(1, "CTestName").u8(0xFF).u16(0xFFFE).u16(2).s;
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  // The class has index 1 and the object gets 2 before its body is read; the body then fails on
  // the wide-string marker. The archive now stands at the WORD 2, which the next call reads as a
  // reference to that object.
  EXPECT_EQ(archive_cause([&] { ar.ReadObject(nullptr); }), CArchiveException::badIndex);
  EXPECT_EQ(archive_cause([&] { ar.ReadObject(nullptr); }), CArchiveException::badIndex);
}

TEST(ArchiveObjects, StoringAClassThatIsNotSerializableIsRefused) {
  CTestPlain plain;
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  EXPECT_EQ(archive_cause([&] { ar << &plain; }), CArchiveException::badClass);
  ar.Abort();
}

TEST(ArchiveObjects, ReadClassAndWriteClass) {
  std::string bytes = store([](CArchive& ar) {
    ar.WriteClass(RUNTIME_CLASS(CTestPoint));
    ar.WriteClass(RUNTIME_CLASS(CTestPoint));
  });
  // The second class is written as a tag with index 1. No object follows either record, so no
  // object indexes are used.
  EXPECT_EQ(bytes, Bytes().new_class(3, "CTestPoint").u16(0x8001).s);
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  UINT schema = 0;
  EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CObject), &schema), RUNTIME_CLASS(CTestPoint));
  EXPECT_EQ(schema, 3u);
  EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CTestPoint));
}

void load_with_two_classes_of_one_name() {
  // Neither class has a creator, but the name clash has to be noticed first: an uncreatable class
  // alone would raise badClass and not end the process.
  static CRuntimeClass one = {"CTestTwice", 8, 1, nullptr, RUNTIME_CLASS(CObject)};
  static CRuntimeClass two = {"CTestTwice", 8, 1, nullptr, RUNTIME_CLASS(CObject)};
  plat::ClassRegistration r1(&one);
  plat::ClassRegistration r2(&two);
  CMemFile file(Bytes().new_class(1, "CTestTwice").s);
  CArchive ar(&file, CArchive::load);
  ar.ReadObject(nullptr);
}

TEST(ArchiveObjects, DuplicateClassNameIsAProgrammingErrorAtLoad) {
  // The statement runs in a child process, so the clashing registrations do not reach the other
  // tests. The text is matched against what the child writes to its error output.
  EXPECT_DEATH(load_with_two_classes_of_one_name(), "two serializable classes");
}

TEST(ArchiveModes, WrongDirectionIsRefused) {
  CMemFile file(std::string_view("abcd"));
  {
    CArchive ar(&file, CArchive::load);
    // The cause names what the archive is, not what was tried: writing to a loading archive gives
    // readOnly, and reading from a storing one gives writeOnly.
    EXPECT_EQ(archive_cause([&] { ar << static_cast<BYTE>(1); }), CArchiveException::readOnly);
  }
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  EXPECT_EQ(archive_cause([&] {
              BYTE b;
              ar >> b;
            }),
            CArchiveException::writeOnly);
}

TEST(ArchiveModes, LoadingCloseGivesUnreadBytesBack) {
  CMemFile file(std::string_view("0123456789"));
  // The 16-byte buffer can take in all ten bytes with the first read. Closing must then move the
  // file back over the 9 unread ones, to position 1, for whoever reads the file next.
  CArchive ar(&file, CArchive::load, 16);
  BYTE b;
  ar >> b;
  EXPECT_EQ(ar.GetBytesLeft(), 9u);
  ar.Close();
  EXPECT_EQ(file.GetPosition(), 1u);
}

TEST(ArchiveModes, BytesLeftCountFromTheFilePosition) {
  CMemFile file(Bytes().u32(7).u8(3).text("abc").s);
  // The DWORD is passed over before the archive exists, so what counts is the rest: one length
  // byte and three letters, 4 bytes.
  file.Seek(4, CFile::begin);
  {
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.GetBytesLeft(), 4u);
    CString s;
    ar >> s;
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
  }
  file.Seek(4, CFile::begin);
  {
    CArchive ar(&file, CArchive::load);
    BYTE b;
    ar >> b;
  }  // the destructor gives the unread bytes back, as Close does
  // Started at 4 and consumed one byte.
  EXPECT_EQ(file.GetPosition(), 5u);
}

TEST(ArchiveModes, DestructorFlushesAStoringArchive) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << static_cast<DWORD>(0x01020304);
  }
  EXPECT_EQ(std::string(file.view()), Bytes().u32(0x01020304).s);
  CMemFile file2;
  {
    // With this flag the destructor drops what is still buffered. The DWORD had not reached the
    // file yet, so the file stays empty.
    CArchive ar(&file2, CArchive::store | CArchive::bNoFlushOnDelete);
    ar << static_cast<DWORD>(1);
  }
  EXPECT_EQ(file2.GetLength(), 0u);
}

TEST(ArchiveModes, SmallBufferAndLargeReadsAgree) {
  std::string big(10000, 'x');
  // Multiplying by 7 steps through all 256 byte values, NUL included, before repeating, so lost or
  // moved bytes would show up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  CString s(big.data(), static_cast<int>(big.size()));
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store, 16);
    // Each string is many times larger than the 16-byte buffer, and the WORD after it checks that
    // storing and loading still agree on the position once the long transfer is over.
    for (int i = 0; i < 3; ++i) ar << s << static_cast<WORD>(i);
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load, 16);
  for (int i = 0; i < 3; ++i) {
    CString back;
    WORD w;
    ar >> back >> w;
    EXPECT_EQ(back, s);
    EXPECT_EQ(w, i);
  }
  EXPECT_EQ(ar.GetBytesLeft(), 0u);
}

TEST(ArchiveErrors, MessageNamesTheFile) {
  // Made as a local object and never thrown, so no ExceptionOwner is needed here.
  CArchiveException named(CArchiveException::badSchema, "C:\\Data\\types.df2");
  char buf[128];
  EXPECT_TRUE(named.GetErrorMessage(buf, sizeof buf));
  EXPECT_STREQ(buf, "C:\\Data\\types.df2 contains an incorrect schema.");
  CArchiveException unnamed(CArchiveException::badClass);
  EXPECT_TRUE(unnamed.GetErrorMessage(buf, sizeof buf));
  EXPECT_STREQ(buf, "an unnamed file contained an unexpected object.");
}

}  // namespace
