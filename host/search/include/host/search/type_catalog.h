// The host's category catalog: the location library's type system of DIR/reference/LocatorCodes.tab,
// a category code being the type's feature code. It answers a category's keywords, name and icon
// file, and the categories that search keywords match (what IQuorvelFramework_CategoryCatalog and
// IQuorvelFramework_HostService11 slot 6 offer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::search {

class TypeCatalog {
 public:
  TypeCatalog();
  ~TypeCatalog();
  // Loads DIR/reference/LocatorCodes.tab. A folder without it leaves the catalog off and answers true;
  // a file that is refused answers false with the file and the reason.
  bool Open(const std::string& data_dir, std::string* error);
  bool on() const { return on_; }
  // Texts are CP1252; false for a code that is no category (or with the catalog off).
  bool Keywords(uint32_t code, std::string* commaSeparated) const;
  bool Name(uint32_t code, std::string* name) const;
  bool IconFile(uint32_t code, std::string* path) const;
  // The type's suggested magnification; -1 for a code that is no category (or with the catalog off).
  int32_t Zoom(uint32_t code) const;
  // The category named exactly `name` (without case, CP1252); false when none is.
  bool CodeOfName(const std::string& name, uint32_t* code) const;
  // The categories every word of `keywords` (blank- or comma-separated) finds, as comma-separated
  // decimal codes, and the keywords matched, comma-separated; false when none.
  bool Match(const std::string& keywords, std::string* codes, std::string* keys) const;

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  bool on_ = false;
};

}  // namespace host::search
