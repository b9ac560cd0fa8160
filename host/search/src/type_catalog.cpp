/*
 * Answers questions about place types by code, name or keyword from a type system loaded out of a
 * data folder's reference files. Open must succeed with the locator code table present before the
 * lookups find anything; until then they report nothing found, without touching the library. The
 * lookups share one loaded manager and clear their outputs first, so a failed call leaves no stale
 * text behind.
 */
#include <host/search/type_catalog.h>

#include <ambrel/qvl_mgr.h>
#include <host/terminal_text.h>

#include <filesystem>

namespace host::search {

struct TypeCatalog::Library {
  CQVLMgr mgr;
};

TypeCatalog::TypeCatalog() = default;
TypeCatalog::~TypeCatalog() = default;

bool TypeCatalog::Open(const std::string& data_dir, std::string* error) {
  // Reset first, so a reopen that fails or finds no table leaves the catalog off instead of
  // answering from the previous folder.
  on_ = false;
  library_.reset();
  const std::string ref = data_dir + "/reference";
  std::error_code ec;
  const bool present = std::filesystem::exists(ref + "/LocatorCodes.tab", ec);
  if (ec) return *error = ref + "/LocatorCodes.tab: " + ec.message(), false;  // an unsearchable folder
  // A missing table is not an error: Open returns true and the catalog stays off.
  if (!present) return true;
  auto lib = std::make_unique<Library>();
  lib->mgr.SetRefDirOnly(module_path(ref).c_str());
  CString loadError, errors, warnings;
  lib->mgr.InitializeTypeSystemIfNecessary("", loadError, errors, warnings);
  // Either sign counts as failure; an invalid type system without a load message is reported as
  // "no types".
  if (!loadError.IsEmpty() || !lib->mgr.IsTypeSystemValid()) {
    *error = ref + "/LocatorCodes.tab: " + (loadError.IsEmpty() ? std::string("no types") : module_text(loadError.view()));
    return false;
  }
  // Handed over only after the checks, so on_ being true implies library_ is set, which the
  // lookups rely on.
  library_ = std::move(lib);
  on_ = true;
  return true;
}

bool TypeCatalog::Keywords(uint32_t code, std::string* commaSeparated) const {
  commaSeparated->clear();
  const CQVLType* type = on_ ? library_->mgr.GetTypeForFC(code, FALSE) : nullptr;
  // A known type without keywords still returns true, with an empty string.
  if (!type) return false;
  for (int32_t i = 0; i < type->m_keywords.GetSize(); ++i) {
    if (!commaSeparated->empty()) *commaSeparated += ",";
    *commaSeparated += std::string(type->m_keywords[i].view());
  }
  return true;
}

bool TypeCatalog::Name(uint32_t code, std::string* name) const {
  name->clear();
  if (!on_ || !library_->mgr.GetTypeForFC(code, FALSE)) return false;
  CString text;
  library_->mgr.GetTypeDescriptionForFC(text, code, FALSE);
  *name = std::string(text.view());
  return true;
}

int32_t TypeCatalog::Zoom(uint32_t code) const {
  const CQVLType* type = on_ ? library_->mgr.GetTypeForFC(code, FALSE) : nullptr;
  // -1 stands both for an unknown code and for a catalog that is off.
  return type ? type->m_nSuggestedZoom : -1;
}

bool TypeCatalog::IconFile(uint32_t code, std::string* path) const {
  path->clear();
  if (!on_ || !library_->mgr.GetTypeForFC(code, FALSE)) return false;
  CString text;
  library_->mgr.GetIconPathForFC(code, text, TRUE);
  *path = std::string(text.view());
  return true;
}

bool TypeCatalog::CodeOfName(const std::string& name, uint32_t* code) const {
  *code = 0;
  const CQVLTypeArray* types = on_ ? library_->mgr.GetTypesAlpha() : nullptr;
  if (!types || name.empty()) return false;
  const CString wanted(name.c_str());
  // A linear scan ignoring case; if two types share a description, the first in the list wins.
  for (int32_t i = 0; i < types->GetSize(); ++i) {
    const CQVLType* type = (*types)[i];
    if (!type) continue;
    CString text;
    library_->mgr.GetTypeDescriptionForFC(text, type->GetFC(), FALSE);
    if (text.CompareNoCase(wanted) == 0) {
      *code = type->GetFC();
      return true;
    }
  }
  return false;
}

bool TypeCatalog::Match(const std::string& keywords, std::string* codes, std::string* keys) const {
  codes->clear();
  keys->clear();
  if (!on_) return false;
  CStringArray words;
  std::string word;
  for (size_t i = 0; i <= keywords.size(); ++i) {
    // The loop runs one step past the end and sees a blank there, which flushes the last word. For
    // "gas, food" the comma adds "gas", the blank after it finds an empty word and adds nothing,
    // and step 9 adds "food".
    const char c = i < keywords.size() ? keywords[i] : ' ';
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.Add(CString(word.c_str()));
      word.clear();
    } else {
      word += c;
    }
  }
  if (words.GetSize() == 0) return false;
  CQVLTypeArray found;
  CStringArray matched;
  library_->mgr.FindTypesForKeywords(words, found, matched, FALSE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
  for (int32_t i = 0; i < found.GetSize(); ++i) {
    if (!codes->empty()) *codes += ",";
    *codes += std::to_string(found[i]->GetFC());
  }
  for (int32_t i = 0; i < matched.GetSize(); ++i) {
    if (!keys->empty()) *keys += ",";
    *keys += std::string(matched[i].view());
  }
  // Success depends on the codes alone, whatever keys holds.
  return !codes->empty();
}

}  // namespace host::search
