// The shared bodies of the slots that are not implemented (yet) and of the two that do nothing.
#pragma once

#include <plat/base/hresult.h>

namespace gps::component {

inline HRESULT NotImplemented() { return E_NOTIMPL; }
inline HRESULT DoNothingOk() { return S_OK; }
inline HRESULT DoNothingFail() { return E_FAIL; }

}  // namespace gps::component
