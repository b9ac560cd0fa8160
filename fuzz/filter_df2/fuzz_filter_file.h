// A predefined filter file (".df2" object record or ".dft" bare body): LoadFilterFromFile; a filter that
// loads is stored and loaded again to the same settings and description. Refusals are the error text;
// anything else is a finding.
#pragma once

#include <ambrel/qvl_mgr.h>
#include <plat/mfc/archive.h>
#include <plat/sys/memfile.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../locator_codes/fuzz_files.h"

namespace ambrel_fuzz {

inline std::vector<std::pair<uint32_t, int>> settings_of(const CQVLTypeFilter& f) {
  std::vector<std::pair<uint32_t, int>> s;
  f.ForEachSetting([&](const CQVLTypeSetting& x) { s.emplace_back(x.m_nFC, static_cast<int>(x.m_nValue)); });
  return s;
}

inline int fuzz_filter_file(const uint8_t* data, size_t size, bool bare) {
  using namespace ambrel_fuzz;
  const std::string ext = bare ? ".dft" : ".df2";
  const std::string path = write_file("input" + ext, data, size);
  CQVLTypeFilter filter;
  COleDateTime modified;
  CString error;
  if (!CQVLMgr::LoadFilterFromFile(path.c_str(), filter, modified, error)) {
    if (error.IsEmpty()) std::abort();
    return 0;
  }
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    if (bare)
      filter.Serialize(ar);
    else
      ar.WriteObject(&filter);
    ar.Close();
  }
  std::string bytes(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  const std::string again = write_file("again" + ext, bytes);
  CQVLTypeFilter reloaded;
  if (!CQVLMgr::LoadFilterFromFile(again.c_str(), reloaded, modified, error)) std::abort();
  if (settings_of(reloaded) != settings_of(filter)) std::abort();
  if (reloaded.m_strDescription != filter.m_strDescription) std::abort();
  for (uint32_t fc : {0u, 0x08810000u, 0x08813C2Au, 0x11070410u}) filter.bPass(fc);
  return 0;
}

}  // namespace ambrel_fuzz
