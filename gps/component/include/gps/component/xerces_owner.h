// The process's one owner of the XML parser library's start-up and shut-down: a use count under a
// mutex; the first use initialises the library, the last one terminates it. Everything in the process
// that touches xerces-c holds a use for as long as it keeps parser objects or documents.
#pragma once

#include <cstdint>

namespace gps::component {

class XercesUse {
 public:
  XercesUse();   // takes a use; initialises the library on the first
  ~XercesUse();  // gives it back; terminates the library on the last
  XercesUse(const XercesUse&) = delete;
  XercesUse& operator=(const XercesUse&) = delete;

  // Whether the library is initialised (false when its initialisation failed).
  bool ok() const { return m_ok; }

  // For tests: uses held now, and how many times the library was initialised in this process.
  static int32_t Uses();
  static int32_t Initialisations();

 private:
  bool m_ok = false;
};

}  // namespace gps::component
