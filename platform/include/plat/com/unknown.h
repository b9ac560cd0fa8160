// IUnknown, the counted pointer ComPtr and the object base every COM class of the system is built on.
//
// Interfaces are plain abstract structs with their methods in slot order (QueryInterface 0, AddRef 1,
// Release 2, then the interface's own methods) and no virtual destructor, which would shift every slot.
// QueryInterface never uses dynamic_cast or typeid: type information does not cross the modules, which
// are built with hidden visibility.
//
// A class is written as a plain class deriving from plat::ComObjectRoot and its interfaces, with an
// interface map; plat::ComObject<T> (the most derived class, made only by CreateInstance) implements
// IUnknown for it:
//
//   class Widget : public plat::ComObjectRoot, public IWidget, public IWidgetSink {
//    public:
//     QV_COM_MAP_BEGIN(Widget)
//       QV_COM_ENTRY(IID_IWidget, IWidget)        // the first entry is the object's identity
//       QV_COM_ENTRY(IID_IWidget2, IWidget)       // several IIDs may answer one base
//       QV_COM_ENTRY(IID_IWidgetSink, IWidgetSink)
//     QV_COM_MAP_END()
//     static constexpr bool kAggregatable = true;  // default false
//     HRESULT FinalConstruct();                    // optional; a failure destroys the object
//     void FinalRelease();                         // optional; runs before the destructor
//     HRESULT QueryInterfaceOverride(REFIID, void**); // optional; S_FALSE: ask the map
//     HRESULT STDMETHODCALLTYPE Frob(LONG x) override { return plat::com_guard([&] { ...; return S_OK; }); }
//   };
//   plat::CreateInstance<Widget>(outer, IID_IWidget, &out);
//
// QueryInterface: a null out-pointer answers E_POINTER; a refused one sets *out to null and answers
// E_NOINTERFACE; IID_IUnknown always gives the same pointer (the first entry's base).
//
// Aggregation: created with an outer unknown (only for a class with kAggregatable, and only asked for
// IID_IUnknown, else CLASS_E_NOAGGREGATION), the object's interfaces delegate QueryInterface, AddRef and
// Release to the outer, and CreateInstance hands the outer the inner, non-delegating unknown, which
// alone controls the object's life.
//
// Each object counts itself in its module's object count (module_object_count(), for DllCanUnloadNow).
// The count is an inline function's static: with hidden visibility every shared library has its own.
//
// Thread safety: reference counts are atomic; everything else runs on the caller's thread.
#pragma once

#include <plat/base/hresult.h>
#include <plat/base/wintypes.h>
#include <plat/com/error.h>
#include <plat/com/guid.h>
#include <plat/mfc/exceptions.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <span>
#include <utility>

// Calling-convention decorations of the Windows declarations have no meaning here.
#define STDMETHODCALLTYPE

// Every interface: a plain abstract struct, methods in slot order, no destructor.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};
using LPUNKNOWN = IUnknown*;

namespace plat {

// ---- ComPtr ----

// Holds one reference on an interface: AddRef on copy, Release on reset and destruction.
template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes a new reference on p.
  ComPtr(T* p) noexcept : p_(p) {  // NOLINT: implicit as the Windows smart pointers
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) noexcept : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~ComPtr() { reset(); }
  ComPtr& operator=(const ComPtr& o) noexcept {
    ComPtr(o).swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).swap(*this);
    return *this;
  }
  ComPtr& operator=(T* p) noexcept {
    ComPtr(p).swap(*this);
    return *this;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void reset() noexcept {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Takes over a reference the caller owns (no AddRef).
  void Attach(T* p) noexcept {
    reset();
    p_ = p;
  }
  // Gives up the reference to the caller (no Release).
  T* Detach() noexcept { return std::exchange(p_, nullptr); }
  // For out-parameters: releases what it held first.
  T** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
  void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

  // QueryInterface for iid into a ComPtr<U>.
  template <typename U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const noexcept {
    if (!out) return E_POINTER;
    if (!p_) {
      out->reset();
      return E_POINTER;
    }
    return p_->QueryInterface(iid, out->put_void());
  }
  template <typename U>
  ComPtr<U> As(REFIID iid) const noexcept {
    ComPtr<U> r;
    As(iid, &r);
    return r;
  }

 private:
  T* p_ = nullptr;
};

// ---- Module counts (DllCanUnloadNow) ----

struct ModuleCounts {
  std::atomic<int32_t> objects{0};
  std::atomic<int32_t> locks{0};
};
// One per shared library (hidden visibility), one per executable.
inline ModuleCounts& module_counts() {
  static ModuleCounts counts;
  return counts;
}
inline int32_t module_object_count() { return module_counts().objects.load(); }

// ---- The boundary of every COM method ----

// Runs f (which answers an HRESULT) and turns every exception into an HRESULT, so that none crosses a
// vtable: _com_error -> its code; an MFC exception (caught by pointer, freed) -> E_OUTOFMEMORY for
// CMemoryException, else E_FAIL; std::bad_alloc -> E_OUTOFMEMORY; anything else -> E_FAIL.
template <typename F>
HRESULT com_guard(F&& f) noexcept {
  try {
    return std::forward<F>(f)();
  } catch (const _com_error& e) {
    return e.Error();
  } catch (CMemoryException* e) {
    e->Delete();
    return E_OUTOFMEMORY;
  } catch (CException* e) {
    e->Delete();
    return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// ---- The object base ----

struct ComMapEntry {
  IID iid;
  IUnknown* (*get)(void* object);  // the interface's pointer within the object
};

template <typename T, typename I>
IUnknown* com_map_cast(void* object) {
  return static_cast<I*>(static_cast<T*>(object));
}

// The state ComObject<T> keeps for every class: reference count and outer unknown.
class ComObjectRoot {
 public:
  static constexpr bool kAggregatable = false;
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // The unknown that controls the object: the outer one when aggregated, else the object's identity.
  IUnknown* GetControllingUnknown() const noexcept { return controlling_; }
  bool IsAggregated() const noexcept { return outer_ != nullptr; }

 protected:
  ComObjectRoot() = default;
  ComObjectRoot(const ComObjectRoot&) = delete;
  ComObjectRoot& operator=(const ComObjectRoot&) = delete;
  ~ComObjectRoot() = default;

 private:
  template <typename T>
  friend class ComObject;
  std::atomic<ULONG> refs_{0};
  IUnknown* outer_ = nullptr;
  IUnknown* controlling_ = nullptr;
  bool destroying_ = false;
};

// The interface map of a class: `static std::span<const plat::ComMapEntry> com_map()`.
#define QV_COM_MAP_BEGIN(Class)                                     \
  using QvComMapClass = Class;                                      \
  static std::span<const ::plat::ComMapEntry> com_map() {           \
    static const ::plat::ComMapEntry entries[] = {
#define QV_COM_ENTRY(iid, Interface) {iid, &::plat::com_map_cast<QvComMapClass, Interface>},
#define QV_COM_MAP_END() \
  };                     \
  return entries;        \
  }

// The most derived class of every object: implements IUnknown for T over its interface map.
template <typename T>
class ComObject final : public T {
 public:
  // Creates an object, runs FinalConstruct and asks it for iid. Aggregated (outer non-null): iid must be
  // IID_IUnknown and T must allow it (else CLASS_E_NOAGGREGATION); *out receives the inner unknown.
  static HRESULT create_instance(IUnknown* outer, REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer && (!T::kAggregatable || !IsEqualGUID(iid, IID_IUnknown))) return CLASS_E_NOAGGREGATION;
    ComObject* object = nullptr;
    HRESULT hr = Create(outer, &object);
    if (FAILED(hr)) return hr;
    hr = object->inner_.QueryInterface(iid, out);
    object->inner_.Release();  // the creation reference
    return hr;
  }
  // Not aggregated, for callers in the same module that need the C++ object: *out holds one reference.
  static HRESULT create_object(ComObject** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Create(nullptr, out);
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (this->outer_) return this->outer_->QueryInterface(iid, out);
    return inner_.QueryInterface(iid, out);
  }
  ULONG AddRef() override {
    if (this->outer_) return this->outer_->AddRef();
    return inner_.AddRef();
  }
  ULONG Release() override {
    if (this->outer_) return this->outer_->Release();
    return inner_.Release();
  }

 private:
  // The non-delegating unknown.
  struct Inner final : IUnknown {
    explicit Inner(ComObject* owner) : owner_(owner) {}
    ComObject* self() { return owner_; }
    ComObject* owner_;
    HRESULT QueryInterface(REFIID iid, void** out) override {
      if (!out) return E_POINTER;
      *out = nullptr;
      ComObject* o = self();
      if (IsEqualGUID(iid, IID_IUnknown)) {
        IUnknown* u = o->outer_ ? static_cast<IUnknown*>(this) : o->identity();
        u->AddRef();
        *out = u;
        return S_OK;
      }
      if constexpr (requires(T& t) { t.QueryInterfaceOverride(iid, out); }) {
        // A class may answer (S_OK, *out set with a reference) or refuse (a failure) before its map.
        HRESULT hr = static_cast<T*>(o)->QueryInterfaceOverride(iid, out);
        if (hr != S_FALSE) return hr;
      }
      for (const ComMapEntry& e : T::com_map()) {
        if (IsEqualGUID(e.iid, iid)) {
          IUnknown* u = e.get(static_cast<T*>(o));
          u->AddRef();  // delegates to the outer when aggregated
          *out = u;
          return S_OK;
        }
      }
      return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++self()->refs_; }
    ULONG Release() override {
      ComObject* o = self();
      ULONG n = --o->refs_;
      if (n == 0 && !o->destroying_) {
        o->destroying_ = true;
        o->refs_ = kDestroyingCount;  // an AddRef/Release pair inside FinalRelease never reaches 0
        static_cast<T*>(o)->FinalRelease();
        delete o;
      }
      return n;
    }
  };
  static constexpr ULONG kDestroyingCount = 0x40000000u;

  explicit ComObject(IUnknown* outer) : inner_(this) {
    this->outer_ = outer;
    this->controlling_ = outer ? outer : identity();
    module_counts().objects.fetch_add(1);
  }
  ~ComObject() { module_counts().objects.fetch_sub(1); }

  IUnknown* identity() { return T::com_map()[0].get(static_cast<T*>(this)); }

  static HRESULT Create(IUnknown* outer, ComObject** out) noexcept {
    ComObject* object = nullptr;
    HRESULT hr = com_guard([&] {
      object = new ComObject(outer);
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (!object) return E_OUTOFMEMORY;
    object->refs_ = 1;
    hr = com_guard([&] { return static_cast<T*>(object)->FinalConstruct(); });
    if (FAILED(hr)) {
      object->destroying_ = true;
      static_cast<T*>(object)->FinalRelease();
      delete object;
      return hr;
    }
    *out = object;
    return S_OK;
  }

  Inner inner_;
};

// Creates an object of class T (see ComObject::create_instance); the creator of a class table.
template <typename T>
HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
  return ComObject<T>::create_instance(outer, iid, out);
}
// Creates an object of class T, not aggregated, for callers that need the C++ object: *out holds one
// reference.
template <typename T>
HRESULT CreateObject(ComObject<T>** out) noexcept {
  return ComObject<T>::create_object(out);
}

}  // namespace plat
