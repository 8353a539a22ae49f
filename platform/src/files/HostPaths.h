// Drive paths as host paths for the openers of data files inside the platform layer that hand a
// path to a library instead of opening it through the file calls.
#pragma once

#include <string>

namespace platform {

// The host path of a drive path ("X:\a\b", UTF-8), its components that miss exactly matched
// again ignoring case, as the file calls open them. False, with out empty, for a path without a
// drive letter, one that is not UTF-8, or one on a drive that names no host folder.
bool hostPathOfDrivePath(const std::string& path, std::string& out);

} // namespace platform
