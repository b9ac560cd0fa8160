// The framework's hash maps, with its hashing and iteration order (the order is observable: results
// are reported "in map order", and bucket counts are part of the data formats' descriptions).
//
// - Integer keys up to 32 bits hash as the key taken as a 32-bit unsigned value (a negative key
//   sign-extended first), shifted right by 4; pointer keys as the address shifted right by 4, cut to
//   32 bits; string keys as h = h * 33 + (signed char) c over the bytes, in 32-bit unsigned arithmetic.
//   Another key type gets its hash from a specialisation of HashKey<ARG_KEY>.
// - The bucket is hash mod table size; the size is 17 unless InitHashTable set it before the first
//   insertion (InitHashTable on a map that holds entries is a programming error).
// - A new key is linked at the head of its bucket; SetAt of an existing key replaces its value in place.
// - GetStartPosition/GetNextAssoc walk the buckets 0 .. n - 1, each from its head.
// So keys 0x10, 0x20, 0x121 inserted in that order into 17 buckets are walked as 0x121, 0x10, 0x20.
#pragma once

#include <plat/base/assert.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace plat {

inline UINT hash_string_bytes(const char* p, size_t n) {
  UINT h = 0;
  for (size_t i = 0; i < n; ++i) h = h * 33u + static_cast<UINT>(static_cast<int32_t>(static_cast<signed char>(p[i])));
  return h;
}

template <typename K>
UINT default_hash_key(const K& key) {
  using T = std::remove_cv_t<std::remove_reference_t<K>>;
  if constexpr (std::is_same_v<T, CString>) {
    return hash_string_bytes(static_cast<const char*>(key), static_cast<size_t>(key.GetLength()));
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return key ? hash_string_bytes(key, std::strlen(key)) : 0u;
  } else if constexpr (std::is_pointer_v<T>) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    static_assert(sizeof(T) <= 4, "give 64-bit keys a HashKey specialisation");
    return static_cast<UINT>(static_cast<int64_t>(key)) >> 4;
  } else {
    static_assert(sizeof(T) == 0, "no hash for this key type: specialise HashKey");
    return 0;
  }
}

template <typename K, typename A>
bool map_keys_equal(const K& stored, const A& key) {
  if constexpr (std::is_same_v<K, CString> && (std::is_same_v<A, const char*> || std::is_same_v<A, char*>)) {
    return key != nullptr && std::strcmp(static_cast<const char*>(stored), key) == 0 &&
           static_cast<size_t>(stored.GetLength()) == std::strlen(key);
  } else {
    return stored == key;
  }
}

}  // namespace plat

template <typename ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  return plat::default_hash_key(key);
}

template <typename KEY, typename ARG_KEY, typename VALUE, typename ARG_VALUE>
class CMap {
  struct Assoc {
    Assoc* next;
    UINT bucket;
    KEY key;
    VALUE value;
  };

 public:
  explicit CMap(int blockSize = 10) { (void)blockSize; }
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  virtual ~CMap() { RemoveAll(); }

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  // Sets the number of buckets; only on an empty map.
  void InitHashTable(UINT size, BOOL allocNow = TRUE) {
    PLAT_ASSERT_MSG(count_ == 0, "InitHashTable on a map that holds entries");
    PLAT_ASSERT(size > 0);
    buckets_.clear();
    tableSize_ = size;
    if (allocNow) allocate_table();
  }
  UINT GetHashTableSize() const { return tableSize_; }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const Assoc* a = find(key);
    if (!a) return FALSE;
    value = a->value;
    return TRUE;
  }

  // The value for key, inserted value-initialised when the key is new.
  VALUE& operator[](ARG_KEY key) {
    if (Assoc* a = find(key)) return a->value;
    if (buckets_.empty()) allocate_table();
    UINT b = HashKey<ARG_KEY>(key) % tableSize_;
    Assoc* a = plat::translate_bad_alloc([&] { return new Assoc{buckets_[b], b, KEY(key), VALUE()}; });
    buckets_[b] = a;
    ++count_;
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

  BOOL RemoveKey(ARG_KEY key) {
    if (buckets_.empty()) return FALSE;
    UINT b = HashKey<ARG_KEY>(key) % tableSize_;
    for (Assoc** link = &buckets_[b]; *link; link = &(*link)->next) {
      if (plat::map_keys_equal((*link)->key, key)) {
        Assoc* dead = *link;
        *link = dead->next;
        delete dead;
        --count_;
        return TRUE;
      }
    }
    return FALSE;
  }

  void RemoveAll() {
    for (Assoc* head : buckets_) {
      while (head) {
        Assoc* next = head->next;
        delete head;
        head = next;
      }
    }
    buckets_.clear();
    count_ = 0;
  }

  POSITION GetStartPosition() const {
    if (count_ == 0) return nullptr;
    return pos(first_from(0));
  }
  // Gives the entry at pos and moves pos to the next one in map order (null after the last).
  void GetNextAssoc(POSITION& p, KEY& key, VALUE& value) const {
    PLAT_ASSERT_MSG(p != nullptr, "null map position");
    const Assoc* a = reinterpret_cast<const Assoc*>(p);
    key = a->key;
    value = a->value;
    p = pos(a->next ? a->next : first_from(a->bucket + 1));
  }

 private:
  static POSITION pos(const Assoc* a) { return reinterpret_cast<POSITION>(const_cast<Assoc*>(a)); }
  void allocate_table() {
    plat::translate_bad_alloc([&] { buckets_.assign(tableSize_, nullptr); });
  }
  const Assoc* first_from(UINT bucket) const {
    for (UINT b = bucket; b < buckets_.size(); ++b)
      if (buckets_[b]) return buckets_[b];
    return nullptr;
  }
  Assoc* find(ARG_KEY key) const {
    if (buckets_.empty()) return nullptr;
    for (Assoc* a = buckets_[HashKey<ARG_KEY>(key) % tableSize_]; a; a = a->next)
      if (plat::map_keys_equal(a->key, key)) return a;
    return nullptr;
  }

  std::vector<Assoc*> buckets_;
  UINT tableSize_ = 17;
  int count_ = 0;
};

class CMapStringToPtr : public CMap<CString, const char*, void*, void*> {
 public:
  using CMap::CMap;
};
class CMapStringToOb : public CMap<CString, const char*, CObject*, CObject*> {
 public:
  using CMap::CMap;
};
class CMapStringToString : public CMap<CString, const char*, CString, const char*> {
 public:
  using CMap::CMap;
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
 public:
  using CMap::CMap;
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
 public:
  using CMap::CMap;
};
