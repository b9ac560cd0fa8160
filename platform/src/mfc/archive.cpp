// CArchive: buffered little-endian serialization and the object-record protocol (see archive.h).
#include <plat/base/assert.h>
#include <plat/mfc/archive.h>
#include <plat/sys/fs.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A tag is normally one WORD: 0 is a null object, a plain value is the index of an object already
// seen, and the top bit marks a class index. Index 5 is thus 0x0005 for an object and 0x8005 for a
// class.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kBigTag = 0x7FFF;       // followed by a u32
constexpr WORD kClassTag = 0x8000;     // | class index
constexpr WORD kNewClassTag = 0xFFFF;  // followed by a class record
constexpr DWORD kBigClassTag = 0x80000000u;
// Keeps indexes clear of the top bit, which marks classes in the 32-bit form.
constexpr DWORD kMaxIndex = 0x7FFFFFFEu;
constexpr size_t kMaxClassName = 64;  // a stored name must be shorter
// Objects load recursively (a body reads the objects it holds), so a file could nest them deep enough
// to overflow the stack; real archives nest a few levels.
constexpr int kMaxObjectDepth = 512;

// Bytes are placed by shifting, so the format does not depend on the host: 0x1234 is stored as 34
// 12.
void put16(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void put32(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
uint32_t get16(const BYTE* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t get32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufSize, void* /*buf*/)
    : file_(file), loading_((mode & load) != 0), noFlushOnDelete_((mode & bNoFlushOnDelete) != 0) {
  PLAT_ASSERT(file != nullptr);
  plat::translate_bad_alloc([&] {
    // At least 16 bytes, so that any scalar is smaller than the buffer.
    buf_.resize(static_cast<size_t>(std::max(bufSize, 16)));
    // Entry 0 stands for the null object, so real classes and objects start at index 1 and tag 0
    // stays free.
    if (loading_) loadTable_.push_back(LoadEntry{LoadEntry::kNull, 0, nullptr, nullptr});
  });
  if (loading_) {
    uint64_t length = file_->GetLength();
    uint64_t position = file_->GetPosition();
    // A position beyond the end counts as nothing left instead of wrapping around. startLeft_
    // keeps the initial figure as the base for Offset.
    fileLeft_ = length > position ? length - position : 0;
    startLeft_ = fileLeft_;
  }
}

// A destructor must not throw, so a failing last flush goes unreported here; call Close first to
// learn of it.
CArchive::~CArchive() {
  if (detached_) return;
  try {
    if (!noFlushOnDelete_) Flush();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  detached_ = true;
}

// Does not return: it throws a heap-allocated CArchiveException, with the detail text cut to 255
// characters.
void CArchive::Fail(int cause, const char* fmt, ...) const {
  char detail[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(detail, sizeof detail, fmt, args);
  va_end(args);
  CString name;
  // Fetching the path may itself throw; that is swallowed so the original error still gets out,
  // without a file name.
  try {
    if (file_ != nullptr) name = file_->GetFilePath();
  } catch (CException* e) {
    e->Delete();
  }
  throw new CArchiveException(cause, name, detail);
}

void CArchive::RequireLoading() const {
  if (detached_) Fail(CArchiveException::genericException, "archive used after Close");
  if (!loading_) Fail(CArchiveException::writeOnly, "read from an archive that is storing");
}

void CArchive::RequireStoring() const {
  if (detached_) Fail(CArchiveException::genericException, "archive used after Close");
  if (loading_) Fail(CArchiveException::readOnly, "write to an archive that is loading");
}

// While loading, this is the distance from where the archive began. With 100 bytes at the start,
// 10 unread in the buffer and 70 still in the file, the offset is 20. While storing, it counts the
// bytes accepted, including those still buffered.
uint64_t CArchive::Offset() const { return loading_ ? startLeft_ - std::min(startLeft_, GetBytesLeft()) : storedBytes_; }

ULONGLONG CArchive::GetBytesLeft() const { return loading_ ? (lim_ - cur_) + fileLeft_ : 0; }

// Drops the buffer's contents, so call it only when cur_ has reached lim_. Zeroing both first
// leaves an empty buffer if the file read throws.
bool CArchive::Refill() {
  cur_ = lim_ = 0;
  UINT want = static_cast<UINT>(buf_.size());
  UINT got = file_->Read(buf_.data(), want);
  lim_ = got;
  // A short read means the file ends here, whatever its length said at the start.
  fileLeft_ = got < want || got >= fileLeft_ ? 0 : fileLeft_ - got;
  return got > 0;
}

// Returns fewer bytes than asked when the file ends; callers that need the full count use
// ReadExact.
UINT CArchive::Read(void* buf, UINT max) {
  RequireLoading();
  BYTE* out = static_cast<BYTE*>(buf);
  UINT done = 0;
  while (done < max) {
    if (cur_ == lim_) {
      UINT rest = max - done;
      // Skips the copy through the buffer. With a 4096-byte buffer holding 100 unread bytes, a
      // request for 10000 copies those 100 and then reads 9900 directly.
      if (rest >= buf_.size()) {
        // A large read goes straight to the file.
        UINT got = file_->Read(out + done, rest);
        fileLeft_ = got < rest || got >= fileLeft_ ? 0 : fileLeft_ - got;
        done += got;
        if (got < rest) break;
        continue;
      }
      if (!Refill()) break;
    }
    size_t n = std::min<size_t>(lim_ - cur_, max - done);
    std::memcpy(out + done, buf_.data() + cur_, n);
    cur_ += n;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CArchive::ReadExact(void* buf, UINT count, const char* what) {
  // Taken before reading, so the message names where the item starts and not where the data ran
  // out.
  uint64_t at = Offset();
  if (Read(buf, count) != count) Fail(CArchiveException::endOfFile, "%s runs past the end at offset %llu", what, static_cast<unsigned long long>(at));
}

void CArchive::WriteBuffer() {
  if (cur_ == 0) return;
  size_t n = cur_;
  // Reset before the write, so that if it throws, a later flush does not send the same bytes
  // again.
  cur_ = 0;
  file_->Write(buf_.data(), static_cast<UINT>(n));
}

void CArchive::Write(const void* buf, UINT count) {
  RequireStoring();
  const BYTE* in = static_cast<const BYTE*>(buf);
  storedBytes_ += count;
  // Pending bytes go out first to keep the order, then the large block bypasses the buffer.
  if (count >= buf_.size()) {
    WriteBuffer();
    file_->Write(in, count);
    return;
  }
  // count is below the buffer size here, so it fits once the buffer is empty: with 16 bytes, 14
  // pending and 4 new, the 14 are written out and the 4 go to the start.
  if (cur_ + count > buf_.size()) WriteBuffer();
  std::memcpy(buf_.data() + cur_, in, count);
  cur_ += count;
}

void CArchive::Flush() {
  if (detached_) return;
  if (!loading_) {
    WriteBuffer();
    return;
  }
  // While loading, the file stands ahead of the reader by the unread bytes. Seeking back over them
  // makes the file position match what was consumed: with 96 of 4096 buffered bytes used, it moves
  // back 4000. Adding the same amount to fileLeft_ keeps GetBytesLeft unchanged.
  if (lim_ > cur_) {
    LONG back = static_cast<LONG>(lim_ - cur_);
    file_->Seek(-back, CFile::current);
    fileLeft_ += static_cast<uint64_t>(back);
    cur_ = lim_ = 0;
  }
}

void CArchive::Close() {
  if (detached_) return;
  // Must come before detached_ is set, since Flush does nothing on a detached archive. If it
  // throws, the archive stays attached.
  Flush();
  detached_ = true;
}

// Gives up without flushing: bytes still buffered are dropped, and the destructor then does
// nothing.
void CArchive::Abort() { detached_ = true; }

// Counts.

void CArchive::WriteCount(DWORD count) {
  // 0xFFFF is the escape to the long form, so a count of 65535 itself must use it: FF FF, then FF
  // FF 00 00.
  if (count < 0xFFFF) {
    *this << static_cast<WORD>(count);
  } else {
    *this << static_cast<WORD>(0xFFFF) << count;
  }
}

// A caller that passes the least size of an item has an impossible count refused before it
// allocates for it: 1000 items of 4 bytes with 100 bytes left fails. Passing 0 skips the check.
DWORD CArchive::ReadCount(UINT minBytesPerItem) {
  uint64_t at = Offset();
  WORD w;
  *this >> w;
  DWORD count = w;
  if (w == 0xFFFF) *this >> count;
  // The product is computed in 64 bits, where two 32-bit factors cannot overflow.
  if (minBytesPerItem > 0 && static_cast<uint64_t>(count) * minBytesPerItem > GetBytesLeft())
    Fail(CArchiveException::endOfFile, "count %u at offset %llu needs more than the %llu bytes left", count,
         static_cast<unsigned long long>(at), static_cast<unsigned long long>(GetBytesLeft()));
  return count;
}

// Scalars.

CArchive& CArchive::operator<<(BYTE v) {
  Write(&v, 1);
  return *this;
}
// The signed overloads store the bit pattern of the unsigned type of the same width, and the
// matching reads cast it back.
CArchive& CArchive::operator<<(char v) { return *this << static_cast<BYTE>(v); }
CArchive& CArchive::operator<<(WORD v) {
  BYTE b[2];
  put16(b, v);
  Write(b, 2);
  return *this;
}
CArchive& CArchive::operator<<(SHORT v) { return *this << static_cast<WORD>(v); }
CArchive& CArchive::operator<<(DWORD v) {
  BYTE b[4];
  put32(b, v);
  Write(b, 4);
  return *this;
}
CArchive& CArchive::operator<<(LONG v) { return *this << static_cast<DWORD>(v); }
CArchive& CArchive::operator<<(float v) {
  uint32_t bits;
  // Copying the bits preserves the value exactly and avoids reading a float through an integer
  // pointer.
  std::memcpy(&bits, &v, 4);
  return *this << static_cast<DWORD>(bits);
}
CArchive& CArchive::operator<<(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  BYTE b[8];
  // The low half goes first, so the eight bytes are in little-endian order: 1.0 is stored as 00 00
  // 00 00 00 00 F0 3F.
  put32(b, static_cast<uint32_t>(bits));
  put32(b + 4, static_cast<uint32_t>(bits >> 32));
  Write(b, 8);
  return *this;
}

CArchive& CArchive::operator>>(BYTE& v) {
  ReadExact(&v, 1, "a byte");
  return *this;
}
CArchive& CArchive::operator>>(char& v) {
  BYTE b;
  *this >> b;
  v = static_cast<char>(b);
  return *this;
}
CArchive& CArchive::operator>>(WORD& v) {
  BYTE b[2];
  // A short read throws before v is assigned, so v keeps its old value; the wider reads below work
  // the same way.
  ReadExact(b, 2, "a 16-bit value");
  v = static_cast<WORD>(get16(b));
  return *this;
}
CArchive& CArchive::operator>>(SHORT& v) {
  WORD w;
  *this >> w;
  v = static_cast<SHORT>(w);
  return *this;
}
CArchive& CArchive::operator>>(DWORD& v) {
  BYTE b[4];
  ReadExact(b, 4, "a 32-bit value");
  v = get32(b);
  return *this;
}
CArchive& CArchive::operator>>(LONG& v) {
  DWORD d;
  *this >> d;
  v = static_cast<LONG>(d);
  return *this;
}
CArchive& CArchive::operator>>(float& v) {
  DWORD d;
  *this >> d;
  std::memcpy(&v, &d, 4);
  return *this;
}
CArchive& CArchive::operator>>(double& v) {
  BYTE b[8];
  ReadExact(b, 8, "a double");
  uint64_t bits = static_cast<uint64_t>(get32(b)) | (static_cast<uint64_t>(get32(b + 4)) << 32);
  std::memcpy(&v, &bits, 8);
  return *this;
}

// Strings.

void CArchive::WriteStringBytes(const char* bytes, DWORD length) {
  // The length prefix grows with the string: one byte up to 254, then FF and a WORD, then FF FF FF
  // and a DWORD. A length of 300 is written FF 2C 01. 0xFFFE is kept out of the WORD form because
  // ReadStringBytes takes it for the wide-string marker.
  if (length < 0xFF) {
    *this << static_cast<BYTE>(length);
  } else if (length < 0xFFFE) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
  } else {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << length;
  }
  Write(bytes, length);
}

CString CArchive::ReadStringBytes() {
  uint64_t at = Offset();
  BYTE b;
  *this >> b;
  DWORD length = b;
  if (b == 0xFF) {
    WORD w;
    *this >> w;
    if (w == 0xFFFE)
      Fail(CArchiveException::badIndex, "wide-string marker 0xFFFE in the string at offset %llu",
           static_cast<unsigned long long>(at));
    length = w;
    if (w == 0xFFFF) *this >> length;
  }
  // Tested before allocating, so a corrupt length cannot request a huge buffer. The second limit
  // is there because GetBufferSetLength is given an int.
  if (length > GetBytesLeft() || length > 0x7FFFFFFFu)
    Fail(CArchiveException::endOfFile, "string length %u at offset %llu runs past the end (%llu bytes left)",
         length, static_cast<unsigned long long>(at), static_cast<unsigned long long>(GetBytesLeft()));
  CString s;
  if (length == 0) return s;
  char* p = plat::translate_bad_alloc([&] { return s.GetBufferSetLength(static_cast<int>(length)); });
  UINT got = Read(p, length);
  // The buffer is closed with the number of bytes really read, before the short read is reported.
  s.ReleaseBuffer(static_cast<int>(got));
  if (got != length)
    Fail(CArchiveException::endOfFile, "string length %u at offset %llu runs past the end", length,
         static_cast<unsigned long long>(at));
  return s;
}

CArchive& operator<<(CArchive& ar, const CString& s) {
  ar.WriteStringBytes(static_cast<const char*>(s), static_cast<DWORD>(s.GetLength()));
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& s) {
  s = ar.ReadStringBytes();
  return ar;
}

// Object records: storing.

DWORD CArchive::NextIndex() {
  if (storeCount_ > kMaxIndex) Fail(CArchiveException::badIndex, "more than %u classes and objects", kMaxIndex);
  return storeCount_++;
}

void CArchive::WriteTag(DWORD index, bool is_class) {
  // The limit is strict because index 0x7FFF in short form would read as kBigTag for an object and
  // as kNewClassTag for a class.
  if (index < kBigTag) {
    *this << static_cast<WORD>(is_class ? (kClassTag | index) : index);
  } else {
    *this << kBigTag << static_cast<DWORD>(is_class ? (kBigClassTag | index) : index);
  }
}

// Writes the full record for a class's first use and a short tag after that. A class with schema 1
// and a five-letter name is stored as FF FF, 01 00, 05 00 and then the five letters, with no
// terminator.
void CArchive::WriteClass(const CRuntimeClass* cls) {
  RequireStoring();
  PLAT_ASSERT(cls != nullptr);
  // Schema 0xFFFF marks a class that cannot be serialized.
  if (cls->m_wSchema == 0xFFFFu)
    Fail(CArchiveException::badClass, "class %s is not serializable", cls->m_lpszClassName);
  auto it = storeMap_.find(cls);
  if (it != storeMap_.end()) {
    WriteTag(it->second, true);
    return;
  }
  size_t nameLength = std::strlen(cls->m_lpszClassName);
  PLAT_ASSERT_MSG(nameLength < kMaxClassName, "serializable class name of 64 bytes or more");
  PLAT_ASSERT_MSG(cls->GetStoredSchema() < 0xFFFFu, "schema does not fit 16 bits");
  DWORD index = NextIndex();
  plat::translate_bad_alloc([&] { storeMap_.emplace(cls, index); });
  *this << kNewClassTag << static_cast<WORD>(cls->GetStoredSchema()) << static_cast<WORD>(nameLength);
  Write(cls->m_lpszClassName, static_cast<UINT>(nameLength));
}

void CArchive::WriteObject(const CObject* object) {
  RequireStoring();
  if (object == nullptr) {
    *this << kNullTag;
    return;
  }
  // Objects are recognised by address, so they must stay alive until storing is finished; a new
  // object at a reused address would be written as a reference to the old one.
  auto it = storeMap_.find(object);
  if (it != storeMap_.end()) {
    WriteTag(it->second, false);
    return;
  }
  WriteClass(object->GetRuntimeClass());
  // Taken after WriteClass, which may use an index itself. For the first object of a new class the
  // class therefore precedes the object, the order in which LoadObject adds them.
  DWORD index = NextIndex();
  // Registered before its body is written, so an object that leads back to itself becomes a back
  // reference and not endless recursion.
  plat::translate_bad_alloc([&] { storeMap_.emplace(object, index); });
  // Serialize also handles loading and so is not const.
  const_cast<CObject*>(object)->Serialize(*this);
}

// Object records: loading.

CRuntimeClass* CArchive::LoadNewClass(UINT* schema) {
  uint64_t at = Offset();
  WORD storedSchema, nameLength;
  *this >> storedSchema >> nameLength;
  // Keeps the name within the fixed buffer below; WriteClass asserts the same limit.
  if (nameLength >= kMaxClassName)
    Fail(CArchiveException::badClass, "class name of %u bytes at offset %llu", nameLength,
         static_cast<unsigned long long>(at));
  char name[kMaxClassName];
  ReadExact(name, nameLength, "a class name");
  // The name has no terminator, so its length goes with it.
  CRuntimeClass* cls = plat::find_serializable_class(name, nameLength);
  if (cls == nullptr)
    Fail(CArchiveException::badClass, "unknown class \"%.*s\" at offset %llu", static_cast<int>(nameLength), name,
         static_cast<unsigned long long>(at));
  // A versionable class accepts another schema; its Serialize can ask GetObjectSchema which one
  // was stored.
  if (storedSchema != cls->GetStoredSchema() && (cls->m_wSchema & VERSIONABLE_SCHEMA) == 0)
    Fail(CArchiveException::badSchema, "class %s stored with schema %u, expected %u, at offset %llu",
         cls->m_lpszClassName, storedSchema, cls->GetStoredSchema(), static_cast<unsigned long long>(at));
  if (loadTable_.size() > kMaxIndex) Fail(CArchiveException::badIndex, "more than %u classes and objects", kMaxIndex);
  plat::translate_bad_alloc([&] { loadTable_.push_back(LoadEntry{LoadEntry::kClass, storedSchema, cls, nullptr}); });
  *schema = storedSchema;
  return cls;
}

// Reads a tag. A new class record is loaded here (*newClass set); otherwise the tag names an entry.
CArchive::Tag CArchive::ReadTag(CRuntimeClass** newClass, UINT* newSchema) {
  *newClass = nullptr;
  WORD w;
  *this >> w;
  // Must be tested before the class bit, which 0xFFFF also has set.
  if (w == kNewClassTag) {
    *newClass = LoadNewClass(newSchema);
    // LoadNewClass has just appended the class, so it is the last entry.
    return Tag{true, static_cast<DWORD>(loadTable_.size() - 1)};
  }
  // Short and long tags are brought to the 32-bit form, so one test below separates them: 0x8005
  // becomes 0x80000005, which is class 5. The index is not checked here; that is left to the
  // callers.
  DWORD tag;
  if (w == kBigTag) {
    *this >> tag;
  } else if (w & kClassTag) {
    tag = kBigClassTag | (w & 0x7FFFu);
  } else {
    tag = w;
  }
  if (tag & kBigClassTag) return Tag{true, tag & ~kBigClassTag};
  return Tag{false, tag};
}

// Reads one object record: null, a reference to an earlier object, or a class followed by a new
// object's body. With owned set, a reference to an earlier object is refused, since two owners
// would both delete it.
CObject* CArchive::LoadObject(const CRuntimeClass* requested, bool owned) {
  RequireLoading();
  uint64_t at = Offset();
  CRuntimeClass* cls;
  UINT schema = 0;
  Tag tag = ReadTag(&cls, &schema);
  if (!tag.is_class) {
    if (tag.index == 0) return nullptr;
    // The kind test also turns away indexes of classes and of objects whose loading failed.
    if (tag.index >= loadTable_.size() || loadTable_[tag.index].kind != LoadEntry::kObject)
      Fail(CArchiveException::badIndex, "object index %u at offset %llu names no object", tag.index,
           static_cast<unsigned long long>(at));
    if (owned)
      Fail(CArchiveException::badIndex, "second reference to object %u at offset %llu, which already has an owner",
           tag.index, static_cast<unsigned long long>(at));
    // In a cycle this object may still be in the middle of its own Serialize, so the caller may
    // hold it but should not rely on its contents yet.
    CObject* object = loadTable_[tag.index].object;
    if (requested != nullptr && !object->IsKindOf(requested))
      Fail(CArchiveException::badClass, "object %u at offset %llu is a %s, not a %s", tag.index,
           static_cast<unsigned long long>(at), object->GetRuntimeClass()->m_lpszClassName,
           requested->m_lpszClassName);
    return object;
  }
  if (cls == nullptr) {
    if (tag.index == 0 || tag.index >= loadTable_.size() || loadTable_[tag.index].kind != LoadEntry::kClass)
      Fail(CArchiveException::badIndex, "class index %u at offset %llu names no class", tag.index,
           static_cast<unsigned long long>(at));
    cls = loadTable_[tag.index].cls;
    schema = loadTable_[tag.index].schema;
  }
  // Checked before creation, so an object of the wrong type is not built at all.
  if (requested != nullptr && !cls->IsDerivedFrom(requested))
    Fail(CArchiveException::badClass, "object of class %s at offset %llu where a %s is expected", cls->m_lpszClassName,
         static_cast<unsigned long long>(at), requested->m_lpszClassName);
  if (loadTable_.size() > kMaxIndex) Fail(CArchiveException::badIndex, "more than %u classes and objects", kMaxIndex);
  // Room for the entry before the object exists, so that adding it cannot fail and lose the object.
  if (loadTable_.size() == loadTable_.capacity())
    plat::translate_bad_alloc([&] { loadTable_.reserve(std::max<size_t>(16, loadTable_.capacity() * 2)); });
  CObject* object = cls->CreateObject();
  if (object == nullptr)
    Fail(CArchiveException::badClass, "class %s at offset %llu cannot be created", cls->m_lpszClassName,
         static_cast<unsigned long long>(at));
  // An index is kept and not a reference, because nested loads may grow loadTable_ and move its
  // entries.
  size_t index = loadTable_.size();
  loadTable_.push_back(LoadEntry{LoadEntry::kObject, schema, cls, object});  // capacity reserved above
  // Set right before the body runs. Nested objects overwrite it, so a Serialize that needs the
  // schema must fetch it before reading them.
  objectSchema_ = schema;
  try {
    // Checked inside the outer try so that the new object is freed on failure, but before the
    // increment, so depth_ stays balanced.
    if (depth_ >= kMaxObjectDepth)
      Fail(CArchiveException::badIndex, "objects nested more than %d deep at offset %llu", kMaxObjectDepth,
           static_cast<unsigned long long>(at));
    ++depth_;
    // The inner try undoes the increment only for failures in the body; the outer one cleans up
    // for the depth check as well.
    try {
      object->Serialize(*this);
    } catch (...) {
      --depth_;
      throw;
    }
    --depth_;
  } catch (...) {
    // Nobody holds the object yet: free it, and refuse later references to it.
    loadTable_[index] = LoadEntry{LoadEntry::kDead, 0, nullptr, nullptr};
    delete object;
    throw;
  }
  return object;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested) { return LoadObject(requested, false); }

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* requested) { return LoadObject(requested, true); }

// Reads a class record with no object after it, the counterpart of calling WriteClass directly. An
// object tag, including null, is an error here.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema) {
  RequireLoading();
  uint64_t at = Offset();
  CRuntimeClass* cls;
  UINT stored = 0;
  Tag tag = ReadTag(&cls, &stored);
  if (!tag.is_class)
    Fail(CArchiveException::badIndex, "object record at offset %llu where a class is expected",
         static_cast<unsigned long long>(at));
  if (cls == nullptr) {
    if (tag.index == 0 || tag.index >= loadTable_.size() || loadTable_[tag.index].kind != LoadEntry::kClass)
      Fail(CArchiveException::badIndex, "class index %u at offset %llu names no class", tag.index,
           static_cast<unsigned long long>(at));
    cls = loadTable_[tag.index].cls;
    stored = loadTable_[tag.index].schema;
  }
  if (requested != nullptr && !cls->IsDerivedFrom(requested))
    Fail(CArchiveException::badClass, "class %s at offset %llu where a %s is expected", cls->m_lpszClassName,
         static_cast<unsigned long long>(at), requested->m_lpszClassName);
  if (schema != nullptr) *schema = stored;
  return cls;
}

// Gives the schema once: a second call returns 0xFFFFFFFF until another object load sets it again.
UINT CArchive::GetObjectSchema() {
  UINT s = objectSchema_;
  objectSchema_ = 0xFFFFFFFFu;
  return s;
}

CArchive& operator<<(CArchive& ar, const CObject* object) {
  ar.WriteObject(object);
  return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& object) {
  // No class is requested, so any serializable object is accepted and the caller must check its
  // type.
  object = ar.ReadObject(nullptr);
  return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& object) {
  object = ar.ReadObject(nullptr);
  return ar;
}
