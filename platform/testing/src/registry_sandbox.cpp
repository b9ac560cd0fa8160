/*
 * Puts another registry store in place for as long as an object lives: one in memory, the
 * process's own or a given file. Each constructor pushes a store and keeps its token, and the
 * destructor pops by that token.
 */
#include <plat/testing/registry_sandbox.h>

#include <stdexcept>

namespace plat::testing {

namespace rt = plat::registry_testing;

RegistrySandbox::RegistrySandbox() : token_(rt::push_memory_store({})) {}

RegistrySandbox::RegistrySandbox(std::string_view fixture) {
  std::string error;
  token_ = rt::push_memory_store(fixture, &error);
  // Throwing here means the destructor will not run, so no pop follows for a fixture that failed
  // to parse.
  if (!token_) throw std::invalid_argument("registry fixture does not parse: " + error);
}

RegistrySandbox::~RegistrySandbox() { rt::pop_store(token_); }

void RegistrySandbox::fail(Fault what, std::string_view key_path, DWORD code) { rt::add_fault(what, key_path, code); }

std::string RegistrySandbox::dump() const { return rt::dump_store(); }

RealRegistry::RealRegistry() : token_(rt::push_process_store()) {}
RealRegistry::~RealRegistry() { rt::pop_store(token_); }

RegistryFile::RegistryFile(const std::string& path) : token_(rt::push_file_store(path)) {}
RegistryFile::~RegistryFile() { rt::pop_store(token_); }

}  // namespace plat::testing
