// ambrel_refgen: makes the location library's reference test data.
//   ambrel_refgen downversion IN.tab VERSION OUT.tab   "LocatorCodes.tab" of version 7-10 from version 11
//   ambrel_refgen filters DIR                          the sample predefined filters into DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "refgen.h"
#include <plat/sys/replace_file.h>
#include <plat/sys/std_output.h>

namespace {

constexpr const char* kHelp =
    "usage: ambrel_refgen downversion IN.tab VERSION OUT.tab\n"
    "       ambrel_refgen filters DIR\n"
    "       ambrel_refgen images IN.tab DIR\n"
    "\n"
    "downversion  writes OUT.tab, the \"LocatorCodes.tab\" of VERSION (7 to 10) made from the version-11\n"
    "             table IN.tab; versions 7 and 8 keep only the rows below the class 0x08810000\n"
    "filters      writes the sample predefined filters (.df2 files and one .dft) into the folder DIR\n"
    "images       writes a 16 x 16 .ico or .bmp file for each relative image name of the table IN.tab\n"
    "             into DIR (\"icons\\a.ico\" becomes DIR/icons/a.ico; folders are made)\n";

// Status 2 marks a command line that can't be used, while 1 marks a command that began and failed;
// main's VERSION check returns 2 for the same reason.
int usage() {
  std::cerr << kHelp;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  plat::guard_standard_output("ambrel_refgen");
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kHelp;
    return 0;
  }
  try {
    if (argc == 5 && std::string(argv[1]) == "downversion") {
      // Binary mode hands the CR LF endings over unchanged on every platform; down_version strips
      // and rewrites them itself.
      std::ifstream in(argv[2], std::ios::binary);
      if (!in) {
        std::cerr << "ambrel_refgen: cannot read " << argv[2] << "\n";
        return 1;
      }
      const std::string version = argv[3];
      int number = 0;
      // Comparing with the text of each allowed number refuses "07", "8.0" and "9x", which a
      // numeric parse could accept. `number` stays 0 when nothing matches.
      for (int v = 7; v <= 10; ++v)
        if (version == std::to_string(v)) number = v;
      if (number == 0) {
        std::cerr << "ambrel_refgen: VERSION must be 7, 8, 9 or 10, not " << version << "\n";
        return 2;
      }
      // The extra parentheses round the first iterator keep this a variable definition; without
      // them it would declare a function.
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string why;
      // The new table is complete before replace_file is entered, so an exception from
      // down_version leaves OUT.tab untouched.
      if (!plat::replace_file(argv[4], ambrel_ref::down_version(text, number), &why)) {
        std::cerr << "ambrel_refgen: " << why << "\n";
        return 1;
      }
      return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "filters") {
      // Files are written one by one: a failure ends the run with status 1, and the files already
      // written stay.
      for (const auto& f : ambrel_ref::sample_filters()) {
        std::string path = std::string(argv[2]) + "/" + f.name;
        std::string why;
        if (!plat::replace_file(path, f.bytes, &why)) {
          std::cerr << "ambrel_refgen: " << why << "\n";
          return 1;
        }
      }
      return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "images") {
      std::ifstream in(argv[2], std::ios::binary);
      if (!in) {
        std::cerr << "ambrel_refgen: cannot read " << argv[2] << "\n";
        return 1;
      }
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const auto& f : ambrel_ref::sample_images(text)) {
        std::string rel = f.name;
        // The table separates folders with "\", which is an ordinary file name character outside
        // Windows; "/" works on both.
        std::replace(rel.begin(), rel.end(), '\\', '/');
        const std::filesystem::path path = std::filesystem::path(argv[3]) / rel;
        std::error_code ec;
        // With an error_code this call doesn't throw, and `ec` is not examined: the run goes on to
        // replace_file, whose reason is the one printed.
        std::filesystem::create_directories(path.parent_path(), ec);
        std::string why;
        if (!plat::replace_file(path.string(), f.bytes, &why)) {
          std::cerr << "ambrel_refgen: " << why << "\n";
          return 1;
        }
      }
      return 0;
    }
  } catch (const std::exception& e) {
    // Exceptions from the makers end here, such as the one std::stoul throws when a class column
    // of the table holds no number.
    std::cerr << "ambrel_refgen: " << e.what() << "\n";
    return 1;
  }
  // Reached when no command matches both its name and its exact argument count, for example
  // "filters" without DIR.
  return usage();
}
