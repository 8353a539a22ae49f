// Access to the io library's file hook tables for the library's own files.
#pragma once

#include "sqstdio.h"

namespace sqstd {

// The default hooks over the C runtime's files (also used for stdin, stdout and stderr).
const SQFileHooks& cRuntimeFileHooks();
// The hooks in force.
const SQFileHooks& currentFileHooks();

} // namespace sqstd
