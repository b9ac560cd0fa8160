// Scratch files for the location library's fuzz targets: its readers take files from a folder, so each
// input is written into one folder of this process (made once, removed at exit).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ambrel_fuzz {

inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    namespace fs = std::filesystem;
    fs::path p = fs::temp_directory_path() / ("ambrel-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(p);
    static struct Remove {
      fs::path p;
      ~Remove() {
        std::error_code ec;
        fs::remove_all(p, ec);
      }
    } remove{p};
    return p.string();
  }();
  return folder;
}

inline std::string write_file(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = scratch_folder() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

inline std::string write_file(const std::string& name, const std::string& text) {
  return write_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline void remove_file(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(scratch_folder() + "/" + name, ec);
}

// The locator fuzz inputs: two little-endian 32-bit lengths, then the first file, the second file and,
// as the third, whatever follows (lengths are cut at the bytes there). Writes the three files.
inline void write_split_files(const uint8_t* data, size_t size, const std::string& first, const std::string& second,
                              const std::string& third) {
  auto length = [&](size_t at) -> size_t {
    if (size < at + 4) return 0;
    return static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8) |
           (static_cast<size_t>(data[at + 2]) << 16) | (static_cast<size_t>(data[at + 3]) << 24);
  };
  const size_t head = size < 8 ? size : 8;
  size_t a = length(0), b = length(4);
  const size_t rest = size - head;
  if (a > rest) a = rest;
  if (b > rest - a) b = rest - a;
  write_file(first, data + head, a);
  write_file(second, data + head + a, b);
  write_file(third, data + head + a + b, rest - a - b);
}

// A small version-11 type table: the legacy class chain, a food group and a park area.
inline std::string small_type_table() {
  auto row = [](const char* name, const char* id, int g, int t, int s, int place, int spatial, int cls, int fmt,
                int form) {
    std::string r = std::string("T\t") + name + "\t" + std::to_string(g) + "\t" + std::to_string(t) + "\t" +
                    std::to_string(s) + "\t-1\t0\t" + std::to_string(place) + "\t" + std::to_string(spatial) +
                    "\t0\t0\t\t" + id + "\t\t0\t0\t" + std::to_string(form) + "\t" + std::to_string(fmt) + "\t" +
                    std::to_string(cls) + "\t\t\t\t\t\t0\t";
    return r + "\n";
  };
  return std::string("KEY\tVERSION 11.0\n") + row("All", "ALL", 0, 0, 0, 1, 1, 0, 0, 0) +
         row("Places", "PLACES", 0, 0, 0, 1, 1, 0, 0, 1) + row("Points", "POINTS", 0, 0, 0, 1, 1, 0, 1, 1) +
         row("Legacy", "LEGACY", 0, 0, 0, 1, 1, 1, 1, 1) + row("Food and Drink", "FOOD", 1, 0, 0, 1, 0, 1, 1, 1) +
         row("Coffee Shop/Cafe;espresso", "COFFEE", 1, 2, 0, 1, 0, 1, 1, 1) +
         row("The Park", "PARK", 2, 1, 0, 1, 0, 1, 1, 1) + row("Areas", "AREAS", 3, 0, 0, 0, 1, 1, 1, 1) +
         row("Park Area", "PARKAREA", 3, 1, 0, 0, 1, 1, 1, 1) + row("Parks", "PARKS", 2, 0, 0, 1, 0, 1, 1, 1);
}

}  // namespace ambrel_fuzz
