/*
 * Turns HRESULT values into readable text. A fixed table supplies the wording for known codes, and
 * the rest are shown in hexadecimal, so a caller gets a non-empty message for any value. Both
 * _com_error and COleException take their messages from here.
 */
#include <plat/com/error.h>

#include <cstdio>

_com_error::~_com_error() = default;

std::string _com_error::ErrorMessage() const { return plat::hresult_text(hr_); }

namespace plat {

std::string hresult_hex(HRESULT hr) {
  char buf[16];
  // The cast makes a negative HRESULT print as its 32-bit pattern: E_FAIL becomes 0x80004005. That
  // is 10 characters and a terminator, well within the buffer.
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

std::string hresult_text(HRESULT hr) {
  struct Entry {
    HRESULT hr;
    const char* text;
  };
  static const Entry table[] = {
      {S_OK, "Success."},
      {S_FALSE, "Success (false)."},
      {E_NOTIMPL, "Not implemented."},
      {E_NOINTERFACE, "No such interface supported."},
      {E_POINTER, "Invalid pointer."},
      {E_ABORT, "Operation aborted."},
      {E_FAIL, "Unspecified error."},
      {E_UNEXPECTED, "Catastrophic failure."},
      {E_ACCESSDENIED, "Access is denied."},
      {E_HANDLE, "Invalid handle."},
      {E_OUTOFMEMORY, "Not enough memory."},
      {E_INVALIDARG, "The parameter is incorrect."},
      {CLASS_E_NOAGGREGATION, "Class does not support aggregation."},
      {CLASS_E_CLASSNOTAVAILABLE, "The class is not available from this library."},
      {REGDB_E_CLASSNOTREG, "Class not registered."},
      {CO_E_CLASSSTRING, "Invalid class string."},
      {CO_E_ERRORINDLL, "Error in the library of the class."},
      {CONNECT_E_CANNOTCONNECT, "The sink cannot be connected to this connection point."},
      {DISP_E_MEMBERNOTFOUND, "Member not found."},
      {DISP_E_TYPEMISMATCH, "Type mismatch."},
      {DISP_E_OVERFLOW, "Out of present range."},
      {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
      {HRESULT_FROM_WIN32(126), "The specified module could not be found."},
  };
  // Values that two names share: no text claims one of the meanings.
  if (hr == SELFREG_E_TYPELIB || hr == SELFREG_E_CLASS) return "Interface-specific error " + hresult_hex(hr) + ".";
  // A linear search by exact value: HRESULT_FROM_WIN32(126), which is 0x8007007E, has an entry,
  // while other wrapped Win32 codes without one fall through to the hexadecimal text.
  for (const Entry& e : table)
    if (e.hr == hr) return e.text;
  return "Unknown error " + hresult_hex(hr) + ".";
}

}  // namespace plat
