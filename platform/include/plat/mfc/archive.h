// CArchive: the framework's binary serialization over a CFile, with its exact byte layout (all
// little-endian):
//
// - BYTE and char 1 byte; WORD and SHORT 2; LONG/int and DWORD/UINT 4; float 4; double 8.
// - Strings (CString): length < 255: one byte; else if < 0xFFFE: 0xFF then a u16; else 0xFF, 0xFFFF,
//   then a u32; then the Windows-1252 bytes, no terminator. Loading refuses the marker 0xFFFE after
//   0xFF (a later framework's wide-string prefix) with badIndex, never reading it as a length.
// - Counts (WriteCount/ReadCount): < 0xFFFF: a u16; else 0xFFFF then a u32.
// - Object records (WriteObject/ReadObject, << and >> of CObject*): a u16 tag.
//     0x0000           null object
//     0xFFFF           a class not seen before in this archive: u16 schema (without the
//                      VERSIONABLE_SCHEMA flag), u16 name length, the name bytes; then the object's body
//     0x8000 | n       the class with index n (n < 0x7FFF), then the body
//     n < 0x7FFF       the object already read with index n
//     0x7FFF           then a u32: an object index, or 0x80000000 | a class index
//   One counter serves classes and objects: each new class and each new object takes the next index,
//   from 1, in order of first appearance (a new object of a new class: the class first, then the
//   object, then its body). Storing uses the short forms while the index is below 0x7FFF.
//
// Loading checks everything that comes from the file and refuses with CArchiveException:
//   endOfFile   reading past the end; a string length or a checked count larger than the bytes left
//               (nothing is allocated for a length the file does not hold)
//   badSchema   a class record whose schema differs from the class's own, unless the class has
//               VERSIONABLE_SCHEMA (then GetObjectSchema() answers the stored schema once per object)
//   badClass    an unknown class name, a name of 64 bytes or more, a class that cannot be created, an
//               object not of the requested class
//   badIndex    an index that names no entry, a class where an object is expected or the other way
//               round, the 0xFFFE string marker, a back-reference given to ReadOwnedObject, objects
//               nested more than 512 deep (each body loading the next: the stack would overflow)
//   readOnly / writeOnly   writing to a loading archive / reading from a storing one
// Each exception carries the file name and, in m_strDetail, what was wrong at which offset.
//
// A back-reference returns the object already read (the framework's semantics), so the same object may
// come back several times. A loader that takes ownership of what it loads uses ReadOwnedObject, which
// refuses any back-reference: every object then has exactly one owner and is freed once. When an
// object's Serialize throws during loading, the archive deletes that object (nobody else holds it yet)
// and later references to it are refused.
//
// GetBytesLeft() tells a loader how many bytes remain, so that it can check a count against the bytes
// really there before it allocates; ReadCount(minBytesPerItem) does that check itself.
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CFile;

class PLAT_API CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

  // The archive does not own the file. bufSize below 16 is taken as 16; buf is accepted and not used
  // (the archive keeps its own buffer).
  CArchive(CFile* file, UINT mode, int bufSize = 4096, void* buf = nullptr);
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
  // Closes the archive as Close does (unless bNoFlushOnDelete) and swallows errors; callers that
  // want errors call Close first.
  ~CArchive();

  BOOL IsLoading() const { return loading_ ? TRUE : FALSE; }
  BOOL IsStoring() const { return loading_ ? FALSE : TRUE; }
  CFile* GetFile() const { return file_; }

  // Raw bytes. Read answers fewer than max only at the end of the file.
  UINT Read(void* buf, UINT max);
  void Write(const void* buf, UINT count);
  // Storing: writes the buffer to the file. Loading: gives unread buffered bytes back to the file
  // (its position then follows what the archive consumed).
  void Flush();
  // Flushes and detaches from the file (which stays open).
  void Close();
  // Detaches without flushing; never throws.
  void Abort();

  // Bytes not yet consumed by a loading archive (buffered plus still in the file).
  ULONGLONG GetBytesLeft() const;

  void WriteCount(DWORD count);
  // A count; with minBytesPerItem > 0, a count whose items cannot fit in the bytes left is refused
  // with endOfFile before anything is allocated.
  DWORD ReadCount(UINT minBytesPerItem = 0);

  void WriteObject(const CObject* object);
  CObject* ReadObject(const CRuntimeClass* requested);
  // As ReadObject, but a back-reference is refused with badIndex: the caller becomes the one owner
  // of the object returned (null for a null record).
  CObject* ReadOwnedObject(const CRuntimeClass* requested);

  // A class record alone (as the framework's WriteClass/ReadClass). ReadClass refuses object records
  // with badIndex; *schema receives the stored schema.
  void WriteClass(const CRuntimeClass* cls);
  CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr);

  // The schema stored for the object being loaded, once: the next call answers 0xFFFFFFFF.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT schema) { objectSchema_ = schema; }

  CArchive& operator<<(BYTE v);
  CArchive& operator<<(char v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(SHORT v);
  CArchive& operator<<(LONG v);
  CArchive& operator<<(DWORD v);
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);

  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(char& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(SHORT& v);
  CArchive& operator>>(LONG& v);
  CArchive& operator>>(DWORD& v);
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);

  // Used by the CString operators.
  void WriteStringBytes(const char* bytes, DWORD length);
  CString ReadStringBytes();

 private:
  struct LoadEntry {
    enum Kind : uint8_t { kNull, kClass, kObject, kDead } kind;
    UINT schema;  // classes: the schema stored in the class record
    CRuntimeClass* cls;
    CObject* object;
  };
  struct Tag {
    bool is_class;
    DWORD index;  // object index (0 = null) or class index
  };

  [[noreturn]] void Fail(int cause, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
  void RequireLoading() const;
  void RequireStoring() const;
  void ReadExact(void* buf, UINT count, const char* what);
  uint64_t Offset() const;
  bool Refill();
  void WriteBuffer();
  void WriteTag(DWORD index, bool is_class);
  Tag ReadTag(CRuntimeClass** newClass, UINT* newSchema);
  CRuntimeClass* LoadNewClass(UINT* schema);
  DWORD NextIndex();
  CObject* LoadObject(const CRuntimeClass* requested, bool owned);

  CFile* file_;
  bool loading_;
  bool noFlushOnDelete_;
  bool detached_ = false;
  std::vector<BYTE> buf_;
  size_t cur_ = 0;  // loading: next unread byte; storing: bytes buffered
  size_t lim_ = 0;  // loading: end of the buffered bytes
  uint64_t fileLeft_ = 0;
  uint64_t startLeft_ = 0;
  uint64_t storedBytes_ = 0;
  UINT objectSchema_ = 0xFFFFFFFFu;
  std::vector<LoadEntry> loadTable_;
  std::unordered_map<const void*, DWORD> storeMap_;
  DWORD storeCount_ = 1;
  int depth_ = 0;  // objects being loaded, one inside the other
};

PLAT_API CArchive& operator<<(CArchive& ar, const CString& s);
PLAT_API CArchive& operator>>(CArchive& ar, CString& s);
PLAT_API CArchive& operator<<(CArchive& ar, const CObject* object);
PLAT_API CArchive& operator>>(CArchive& ar, CObject*& object);
PLAT_API CArchive& operator>>(CArchive& ar, const CObject*& object);
