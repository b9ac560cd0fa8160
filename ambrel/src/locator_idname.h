// CQVLIDName: the name of a record ID, from "IDName.idx" (header, then fixed-size entries of ID and name
// offset sorted by unsigned ID) and "IDName.dat" (NUL-terminated names).
#pragma once

#include "locator_base.h"

inline constexpr uint32_t QVL_IDNAME_ENTRY_BYTES = 8;
inline constexpr uint32_t QVL_IDNAME_DEFAULT_NAME_BUFFER = 256;

class CQVLIDName : public CQVLBase {
 public:
  explicit CQVLIDName(QVLLocatorHost* host);

  void AddSource(const char* folder, CString& error) override;
  // 1 found, 0 not found or no usable source, -1 when the sources cannot be opened. The current source is
  // searched first, then the others in order; the finding source becomes current.
  int32_t LookupName(uint32_t id, CString& name, CString& error);

 protected:
  uint32_t MinEntrySize() const override { return QVL_IDNAME_ENTRY_BYTES; }

 private:
  int32_t LookupInSource(int16_t source, uint32_t id, CString& name, CString& error);
};
