// Single-instance lock: one running copy of the game per user. A lock file in the user's own
// runtime folder, held with an advisory lock for the life of the process, so no other user can
// block the game from starting and no child process keeps it alive.
#pragma once

#include <string>

namespace platform {

class InstanceLock;

enum class InstanceLockStatus {
    Acquired,      // this process holds the lock
    AlreadyExists, // another process holds a lock of that name
    Failed,        // the lock file could not be made or opened (folder missing, no permission)
};

// Environment variable naming the folder for lock files, in place of the per-user runtime folder.
constexpr const char* kLockDirectoryVariable = "NERITH_LOCK_DIR";

// Takes the lock of that name (letters, digits, '-', '_' and '.'; other characters are replaced
// by '_'). Answers the lock, or null with `status` telling why. The lock file is created with
// mode 0600 and its descriptor is close-on-exec, so children do not inherit the lock.
InstanceLock* CreateInstanceLock(const char* name, InstanceLockStatus* status = nullptr);

// Releases the lock and closes the file; the file itself stays (removing it would race with a
// starting instance). Null is accepted.
void CloseInstanceLock(InstanceLock* lock);

// The folder lock files go into: $NERITH_LOCK_DIR, else $XDG_RUNTIME_DIR, else a per-user folder
// under /tmp (created 0700 and checked to belong to the user). Empty when none is usable.
std::string instanceLockDirectory();

} // namespace platform
