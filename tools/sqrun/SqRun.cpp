// sqrun: command-line runner for script files. Runs a source or compiled script with every standard
// library registered. A compile or runtime error is reported on standard output, in line with what the
// script printed: the compiler's message or the error with its call stack and locals, then a closing
// "Error [text]" line; the exit status is then non-zero. A script that runs out of memory ends with the
// error "not enough memory". With -c it compiles a source file to a compiled file instead of running
// it. With -s the script also gets the system library's host functions (getenv, remove, rename).
// The script given is checked first: a folder, a pipe, a device, an empty file or one over the
// size cap is refused with one line on standard error and the status 1 (a missing one is a load
// error).
#include "ToolFiles.h"
#include "squirrel.h"
#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

namespace {

constexpr SQInteger kInitialStackSize = 1024;
constexpr int kExitOk = 0;
constexpr int kExitScriptError = 1;
constexpr int kExitUsage = 2;
// The compiler takes a script whole; a larger file is no script of this project.
constexpr uint64_t kMaxScriptBytes = uint64_t(64) << 20;

void printFunction(HSQUIRRELVM /*v*/, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void printUsage()
{
    std::fprintf(stderr,
                 "usage: sqrun [-s] script.nut [arguments...]   run a source or compiled script\n"
                 "       sqrun -c output.cnut script.nut          compile a source script to a file\n"
                 "  -s  give the script getenv, remove and rename (the host's environment and files)\n");
}

// The closing line of a failed run: the error the VM holds when it is a string (a thrown table or
// instance has no text to show).
void printClosingError(HSQUIRRELVM v)
{
    sq_getlasterror(v);
    const SQChar* message = nullptr;
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &message)) && message) {
        std::printf("Error [%s]\n", message);
    }
    sq_poptop(v);
}

bool registerLibraries(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sqstd_register_iolib(v)) && SQ_SUCCEEDED(sqstd_register_bloblib(v)) &&
              SQ_SUCCEEDED(sqstd_register_mathlib(v)) && SQ_SUCCEEDED(sqstd_register_systemlib(v)) &&
              SQ_SUCCEEDED(sqstd_register_stringlib(v));
    sq_poptop(v);
    sqstd_seterrorhandlers(v);
    return ok;
}

// Whether path is a script file to read: false once its refusal is said. A missing file is left
// to the loader, whose error closes the output as any load error does.
bool checkScriptFile(const char* path)
{
    std::error_code failure;
    if (std::filesystem::status(path, failure).type() == std::filesystem::file_type::not_found) {
        return true;
    }
    uint64_t size = 0;
    std::string error;
    if (toolfiles::checkInputFile(path, kMaxScriptBytes, &size, &error)) {
        return true;
    }
    toolfiles::fail("sqrun", error);
    return false;
}

int compileToFile(HSQUIRRELVM v, const char* source, const char* output)
{
    if (!checkScriptFile(source)) {
        return kExitScriptError;
    }
    if (SQ_FAILED(sqstd_loadfile(v, source, SQTrue))) {
        printClosingError(v);
        return kExitScriptError;
    }
    sqstd_setfilewriteaccess(SQTrue);
    SQRESULT written = sqstd_writeclosuretofile(v, output);
    sqstd_setfilewriteaccess(SQFalse);
    if (SQ_FAILED(written)) {
        printClosingError(v);
        return kExitScriptError;
    }
    return kExitOk;
}

int runScript(HSQUIRRELVM v, const char* script, int argc, char** argv)
{
    if (!checkScriptFile(script)) {
        return kExitScriptError;
    }
    if (SQ_FAILED(sqstd_loadfile(v, script, SQTrue))) {
        printClosingError(v);
        return kExitScriptError;
    }
    sq_pushroottable(v);
    for (int i = 0; i < argc; ++i) {
        sq_pushstring(v, argv[i], -1);
    }
    if (SQ_FAILED(sq_call(v, argc + 1, SQFalse, SQTrue))) {
        printClosingError(v);
        return kExitScriptError;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        printUsage();
        return argc < 2 ? kExitUsage : kExitOk;
    }
    bool compile = std::strcmp(argv[1], "-c") == 0;
    if (compile && argc != 4) {
        printUsage();
        return kExitUsage;
    }
    if (std::strcmp(argv[1], "-s") == 0) {
        if (argc < 3) {
            printUsage();
            return kExitUsage;
        }
        sqstd_setsystemaccess(SQTrue);
        --argc;
        ++argv;
    }
    HSQUIRRELVM v = sq_open(kInitialStackSize);
    if (!v) {
        std::fprintf(stderr, "sqrun: cannot create the virtual machine\n");
        return kExitScriptError;
    }
    sq_setprintfunc(v, printFunction);
    int result = kExitScriptError;
    try {
        if (!registerLibraries(v)) {
            std::fprintf(stderr, "sqrun: cannot register the standard libraries\n");
        } else if (compile) {
            result = compileToFile(v, argv[3], argv[2]);
        } else {
            result = runScript(v, argv[1], argc - 2, argv + 2);
        }
    } catch (const std::bad_alloc&) {
        // out of memory outside a running script (compiling, or reporting an error)
        std::printf("Error [not enough memory]\n");
        result = kExitScriptError;
    }
    sq_close(v);
    std::fflush(stdout);
    return result;
}
