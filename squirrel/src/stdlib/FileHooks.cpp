// File back end of the io library: the hook table in force, its default over the C runtime's files,
// the write-access policy and the sqstd_f* wrappers that every file access of the library goes through.
#include "sqstdio.h"

#include "FileHooks.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>

namespace sqstd {

namespace {

// Routes file access through a table of function pointers, with the C runtime's stdio as the
// default table. The sqstd_f* wrappers check the handle and the hook for null before calling,
// since a host's table may leave entries out. Opening also passes the write-access flag, which
// applies whichever table is in force. The table and the flag are shared by the whole process.
FILE* asFile(SQFILE file) { return static_cast<FILE*>(file); }

// The C runtime accepts only these mode strings; anything else is refused before reaching it.
bool isValidMode(const SQChar* mode)
{
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        return false;
    }
    for (const SQChar* p = mode + 1; *p; ++p) {
        if (*p != 'b' && *p != '+' && *p != 't') {
            return false;
        }
    }
    // Limits the mode to three characters, so "r+b" passes and "rb+t" does not.
    return std::strlen(mode) <= 3;
}

SQFILE cOpen(const SQChar* filename, const SQChar* mode)
{
    if (!filename || !isValidMode(mode)) {
        return nullptr;
    }
    return std::fopen(filename, mode);
}

SQInteger cRead(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    // A negative value cast to size_t would become a huge count, so such sizes are turned away
    // before the cast.
    if (size <= 0 || count <= 0) {
        return 0;
    }
    return static_cast<SQInteger>(std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), asFile(file)));
}

SQInteger cWrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    if (size <= 0 || count <= 0) {
        return 0;
    }
    return static_cast<SQInteger>(std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count), asFile(file)));
}

SQInteger cSeek(SQFILE file, SQInteger offset, SQInteger origin)
{
    int whence = 0;
    switch (origin) {
    case SQ_SEEK_SET: whence = SEEK_SET; break;
    case SQ_SEEK_CUR: whence = SEEK_CUR; break;
    case SQ_SEEK_END: whence = SEEK_END; break;
    default: return -1;
    }
    return std::fseek(asFile(file), offset, whence) == 0 ? 0 : -1;
}

SQInteger cTell(SQFILE file)
{
    long pos = std::ftell(asFile(file));
    // Where long is wider than SQInteger, a position that does not fit is reported as a failure
    // instead of being cut down to a wrong offset.
    if (pos < 0 || pos > std::numeric_limits<SQInteger>::max()) {
        return -1;
    }
    return static_cast<SQInteger>(pos);
}

SQInteger cFlush(SQFILE file) { return std::fflush(asFile(file)) == 0 ? 0 : -1; }
SQInteger cEof(SQFILE file) { return std::feof(asFile(file)) ? 1 : 0; }
SQInteger cClose(SQFILE file) { return std::fclose(asFile(file)) == 0 ? 0 : -1; }

constexpr SQFileHooks kCRuntimeHooks = {cOpen, cRead, cWrite, cSeek, cTell, cFlush, cEof, cClose};

// Holds a copy of the host's table, so the host need not keep its own alive after
// sqstd_setfilehooks.
SQFileHooks g_hooks = kCRuntimeHooks;
std::atomic<bool> g_writeAccess{false};

bool isWriteMode(const SQChar* mode)
{
    // The '+' matters because "r+" opens for reading but allows writing too.
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'));
}

} // namespace

const SQFileHooks& cRuntimeFileHooks() { return kCRuntimeHooks; }

// Refers to the live table, so a reference kept by a caller shows later changes by
// sqstd_setfilehooks.
const SQFileHooks& currentFileHooks() { return g_hooks; }

} // namespace sqstd

using namespace sqstd;

void sqstd_setfilehooks(const SQFileHooks* hooks)
{
    g_hooks = hooks ? *hooks : kCRuntimeHooks;
}

const SQFileHooks* sqstd_getfilehooks(void) { return &g_hooks; }

void sqstd_setfilewriteaccess(SQBool allow) { g_writeAccess = allow != SQFalse; }

SQBool sqstd_getfilewriteaccess(void) { return g_writeAccess ? SQTrue : SQFalse; }

SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode)
{
    if (!filename || !mode || !g_hooks.open) {
        return nullptr;
    }
    // Tested before the hook runs, so a host's own open function is not called for a refused write
    // mode. The flag starts false, which leaves only plain reading until the host allows more.
    if (isWriteMode(mode) && !g_writeAccess) {
        return nullptr;
    }
    return g_hooks.open(filename, mode);
}

SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return file && g_hooks.read ? g_hooks.read(buffer, size, count, file) : 0;
}

SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return file && g_hooks.write ? g_hooks.write(buffer, size, count, file) : 0;
}

SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin)
{
    return file && g_hooks.seek ? g_hooks.seek(file, offset, origin) : -1;
}

SQInteger sqstd_ftell(SQFILE file) { return file && g_hooks.tell ? g_hooks.tell(file) : -1; }

SQInteger sqstd_fflush(SQFILE file) { return file && g_hooks.flush ? g_hooks.flush(file) : -1; }

// Without a handle or a hook this answers 1, so a loop that reads until the end of file stops.
SQInteger sqstd_feof(SQFILE file) { return file && g_hooks.eof ? g_hooks.eof(file) : 1; }

SQInteger sqstd_fclose(SQFILE file) { return file && g_hooks.close ? g_hooks.close(file) : -1; }
