// sqrun: command-line runner for script files. Runs a source or compiled script with every standard
// library registered, reports compile and runtime errors (with the call stack) on stderr and exits
// non-zero on error; with -c it compiles a source file to a compiled file instead of running it. With -s
// the script also gets the system library's host functions (getenv, remove, rename).
#include "squirrel.h"
#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr SQInteger kInitialStackSize = 1024;
constexpr int kExitOk = 0;
constexpr int kExitScriptError = 1;
constexpr int kExitUsage = 2;

// Script output goes to stdout; the error handlers switch it to stderr while they report.
FILE* g_output = stdout;
// Set when the compile-error handler has already reported, so the failure is not reported twice.
bool g_compileErrorReported = false;

void printFunction(HSQUIRRELVM /*v*/, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(g_output, format, args);
    va_end(args);
}

SQInteger runtimeErrorToStderr(HSQUIRRELVM v)
{
    std::fflush(stdout);
    g_output = stderr;
    SQInteger result = sqstd_aux_printerror(v);
    g_output = stdout;
    return result;
}

void compileErrorToStderr(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                          SQInteger column)
{
    std::fflush(stdout);
    g_output = stderr;
    sqstd_aux_compilererror(v, desc, source, line, column);
    g_output = stdout;
    g_compileErrorReported = true;
}

void printUsage()
{
    std::fprintf(stderr,
                 "usage: sqrun [-s] script.nut [arguments...]   run a source or compiled script\n"
                 "       sqrun -c output.cnut script.nut          compile a source script to a file\n"
                 "  -s  give the script getenv, remove and rename (the host's environment and files)\n");
}

// The error the VM holds, as text (for failures the handlers do not report, such as a missing file).
void printLastError(HSQUIRRELVM v, const char* what)
{
    if (g_compileErrorReported) {
        return;
    }
    sq_getlasterror(v);
    sq_tostring(v, -1);
    const SQChar* message = nullptr;
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &message)) && message) {
        std::fprintf(stderr, "sqrun: %s: %s\n", what, message);
    } else {
        std::fprintf(stderr, "sqrun: %s\n", what);
    }
    sq_pop(v, 2);
}

bool registerLibraries(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sqstd_register_iolib(v)) && SQ_SUCCEEDED(sqstd_register_bloblib(v)) &&
              SQ_SUCCEEDED(sqstd_register_mathlib(v)) && SQ_SUCCEEDED(sqstd_register_systemlib(v)) &&
              SQ_SUCCEEDED(sqstd_register_stringlib(v));
    sq_poptop(v);
    sq_setcompilererrorhandler(v, compileErrorToStderr);
    sq_newclosure(v, runtimeErrorToStderr, 0);
    sq_seterrorhandler(v);
    return ok;
}

int compileToFile(HSQUIRRELVM v, const char* source, const char* output)
{
    if (SQ_FAILED(sqstd_loadfile(v, source, SQTrue))) {
        printLastError(v, source);
        return kExitScriptError;
    }
    sqstd_setfilewriteaccess(SQTrue);
    SQRESULT written = sqstd_writeclosuretofile(v, output);
    sqstd_setfilewriteaccess(SQFalse);
    if (SQ_FAILED(written)) {
        printLastError(v, output);
        return kExitScriptError;
    }
    return kExitOk;
}

int runScript(HSQUIRRELVM v, const char* script, int argc, char** argv)
{
    if (SQ_FAILED(sqstd_loadfile(v, script, SQTrue))) {
        printLastError(v, script);
        return kExitScriptError;
    }
    sq_pushroottable(v);
    for (int i = 0; i < argc; ++i) {
        sq_pushstring(v, argv[i], -1);
    }
    if (SQ_FAILED(sq_call(v, argc + 1, SQFalse, SQTrue))) {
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
    if (!registerLibraries(v)) {
        std::fprintf(stderr, "sqrun: cannot register the standard libraries\n");
    } else if (compile) {
        result = compileToFile(v, argv[3], argv[2]);
    } else {
        result = runScript(v, argv[1], argc - 2, argv + 2);
    }
    sq_close(v);
    std::fflush(stdout);
    return result;
}
