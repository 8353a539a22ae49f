// Auxiliary library: the default compiler and runtime error handlers and the call stack dump, all
// written through the VM's print function (so a host that discards printing discards them too).
#include "sqstdaux.h"

namespace {

// Frames whose locals the dump shows (the innermost ones); every frame is listed in the call stack.
constexpr SQInteger kMaxLocalsLevels = 9;

const SQChar* orUnknown(const SQChar* s) { return s ? s : _SC("unknown"); }

void printValue(HSQUIRRELVM v, SQPRINTFUNCTION pf, const SQChar* name)
{
    switch (sq_gettype(v, -1)) {
    case OT_NULL: pf(v, _SC("[%s] NULL\n"), name); break;
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(v, -1, &i);
        pf(v, _SC("[%s] %d\n"), name, static_cast<int>(i));
        break;
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, -1, &f);
        pf(v, _SC("[%s] %.14g\n"), name, static_cast<double>(f));
        break;
    }
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, -1, &b);
        pf(v, _SC("[%s] %s\n"), name, b ? _SC("true") : _SC("false"));
        break;
    }
    case OT_STRING: {
        const SQChar* s = nullptr;
        sq_getstring(v, -1, &s);
        pf(v, _SC("[%s] \"%s\"\n"), name, s);
        break;
    }
    case OT_USERPOINTER: pf(v, _SC("[%s] USERPOINTER\n"), name); break;
    case OT_TABLE: pf(v, _SC("[%s] TABLE\n"), name); break;
    case OT_ARRAY: pf(v, _SC("[%s] ARRAY\n"), name); break;
    case OT_CLOSURE: pf(v, _SC("[%s] CLOSURE\n"), name); break;
    case OT_NATIVECLOSURE: pf(v, _SC("[%s] NATIVECLOSURE\n"), name); break;
    case OT_GENERATOR: pf(v, _SC("[%s] GENERATOR\n"), name); break;
    case OT_USERDATA: pf(v, _SC("[%s] USERDATA\n"), name); break;
    case OT_THREAD: pf(v, _SC("[%s] THREAD\n"), name); break;
    case OT_CLASS: pf(v, _SC("[%s] CLASS\n"), name); break;
    case OT_INSTANCE: pf(v, _SC("[%s] INSTANCE\n"), name); break;
    case OT_WEAKREF: pf(v, _SC("[%s] WEAKREF\n"), name); break;
    default: pf(v, _SC("[%s] ?\n"), name); break;
    }
}

} // namespace

void sqstd_printcallstack(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_getprintfunc(v);
    if (!pf) {
        return;
    }
    // Level 0 is the native function calling this (the error handler); the script frames start at 1.
    SQStackInfos si;
    pf(v, _SC("\nCALLSTACK\n"));
    SQInteger level = 1;
    for (; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
        pf(v, _SC("*FUNCTION [%s()] %s line [%d]\n"), orUnknown(si.funcname), orUnknown(si.source),
           static_cast<int>(si.line));
    }
    pf(v, _SC("\nLOCALS\n"));
    for (level = 1; level <= kMaxLocalsLevels; ++level) {
        if (SQ_FAILED(sq_stackinfos(v, level, &si))) {
            break;
        }
        for (SQUnsignedInteger seq = 0;; ++seq) {
            const SQChar* name = sq_getlocal(v, static_cast<SQUnsignedInteger>(level), seq);
            if (!name) {
                break;
            }
            printValue(v, pf, name);
            sq_poptop(v);
        }
    }
}

SQInteger sqstd_aux_printerror(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_getprintfunc(v);
    if (!pf) {
        return 0;
    }
    // Only a string is shown as it is; any other thrown value reports as unknown.
    const SQChar* message = nullptr;
    if (sq_gettop(v) < 2 || SQ_FAILED(sq_getstring(v, 2, &message))) {
        message = _SC("unknown");
    }
    pf(v, _SC("\nAN ERROR HAS OCCURED [%s]\n"), message);
    sqstd_printcallstack(v);
    return 0;
}

void sqstd_aux_compilererror(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                             SQInteger column)
{
    SQPRINTFUNCTION pf = sq_getprintfunc(v);
    if (pf) {
        pf(v, _SC("%s line = (%d) column = (%d) : error %s\n"), orUnknown(source), static_cast<int>(line),
           static_cast<int>(column), orUnknown(desc));
    }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
    sq_setcompilererrorhandler(v, sqstd_aux_compilererror);
    sq_newclosure(v, sqstd_aux_printerror, 0);
    sq_setnativeclosurename(v, -1, _SC("sqstd_aux_printerror"));
    sq_seterrorhandler(v);
}
