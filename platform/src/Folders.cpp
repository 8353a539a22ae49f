// The user's Documents folder and the executable's place, from the environment and /proc.
#include "platform/Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Finds folders by trying sources in order, with empty values treated as unset, and creates
// folders and replaces files. The lookups answer an empty string when nothing is found, so callers
// must check before adding to the path.
const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

std::string withoutTrailingSlash(std::string path) {
    // Stops at one character so that the root "/" survives.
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
    // readlink adds no terminator and cuts silently, so a completely filled buffer is taken as a
    // truncated path and refused.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string GetExecutableFolder() {
    const std::string path = GetModuleFileName();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // A program directly under the root has its only slash at 0, where the plain cut would give an
    // empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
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
        // Searching from position + 1 skips a leading slash, so no empty name reaches mkdir:
        // "/a/b" makes "/a", then, with npos, the whole path.
        position = path.find('/', position + 1);
        const std::string part = path.substr(0, position);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST also comes back for a plain file, so the end result is checked to be a folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReplaceFileContents(const std::string& requested, const std::string& content) {
    // Replace the file a link points to, not the link.
    std::string path = requested;
    char resolved[PATH_MAX];
    if (realpath(requested.c_str(), resolved))
        path = resolved;
    // The temporary file sits beside the target because rename cannot cross file systems; readers
    // see either the old or the new content.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // mkostemp creates the file for its owner only, so an existing target's permission bits are
    // carried over.
    if (stat(path.c_str(), &info) == 0)
        fchmod(fd, info.st_mode & 07777);
    size_t done = 0;
    bool ok = true;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        // write may take only part of the data; the loop goes on from there.
        done += static_cast<size_t>(n);
    }
    // close comes first in the expression so the descriptor is closed even after a failed write.
    ok = (close(fd) == 0) && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

} // namespace platform
