// String library: format, strip/lstrip/rstrip, split and the regexp class over the regular
// expression engine.
#include "sqstdstring.h"

#include "SQStream.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kRexTypeTag[] = "sqstd.regexp";

// Width and precision take at most this many digits, which bounds every formatted piece.
constexpr int kMaxFormatDigits = 2;

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Appends the argument at idx formatted by directive (a complete printf conversion without length
// modifier); false with an error thrown when the argument does not fit the conversion.
bool appendFormatted(HSQUIRRELVM v, SQInteger idx, std::string directive, char conversion, std::string& out)
{
    char piece[4096];
    int written = 0;
    switch (conversion) {
    case 'd':
    case 'i':
    case 'c':
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        SQInteger value = 0;
        SQObjectType t = sq_gettype(v, idx);
        if (t == OT_INTEGER) {
            sq_getinteger(v, idx, &value);
        } else if (t == OT_FLOAT) {
            SQFloat f = 0;
            sq_getfloat(v, idx, &f);
            value = static_cast<SQInteger>(f);
        } else {
            sq_throwerror(v, _SC("integer expected for the specified format"));
            return false;
        }
        if (conversion == 'd' || conversion == 'i' || conversion == 'c') {
            written = std::snprintf(piece, sizeof(piece), directive.c_str(), static_cast<int>(value));
        } else {
            written = std::snprintf(piece, sizeof(piece), directive.c_str(), static_cast<unsigned>(value));
        }
        break;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        SQFloat value = 0;
        SQObjectType t = sq_gettype(v, idx);
        if (t == OT_FLOAT) {
            sq_getfloat(v, idx, &value);
        } else if (t == OT_INTEGER) {
            SQInteger i = 0;
            sq_getinteger(v, idx, &i);
            value = static_cast<SQFloat>(i);
        } else {
            sq_throwerror(v, _SC("float expected for the specified format"));
            return false;
        }
        written = std::snprintf(piece, sizeof(piece), directive.c_str(), static_cast<double>(value));
        break;
    }
    case 's': {
        const SQChar* s = nullptr;
        if (SQ_FAILED(sq_getstring(v, idx, &s))) {
            sq_throwerror(v, _SC("string expected for the specified format"));
            return false;
        }
        // The string may be longer than the piece buffer: format it straight into the output.
        written = std::snprintf(nullptr, 0, directive.c_str(), s);
        if (written < 0) {
            sq_throwerror(v, _SC("invalid format"));
            return false;
        }
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(written) + 1);
        std::snprintf(&out[at], static_cast<size_t>(written) + 1, directive.c_str(), s);
        out.resize(at + static_cast<size_t>(written));
        return true;
    }
    default:
        sq_throwerror(v, _SC("invalid format"));
        return false;
    }
    if (written < 0 || written >= static_cast<int>(sizeof(piece))) {
        sq_throwerror(v, _SC("invalid format"));
        return false;
    }
    out.append(piece, static_cast<size_t>(written));
    return true;
}

bool formatInto(HSQUIRRELVM v, SQInteger formatIdx, std::string& out)
{
    const SQChar* format = nullptr;
    if (SQ_FAILED(sq_getstring(v, formatIdx, &format))) {
        sq_throwerror(v, _SC("format string expected"));
        return false;
    }
    SQInteger formatLen = sq_getsize(v, formatIdx);
    SQInteger nextArg = formatIdx + 1;
    SQInteger top = sq_gettop(v);
    for (SQInteger i = 0; i < formatLen;) {
        char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < formatLen && format[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        std::string directive = "%";
        ++i;
        while (i < formatLen && isFlag(format[i])) {
            directive.push_back(format[i++]);
        }
        int digits = 0;
        while (i < formatLen && std::isdigit(static_cast<unsigned char>(format[i]))) {
            directive.push_back(format[i++]);
            ++digits;
        }
        if (digits > kMaxFormatDigits) {
            sq_throwerror(v, _SC("width format too long"));
            return false;
        }
        if (i < formatLen && format[i] == '.') {
            directive.push_back(format[i++]);
            digits = 0;
            while (i < formatLen && std::isdigit(static_cast<unsigned char>(format[i]))) {
                directive.push_back(format[i++]);
                ++digits;
            }
            if (digits > kMaxFormatDigits) {
                sq_throwerror(v, _SC("precision format too long"));
                return false;
            }
        }
        // a missing argument is reported ahead of a missing or unknown conversion
        if (nextArg > top) {
            sq_throwerror(v, _SC("not enough paramters for the given format string"));
            return false;
        }
        if (i >= formatLen) {
            sq_throwerror(v, _SC("invalid format"));
            return false;
        }
        char conversion = format[i++];
        directive.push_back(conversion);
        if (!appendFormatted(v, nextArg++, directive, conversion, out)) {
            return false;
        }
    }
    return true;
}

SQInteger stringFormat(HSQUIRRELVM v)
{
    std::string out;
    if (!formatInto(v, 2, out)) {
        return SQ_ERROR;
    }
    sq_pushstring(v, out.data(), static_cast<SQInteger>(out.size()));
    return 1;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

SQInteger stripImpl(HSQUIRRELVM v, bool left, bool right)
{
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    SQInteger begin = 0;
    SQInteger end = sq_getsize(v, 2);
    if (left) {
        while (begin < end && isSpace(s[begin])) {
            ++begin;
        }
    }
    if (right) {
        while (end > begin && isSpace(s[end - 1])) {
            --end;
        }
    }
    sq_pushstring(v, s + begin, end - begin);
    return 1;
}

SQInteger stringStrip(HSQUIRRELVM v) { return stripImpl(v, true, true); }
SQInteger stringLstrip(HSQUIRRELVM v) { return stripImpl(v, true, false); }
SQInteger stringRstrip(HSQUIRRELVM v) { return stripImpl(v, false, true); }

// Splits at every separator character; runs of separators and separators at the ends make no empty
// fields (the fields are the tokens strtok would return).
SQInteger stringSplit(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    const SQChar* separators = nullptr;
    sq_getstring(v, 2, &s);
    sq_getstring(v, 3, &separators);
    SQInteger len = sq_getsize(v, 2);
    SQInteger sepLen = sq_getsize(v, 3);
    if (sepLen == 0) {
        return sq_throwerror(v, _SC("empty separators string"));
    }
    sq_newarray(v, 0);
    SQInteger start = 0;
    for (SQInteger i = 0; i <= len; ++i) {
        bool atSeparator = i < len && std::memchr(separators, s[i], static_cast<size_t>(sepLen)) != nullptr;
        if (i == len || atSeparator) {
            if (i > start) {
                sq_pushstring(v, s + start, i - start);
                sq_arrayappend(v, -2);
            }
            start = i + 1;
        }
    }
    return 1;
}

SQRex* thisRex(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, const_cast<char*>(kRexTypeTag)))) {
        return nullptr;
    }
    return static_cast<SQRex*>(p);
}

#define SQSTD_GET_REX(v, r)                                        \
    SQRex* r = thisRex(v);                                         \
    if (!r) {                                                      \
        return sq_throwerror(v, _SC("invalid regexp object"));     \
    }

SQInteger releaseRex(SQUserPointer p, SQInteger /*size*/)
{
    sqstd_rex_free(static_cast<SQRex*>(p));
    return 1;
}

SQInteger rexConstructor(HSQUIRRELVM v)
{
    const SQChar* pattern = nullptr;
    sq_getstring(v, 2, &pattern);
    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern, &error);
    if (!rex) {
        return sq_throwerror(v, error ? error : _SC("invalid pattern"));
    }
    sq_setinstanceup(v, 1, rex);
    sq_setreleasehook(v, 1, releaseRex);
    return 0;
}

// Reads the subject string and the optional start index; false with an error thrown when invalid.
bool subjectAndStart(HSQUIRRELVM v, const SQChar** s, SQInteger* len, SQInteger* start)
{
    sq_getstring(v, 2, s);
    *len = sq_getsize(v, 2);
    *start = 0;
    if (sq_gettop(v) > 2) {
        sq_getinteger(v, 3, start);
    }
    if (*start < 0 || *start > *len) {
        sq_throwerror(v, _SC("invalid starting position"));
        return false;
    }
    return true;
}

void pushRange(HSQUIRRELVM v, SQInteger begin, SQInteger end)
{
    sq_newtable(v);
    sq_pushstring(v, _SC("begin"), -1);
    sq_pushinteger(v, begin);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, _SC("end"), -1);
    sq_pushinteger(v, end);
    sq_newslot(v, -3, SQFalse);
}

SQInteger rexSearch(HSQUIRRELVM v)
{
    SQSTD_GET_REX(v, rex);
    const SQChar* s = nullptr;
    SQInteger len = 0;
    SQInteger start = 0;
    if (!subjectAndStart(v, &s, &len, &start)) {
        return SQ_ERROR;
    }
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    if (!sqstd_rex_searchrange(rex, s + start, s + len, &begin, &end)) {
        return 0;
    }
    pushRange(v, static_cast<SQInteger>(begin - s), static_cast<SQInteger>(end - s));
    return 1;
}

SQInteger rexMatch(HSQUIRRELVM v)
{
    SQSTD_GET_REX(v, rex);
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    // The whole string, embedded zero bytes included, has to match.
    SQInteger len = sq_getsize(v, 2);
    bool matched = sqstd_rex_matchrange(rex, s, s + len) != SQFalse;
    sq_pushbool(v, matched ? SQTrue : SQFalse);
    return 1;
}

SQInteger rexCapture(HSQUIRRELVM v)
{
    SQSTD_GET_REX(v, rex);
    const SQChar* s = nullptr;
    SQInteger len = 0;
    SQInteger start = 0;
    if (!subjectAndStart(v, &s, &len, &start)) {
        return SQ_ERROR;
    }
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    if (!sqstd_rex_searchrange(rex, s + start, s + len, &begin, &end)) {
        return 0;
    }
    SQInteger count = sqstd_rex_getsubexpcount(rex);
    sq_newarray(v, 0);
    for (SQInteger i = 0; i < count; ++i) {
        SQRexMatch m;
        sqstd_rex_getsubexp(rex, i, &m);
        if (m.begin) {
            SQInteger b = static_cast<SQInteger>(m.begin - s);
            pushRange(v, b, b + m.len);
        } else {
            // A group that took no part in the match.
            pushRange(v, -1, -1);
        }
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger rexSubExpCount(HSQUIRRELVM v)
{
    SQSTD_GET_REX(v, rex);
    sq_pushinteger(v, sqstd_rex_getsubexpcount(rex));
    return 1;
}

SQInteger rexTypeOf(HSQUIRRELVM v)
{
    sq_pushstring(v, _SC("regexp"), -1);
    return 1;
}

const SQRegFunction kRexMethods[] = {
    {_SC("constructor"), rexConstructor, 2, _SC(".s")},
    {_SC("search"), rexSearch, -2, _SC("xsn")},
    {_SC("match"), rexMatch, 2, _SC("xs")},
    {_SC("capture"), rexCapture, -2, _SC("xsn")},
    {_SC("subexpcount"), rexSubExpCount, 1, _SC("x")},
    {_SC("_typeof"), rexTypeOf, 1, _SC("x")},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction kStringFunctions[] = {
    {_SC("format"), stringFormat, -2, _SC(".s")},
    {_SC("strip"), stringStrip, 2, _SC(".s")},
    {_SC("lstrip"), stringLstrip, 2, _SC(".s")},
    {_SC("rstrip"), stringRstrip, 2, _SC(".s")},
    {_SC("split"), stringSplit, 3, _SC(".ss")},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output)
{
    std::string out;
    if (!formatInto(v, nformatstringidx, out)) {
        return SQ_ERROR;
    }
    SQChar* buffer = sq_getscratchpad(v, static_cast<SQInteger>(out.size()) + 1);
    if (!buffer) {
        return sq_throwerror(v, _SC("out of memory"));
    }
    std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = 0;
    *outlen = static_cast<SQInteger>(out.size());
    *output = buffer;
    return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    if (top < 1 || sq_gettype(v, top) != OT_TABLE) {
        return sq_throwerror(v, _SC("table expected on top of the stack"));
    }
    sq_pushstring(v, _SC("regexp"), -1);
    if (SQ_FAILED(sq_newclass(v, SQFalse))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_settypetag(v, -1, const_cast<char*>(kRexTypeTag));
    for (const SQRegFunction* fn = kRexMethods; fn->name; ++fn) {
        sqstd::registerFunction(v, -1, *fn);
    }
    sq_newslot(v, top, SQFalse);
    for (const SQRegFunction* fn = kStringFunctions; fn->name; ++fn) {
        sqstd::registerFunction(v, top, *fn);
    }
    sq_settop(v, top);
    return SQ_OK;
}
