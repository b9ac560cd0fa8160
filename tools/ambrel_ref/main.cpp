// ambrel_refgen: makes the location library's reference test data.
//   ambrel_refgen downversion IN.tab VERSION OUT.tab   "LocatorCodes.tab" of version 7-10 from version 11
//   ambrel_refgen filters DIR                          the sample predefined filters into DIR
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "refgen.h"

namespace {

int usage() {
  std::cerr << "usage: ambrel_refgen downversion IN.tab VERSION OUT.tab\n"
               "       ambrel_refgen filters DIR\n";
  return 2;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::string(argv[1]) == "downversion") {
      std::ifstream in(argv[2], std::ios::binary);
      if (!in) {
        std::cerr << "ambrel_refgen: cannot read " << argv[2] << "\n";
        return 1;
      }
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!write_file(argv[4], ambrel_ref::down_version(text, std::stoi(argv[3])))) {
        std::cerr << "ambrel_refgen: cannot write " << argv[4] << "\n";
        return 1;
      }
      return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "filters") {
      for (const auto& f : ambrel_ref::sample_filters()) {
        std::string path = std::string(argv[2]) + "/" + f.name;
        if (!write_file(path, f.bytes)) {
          std::cerr << "ambrel_refgen: cannot write " << path << "\n";
          return 1;
        }
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "ambrel_refgen: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
