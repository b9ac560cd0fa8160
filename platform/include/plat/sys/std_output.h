// Standard output that cannot be written is a failure of the program, as any other file would be.
#pragma once

#include <plat/base/export.h>

namespace plat {

// Call first thing in main. Any of descriptors 0-2 found closed is taken by /dev/null opened read-only,
// so that the next file the program opens does not become its standard output (or input, or error)
// and writes to it still fail and are reported. At exit, standard output is flushed; if anything written
// to it failed, "<program>: write error on standard output: <reason>" goes to standard error and the
// program ends with status 1. The reason is the system's when the failure shows at exit; a stream that
// failed earlier in the run keeps only its error flag, and the line then ends without one. A pipe whose reader has gone (`| head`) ends quietly: the signal does it
// where SIGPIPE is left at its default, and a write that gets EPIPE instead is not reported.
PLAT_API void guard_standard_output(const char* program);

// Flushes standard output and tells whether everything written to it so far reached it; false with
// errno set (0 when the failure came before and its reason is gone).
PLAT_API bool standard_output_written();

}  // namespace plat
