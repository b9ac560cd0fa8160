// Bodies for slots that do nothing but answer a fixed result: E_NOTIMPL, S_OK or E_FAIL.
#pragma once

#include <plat/base/hresult.h>

namespace gps::component {

inline HRESULT NotImplemented() { return E_NOTIMPL; }
inline HRESULT DoNothingOk() { return S_OK; }
inline HRESULT DoNothingFail() { return E_FAIL; }

}  // namespace gps::component
