// Io library registration: the file class over SQFileStream, the stdin/stdout/stderr objects and the
// script functions dofile, loadfile and writeclosuretofile.
#include "sqstdio.h"

#include "FileHooks.h"
#include "SQFileStream.h"
#include "SQStream.h"

#include <cstdio>
#include <new>

namespace sqstd {

// Makes files available to scripts as a class and registers the script functions that load, run
// and save code. An instance holds an SQFileStream, which pairs a handle with the hook table that
// understands it and a flag for who closes it. Files opened by name go through sqstd_fopen, while
// C handles and the standard streams are passed to the same constructor as user pointers.
// sqstd_register_iolib declares the class first, because the standard streams are instances of it.
const char kFileTypeTag[] = "sqstd.file";

namespace {

constexpr const SQChar* kFileRegistryKey = _SC("sqstd.file");

SQInteger releaseFile(SQUserPointer p, SQInteger /*size*/)
{
    delete static_cast<SQStream*>(p);
    return 1;
}

// file(name, mode) opens through the hooks in force; file(handle, own[, hooks]) wraps an open handle
// (the C interface's sqstd_createfile and the standard streams).
SQInteger fileConstructor(HSQUIRRELVM v)
{
    SQFILE handle = nullptr;
    // A file opened by name belongs to its stream. For a passed handle this is replaced by
    // argument 3, which counts as false when missing.
    bool owns = true;
    const SQFileHooks* hooks = &currentFileHooks();
    if (sq_gettype(v, 2) == OT_STRING) {
        const SQChar* name = nullptr;
        const SQChar* mode = _SC("r");
        sq_getstring(v, 2, &name);
        if (sq_gettop(v) > 2 && SQ_FAILED(sq_getstring(v, 3, &mode))) {
            return sq_throwerror(v, _SC("invalid mode"));
        }
        handle = sqstd_fopen(name, mode);
        if (!handle) {
            return sq_throwerror(v, _SC("cannot open file"));
        }
    } else if (sq_gettype(v, 2) == OT_USERPOINTER) {
        sq_getuserpointer(v, 2, &handle);
        SQBool own = SQFalse;
        if (sq_gettop(v) > 2) {
            sq_tobool(v, 3, &own);
        }
        owns = own != SQFalse;
        SQUserPointer hookTable = nullptr;
        // A missing or null table keeps the hooks in force, so file(handle, own) works with three
        // stack slots.
        if (sq_gettop(v) > 3 && SQ_SUCCEEDED(sq_getuserpointer(v, 4, &hookTable)) && hookTable) {
            hooks = static_cast<const SQFileHooks*>(hookTable);
        }
        if (!handle) {
            return sq_throwerror(v, _SC("invalid file handle"));
        }
    } else {
        return sq_throwerror(v, _SC("wrong parameter"));
    }
    SQFileStream* stream = new (std::nothrow) SQFileStream(handle, owns, *hooks);
    if (!stream) {
        // No stream exists to close the handle later, so an owned one is closed here, with its own
        // hook table. A handle that is not owned stays with the caller.
        if (owns && hooks->close) {
            hooks->close(handle);
        }
        return sq_throwerror(v, _SC("out of memory"));
    }
    // Stored as SQStream*, the type that releaseFile and sqstd_getfile cast back from.
    sq_setinstanceup(v, 1, static_cast<SQStream*>(stream));
    sq_setreleasehook(v, 1, releaseFile);
    return 0;
}

SQInteger fileTypeOf(HSQUIRRELVM v)
{
    sq_pushstring(v, _SC("file"), -1);
    return 1;
}

// The mask covers only the instance: argument 2 may be a string or a user pointer, and the
// constructor sorts that out itself.
const SQRegFunction kFileMethods[] = {
    {_SC("constructor"), fileConstructor, -2, _SC("x")},
    {_SC("_typeof"), fileTypeOf, 1, _SC("x")},
    {nullptr, nullptr, 0, nullptr},
};

SQBool optionalBool(HSQUIRRELVM v, SQInteger idx)
{
    SQBool b = SQFalse;
    if (sq_gettop(v) >= idx) {
        sq_tobool(v, idx, &b);
    }
    return b;
}

SQInteger scriptLoadFile(HSQUIRRELVM v)
{
    const SQChar* filename = nullptr;
    sq_getstring(v, 2, &filename);
    if (SQ_SUCCEEDED(sqstd_loadfile(v, filename, optionalBool(v, 3)))) {
        return 1;
    }
    // Passes on the error that the failed call has already left in the VM.
    return SQ_ERROR;
}

SQInteger scriptDoFile(HSQUIRRELVM v)
{
    const SQChar* filename = nullptr;
    sq_getstring(v, 2, &filename);
    SQBool printerror = optionalBool(v, 3);
    // sqstd_dofile runs the script with the value on top of the stack as its this, so the caller's
    // own this is pushed.
    sq_push(v, 1);
    if (SQ_SUCCEEDED(sqstd_dofile(v, filename, SQTrue, printerror))) {
        return 1;
    }
    return SQ_ERROR;
}

SQInteger scriptWriteClosureToFile(HSQUIRRELVM v)
{
    const SQChar* filename = nullptr;
    sq_getstring(v, 2, &filename);
    // sqstd_writeclosuretofile takes the closure from the top of the stack.
    sq_push(v, 3);
    if (SQ_SUCCEEDED(sqstd_writeclosuretofile(v, filename))) {
        return 0;
    }
    return SQ_ERROR;
}

const SQRegFunction kIoGlobals[] = {
    {_SC("loadfile"), scriptLoadFile, -2, _SC(".sb")},
    {_SC("dofile"), scriptDoFile, -2, _SC(".sb")},
    {_SC("writeclosuretofile"), scriptWriteClosureToFile, 3, _SC(".sc")},
    {nullptr, nullptr, 0, nullptr},
};

// Calls the file class with the root table, handle, ownership flag and hook table, which the
// constructor sees in slots 1 to 4, the new instance having replaced the root table. On success
// the file is left on top of the stack.
SQRESULT createFileWithHooks(HSQUIRRELVM v, SQFILE file, SQBool own, const SQFileHooks* hooks)
{
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(pushStreamClass(v, kFileRegistryKey, const_cast<char*>(kFileTypeTag), kFileMethods))) {
        return SQ_ERROR;
    }
    sq_pushroottable(v);
    sq_pushuserpointer(v, file);
    sq_pushbool(v, own);
    sq_pushuserpointer(v, const_cast<SQFileHooks*>(hooks));
    if (SQ_FAILED(sq_call(v, 4, SQTrue, SQFalse))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_remove(v, -2);
    return SQ_OK;
}

SQRESULT addStandardStream(HSQUIRRELVM v, SQInteger table, const SQChar* name, FILE* stream)
{
    // The name goes first because sq_newslot expects the key below the value.
    sq_pushstring(v, name, -1);
    // Standard streams are FILE pointers, so they keep the C runtime's hooks even when the host
    // has set its own. They are not owned, so releasing the script object does not close them.
    if (SQ_FAILED(createFileWithHooks(v, stream, SQFalse, &cRuntimeFileHooks()))) {
        sq_poptop(v);
        return SQ_ERROR;
    }
    return sq_newslot(v, table, SQFalse);
}

} // namespace

} // namespace sqstd

using namespace sqstd;

// The handle must come from the hooks in force now, as the stream will use those on it.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own)
{
    return createFileWithHooks(v, file, own, &currentFileHooks());
}

SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &p, const_cast<char*>(kFileTypeTag))) || !p) {
        return sq_throwerror(v, _SC("not a file"));
    }
    *file = static_cast<SQFileStream*>(static_cast<SQStream*>(p))->handle();
    return SQ_OK;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
{
    // An absolute index, so it still names the library table while keys and files are pushed above
    // it.
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(declareStreamClass(v, kFileRegistryKey, _SC("file"), const_cast<char*>(kFileTypeTag),
                                     kFileMethods, kIoGlobals))) {
        return SQ_ERROR;
    }
    if (SQ_FAILED(addStandardStream(v, top, _SC("stdout"), stdout)) ||
        SQ_FAILED(addStandardStream(v, top, _SC("stdin"), stdin)) ||
        SQ_FAILED(addStandardStream(v, top, _SC("stderr"), stderr))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_settop(v, top);
    return SQ_OK;
}
