// The COM error that C++ code throws by value (`throw _com_error(E_OUTOFMEMORY)`), and the short
// English text of the HRESULT codes of <plat/base/hresult.h>.
//
// No C++ exception crosses a COM method: the object base (<plat/com/unknown.h>) catches at every
// method's boundary and answers an HRESULT (com_guard).
#pragma once

#include <plat/base/export.h>
#include <plat/base/hresult.h>

#include <string>

class PLAT_API _com_error {
 public:
  explicit _com_error(HRESULT hr) noexcept : hr_(hr) {}
  _com_error(const _com_error&) = default;
  _com_error& operator=(const _com_error&) = default;
  virtual ~_com_error();

  HRESULT Error() const noexcept { return hr_; }
  // The text of plat::hresult_text(Error()).
  std::string ErrorMessage() const;

 private:
  HRESULT hr_;
};

namespace plat {

// A short English text for the codes of hresult.h ("Not enough memory."). A value two names share
// (0x80040200, 0x80040201) gets a neutral text naming the value ("Interface-specific error
// 0x80040200."); an unknown code "Unknown error 0x........".
PLAT_API std::string hresult_text(HRESULT hr);
// The code as "0x8007007E".
PLAT_API std::string hresult_hex(HRESULT hr);

// Throws _com_error(hr) when hr is a failure.
inline void check_hr(HRESULT hr) {
  if (FAILED(hr)) throw _com_error(hr);
}

}  // namespace plat
