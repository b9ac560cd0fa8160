// File status and attributes, copy, delete, folder creation and folder listing.
#include <plat/sys/fs.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <plat/base/assert.h>
#include <plat/sys/replace_file.h>

#include "sys/fs_detail.h"

namespace plat {

namespace {

// Seconds from the start of 1601, where FILETIME begins, to the start of 1970, where Unix time
// begins.
constexpr int64_t kUnixToFiletimeSeconds = 11644473600;

// Only the owner's write bit decides the read-only attribute. FILE_ATTRIBUTE_NORMAL stands for no
// other attribute, so a writable device gets it, while a regular file has at least the archive
// bit.
DWORD attributes_of(const struct stat& st) {
  DWORD a = 0;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (S_ISDIR(st.st_mode)) {
    a |= FILE_ATTRIBUTE_DIRECTORY;
  } else if (S_ISREG(st.st_mode)) {
    a |= FILE_ATTRIBUTE_ARCHIVE;
  }
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

FileStatus status_of(const struct stat& st) {
  FileStatus s;
  s.attributes = attributes_of(st);
  s.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  s.last_write = filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return s;
}

BOOL fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

}  // namespace

// Counts 100-nanosecond ticks, so 250 ns adds 2. Unix time 0 gives 116444736000000000, which is
// then split into two 32-bit halves. A time before 1601 becomes 0, since a negative count would
// turn into a huge unsigned one.
FILETIME filetime_from_unix(int64_t seconds, int64_t nanoseconds) {
  int64_t ticks = (seconds + kUnixToFiletimeSeconds) * 10'000'000 + nanoseconds / 100;
  if (ticks < 0) ticks = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

// Reports failure in the error field and leaves the thread's last error alone; GetFileAttributesA
// sets it from there. Links are followed, so the status is that of the file a link names.
FileStatus file_status(std::string_view fileName) {
  MappedPath mapped = map_path(fileName);
  if (mapped.error != 0) {
    FileStatus s;
    s.error = mapped.error;
    return s;
  }
  struct stat st {};
  if (::stat(mapped.path.c_str(), &st) != 0) {
    FileStatus s;
    s.error = fsdetail::win32_from_errno_at(errno, IoKind::Other, mapped.path);
    return s;
  }
  return status_of(st);
}

}  // namespace plat

DWORD GetFileAttributesA(const char* fileName) {
  plat::FileStatus s = plat::file_status(fileName ? fileName : "");
  if (s.error != 0) {
    SetLastError(s.error);
    return INVALID_FILE_ATTRIBUTES;
  }
  return s.attributes;
}

// Of the attributes given, only read-only has an effect. Setting it removes all three write bits,
// while clearing it restores the owner's alone: mode 0664 becomes 0444 and then 0644.
BOOL SetFileAttributesA(const char* fileName, DWORD attributes) {
  plat::MappedPath mapped = plat::map_path(fileName ? fileName : "");
  if (mapped.error != 0) return plat::fail(mapped.error);
  struct stat st {};
  if (::stat(mapped.path.c_str(), &st) != 0)
    return plat::fail(plat::fsdetail::win32_from_errno_at(errno, plat::IoKind::Other, mapped.path));
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::SetAttributes, mapped.path))
    return plat::fail(plat::win32_from_errno(injected));
  // chmod is skipped when the mode already fits, so the call succeeds even where this user may not
  // change it.
  if (mode != (st.st_mode & 07777) && ::chmod(mapped.path.c_str(), mode) != 0)
    return plat::fail(plat::win32_from_errno(errno));
  return TRUE;
}

BOOL DeleteFileA(const char* fileName) {
  plat::MappedPath mapped = plat::map_path(fileName ? fileName : "");
  if (mapped.error != 0) return plat::fail(mapped.error);
  struct stat st {};
  // lstat looks at a link itself: the link is what unlink removes, and the file it names plays no
  // part in the checks below.
  if (::lstat(mapped.path.c_str(), &st) != 0)
    return plat::fail(plat::fsdetail::win32_from_errno_at(errno, plat::IoKind::Other, mapped.path));
  // Windows refuses to delete a folder or a read-only file this way.
  if (S_ISDIR(st.st_mode)) return plat::fail(ERROR_ACCESS_DENIED);
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return plat::fail(ERROR_ACCESS_DENIED);
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::Remove, mapped.path))
    return plat::fail(plat::win32_from_errno(injected));
  if (::unlink(mapped.path.c_str()) != 0)
    return plat::fail(plat::fsdetail::win32_from_errno_at(errno, plat::IoKind::Other, mapped.path));
  return TRUE;
}

BOOL CreateDirectoryA(const char* pathName, void* /*securityAttributes*/) {
  plat::MappedPath mapped = plat::map_path(pathName ? pathName : "");
  if (mapped.error != 0) return plat::fail(mapped.error);
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::MakeDir, mapped.path))
    return plat::fail(plat::fsdetail::win32_from_errno_at(injected, plat::IoKind::Other, mapped.path));
  if (::mkdir(mapped.path.c_str(), 0777) != 0) {
    int err = errno;
    // The new name itself cannot be missing: ENOENT means its parent is.
    return plat::fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : plat::win32_from_errno(err));
  }
  return TRUE;
}

// Unlike CreateDirectoryA this reports through errno, so an injected errno is passed on as it is
// and a mapping error is turned back into one.
int _mkdir(const char* dirName) {
  plat::MappedPath mapped = plat::map_path(dirName ? dirName : "");
  if (mapped.error != 0) {
    errno = mapped.error == ERROR_INVALID_NAME ? EINVAL : mapped.error == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return -1;
  }
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::MakeDir, mapped.path)) {
    errno = injected;
    return -1;
  }
  return ::mkdir(mapped.path.c_str(), 0777) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------------
// CopyFileA

namespace {

// Descriptors and the scratch file of one copy; whatever is left is cleaned up on the way out.
struct CopyJob {
  // -1 means not open, and an empty scratch means no file to remove, so the destructor undoes just
  // the steps that were taken.
  int in = -1;
  int out = -1;
  std::string scratch;
  ~CopyJob() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    // This also runs after success: the target is by then a second link to the same file, so
    // removing the scratch name leaves the copy in place.
    if (!scratch.empty()) ::unlink(scratch.c_str());
  }
};

// Returns a Win32 code without setting the last error, which CopyFileA does. Checks come first,
// then the data goes into a scratch file or the ReplaceFile, then permissions and times, and the
// target name comes last.
DWORD copy_file(const std::string& from, const std::string& to_given, bool failIfExists) {
  using plat::FsOp;
  using plat::IoKind;
  namespace d = plat::fsdetail;
  // A link as the target is followed: the file it names gets the copy, the link stays.
  const std::string to = plat::follow_links(to_given);
  struct stat src {};
  if (::stat(from.c_str(), &src) != 0) return d::win32_from_errno_at(errno, IoKind::Other, from);
  if (S_ISDIR(src.st_mode)) return ERROR_ACCESS_DENIED;
  struct stat dst {};
  if (::stat(to.c_str(), &dst) == 0) {
    // Tested before the same-file case, so copying a file onto itself with failIfExists is
    // refused.
    if (failIfExists) return ERROR_FILE_EXISTS;
    // A file copied onto itself, under whatever name, already holds the copy: done, and nothing is
    // rewritten (the GPS log's save onto the name it is recording under relies on that).
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return ERROR_SUCCESS;
    if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  }

  CopyJob job;
  if (int e = d::injected_errno(FsOp::Open, from)) return d::win32_from_errno_at(e, IoKind::Other, from);
  job.in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (job.in < 0) return d::win32_from_errno_at(errno, IoKind::Other, from);

  // Into a scratch file renamed over the target (or written through a device or FIFO); with
  // failIfExists, into a scratch file linked to the new name so that a file made meanwhile is refused.
  plat::ReplaceFile replace;
  int out = -1;
  if (failIfExists) {
    if (int e = d::injected_errno(FsOp::Open, to)) return d::win32_from_errno_at(e, IoKind::Other, to);
    std::string folder = d::parent_folder(to);
    // The scratch file sits in the target's folder because link() cannot cross file systems. For
    // /d/a.txt it is /d/.a.txt.copy- followed by six characters that mkostemp picks.
    std::string tmpl = folder + "/." + d::last_name(to) + ".copy-XXXXXX";
    // mkostemp writes the chosen name into its argument, so it needs a writable buffer with a
    // closing NUL.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    job.out = ::mkostemp(name.data(), O_CLOEXEC);
    if (job.out < 0) return d::win32_from_errno_at(errno, IoKind::Other, to);
    // Set only once the file exists, so the destructor cannot remove a file this copy did not
    // make.
    job.scratch = name.data();
    out = job.out;
  } else {
    if (!replace.open(to)) return d::win32_from_errno_at(replace.error_number(), IoKind::Other, to);
    out = replace.descriptor();
  }
  auto write_failed = [](int err) { return plat::win32_from_errno(err, IoKind::Write); };

  if (int e = d::injected_errno(FsOp::Read, from)) return plat::win32_from_errno(e, IoKind::Read);
  if (int e = d::injected_errno(FsOp::Write, to)) return write_failed(e);
  std::vector<char> buf(64 * 1024);
  for (;;) {
    ssize_t n = ::read(job.in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return plat::win32_from_errno(errno, IoKind::Read);
    }
    if (n == 0) break;
    if (!failIfExists) {
      if (!replace.write(buf.data(), static_cast<size_t>(n))) return write_failed(replace.error_number());
      continue;
    }
    // A write may take only part of the block; done carries on from there until all n bytes are
    // out.
    ssize_t done = 0;
    while (done < n) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return write_failed(errno);
      }
      if (w == 0) return ERROR_DISK_FULL;
      done += w;
    }
  }

  // The source's permissions (its read-only attribute with them) and last-write time, on a file of
  // our own only: a device written through keeps its own.
  if (failIfExists || replace.replaces()) {
    if (int e = d::injected_errno(FsOp::SetAttributes, to)) return plat::win32_from_errno(e);
    // Done after the last write, which would otherwise set a new modification time. The times come
    // from the stat taken before reading, so the access time is the one from before this copy.
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    if (::fchmod(out, src.st_mode & 07777) != 0 || ::futimens(out, times) != 0) return plat::win32_from_errno(errno);
  }
  if (!failIfExists) {
    if (!replace.commit()) return write_failed(replace.error_number());
    return ERROR_SUCCESS;
  }
  // Taken from the job before closing so that the destructor does not close the number again. The
  // close is checked because a delayed write error may first appear there, before the target name
  // exists.
  job.out = -1;
  if (::close(out) != 0) return write_failed(errno);

  if (int e = d::injected_errno(FsOp::Rename, to)) return plat::win32_from_errno(e);
  // link() refuses an existing target atomically; the scratch name then goes.
  if (::link(job.scratch.c_str(), to.c_str()) != 0)
    return plat::win32_from_errno(errno, IoKind::CreateNew) == ERROR_FILE_EXISTS ? ERROR_FILE_EXISTS
                                                                                  : plat::win32_from_errno(errno);
  return ERROR_SUCCESS;
}

}  // namespace

BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  plat::MappedPath from = plat::map_path(existingFileName ? existingFileName : "");
  if (from.error != 0) return plat::fail(from.error);
  plat::MappedPath to = plat::map_path(newFileName ? newFileName : "");
  if (to.error != 0) return plat::fail(to.error);
  // Any non-zero BOOL counts as true, hence the comparison with FALSE.
  DWORD code = copy_file(from.path, to.path, failIfExists != FALSE);
  if (code != ERROR_SUCCESS) return plat::fail(code);
  return TRUE;
}

BOOL MoveFileA(const char* existingFileName, const char* newFileName) {
  plat::MappedPath from = plat::map_path(existingFileName ? existingFileName : "");
  if (from.error != 0) return plat::fail(from.error);
  plat::MappedPath to = plat::map_path(newFileName ? newFileName : "");
  if (to.error != 0) return plat::fail(to.error);
  struct stat st {};
  // With lstat, a link whose target is gone can still be moved, and in the check below such a link
  // counts as an existing name.
  if (::lstat(from.path.c_str(), &st) != 0)
    return plat::fail(plat::fsdetail::win32_from_errno_at(errno, plat::IoKind::Other, from.path));
  // Windows does not move onto an existing name.
  if (::lstat(to.path.c_str(), &st) == 0) return plat::fail(ERROR_ALREADY_EXISTS);
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::Rename, to.path))
    return plat::fail(plat::win32_from_errno(injected));
  if (::rename(from.path.c_str(), to.path.c_str()) != 0)
    return plat::fail(plat::fsdetail::win32_from_errno_at(errno, plat::IoKind::Other, to.path));
  return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Folder listing

namespace plat {

// Matches without regard to case. For "a*c" on "abcc" the star first takes nothing, then "b", then
// "bc", after which the last 'c' matches. "*.*" on "README" finds no dot and is tried again as
// "*"; each such retry is two characters shorter, so the recursion ends.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point for the last '*'.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || fsdetail::fold_1252(static_cast<unsigned char>(pattern[p])) ==
                                         fsdetail::fold_1252(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Mismatch after a star: let the star take one more character and match the rest of the
      // pattern again from there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  if (p == pattern.size()) return true;
  // As on Windows, a pattern ending in ".*" also matches a name without an extension ("*.*" is all).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return wildcard_match(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// Splits the pattern into folder and name part, then matches, measures and sorts every entry. The
// caller's vector is cleared first and filled only on success, so after ERROR_SUCCESS it holds at
// least one entry.
DWORD list_folder(std::string_view pattern, std::vector<FoundFile>& entries) {
  entries.clear();
  size_t cut = pattern.find_last_of("\\/");
  std::string folder;
  std::string_view spec;
  if (cut != std::string_view::npos) {
    // The separator stays with the folder, so "\*.txt" gives the root "\" and not an empty name;
    // "C:\logs\*.txt" gives "C:\logs\" and "*.txt".
    folder = std::string(pattern.substr(0, cut + 1));
    spec = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    // A drive without a separator: "C:*.txt" splits into "C:" and "*.txt".
    folder = std::string(pattern.substr(0, 2));
    spec = pattern.substr(2);
  } else {
    folder = ".";
    spec = pattern;
  }
  MappedPath mapped = map_path(folder);
  if (mapped.error != 0)
    return mapped.error == ERROR_BAD_PATHNAME || mapped.error == ERROR_ACCESS_DENIED ? mapped.error : ERROR_PATH_NOT_FOUND;
  struct stat st {};
  if (::stat(mapped.path.c_str(), &st) != 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
  if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // Comes after the folder checks, so a pattern ending in a separator gives ERROR_FILE_NOT_FOUND
  // for an existing folder and ERROR_PATH_NOT_FOUND for a missing one.
  if (spec.empty()) return ERROR_FILE_NOT_FOUND;

  DIR* dir = ::opendir(mapped.path.c_str());
  if (!dir) return win32_from_errno(errno);
  std::vector<FoundFile> found;
  while (dirent* e = ::readdir(dir)) {
    std::string_view os_name(e->d_name);
    if (os_name == "." || os_name == "..") continue;
    bool lossless = true;
    std::string name = fsdetail::cp1252_from_utf8(os_name, &lossless);
    // The pattern is compared with the Windows-1252 name, where each character is one byte, so '?'
    // stands for one character and not for one byte of UTF-8.
    if (!wildcard_match(spec, name)) continue;
    if (!lossless)
      std::fprintf(stderr, "quorvel: file name outside Windows-1252 listed as \"%s\": %s/%s\n",
                   fsdetail::utf8_from_1252(name).c_str(),
                   mapped.path.c_str(), e->d_name);
    // Built from the name on disk, not the converted one: a name with a '?' put in for a character
    // would not be found.
    std::string full = mapped.path + (mapped.path.back() == '/' ? "" : "/") + std::string(os_name);
    struct stat est {};
    // A link whose target is missing fails stat but passes lstat, so it is listed with its own
    // status.
    if (::stat(full.c_str(), &est) != 0 && ::lstat(full.c_str(), &est) != 0) continue;  // gone meanwhile
    FileStatus s = status_of(est);
    found.push_back(FoundFile{std::move(name), s.attributes, s.size, s.last_write});
  }
  ::closedir(dir);
  // readdir promises no order, so sorting gives callers a steady one; names equal but for case are
  // ordered by their bytes.
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    return fsdetail::compare_no_case_then_bytes(a.name, b.name) < 0;
  });
  if (found.empty()) return ERROR_FILE_NOT_FOUND;
  entries = std::move(found);
  return ERROR_SUCCESS;
}

namespace {

// One open listing: the entries as they were when the search began, and the index of the one to
// hand out next.
struct Search {
  std::vector<FoundFile> entries;
  size_t next = 0;
};

// Guards both g_searches and g_next_search.
std::mutex g_search_mutex;
std::map<uint32_t, Search> g_searches;
uint32_t g_next_search = 1;

// FoundFile carries a single time, so all three time fields get the last write.
void fill_find_data(const FoundFile& f, WIN32_FIND_DATAA* data) {
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = f.attributes;
  data->ftCreationTime = f.last_write;
  data->ftLastAccessTime = f.last_write;
  data->ftLastWriteTime = f.last_write;
  data->nFileSizeHigh = static_cast<DWORD>(f.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(f.size & 0xFFFFFFFFu);
  // A longer name is cut to MAX_PATH - 1 bytes; the memset above has already supplied the closing
  // NUL.
  size_t n = std::min<size_t>(f.name.size(), MAX_PATH - 1);
  std::memcpy(data->cFileName, f.name.data(), n);
}

}  // namespace

}  // namespace plat

// Reads the whole folder now, so later changes to it do not appear in the search. Entry 0 is
// returned here and the search is stored with next at 1.
HFINDFILE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  PLAT_ASSERT(data != nullptr);
  std::vector<plat::FoundFile> entries;
  DWORD code = plat::list_folder(pattern ? pattern : "", entries);
  if (code != ERROR_SUCCESS) {
    SetLastError(code);
    return INVALID_FIND_HANDLE_VALUE;
  }
  plat::fill_find_data(entries[0], data);
  std::lock_guard<std::mutex> lock(plat::g_search_mutex);
  uint32_t id = plat::g_next_search;
  // Skip 0 (null), the invalid value and ids still in use after a wrap.
  while (id == 0 || id == 0xFFFFFFFFu || plat::g_searches.count(id)) ++id;
  // After the highest usable id this leads to the invalid value or wraps to 0, and the loop above
  // steps over both on the next call.
  plat::g_next_search = id + 1;
  plat::g_searches[id] = plat::Search{std::move(entries), 1};
  return HFINDFILE::from_u32(id);
}

BOOL FindNextFileA(HFINDFILE find, WIN32_FIND_DATAA* data) {
  PLAT_ASSERT(data != nullptr);
  // Held until the data is copied out, because a FindClose on another thread could otherwise free
  // the entry being read.
  std::lock_guard<std::mutex> lock(plat::g_search_mutex);
  auto it = plat::g_searches.find(find.to_u32());
  if (it == plat::g_searches.end()) return plat::fail(ERROR_INVALID_HANDLE);
  plat::Search& s = it->second;
  // The search stays open after its last entry, and further calls give this same error until
  // FindClose.
  if (s.next >= s.entries.size()) return plat::fail(ERROR_NO_MORE_FILES);
  plat::fill_find_data(s.entries[s.next++], data);
  return TRUE;
}

BOOL FindClose(HFINDFILE find) {
  std::lock_guard<std::mutex> lock(plat::g_search_mutex);
  // Erasing frees the stored entries, and closing the same handle again finds nothing and fails.
  if (plat::g_searches.erase(find.to_u32()) == 0) return plat::fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
