#include "refgen.h"

#include <ambrel/qvl_filter.h>
#include <plat/mfc/archive.h>
#include <plat/sys/memfile.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace ambrel_ref {

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

std::string join_tabs(const std::vector<std::string>& cols) {
  std::string s;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i) s += '\t';
    s += cols[i];
  }
  return s;
}

uint32_t to_u32(const std::string& s) { return static_cast<uint32_t>(std::stoul(s)); }

}  // namespace

std::string down_version(const std::string& version11, int version) {
  if (version < 7 || version > 10) throw std::runtime_error("down_version: version must be 7 to 10");
  const size_t width = version == 7 ? 13 : version == 8 ? 14 : version == 9 ? 22 : 24;
  std::string out;
  std::istringstream in(version11);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cols = split_tabs(line);
    bool keep = true;
    if (line.empty() || line[0] == ';') {
      out += line + "\r\n";
      continue;
    }
    if (cols[0] == "KEY") {
      cols.assign(width, "");
      cols[0] = "KEY";
      cols[1] = "VERSION " + std::to_string(version) + ".0";
    } else if (number > 1 && cols.size() >= 26) {
      const uint32_t fc = (to_u32(cols[15]) << 30) | (to_u32(cols[16]) << 27) | (to_u32(cols[17]) << 23) |
                          (to_u32(cols[18]) << 16) | (to_u32(cols[2]) << 10) | (to_u32(cols[3]) << 4) | to_u32(cols[4]);
      // Before version 9 a type is its bare type code: only the legacy class's descendants fit.
      if (version < 9) keep = fc > 0x08810000u && (fc & 0xFFFF0000u) == 0x08810000u;
    }
    if (!keep) continue;
    cols.resize(std::max(cols.size(), width));
    if (version == 7) cols.erase(cols.begin() + 5);
    cols.resize(width);
    out += join_tabs(cols) + "\r\n";
  }
  return out;
}

namespace {

CQVLTypeFilter* make_filter(const char* name, const char* description, std::initializer_list<uint32_t> hidden) {
  auto* f = new CQVLTypeFilter;
  CDWordArray codes;
  for (uint32_t c : hidden) codes.Add(c);
  f->CreateFromExclusionArray(codes);
  f->m_strName = name;
  f->m_strDescription = description;
  return f;
}

std::string store(CQVLTypeFilter& filter, bool bare) {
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
  return bytes;
}

}  // namespace

std::vector<FileBytes> sample_filters() {
  constexpr uint32_t kFood = 0x08810400u, kLodging = 0x08810800u, kShopping = 0x08810C00u,
                     kEntertainment = 0x08811000u, kAuto = 0x08811400u;
  std::vector<FileBytes> files;
  struct Spec {
    const char* file;
    const char* name;
    const char* description;
    std::initializer_list<uint32_t> hidden;
    bool bare;
  };
  const Spec specs[] = {
      {"Food.df2", "Food.df2", "Restaurants, caf\xE9s and bars", {kLodging, kShopping, kEntertainment, kAuto}, false},
      {"Lodging.df2", "Lodging.df2", "Hotels and campgrounds", {kFood, kShopping, kEntertainment, kAuto}, false},
      {"Fuel.dft", "Fuel", "Gas stations and repair shops", {kFood, kLodging, kShopping, kEntertainment}, true},
  };
  for (const Spec& s : specs) {
    CQVLTypeFilter* f = make_filter(s.name, s.description, s.hidden);
    files.push_back({s.file, store(*f, s.bare)});
    delete f;
  }
  return files;
}

}  // namespace ambrel_ref
