// What a test puts at a name a program is to write (or read) before it runs, to see that the program
// keeps what is there: a link, a device, a FIFO, or a plain copy to fail a write on. Everything is made
// at the name given, inside the test's own scratch folder; never aim an output at the machine's /dev/full
// or /dev/null (the tests run as root, and a writer that renamed over one would replace the device).
#pragma once

#include <filesystem>

namespace plat::testing {

enum class Target {
  Link,        // a symbolic link to `real` (a dangling one when there is no file of that name)
  FullDevice,  // a character device (1, 7), the kind of /dev/full: it opens, reads zeros, and every write
               // fails with ENOSPC
  Fifo,        // a named pipe (mode 0666 less the umask): opening it to write waits for a reader
  Copy,        // a regular file, a copy of `real`
};

// Makes the name `at` (where nothing is yet) into `target`. `real` is the file a link names or a copy is
// made of: a name in the folder of `at` (or a full path), and unused for a device or a FIFO. Throws
// std::system_error naming `at` when the system refuses, so that the test fails there.
void make_target(const std::filesystem::path& at, Target target, const std::filesystem::path& real = {});

}  // namespace plat::testing
