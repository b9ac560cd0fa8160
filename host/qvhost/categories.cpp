/*
 * Loads the location library's type system from the reference folder and lists the types found for
 * one fixed keyword, as a step of the demo. Only a failed load makes the step fail: errors and
 * warnings from a usable type system are printed, and finding no type still counts as success.
 * Library text passes through utf8 before it is printed.
 */
#include "categories.h"

#include <ambrel/qvl_mgr.h>
#include <plat/text/codepage.h>

#include <cstdio>
#include <ostream>

namespace host {

namespace {
// The library's CP1252 text for the terminal.
std::string utf8(const CString& text) { return plat::cp1252_to_utf8(text.view()); }
}  // namespace

bool demo_categories(const std::string& data_dir, std::ostream& out) {
  const std::string reference = data_dir + "/reference";
  CQVLMgr mgr;
  mgr.SetRefDirOnly(reference.c_str());
  CString loadError, errors, warnings;
  mgr.InitializeTypeSystemIfNecessary("", loadError, errors, warnings);
  // Either sign ends the step; a type system that is invalid without a load text gets the "no
  // types in" sentence instead.
  if (!loadError.IsEmpty() || !mgr.IsTypeSystemValid()) {
    out << "error: " << (loadError.IsEmpty() ? "no types in " + reference : utf8(loadError)) << "\n";
    return false;
  }
  if (!errors.IsEmpty()) out << "type system errors:\n" << utf8(errors) << "\n";
  if (!warnings.IsEmpty()) out << "type system warnings:\n" << utf8(warnings) << "\n";
  out << "types: " << mgr.GetFCMap()->GetCount() << " (LocatorCodes.tab version " << mgr.GetTypesVersion() << ")\n";
  CStringArray words;
  words.Add("coffee");
  CQVLTypeArray found;
  CStringArray keywords;
  mgr.FindTypesForKeywords(words, found, keywords, FALSE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
  out << "keyword \"coffee\": " << found.GetSize() << " type(s)\n";
  for (int i = 0; i < found.GetSize(); ++i) {
    const CQVLType* t = found[i];
    CString h[7];
    mgr.GetHierDescriptionsForFC(t->GetFC(), h[0], h[1], h[2], h[3], h[4], h[5], h[6]);
    char fc[16];
    std::snprintf(fc, sizeof fc, "0x%08X", t->GetFC());
    out << "  " << utf8(t->m_strName) << " (" << fc << "):";
    const char* sep = " ";
    // The separator changes after the first name printed, and empty names are skipped: "Food", "",
    // "Cafe" at level 2 prints " Food > Cafe".
    for (int level = 0; level <= t->m_nLevel && level < 7; ++level) {  // levels below the type repeat it
      if (h[level].IsEmpty()) continue;
      out << sep << utf8(h[level]);
      sep = " > ";
    }
    out << "\n";
  }
  return true;
}

}  // namespace host
