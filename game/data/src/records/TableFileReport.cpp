/*
 * Writes one debug line with the table's path, the problem and both counts.
 */
#include "TableFileReport.h"

#include "vxgl/system/Log.h"

void reportBadTableFile(const char* path, const char* problem, size_t found, size_t expected) {
    debugPrintf("data: the table %s is bad: %s (found %zu, expected %zu)\n", path, problem, found, expected);
}
