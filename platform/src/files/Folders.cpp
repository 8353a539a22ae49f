// The user's Documents folder and the executable's place, from the environment and /proc.
#include "platform/files/Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string homeFolder() {
    if (const char* home = nonEmptyEnv("HOME"))
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return {};
}

} // namespace

std::string GetDocumentsFolder() {
    if (const char* dir = nonEmptyEnv(kDocumentsVariable))
        return withoutTrailingSlash(dir);
    if (const char* dir = nonEmptyEnv("XDG_DOCUMENTS_DIR"))
        return withoutTrailingSlash(dir);
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    return withoutTrailingSlash(home) + "/Documents";
}

std::string GetModuleFileName() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string toHostPath(const char* path) {
    std::string result = path ? path : "";
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

bool CreateDirectoryTree(const std::string& path) {
    if (path.empty())
        return false;
    size_t position = 0;
    while (position != std::string::npos) {
        position = path.find('/', position + 1);
        const std::string part = path.substr(0, position);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

void setProblem(std::string* problem, std::string text) {
    if (problem)
        *problem = std::move(text);
}

std::string hostErrorText(int error) { return std::generic_category().message(error); }

// Flushes the folder holding path so a rename in it survives a crash. Some file systems cannot
// flush folders (EINVAL); that is not a failure.
bool flushFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

} // namespace

namespace {
constexpr const char* kReplaceTemporaryInfix = ".partial-";
} // namespace

bool ReplaceFileContents(const std::string& requested, const std::string& content,
                         std::string* problem) {
    // Replace the file a link points to, not the link.
    std::string path = requested;
    char resolved[PATH_MAX];
    if (realpath(requested.c_str(), resolved))
        path = resolved;
    struct stat info;
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        setProblem(problem, S_ISDIR(info.st_mode) ? "a folder of that name is in the way"
                                                  : "something other than a file is in the way");
        return false;
    }
    // A name of its own ("<file>.partial-" and mkostemp's six characters), so that removing the
    // temporaries a killed replacement left can never take a file of the user's.
    std::string temporary = path + kReplaceTemporaryInfix + "XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        setProblem(problem, hostErrorText(errno));
        return false;
    }
    if (exists)
        fchmod(fd, info.st_mode & 07777);
    size_t done = 0;
    int error = 0;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        setProblem(problem, hostErrorText(error));
        return false;
    }
    if (!flushFolderOf(path)) {
        setProblem(problem, "the folder could not be flushed to the disk: " + hostErrorText(errno));
        return false;
    }
    return true;
}

namespace {

// The infix and the six characters of mkostemp's alphabet it fills in.
constexpr size_t kReplaceRandomLength = 6;

bool isReplaceTemporaryName(const std::string& name, const std::string& base) {
    const std::string_view infix = kReplaceTemporaryInfix;
    if (name.size() != base.size() + infix.size() + kReplaceRandomLength || name.compare(0, base.size(), base) != 0 ||
        name.compare(base.size(), infix.size(), infix) != 0)
        return false;
    for (size_t i = base.size() + infix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

int RemoveStaleReplaceTemporaries(const std::string& requested) {
    // The temporaries lie beside the file a link points to, as ReplaceFileContents makes them.
    std::string path = requested;
    char resolved[PATH_MAX];
    if (realpath(requested.c_str(), resolved))
        path = resolved;
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        return 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isReplaceTemporaryName(name, base))
            continue;
        const std::string candidate = folder + "/" + name;
        struct stat info;
        if (lstat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(candidate.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

WholeFileRead readWholeFile(const std::string& path, uint64_t maxBytes, std::string& content,
                            std::string* problem) {
    content.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Nothing at that path: no such name, or a part of the path that is a file.
        if (errno == ENOENT || errno == ENOTDIR)
            return WholeFileRead::Missing;
        setProblem(problem, hostErrorText(errno));
        return WholeFileRead::Refused;
    }
    auto refuse = [&](std::string text) {
        close(fd);
        content.clear();
        setProblem(problem, std::move(text));
        return WholeFileRead::Refused;
    };
    struct stat info;
    if (fstat(fd, &info) != 0)
        return refuse(hostErrorText(errno));
    if (S_ISDIR(info.st_mode))
        return refuse("it is a folder, not a file");
    if (S_ISFIFO(info.st_mode))
        return refuse("it is a named pipe, not a regular file (it is read whole before the run, never waited on)");
    if (!S_ISREG(info.st_mode))
        return refuse("it is not a regular file");
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return refuse("it holds " + std::to_string(info.st_size) + " bytes, more than the " +
                      std::to_string(maxBytes) + " allowed");
    content.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = read(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(hostErrorText(errno));
        if (n == 0)
            break; // shrank meanwhile
        done += static_cast<size_t>(n);
    }
    content.resize(done);
    // One byte more means it grew past what was measured; re-check the cap.
    char extra;
    if (content.size() == maxBytes && read(fd, &extra, 1) == 1)
        return refuse("it holds more than the " + std::to_string(maxBytes) + " bytes allowed");
    close(fd);
    return WholeFileRead::Read;
}

} // namespace platform
