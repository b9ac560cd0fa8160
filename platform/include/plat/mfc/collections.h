// The framework's arrays and lists.
//
// Arrays (CArray and the fixed kinds): contiguous elements with the framework's growth rule. SetSize(n,
// growBy) keeps a grow-by of -1 to mean "grow by max(4, min(1024, size / 8))" elements beyond the
// size asked for; a first allocation takes exactly the size asked for (or the grow-by, if larger).
// New elements are value-initialised. InsertAt with an index past the end grows the array.
// Lists (CList and the fixed kinds): doubly linked, walked with POSITION values.
//
// Index errors (GetAt, SetAt, ElementAt, [], RemoveAt past the end, a null POSITION, GetHead of an
// empty list) are programming errors: assertions that stay on in every build. Pointer arrays and lists
// own nothing. An allocation failure raises CMemoryException.
#pragma once

#include <plat/base/assert.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>

#include <algorithm>
#include <utility>
#include <vector>

// An opaque place in a list or a map; null ends a walk.
struct PlatPositionTag;
using POSITION = PlatPositionTag*;

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;
  virtual ~CArray() = default;

  int GetSize() const { return static_cast<int>(data_.size()); }
  int GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return data_.empty(); }
  int GetUpperBound() const { return GetSize() - 1; }

  void SetSize(int newSize, int growBy = -1) {
    PLAT_ASSERT(newSize >= 0);
    if (growBy >= 0) growBy_ = growBy;
    if (newSize == 0) {
      RemoveAll();
      return;
    }
    plat::translate_bad_alloc([&] {
      size_t n = static_cast<size_t>(newSize);
      if (n > data_.capacity()) {
        size_t cap;
        if (data_.capacity() == 0) {
          cap = std::max(n, static_cast<size_t>(std::max(growBy_, 0)));
        } else {
          size_t grow = growBy_ >= 0 ? static_cast<size_t>(growBy_)
                                     : std::max<size_t>(4, std::min<size_t>(1024, data_.size() / 8));
          cap = std::max(n, data_.capacity() + grow);
        }
        data_.reserve(cap);
      }
      data_.resize(n);
    });
  }

  void FreeExtra() {
    plat::translate_bad_alloc([&] { data_.shrink_to_fit(); });
  }
  void RemoveAll() { std::vector<TYPE>().swap(data_); }

  const TYPE& GetAt(int i) const {
    check_index(i);
    return data_[static_cast<size_t>(i)];
  }
  TYPE& GetAt(int i) {
    check_index(i);
    return data_[static_cast<size_t>(i)];
  }
  void SetAt(int i, ARG_TYPE value) {
    check_index(i);
    data_[static_cast<size_t>(i)] = value;
  }
  TYPE& ElementAt(int i) { return GetAt(i); }
  const TYPE& ElementAt(int i) const { return GetAt(i); }
  TYPE& operator[](int i) { return GetAt(i); }
  const TYPE& operator[](int i) const { return GetAt(i); }

  TYPE* GetData() { return data_.empty() ? nullptr : data_.data(); }
  const TYPE* GetData() const { return data_.empty() ? nullptr : data_.data(); }

  void SetAtGrow(int i, ARG_TYPE value) {
    PLAT_ASSERT(i >= 0);
    plat::translate_bad_alloc([&] {
      if (i >= GetSize()) {
        TYPE copy(value);  // value may live in this array
        SetSize(i + 1);
        data_[static_cast<size_t>(i)] = std::move(copy);
        return;
      }
      data_[static_cast<size_t>(i)] = value;
    });
  }

  // Returns the index of the new element.
  int Add(ARG_TYPE value) {
    int i = GetSize();
    SetAtGrow(i, value);
    return i;
  }

  // Appends a copy of src's elements; returns the index of the first one.
  int Append(const CArray& src) {
    int old = GetSize();
    std::vector<TYPE> copy = copy_of(src);
    SetSize(old + static_cast<int>(copy.size()));
    std::move(copy.begin(), copy.end(), data_.begin() + old);
    return old;
  }

  void Copy(const CArray& src) {
    if (&src == this) return;
    std::vector<TYPE> copy = copy_of(src);
    SetSize(static_cast<int>(copy.size()));
    std::move(copy.begin(), copy.end(), data_.begin());
  }

  // Inserts `count` copies of value before index i; an index at or past the end grows the array.
  void InsertAt(int i, ARG_TYPE value, int count = 1) {
    PLAT_ASSERT(i >= 0 && count >= 0);
    if (count == 0) return;
    plat::translate_bad_alloc([&] {
      TYPE copy(value);  // value may live in this array
      int old = GetSize();
      if (i >= old) {
        SetSize(i + count);
      } else {
        SetSize(old + count);
        std::move_backward(data_.begin() + i, data_.begin() + old, data_.begin() + old + count);
      }
      std::fill(data_.begin() + i, data_.begin() + i + count, copy);
    });
  }

  void InsertAt(int start, const CArray* src) {
    PLAT_ASSERT(start >= 0 && src != nullptr);
    std::vector<TYPE> copy = copy_of(*src);
    if (copy.empty()) return;
    int old = GetSize();
    int count = static_cast<int>(copy.size());
    if (start >= old) {
      SetSize(start + count);
    } else {
      SetSize(old + count);
      std::move_backward(data_.begin() + start, data_.begin() + old, data_.begin() + old + count);
    }
    std::move(copy.begin(), copy.end(), data_.begin() + start);
  }

  void RemoveAt(int i, int count = 1) {
    PLAT_ASSERT(i >= 0 && count >= 0 && i <= GetSize() - count);
    data_.erase(data_.begin() + i, data_.begin() + i + count);
  }

 private:
  void check_index(int i) const { PLAT_ASSERT_MSG(i >= 0 && i < GetSize(), "array index out of range"); }
  static std::vector<TYPE> copy_of(const CArray& src) {
    return plat::translate_bad_alloc([&] { return std::vector<TYPE>(src.data_); });
  }

  std::vector<TYPE> data_;
  int growBy_ = -1;
};

class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CStringArray : public CArray<CString, const CString&> {
 public:
  using CArray<CString, const CString&>::Add;
  int Add(const char* text) { return CArray<CString, const CString&>::Add(CString(text)); }
};

// A pointer array (CObArray or CPtrArray) whose elements are TYPE (a pointer type).
template <typename BASE_CLASS, typename TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(int i) const { return static_cast<TYPE>(BASE_CLASS::GetAt(i)); }
  TYPE& ElementAt(int i) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(i)); }
  void SetAt(int i, TYPE p) { BASE_CLASS::SetAt(i, p); }
  void SetAtGrow(int i, TYPE p) { BASE_CLASS::SetAtGrow(i, p); }
  int Add(TYPE p) { return BASE_CLASS::Add(p); }
  void InsertAt(int i, TYPE p, int count = 1) { BASE_CLASS::InsertAt(i, p, count); }
  int Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
  void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
  TYPE& operator[](int i) { return ElementAt(i); }
  TYPE operator[](int i) const { return GetAt(i); }
};

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CList {
  struct Node {
    Node* next;
    Node* prev;
    TYPE data;
  };

 public:
  explicit CList(int blockSize = 10) { (void)blockSize; }
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  virtual ~CList() { RemoveAll(); }

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  TYPE& GetHead() { return non_empty(head_)->data; }
  const TYPE& GetHead() const { return non_empty(head_)->data; }
  TYPE& GetTail() { return non_empty(tail_)->data; }
  const TYPE& GetTail() const { return non_empty(tail_)->data; }

  TYPE RemoveHead() {
    Node* n = non_empty(head_);
    TYPE value = std::move(n->data);
    unlink(n);
    return value;
  }
  TYPE RemoveTail() {
    Node* n = non_empty(tail_);
    TYPE value = std::move(n->data);
    unlink(n);
    return value;
  }

  POSITION AddHead(ARG_TYPE value) { return pos(link_before(head_, value)); }
  POSITION AddTail(ARG_TYPE value) { return pos(link_after(tail_, value)); }
  void AddHead(CList* other) {
    PLAT_ASSERT(other != nullptr && other != this);
    for (Node* n = other->tail_; n; n = n->prev) AddHead(n->data);
  }
  void AddTail(CList* other) {
    PLAT_ASSERT(other != nullptr && other != this);
    for (Node* n = other->head_; n; n = n->next) AddTail(n->data);
  }

  void RemoveAll() {
    Node* n = head_;
    while (n) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }

  POSITION GetHeadPosition() const { return pos(head_); }
  POSITION GetTailPosition() const { return pos(tail_); }
  // Returns the element at pos and moves pos to the next one (null after the last).
  TYPE& GetNext(POSITION& p) {
    Node* n = node(p);
    p = pos(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& p) const {
    Node* n = node(p);
    p = pos(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& p) {
    Node* n = node(p);
    p = pos(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& p) const {
    Node* n = node(p);
    p = pos(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION p) { return node(p)->data; }
  const TYPE& GetAt(POSITION p) const { return node(p)->data; }
  void SetAt(POSITION p, ARG_TYPE value) { node(p)->data = value; }
  void RemoveAt(POSITION p) { unlink(node(p)); }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION p, ARG_TYPE value) { return pos(link_before(p ? node(p) : head_, value)); }
  POSITION InsertAfter(POSITION p, ARG_TYPE value) { return pos(link_after(p ? node(p) : tail_, value)); }

  // The first element equal to value after startAfter (from the head when null), or null.
  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    Node* n = startAfter ? node(startAfter)->next : head_;
    for (; n; n = n->next)
      if (n->data == value) return pos(n);
    return nullptr;
  }
  // The position of the element with the given zero-based index, or null when out of range.
  POSITION FindIndex(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return pos(n);
  }

 private:
  static POSITION pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* node(POSITION p) {
    PLAT_ASSERT_MSG(p != nullptr, "null list position");
    return reinterpret_cast<Node*>(p);
  }
  static Node* non_empty(Node* n) {
    PLAT_ASSERT_MSG(n != nullptr, "list is empty");
    return n;
  }
  Node* make(ARG_TYPE value) {
    return plat::translate_bad_alloc([&] { return new Node{nullptr, nullptr, TYPE(value)}; });
  }
  // Links a new node before `at` (null: at the tail of an empty list or, with at == head_ null, the
  // head).
  Node* link_before(Node* at, ARG_TYPE value) {
    Node* n = make(value);
    if (at == nullptr) {  // empty list
      head_ = tail_ = n;
    } else {
      n->next = at;
      n->prev = at->prev;
      if (at->prev)
        at->prev->next = n;
      else
        head_ = n;
      at->prev = n;
    }
    ++count_;
    return n;
  }
  Node* link_after(Node* at, ARG_TYPE value) {
    Node* n = make(value);
    if (at == nullptr) {
      head_ = tail_ = n;
    } else {
      n->prev = at;
      n->next = at->next;
      if (at->next)
        at->next->prev = n;
      else
        tail_ = n;
      at->next = n;
    }
    ++count_;
    return n;
  }
  void unlink(Node* n) {
    if (n->prev)
      n->prev->next = n->next;
    else
      head_ = n->next;
    if (n->next)
      n->next->prev = n->prev;
    else
      tail_ = n->prev;
    delete n;
    --count_;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};

class CPtrList : public CList<void*, void*> {
 public:
  using CList<void*, void*>::CList;
};
class CObList : public CList<CObject*, CObject*> {
 public:
  using CList<CObject*, CObject*>::CList;
};
class CStringList : public CList<CString, const CString&> {
 public:
  using CList<CString, const CString&>::CList;
};

// A pointer list (CObList or CPtrList) whose elements are TYPE (a pointer type).
template <typename BASE_CLASS, typename TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  using BASE_CLASS::BASE_CLASS;
  TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
  TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
  TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
  TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
  TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
  TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
  POSITION AddHead(TYPE p) { return BASE_CLASS::AddHead(p); }
  POSITION AddTail(TYPE p) { return BASE_CLASS::AddTail(p); }
  TYPE& GetNext(POSITION& p) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(p)); }
  TYPE GetNext(POSITION& p) const { return static_cast<TYPE>(BASE_CLASS::GetNext(p)); }
  TYPE& GetPrev(POSITION& p) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(p)); }
  TYPE GetPrev(POSITION& p) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(p)); }
  TYPE& GetAt(POSITION p) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(p)); }
  TYPE GetAt(POSITION p) const { return static_cast<TYPE>(BASE_CLASS::GetAt(p)); }
  void SetAt(POSITION p, TYPE v) { BASE_CLASS::SetAt(p, v); }
  POSITION InsertBefore(POSITION p, TYPE v) { return BASE_CLASS::InsertBefore(p, v); }
  POSITION InsertAfter(POSITION p, TYPE v) { return BASE_CLASS::InsertAfter(p, v); }
};
