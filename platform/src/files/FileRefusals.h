// The one line said for a path that is not opened because it is not a regular file, shared by
// the file calls and the other openers of data files inside the platform layer.
#pragma once

#include <sys/types.h>

namespace platform {

// Says on standard error, the first time for each path, that hostPath (of the kind in mode) is
// not opened: "nerith: the file <path> is not opened (it is a named pipe, not a regular file)".
void reportNotRegularFile(const char* hostPath, mode_t mode);

} // namespace platform
