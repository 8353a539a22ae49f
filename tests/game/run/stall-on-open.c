/* Preloaded into the game by the stuck-run test: an open of a path that ends with the text in
 * NERITH_STALL_ON_OPEN never returns, the way an open on a hung network share or device waits
 * (signals are taken while it waits, and it goes on waiting after them). Every other open passes
 * through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static void stall_if_named(const char* path) {
    const char* ending = getenv("NERITH_STALL_ON_OPEN");
    if (ending == NULL || *ending == '\0' || path == NULL)
        return;
    const size_t length = strlen(path);
    const size_t ending_length = strlen(ending);
    if (length < ending_length || strcmp(path + length - ending_length, ending) != 0)
        return;
    for (;;)
        pause();
}

static mode_t mode_of(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...);
    if (real == NULL)
        real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    stall_if_named(path);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...);
    if (real == NULL)
        real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    stall_if_named(path);
    return real(path, flags, mode);
}
