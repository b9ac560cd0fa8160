// CQVLException: the location library's one exception, thrown by pointer and caught as CException*
// (freed with Delete() through plat::ExceptionOwner). It carries text only.
//
// String table of the library (QVLLoadString): 4401, 4403-4405, 4407, 4410, 4411, 4413-4422.
#pragma once

#include <ambrel/qvl_export.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>

enum : unsigned int {
  IDS_QVL_NO_MGR = 4401,
  IDS_QVL_VERSION = 4403,
  IDS_QVL_BAD_CACHE = 4404,
  IDS_QVL_NOT_IMPLEMENTED = 4405,
  IDS_QVL_FILE_VERSION = 4407,
  IDS_QVL_SPLOC_OVERLAP = 4410,
  IDS_QVL_TIMESTAMP = 4411,
  IDS_QVL_SORTED_FOR = 4413,
  IDS_QVL_WARNING = 4414,
  IDS_QVL_REGIONAL = 4415,
  IDS_QVL_TYPE_INVALID = 4416,
  IDS_QVL_STD_ZIP = 4417,
  IDS_QVL_STD_PHONE = 4418,
  IDS_QVL_STD_POINT = 4419,
  IDS_QVL_ROUTE_TOO_LONG = 4420,
  IDS_QVL_STD_CITY = 4421,
  IDS_QVL_HEADER_FIELD = 4422,
};

// The text of a string resource of the library; empty for an unknown id.
AMBREL_API CString QVLLoadString(unsigned int id);

class AMBREL_API CQVLException : public CException {
 public:
  explicit CQVLException(unsigned int id);
  explicit CQVLException(const char* text);
  CQVLException(const CQVLException& other);
  ~CQVLException() override;

  // 0 at once for size 0; else at most size - 1 bytes and a NUL; answers whether the text is not empty.
  // The help context is not written.
  BOOL GetErrorMessage(char* buffer, UINT size, UINT* helpContext = nullptr) override;
  const CString& GetText() const { return m_strText; }

 private:
  CString m_strText;
};
