// A complete reference folder for the manager tests, written into a scratch folder.
#pragma once

#include "tab_fixture.h"

#include <plat/testing/environment.h>

#include <map>
#include <string>

namespace ambrel_test {

// The ISO table of the manager tests.
inline const char* const kISO =
    "key\tVERSION\t1.415\n"
    "country\tUS\t\t\tUnited States\n"
    "country\tDE\t\t\tGermany\n"
    "country\tES\t\t\tSpain\n"
    "country\tKR\t\t\tKorea, Republic of\n"
    "adm1\tUS\tME\t\tMaine\n"
    "adm1\tUS\tOR\t\tOregon\n"
    "adm1\tUS\tTX\t\tTexas\n"
    "adm1\tUS\tNH\t\tNew Hampshire\n"
    "country\tGB\t\t\tUnited Kingdom\n"
    "adm1\tDE\tTH\t\tTh\xFCringen\n"
    "adm1\tDE\tBY\t\tBayern\n"
    "adm1\tES\tAN\t\tAndaluc\xED" "a\n"
    "adm1\tES\tAL\tAN\tAlmer\xED" "a\n";

// A complete reference folder; `skip` names files left out, `replace` replaces a file's text.
struct RefFolder {
  plat::testing::ScratchDir dir;
  explicit RefFolder(const std::map<std::string, std::string>& replace = {}, const std::string& skip = "") {
    std::map<std::string, std::string> files = {
        {"LocatorCodes.tab", fixture_text()},
        {"ISOsub.tab", kISO},
        {"area_code.tab", ";index\tcode\n3\t207\n8\t503\n"},
        {"SpWords.tab", ";VERSION\t2.0\n;TIMESTAMP\t11\n1\tSaint \n"},
        {"PlWords.tab", ";VERSION\t2.0\n;TIMESTAMP\t22\n1\tPort\n2\tland\t0\n"},
        {"vpmap.tab", "PARKAREA\tCAMP\t1\n"},
    };
    for (const auto& [name, text] : replace) files[name] = text;
    for (const auto& [name, text] : files)
      if (name != skip) dir.write_file(name, text);
  }
  std::string path() const { return dir.path().string(); }
  std::string file(const char* name) const { return path() + "\\" + name; }
};

}  // namespace ambrel_test
