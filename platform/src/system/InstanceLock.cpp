// Single-instance lock over flock(2) on a per-user lock file.
#include "platform/system/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

class InstanceLock {
public:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    ~InstanceLock() {
        if (m_fd >= 0) {
            flock(m_fd, LOCK_UN);
            close(m_fd);
        }
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    int m_fd;
};

namespace {

const char* nonEmptyLockEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

// A folder under /tmp is shared with every user: it is only trusted when it is a real folder of
// ours that nobody else can write to.
bool isPrivateFolder(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

std::string sanitisedName(const char* name) {
    std::string result;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        result += plain ? c : '_';
    }
    if (result.empty() || result == "." || result == "..")
        result = "_" + result;
    return result;
}

} // namespace

std::string instanceLockDirectory() {
    if (const char* dir = nonEmptyLockEnv(kLockDirectoryVariable))
        return dir;
    if (const char* dir = nonEmptyLockEnv("XDG_RUNTIME_DIR"))
        return dir;
    const std::string dir = "/tmp/nerith-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(dir) ? dir : std::string();
}

InstanceLock* CreateInstanceLock(const char* name, InstanceLockStatus* status) {
    InstanceLockStatus dummy;
    InstanceLockStatus& result = status ? *status : dummy;
    result = InstanceLockStatus::Failed;
    if (!name)
        return nullptr;
    const std::string dir = instanceLockDirectory();
    if (dir.empty())
        return nullptr;
    const std::string path = dir + "/" + sanitisedName(name) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            result = InstanceLockStatus::AlreadyExists;
        return nullptr;
    }
    result = InstanceLockStatus::Acquired;
    return new InstanceLock(fd);
}

void CloseInstanceLock(InstanceLock* lock) { delete lock; }

} // namespace platform
