// Dynamic loading on dlopen/dlsym with a table of 32-bit module handles (see <plat/sys/dl.h>).
//
// A module is identified by its link map (one per loaded object), so a library loaded by two spellings
// of its name, or named by this_module() from inside, has one handle. Handle value = table index + 1;
// the executable's entry is made first.
#include <plat/sys/dl.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include <plat/base/winerror.h>
#include <plat/sys/path.h>

#include "sys/fs_detail.h"

namespace plat {

namespace {

struct Module {
  const link_map* map = nullptr;  // null: the slot is free
  void* dl = nullptr;             // a dlopen handle we hold, or null
  uint32_t count = 0;             // LoadLibraryA calls not yet freed
  std::string path;               // POSIX path
  bool exe = false;
};

struct Modules {
  // Recursive: a library's static constructors run inside dlopen and may ask for their own handle.
  std::recursive_mutex mutex;
  std::vector<Module> table;
  bool started = false;
};

Modules& modules() {
  static Modules* m = new Modules();  // never destroyed: libraries may be freed during exit
  return *m;
}

thread_local std::string t_last_error;

const char platform_anchor = 0;

std::string exe_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string path_of(const link_map* lm) {
  if (!lm->l_name || !*lm->l_name) return exe_path();
  char buf[PATH_MAX];
  if (::realpath(lm->l_name, buf)) return buf;
  return lm->l_name;
}

const link_map* map_of(void* dl) {
  link_map* lm = nullptr;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0) return nullptr;
  return lm;
}

HMODULE to_handle(size_t index) { return handle_from_u32<HMODULE>(static_cast<uint32_t>(index + 1)); }

// Makes the executable's entry (index 0) once. Caller holds the mutex.
void start(Modules& m) {
  if (m.started) return;
  m.started = true;
  void* self = ::dlopen(nullptr, RTLD_NOW);
  Module exe;
  exe.map = self ? map_of(self) : nullptr;
  exe.dl = self;
  exe.path = exe_path();
  exe.exe = true;
  m.table.push_back(exe);
}

Module* lookup(Modules& m, HMODULE h) {
  start(m);
  uint32_t v = handle_to_u32(h);
  if (v == 0 || v > m.table.size() || !m.table[v - 1].map) return nullptr;
  return &m.table[v - 1];
}

// The entry of a link map, made (with count 0) when missing.
size_t entry_for(Modules& m, const link_map* lm) {
  start(m);
  for (size_t i = 0; i < m.table.size(); ++i)
    if (m.table[i].map == lm) return i;
  size_t i = 0;
  while (i < m.table.size() && m.table[i].map) ++i;
  if (i == m.table.size()) m.table.emplace_back();
  m.table[i] = Module{lm, nullptr, 0, path_of(lm), false};
  return i;
}

bool ends_with_no_case(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && fsdetail::equal_no_case_1252(s.substr(s.size() - suffix.size()), suffix);
}

// The file names a Windows module name is tried as.
std::vector<std::string> candidates(std::string_view file) {
  std::string_view stem = file;
  if (ends_with_no_case(file, ".dll"))
    stem.remove_suffix(4);
  else if (file.find('.') != std::string_view::npos)
    return {std::string(file)};
  return {"lib" + std::string(stem) + ".so", std::string(stem) + ".so"};
}

// A POSIX folder as the Windows-1252 text map_path takes.
std::string folder_as_1252(const std::string& posix) { return fsdetail::cp1252_from_utf8(posix); }

// The file's POSIX path when `folder` (Windows form) holds `name` in any case; empty otherwise.
std::string find_in(const std::string& folder, const std::string& name) {
  MappedPath mp = map_path(folder + "\\" + name);
  if (mp.error) return std::string();
  struct stat st {};
  if (::stat(mp.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return mp.path;
}

void split_name(std::string_view name, std::string& folder, std::string& file) {
  size_t sep = name.find_last_of("\\/");
  if (sep == std::string_view::npos && name.size() >= 2 && name[1] == ':') sep = 1;  // "C:name"
  if (sep == std::string_view::npos) {
    folder.clear();
    file = std::string(name);
  } else {
    folder = std::string(name.substr(0, sep == 0 ? 1 : sep + (name[sep] == ':' ? 1 : 0)));
    file = std::string(name.substr(sep + 1));
  }
}

// The folders of the default search before dlopen's own.
std::vector<std::string> default_folders() {
  std::vector<std::string> out;
  std::string exe_dir = folder_of(exe_path());
  if (!exe_dir.empty()) out.push_back(exe_dir);
  Dl_info info{};
  if (::dladdr(&platform_anchor, &info) && info.dli_fname) {
    char buf[PATH_MAX];
    std::string lib_dir = folder_of(::realpath(info.dli_fname, buf) ? buf : info.dli_fname);
    if (!lib_dir.empty() && lib_dir != exe_dir) out.push_back(lib_dir);
  }
  return out;
}

// ---- A library checked before dlopen maps it -------------------------------------------------------
//
// dlopen maps a library's loaded segments as they are named in its program headers; a page of a segment
// that lies past the end of a cut file faults (SIGBUS) when the loader or the library's code touches it.
// So a file is loaded only when it is an ELF shared object of this machine whose every loaded segment lies
// inside it.

#if defined(__x86_64__)
constexpr uint16_t kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kThisMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kThisMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kThisMachine = EM_ARM;
#else
constexpr uint16_t kThisMachine = EM_NONE;  // not checked
#endif
constexpr bool k64 = sizeof(void*) == 8;

uint64_t elf_le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Reads up to `n` bytes at `offset`; the count read.
size_t elf_read_at(int fd, uint64_t offset, uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// Empty when the file at `path` may be handed to dlopen; else why not (with the path).
std::string library_file_problem(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path + ": " + std::strerror(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    std::string text = path + ": " + std::strerror(errno);
    ::close(fd);
    return text;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const size_t header_size = k64 ? 64 : 52;
  uint8_t h[64] = {};
  const size_t got = elf_read_at(fd, 0, h, header_size);
  auto fail = [&](const std::string& why) {
    ::close(fd);
    return path + ": " + why;
  };
  if (got < 4 || std::memcmp(h, ELFMAG, SELFMAG) != 0) return fail("not a library (not an ELF file)");
  if (got < header_size)
    return fail("cut or damaged library: " + std::to_string(size) + " bytes, shorter than its ELF header");
  if (h[EI_CLASS] != (k64 ? ELFCLASS64 : ELFCLASS32) || h[EI_DATA] != ELFDATA2LSB ||
      (kThisMachine != EM_NONE && elf_le(h + 18, 2) != kThisMachine))
    return fail("a library for another machine (ELF class " + std::to_string(h[EI_CLASS]) + ", machine " +
                std::to_string(elf_le(h + 18, 2)) + ")");
  if (elf_le(h + 16, 2) != ET_DYN) return fail("not a shared library (ELF type " + std::to_string(elf_le(h + 16, 2)) + ")");
  const uint64_t phoff = k64 ? elf_le(h + 32, 8) : elf_le(h + 28, 4);
  const uint64_t phentsize = elf_le(h + (k64 ? 54 : 42), 2);
  const uint64_t phnum = elf_le(h + (k64 ? 56 : 44), 2);
  const uint64_t entry_size = k64 ? 56 : 32;
  if (phnum == 0 || phentsize < entry_size) return fail("damaged library: no usable program headers");
  if (phoff > size || phnum * phentsize > size - phoff)
    return fail("cut or damaged library: its program headers run past the end of the file (" +
                std::to_string(size) + " bytes)");
  std::vector<uint8_t> table(static_cast<size_t>(phnum * phentsize));
  if (elf_read_at(fd, phoff, table.data(), table.size()) != table.size())
    return fail("cannot read its program headers");
  for (uint64_t i = 0; i < phnum; ++i) {
    const uint8_t* p = table.data() + i * phentsize;
    if (elf_le(p, 4) != PT_LOAD) continue;
    const uint64_t offset = elf_le(p + (k64 ? 8 : 4), k64 ? 8 : 4);
    const uint64_t filesz = elf_le(p + (k64 ? 32 : 16), k64 ? 8 : 4);
    if (offset > size || filesz > size - offset)
      return fail("cut or damaged library: a loaded segment (bytes " + std::to_string(offset) + " to " +
                  std::to_string(offset + filesz) + ") runs past the end of the file (" + std::to_string(size) +
                  " bytes)");
  }
  ::close(fd);
  return std::string();
}

DWORD classify_dlopen_failure(const std::string& text) {
  if (text.find("cannot open shared object file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
  if (text.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

std::string take_dlerror() {
  const char* e = ::dlerror();
  return e ? e : "";
}

// Registers a successful dlopen (one count); returns the handle.
HMODULE add_load(Modules& m, void* dl) {
  size_t i = entry_for(m, map_of(dl));
  Module& mod = m.table[i];
  if (mod.exe) {
    ::dlclose(dl);  // the executable is never unloaded; nothing to count
    return to_handle(i);
  }
  if (mod.dl && mod.dl != dl) ::dlclose(mod.dl);  // one handle per object; keep the newest reference
  mod.dl = dl;
  ++mod.count;
  return to_handle(i);
}

// Loads a library file found on disk: checked first unless it is loaded already. A path without a slash
// is named from the current folder (dlopen would search its library path for a bare name). A file that
// is there but does not load is the answer, as on Windows: no other folder is tried.
HMODULE load_found(Modules& m, const std::string& found) {
  const std::string path = found.find('/') == std::string::npos ? "./" + found : found;
  if (void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) return add_load(m, dl);
  std::string problem = library_file_problem(path);
  if (!problem.empty()) {
    t_last_error = problem;
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  if (void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return add_load(m, dl);
  t_last_error = take_dlerror();
  SetLastError(classify_dlopen_failure(t_last_error));
  return nullptr;
}

}  // namespace

std::string last_dl_error() { return t_last_error; }

HMODULE module_handle_for_address(const void* address) {
  Dl_info info{};
  link_map* lm = nullptr;
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) || !lm) return nullptr;
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  start(m);
  if (m.table[0].map == lm) return to_handle(0);
  return to_handle(entry_for(m, lm));
}

}  // namespace plat

using namespace plat;

HMODULE LoadLibraryA(LPCSTR file_name) {
  if (!file_name || !*file_name) {
    t_last_error = "no library name given";
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string folder, file;
  split_name(file_name, folder, file);
  const std::vector<std::string> names = candidates(file);
  std::vector<std::string> folders;
  if (!folder.empty()) {
    folders.push_back(folder);
  } else {
    for (const std::string& f : default_folders()) folders.push_back(folder_as_1252(f));
  }
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  for (const std::string& dir : folders) {
    for (const std::string& name : names) {
      std::string path = find_in(dir, name);
      if (path.empty()) continue;
      return load_found(m, path);
    }
  }
  if (folder.empty()) {
    for (const std::string& name : names) {
      if (void* dl = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return add_load(m, dl);
      t_last_error = take_dlerror();
      DWORD code = classify_dlopen_failure(t_last_error);
      if (code != ERROR_MOD_NOT_FOUND || t_last_error.find(name + ":") != 0) {
        SetLastError(code);  // found, but it (or a library it needs) does not load
        return nullptr;
      }
    }
    // Last, as on Windows: the current folder.
    for (const std::string& name : names) {
      std::string path = find_in(".", name);
      if (!path.empty()) return load_found(m, path);
    }
    t_last_error = std::string(file_name) + ": no such library in the program's folders, the system's or the "
                                            "current folder";
  } else {
    // The name as given, when it is there, is a file or folder that no library name fits.
    MappedPath given = map_path(std::string(file_name));
    struct stat st {};
    if (given.error == 0 && ::stat(given.path.c_str(), &st) == 0) {
      t_last_error = std::string(file_name) + (S_ISDIR(st.st_mode) ? ": is a folder, not a shared library"
                                                                   : ": not a shared library (not named LIB.so or LIB.dll)");
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    t_last_error = std::string(file_name) + ": no such library in its folder";
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name) {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  Module* mod = lookup(m, module);
  if (!mod) {
    t_last_error = "unknown module handle";
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(proc_name) < 0x10000) {
    t_last_error = "entry points are looked up by name only";
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (!mod->dl) {
    // A module named by address or GetModuleHandleA: hold a reference while it is in the table.
    mod->dl = ::dlopen(mod->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!mod->dl) {
      t_last_error = take_dlerror();
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  }
  ::dlerror();
  void* sym = ::dlsym(mod->dl, proc_name);
  if (!sym) {
    t_last_error = take_dlerror();
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC fn;
  static_assert(sizeof fn == sizeof sym);
  std::memcpy(&fn, &sym, sizeof fn);
  return fn;
}

BOOL FreeLibrary(HMODULE module) {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  Module* mod = lookup(m, module);
  if (!mod) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (mod->exe || mod->count == 0) return TRUE;  // not loaded by LoadLibraryA: nothing to free
  ::dlclose(mod->dl);
  if (--mod->count == 0) *mod = Module{};  // the library may be gone now
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR module_name) {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  start(m);
  if (!module_name) return to_handle(0);
  std::string folder, file;
  split_name(module_name, folder, file);
  std::vector<std::string> paths;
  for (const std::string& name : candidates(file)) {
    if (!folder.empty()) {
      paths.push_back(find_in(folder, name));
    } else {
      for (const std::string& f : default_folders()) paths.push_back(find_in(folder_as_1252(f), name));
      paths.push_back(name);  // matched against the names of the libraries loaded
    }
  }
  for (const std::string& p : paths) {
    if (p.empty()) continue;
    void* dl = ::dlopen(p.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!dl) continue;
    const link_map* lm = map_of(dl);
    ::dlclose(dl);
    if (m.table[0].map == lm) return to_handle(0);
    return to_handle(entry_for(m, lm));
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size) {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  start(m);
  const Module* mod = module ? lookup(m, module) : &m.table[0];
  if (!mod) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!file_name || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string text = fsdetail::cp1252_from_utf8(mod->path);
  if (text.size() >= size) {
    std::memcpy(file_name, text.data(), size - 1);
    file_name[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(file_name, text.data(), text.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}
