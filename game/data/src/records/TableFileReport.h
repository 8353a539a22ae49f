// The one message the data tables write: a table file whose rows do not fit what the program
// requires (too many rows for a fixed table, too few for one that is indexed up to a count).
// Private to this library.
#pragma once

#include <cstddef>

void reportBadTableFile(const char* path, const char* problem, size_t found, size_t expected);
