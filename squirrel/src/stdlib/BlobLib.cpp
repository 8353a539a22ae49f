// Blob library: the script class over SQBlob (stream methods, resize, byte swapping, [] access,
// foreach, cloning) and the number casting and swapping functions.
#include "sqstdblob.h"

#include "SQBlob.h"
#include "SQStream.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace sqstd {

// Gives scripts a byte buffer class and C code a way to create and reach such buffers. The
// instance's user pointer holds a heap SQBlob, put there by attachBlob from the constructor or the
// clone hook and deleted by the release hook. Methods that need the buffer get it back through
// getBlobObject, which checks the type tag and the blob's validity. sqstd_createblob calls the
// script class too, so its blobs are built the same way. The casting and swapping functions take
// plain numbers and touch no blob.
const char kBlobTypeTag[] = "sqstd.blob";

namespace {

constexpr const SQChar* kBlobRegistryKey = _SC("sqstd.blob");

SQBlob* thisBlob(HSQUIRRELVM v)
{
    return getBlobObject(v, 1);
}

// Declares b in the calling function and returns from that function on failure, so it fits only at
// the top level of a native method's body.
#define SQSTD_GET_BLOB(v, b)                                     \
    SQBlob* b = thisBlob(v);                                     \
    if (!b) {                                                    \
        return sq_throwerror(v, _SC("invalid blob object"));     \
    }

SQInteger releaseBlob(SQUserPointer p, SQInteger /*size*/)
{
    delete static_cast<SQStream*>(p);
    return 1;
}

// Gives the instance at idx a new blob object; false when out of memory.
bool attachBlob(HSQUIRRELVM v, SQInteger idx, SQBlob* blob)
{
    // Ownership passes in on failure as well: a blob whose buffer could not be allocated is
    // deleted here, and callers must not delete it again. A null blob is harmless to delete.
    if (!blob || !blob->isValid()) {
        delete blob;
        return false;
    }
    // The pointer is stored as SQStream*, and releaseBlob and getBlobObject cast back from that
    // same type. Storing the SQBlob* itself would break them if the base did not sit at offset
    // zero.
    sq_setinstanceup(v, idx, static_cast<SQStream*>(blob));
    sq_setreleasehook(v, idx, releaseBlob);
    return true;
}

SQInteger blobConstructor(HSQUIRRELVM v)
{
    // Stays 0 when the script passes no size, which makes an empty blob.
    SQInteger size = 0;
    if (sq_gettop(v) > 1) {
        sq_getinteger(v, 2, &size);
    }
    if (size < 0) {
        return sq_throwerror(v, _SC("cannot create blob with negative size"));
    }
    if (!attachBlob(v, 1, new (std::nothrow) SQBlob(size))) {
        return sq_throwerror(v, _SC("cannot allocate the blob"));
    }
    return 0;
}

SQInteger blobResize(HSQUIRRELVM v)
{
    SQSTD_GET_BLOB(v, b);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size < 0) {
        return sq_throwerror(v, _SC("negative size"));
    }
    if (!b->resize(size)) {
        return sq_throwerror(v, _SC("resize failed"));
    }
    return 0;
}

SQInteger blobSwap2(HSQUIRRELVM v)
{
    SQSTD_GET_BLOB(v, b);
    b->swap2();
    return 0;
}

SQInteger blobSwap4(HSQUIRRELVM v)
{
    SQSTD_GET_BLOB(v, b);
    b->swap4();
    return 0;
}

SQInteger blobSet(HSQUIRRELVM v)
{
    SQSTD_GET_BLOB(v, b);
    // The parameter mask admits floats, and sq_getinteger would silently truncate 1.5 to 1, so the
    // type is tested first.
    if (sq_gettype(v, 2) != OT_INTEGER) {
        return sq_throwerror(v, _SC("integer index expected"));
    }
    SQInteger idx = 0;
    SQInteger value = 0;
    sq_getinteger(v, 2, &idx);
    sq_getinteger(v, 3, &value);
    if (idx < 0 || idx >= b->size()) {
        return sq_throwerror(v, _SC("index out of range"));
    }
    // Keeps the low eight bits: 300 stores 44 and -1 stores 255. The value returned to the script
    // is the argument as passed, not the stored byte.
    b->data()[idx] = static_cast<uint8_t>(value);
    sq_push(v, 3);
    return 1;
}

SQInteger blobGet(HSQUIRRELVM v)
{
    SQSTD_GET_BLOB(v, b);
    if (sq_gettype(v, 2) != OT_INTEGER) {
        return sq_throwerror(v, _SC("the index doesn't exist"));
    }
    SQInteger idx = 0;
    sq_getinteger(v, 2, &idx);
    if (idx < 0 || idx >= b->size()) {
        return sq_throwerror(v, _SC("index out of range"));
    }
    sq_pushinteger(v, b->data()[idx]);
    return 1;
}

// Index step of foreach: null asks for the first index, and a null answer ends the loop. With
// three bytes the answers run 0, 1, 2, null. The size is read again at each step, so a resize
// inside the loop moves the end.
SQInteger blobNexti(HSQUIRRELVM v)
{
    SQSTD_GET_BLOB(v, b);
    if (sq_gettype(v, 2) == OT_NULL) {
        if (b->size() > 0) {
            sq_pushinteger(v, 0);
        } else {
            sq_pushnull(v);
        }
        return 1;
    }
    SQInteger prev = 0;
    if (SQ_FAILED(sq_getinteger(v, 2, &prev))) {
        return sq_throwerror(v, _SC("internal error (_nexti) wrong argument type"));
    }
    if (prev + 1 < b->size()) {
        sq_pushinteger(v, prev + 1);
    } else {
        sq_pushnull(v);
    }
    return 1;
}

SQInteger blobTypeOf(HSQUIRRELVM v)
{
    sq_pushstring(v, _SC("blob"), -1);
    return 1;
}

// Runs on the new instance, with the original as argument 2. Only the size and the bytes are
// carried over.
SQInteger blobCloned(HSQUIRRELVM v)
{
    SQBlob* original = getBlobObject(v, 2);
    if (!original) {
        return sq_throwerror(v, _SC("invalid blob object"));
    }
    SQBlob* copy = new (std::nothrow) SQBlob(original->size());
    if (copy && original->size() > 0 && copy->isValid()) {
        std::memcpy(copy->data(), original->data(), static_cast<size_t>(original->size()));
    }
    // The clone must not share the original's buffer: give it its own before anything can fail.
    sq_setinstanceup(v, 1, nullptr);
    // On failure the instance keeps its null pointer, so later method calls report an invalid blob
    // instead of reaching the original's bytes.
    if (!attachBlob(v, 1, copy)) {
        return sq_throwerror(v, _SC("cannot clone the blob"));
    }
    return 0;
}

// Parameter counts include the instance, and a negative count is a minimum. Arguments beyond the
// end of a mask are not type-checked, which is why blobNexti tests its own. The null row ends the
// table.
const SQRegFunction kBlobMethods[] = {
    {_SC("constructor"), blobConstructor, -1, _SC("xn")},
    {_SC("resize"), blobResize, 2, _SC("xn")},
    {_SC("swap2"), blobSwap2, 1, _SC("x")},
    {_SC("swap4"), blobSwap4, 1, _SC("x")},
    {_SC("_set"), blobSet, 3, _SC("xnn")},
    {_SC("_get"), blobGet, 2, _SC("x.")},
    {_SC("_typeof"), blobTypeOf, 1, _SC("x")},
    {_SC("_nexti"), blobNexti, 2, _SC("x")},
    {_SC("_cloned"), blobCloned, 2, _SC("xx")},
    {nullptr, nullptr, 0, nullptr},
};

// Reinterprets the bits and does not convert the value: 1.0 gives 1065353216 (0x3F800000), and
// castI2F turns that back into 1.0.
SQInteger castF2I(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    int32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(f));
    std::memcpy(&bits, &f, sizeof(bits));
    sq_pushinteger(v, bits);
    return 1;
}

SQInteger castI2F(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    int32_t bits = i;
    SQFloat f = 0;
    std::memcpy(&f, &bits, sizeof(f));
    sq_pushfloat(v, f);
    return 1;
}

SQInteger swap2Value(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    uint16_t s = static_cast<uint16_t>(i);
    // The shift works on a promoted int, so the cast must drop the upper bits: 0x1234 gives
    // 0x123412, then 0x3412.
    sq_pushinteger(v, static_cast<uint16_t>((s >> 8) | (s << 8)));
    return 1;
}

uint32_t byteSwap32(uint32_t x)
{
    // 0x11223344 becomes 0x11 | 0x2200 | 0x330000 | 0x44000000, which is 0x44332211.
    return (x >> 24) | ((x >> 8) & 0xFF00u) | ((x << 8) & 0xFF0000u) | (x << 24);
}

SQInteger swap4Value(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    sq_pushinteger(v, static_cast<SQInteger>(byteSwap32(static_cast<uint32_t>(i))));
    return 1;
}

SQInteger swapFloatValue(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    bits = byteSwap32(bits);
    std::memcpy(&f, &bits, sizeof(f));
    sq_pushfloat(v, f);
    return 1;
}

const SQRegFunction kBlobGlobals[] = {
    {_SC("castf2i"), castF2I, 2, _SC(".n")},
    {_SC("casti2f"), castI2F, 2, _SC(".n")},
    {_SC("swap2"), swap2Value, 2, _SC(".n")},
    {_SC("swap4"), swap4Value, 2, _SC(".n")},
    {_SC("swapfloat"), swapFloatValue, 2, _SC(".n")},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

SQBlob* getBlobObject(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &p, const_cast<char*>(kBlobTypeTag))) || !p) {
        return nullptr;
    }
    SQBlob* b = static_cast<SQBlob*>(static_cast<SQStream*>(p));
    return b->isValid() ? b : nullptr;
}

} // namespace sqstd

using namespace sqstd;

// On success the new blob is left on top of the stack and its data pointer returned; on failure
// the stack goes back to its old height.
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size)
{
    SQInteger top = sq_gettop(v);
    if (size < 0 || SQ_FAILED(pushStreamClass(v, kBlobRegistryKey, const_cast<char*>(kBlobTypeTag), kBlobMethods))) {
        sq_settop(v, top);
        return nullptr;
    }
    sq_pushroottable(v);
    sq_pushinteger(v, size);
    if (SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse))) {
        sq_settop(v, top);
        return nullptr;
    }
    // sq_call leaves the class under its result; removing it leaves just the instance.
    sq_remove(v, -2);
    SQBlob* b = getBlobObject(v, -1);
    if (!b) {
        sq_settop(v, top);
        return nullptr;
    }
    return b->data();
}

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr)
{
    SQBlob* b = getBlobObject(v, idx);
    if (!b) {
        return SQ_ERROR;
    }
    *ptr = b->data();
    return SQ_OK;
}

// Returns -1 for a value that is no blob, so that it differs from an empty one.
SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx)
{
    SQBlob* b = getBlobObject(v, idx);
    return b ? b->size() : -1;
}

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v)
{
    return declareStreamClass(v, kBlobRegistryKey, _SC("blob"), const_cast<char*>(kBlobTypeTag), kBlobMethods,
                              kBlobGlobals);
}
