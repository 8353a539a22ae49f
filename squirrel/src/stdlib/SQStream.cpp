// The stream base class of the standard library: the methods blobs and files share (reading and
// writing numbers and blobs, seeking, length, end test) and the helpers that declare derived classes.
#include "SQStream.h"

#include "SQBlob.h"
#include "sqstdblob.h"
#include "sqstdio.h"

#include <cstdint>
#include <cstring>

namespace sqstd {

const char kStreamTypeTag[] = "sqstd.stream";

namespace {

constexpr const SQChar* kStreamRegistryKey = _SC("sqstd.stream");
// Piece size for reading a blob of unknown remaining length.
constexpr SQInteger kUnknownLengthChunk = 4096;

SQStream* thisStream(HSQUIRRELVM v)
{
    return getStream(v, 1);
}

#define SQSTD_GET_STREAM(v, s)                                     \
    SQStream* s = thisStream(v);                                   \
    if (!s) {                                                      \
        return sq_throwerror(v, _SC("invalid stream object"));     \
    }

// Reads a number argument as both an integer (floats truncated) and a float.
void getNumber(HSQUIRRELVM v, SQInteger idx, SQInteger* i, SQFloat* f)
{
    if (sq_gettype(v, idx) == OT_FLOAT) {
        sq_getfloat(v, idx, f);
        *i = static_cast<SQInteger>(*f);
    } else {
        sq_getinteger(v, idx, i);
        *f = static_cast<SQFloat>(*i);
    }
}

// Reads up to size bytes from a stream whose length is unknown, growing the blob chunk by chunk so a
// huge size taken from corrupt data costs no more memory than the data that is really there.
SQInteger readBlobInChunks(HSQUIRRELVM v, SQStream* s, SQInteger size)
{
    if (!sqstd_createblob(v, 0)) {
        return sq_throwerror(v, _SC("cannot allocate the blob"));
    }
    SQBlob* blob = getBlobObject(v, -1);
    uint8_t chunk[kUnknownLengthChunk];
    SQInteger total = 0;
    SQInteger want = kUnknownLengthChunk;
    while (total < size) {
        if (want > size - total) {
            want = size - total;
        }
        SQInteger got = s->read(chunk, want);
        if (got <= 0) {
            // A back end that reads all or nothing refuses a piece running past the end: the rest
            // is fetched in smaller pieces, down to single bytes.
            if (want == 1) {
                break;
            }
            want /= 2;
            continue;
        }
        if (blob->write(chunk, got) != got) {
            sq_poptop(v);
            return sq_throwerror(v, _SC("cannot allocate the blob"));
        }
        total += got;
    }
    if (total == 0) {
        sq_poptop(v);
        return sq_throwerror(v, _SC("no data left to read"));
    }
    blob->seek(0, SQ_SEEK_SET);
    return 1;
}

SQInteger streamReadBlob(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size <= 0) {
        return sq_throwerror(v, _SC("invalid size"));
    }
    // Never allocate more than the stream still holds: the size may come from untrusted data.
    SQInteger length = s->len();
    SQInteger position = s->tell();
    if (length >= 0 && position >= 0) {
        SQInteger left = length > position ? length - position : 0;
        if (left == 0) {
            return sq_throwerror(v, _SC("no data left to read"));
        }
        if (size > left) {
            size = left;
        }
    } else if (size > kUnknownLengthChunk) {
        return readBlobInChunks(v, s, size);
    }
    SQUserPointer payload = sqstd_createblob(v, size);
    if (!payload) {
        return sq_throwerror(v, _SC("cannot allocate the blob"));
    }
    SQInteger got = s->read(payload, size);
    if (got <= 0) {
        sq_poptop(v);
        return sq_throwerror(v, _SC("no data left to read"));
    }
    if (got < size) {
        getBlobObject(v, -1)->resize(got);
    }
    return 1;
}

template <typename T>
bool readValue(SQStream* s, T* out)
{
    return s->read(out, static_cast<SQInteger>(sizeof(T))) == static_cast<SQInteger>(sizeof(T));
}

SQInteger streamReadN(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    SQInteger format = 0;
    sq_getinteger(v, 2, &format);
    bool ok = false;
    switch (format) {
    case 'l': { SQInteger x; if ((ok = readValue(s, &x))) sq_pushinteger(v, x); } break;
    case 'i': { int32_t x; if ((ok = readValue(s, &x))) sq_pushinteger(v, x); } break;
    case 's': { int16_t x; if ((ok = readValue(s, &x))) sq_pushinteger(v, x); } break;
    case 'w': { uint16_t x; if ((ok = readValue(s, &x))) sq_pushinteger(v, x); } break;
    case 'c': { int8_t x; if ((ok = readValue(s, &x))) sq_pushinteger(v, x); } break;
    case 'b': { uint8_t x; if ((ok = readValue(s, &x))) sq_pushinteger(v, x); } break;
    case 'f': { float x; if ((ok = readValue(s, &x))) sq_pushfloat(v, x); } break;
    case 'd': { double x; if ((ok = readValue(s, &x))) sq_pushfloat(v, static_cast<SQFloat>(x)); } break;
    default: return sq_throwerror(v, _SC("invalid format"));
    }
    if (!ok) {
        return sq_throwerror(v, _SC("io error"));
    }
    return 1;
}

SQInteger streamWriteBlob(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    SQUserPointer data = nullptr;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data))) {
        return sq_throwerror(v, _SC("invalid parameter: blob expected"));
    }
    SQInteger size = sqstd_getblobsize(v, 2);
    if (size > 0 && s->write(data, size) != size) {
        return sq_throwerror(v, _SC("io error"));
    }
    return 0;
}

template <typename T>
bool writeValue(SQStream* s, T value)
{
    return s->write(&value, static_cast<SQInteger>(sizeof(T))) == static_cast<SQInteger>(sizeof(T));
}

SQInteger streamWriteN(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    SQInteger i = 0;
    SQFloat f = 0;
    getNumber(v, 2, &i, &f);
    SQInteger format = 0;
    sq_getinteger(v, 3, &format);
    bool ok = false;
    switch (format) {
    case 'l': ok = writeValue<SQInteger>(s, i); break;
    case 'i': ok = writeValue<int32_t>(s, static_cast<int32_t>(i)); break;
    case 's': ok = writeValue<int16_t>(s, static_cast<int16_t>(i)); break;
    case 'w': ok = writeValue<uint16_t>(s, static_cast<uint16_t>(i)); break;
    case 'c': ok = writeValue<int8_t>(s, static_cast<int8_t>(i)); break;
    case 'b': ok = writeValue<uint8_t>(s, static_cast<uint8_t>(i)); break;
    case 'f': ok = writeValue<float>(s, f); break;
    case 'd': ok = writeValue<double>(s, static_cast<double>(f)); break;
    default: return sq_throwerror(v, _SC("invalid format"));
    }
    if (!ok) {
        return sq_throwerror(v, _SC("io error"));
    }
    return 0;
}

SQInteger streamSeek(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    SQInteger offset = 0;
    sq_getinteger(v, 2, &offset);
    SQInteger origin = SQ_SEEK_SET;
    if (sq_gettop(v) > 2) {
        SQInteger code = 0;
        sq_getinteger(v, 3, &code);
        switch (code) {
        case 'b': origin = SQ_SEEK_SET; break;
        case 'c': origin = SQ_SEEK_CUR; break;
        case 'e': origin = SQ_SEEK_END; break;
        default: return sq_throwerror(v, _SC("invalid origin"));
        }
    }
    // Answers 0 when the position moved, -1 when the target lies outside the stream.
    sq_pushinteger(v, s->seek(offset, origin) == 0 ? 0 : -1);
    return 1;
}

SQInteger streamTell(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    sq_pushinteger(v, s->tell());
    return 1;
}

SQInteger streamLen(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    sq_pushinteger(v, s->len());
    return 1;
}

SQInteger streamEos(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    if (s->eos()) {
        sq_pushinteger(v, 1);
    } else {
        sq_pushnull(v);
    }
    return 1;
}

SQInteger streamFlush(HSQUIRRELVM v)
{
    SQSTD_GET_STREAM(v, s);
    if (s->flush() == 0) {
        sq_pushinteger(v, 1);
    } else {
        sq_pushnull(v);
    }
    return 1;
}

const SQRegFunction kStreamMethods[] = {
    {_SC("readblob"), streamReadBlob, 2, _SC("xn")},
    {_SC("readn"), streamReadN, 2, _SC("xn")},
    {_SC("writeblob"), streamWriteBlob, 2, _SC("xx")},
    {_SC("writen"), streamWriteN, 3, _SC("xnn")},
    {_SC("seek"), streamSeek, -2, _SC("xnn")},
    {_SC("tell"), streamTell, 1, _SC("x")},
    {_SC("len"), streamLen, 1, _SC("x")},
    {_SC("eos"), streamEos, 1, _SC("x")},
    {_SC("flush"), streamFlush, 1, _SC("x")},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

void registerFunction(HSQUIRRELVM v, SQInteger idx, const SQRegFunction& fn)
{
    if (idx < 0) {
        idx = sq_gettop(v) + idx + 1;
    }
    sq_pushstring(v, fn.name, -1);
    sq_newclosure(v, fn.f, 0);
    if (fn.nparamscheck != 0 || fn.typemask) {
        sq_setparamscheck(v, fn.nparamscheck, fn.typemask);
    }
    sq_setnativeclosurename(v, -1, fn.name);
    sq_newslot(v, idx, SQFalse);
}

SQRESULT pushStreamBaseClass(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, kStreamRegistryKey, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
        sq_remove(v, -2);
        return SQ_OK;
    }
    sq_settop(v, top + 1);
    if (SQ_FAILED(sq_newclass(v, SQFalse))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_settypetag(v, -1, const_cast<char*>(kStreamTypeTag));
    for (const SQRegFunction* fn = kStreamMethods; fn->name; ++fn) {
        registerFunction(v, -1, *fn);
    }
    sq_pushstring(v, kStreamRegistryKey, -1);
    sq_push(v, -2);
    sq_newslot(v, -4, SQFalse);
    sq_remove(v, -2);
    return SQ_OK;
}

SQRESULT pushStreamClass(HSQUIRRELVM v, const SQChar* registryName, SQUserPointer typeTag,
                         const SQRegFunction* methods)
{
    SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    SQInteger registry = sq_gettop(v);
    sq_pushstring(v, registryName, -1);
    if (SQ_FAILED(sq_rawget(v, registry))) {
        sq_settop(v, registry);
        if (SQ_FAILED(pushStreamBaseClass(v)) || SQ_FAILED(sq_newclass(v, SQTrue))) {
            sq_settop(v, top);
            return SQ_ERROR;
        }
        sq_settypetag(v, -1, typeTag);
        for (const SQRegFunction* fn = methods; fn && fn->name; ++fn) {
            registerFunction(v, -1, *fn);
        }
        sq_pushstring(v, registryName, -1);
        sq_push(v, -2);
        sq_newslot(v, registry, SQFalse);
    }
    sq_remove(v, registry);
    return SQ_OK;
}

SQRESULT declareStreamClass(HSQUIRRELVM v, const SQChar* registryName, const SQChar* className,
                            SQUserPointer typeTag, const SQRegFunction* methods,
                            const SQRegFunction* globals)
{
    SQInteger top = sq_gettop(v);
    if (top < 1 || sq_gettype(v, top) != OT_TABLE) {
        return sq_throwerror(v, _SC("table expected on top of the stack"));
    }
    if (SQ_FAILED(pushStreamClass(v, registryName, typeTag, methods))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_pushstring(v, className, -1);
    sq_push(v, -2);
    sq_newslot(v, top, SQFalse);
    for (const SQRegFunction* fn = globals; fn && fn->name; ++fn) {
        registerFunction(v, top, *fn);
    }
    sq_settop(v, top);
    return SQ_OK;
}

SQStream* getStream(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &p, const_cast<char*>(kStreamTypeTag))) || !p) {
        return nullptr;
    }
    SQStream* s = static_cast<SQStream*>(p);
    return s->isValid() ? s : nullptr;
}

} // namespace sqstd
