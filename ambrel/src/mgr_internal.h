// Helpers shared by the manager's source files.
#pragma once

#include <ambrel/qvl_mgr.h>
#include <plat/sys/fs.h>

namespace ambrel::detail {

// Ends a folder path with "\" (nothing for an empty one).
void append_separator(CString& folder);
// Opens a text file for reading in text mode (CR LF read as LF); false when it cannot be opened.
bool open_text_file(const char* path, CStdioFile& file);
// A type's keywords: the words of `text` cut at " ,;/-&()[]", without empty words and ignore words,
// sorted by the collation without case.
void split_keywords(const char* text, const CQVLMgr& mgr, CStringArray& out);

// Registers the library's icon resources (4503 the image of a type without its own icon, 4504 a group,
// 4505 a type, 4506 a mixed check box, 4507 an empty one, 4508 a checked one) and its bitmap resource
// 4507 (the default image of a type whose bitmap file cannot be loaded) under this library's module; the
// first call does it, later calls nothing.
void register_library_icons();

// Sets the store's all-kinds switch while all four kinds are asked, and restores it on every exit.
class AllKindsScope {
 public:
  AllKindsScope(QVTypeMgr* store, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) : store_(store) {
    if (store_) {
      saved_ = store_->m_bAllKinds;
      if (place && spatial && spatial3D && other) store_->m_bAllKinds = 1;
    }
  }
  ~AllKindsScope() {
    if (store_) store_->m_bAllKinds = saved_;
  }
  AllKindsScope(const AllKindsScope&) = delete;
  AllKindsScope& operator=(const AllKindsScope&) = delete;

 private:
  QVTypeMgr* store_;
  int32_t saved_ = 0;
};

}  // namespace ambrel::detail
