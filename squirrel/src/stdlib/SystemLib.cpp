// System library: clock, time and date; getenv, remove and rename only when the embedder allows them
// (they read the host's environment and delete or rename its files). system is never offered: scripts
// do not run commands.
#include "sqstdsystem.h"

#include "SQStream.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>

namespace {

std::atomic<bool> g_systemAccess{false};

// Taken when the program starts, so clock() counts from the start of the process.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

// localtime and gmtime share one static result; the lock keeps concurrent VMs from overwriting it.
std::mutex g_timeConversionLock;

SQInteger systemClock(HSQUIRRELVM v)
{
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - g_processStart;
    sq_pushfloat(v, static_cast<SQFloat>(elapsed.count()));
    return 1;
}

SQInteger systemTime(HSQUIRRELVM v)
{
    std::time_t now = std::time(nullptr);
    // Script integers are 32 bits; times past their range saturate instead of wrapping negative.
    if (now > std::numeric_limits<SQInteger>::max()) {
        now = std::numeric_limits<SQInteger>::max();
    }
    sq_pushinteger(v, static_cast<SQInteger>(now));
    return 1;
}

void setField(HSQUIRRELVM v, const SQChar* name, SQInteger value)
{
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    sq_newslot(v, -3, SQFalse);
}

SQInteger systemDate(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    std::time_t t = std::time(nullptr);
    if (top > 1) {
        SQInteger given = 0;
        sq_getinteger(v, 2, &given);
        t = static_cast<std::time_t>(given);
    }
    SQInteger format = 'l';
    if (top > 2) {
        sq_getinteger(v, 3, &format);
    }
    if (format != 'l' && format != 'u') {
        return sq_throwerror(v, _SC("invalid format"));
    }
    std::tm parts{};
    {
        std::lock_guard<std::mutex> lock(g_timeConversionLock);
        std::tm* converted = format == 'u' ? std::gmtime(&t) : std::localtime(&t);
        if (!converted) {
            return sq_throwerror(v, _SC("crt api failure"));
        }
        parts = *converted;
    }
    sq_newtable(v);
    setField(v, _SC("sec"), parts.tm_sec);
    setField(v, _SC("min"), parts.tm_min);
    setField(v, _SC("hour"), parts.tm_hour);
    setField(v, _SC("day"), parts.tm_mday);
    setField(v, _SC("month"), parts.tm_mon);
    setField(v, _SC("year"), parts.tm_year + 1900);
    setField(v, _SC("wday"), parts.tm_wday);
    setField(v, _SC("yday"), parts.tm_yday);
    return 1;
}

// A script string with a zero byte inside would name a different variable or file than it shows.
bool hasZeroByte(HSQUIRRELVM v, SQInteger idx)
{
    const SQChar* s = nullptr;
    sq_getstring(v, idx, &s);
    return std::char_traits<SQChar>::length(s) != static_cast<size_t>(sq_getsize(v, idx));
}

SQInteger systemGetenv(HSQUIRRELVM v)
{
    const SQChar* name = nullptr;
    sq_getstring(v, 2, &name);
    if (hasZeroByte(v, 2)) {
        return sq_throwerror(v, _SC("invalid variable name"));
    }
    const char* value = std::getenv(name);
    if (!value) {
        return 0;
    }
    sq_pushstring(v, value, -1);
    return 1;
}

SQInteger systemRemove(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    if (hasZeroByte(v, 2)) {
        return sq_throwerror(v, _SC("invalid path"));
    }
    if (std::remove(path) != 0) {
        return sq_throwerror(v, _SC("remove() failed"));
    }
    return 0;
}

SQInteger systemRename(HSQUIRRELVM v)
{
    const SQChar* from = nullptr;
    const SQChar* to = nullptr;
    sq_getstring(v, 2, &from);
    sq_getstring(v, 3, &to);
    if (hasZeroByte(v, 2) || hasZeroByte(v, 3)) {
        return sq_throwerror(v, _SC("invalid path"));
    }
    if (std::rename(from, to) != 0) {
        return sq_throwerror(v, _SC("rename() failed"));
    }
    return 0;
}

const SQRegFunction kHostFunctions[] = {
    {_SC("getenv"), systemGetenv, 2, _SC(".s")},
    {_SC("remove"), systemRemove, 2, _SC(".s")},
    {_SC("rename"), systemRename, 3, _SC(".ss")},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction kSystemFunctions[] = {
    {_SC("clock"), systemClock, 1, nullptr},
    {_SC("time"), systemTime, 1, nullptr},
    {_SC("date"), systemDate, -1, _SC(".nn")},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

void sqstd_setsystemaccess(SQBool allow) { g_systemAccess = allow != SQFalse; }

SQBool sqstd_getsystemaccess(void) { return g_systemAccess ? SQTrue : SQFalse; }

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    if (top < 1 || sq_gettype(v, top) != OT_TABLE) {
        return sq_throwerror(v, _SC("table expected on top of the stack"));
    }
    for (const SQRegFunction* fn = kSystemFunctions; fn->name; ++fn) {
        sqstd::registerFunction(v, top, *fn);
    }
    if (g_systemAccess) {
        for (const SQRegFunction* fn = kHostFunctions; fn->name; ++fn) {
            sqstd::registerFunction(v, top, *fn);
        }
    }
    return SQ_OK;
}
