/* Preloaded into the game by the save-crash run: the write that starts the N-th save's temporary
 * file ("*.pcsave.tmp", N from NERITH_KILL_ON_SAVE_WRITE) puts half of its bytes on the disk, and
 * then the process kills itself with SIGKILL, the way a crash or a power cut ends a save half
 * written. Every other write passes through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int g_saves_started;

static int writes_save_temporary(int fd) {
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    static const char suffix[] = ".pcsave.tmp";
    const size_t suffix_length = sizeof suffix - 1;
    return (size_t)length >= suffix_length && strcmp(path + length - suffix_length, suffix) == 0;
}

/* True for the first write of the save the variable names. */
static int kill_now(int fd, off_t offset) {
    const char* which = getenv("NERITH_KILL_ON_SAVE_WRITE");
    if (which == NULL || offset != 0 || !writes_save_temporary(fd))
        return 0;
    return ++g_saves_started == atoi(which);
}

static void die_half_written(ssize_t (*real)(int, const void*, size_t, off_t), int fd, const void* data,
                             size_t count, off_t offset) {
    real(fd, data, count / 2, offset);
    fsync(fd);
    kill(getpid(), SIGKILL);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (real == NULL)
        real = (ssize_t (*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    if (kill_now(fd, offset))
        die_half_written(real, fd, data, count, offset);
    return real(fd, data, count, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (real == NULL)
        real = (ssize_t (*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    if (kill_now(fd, offset))
        die_half_written(real, fd, data, count, offset);
    return real(fd, data, count, offset);
}
