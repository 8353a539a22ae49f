// Byte stream shared by the blob and file classes of the standard library: the native object behind
// a script-side stream instance, and the registration of the methods both classes offer.
#pragma once

#include "squirrel.h"

namespace sqstd {

class SQStream {
public:
    virtual ~SQStream() = default;
    // Bytes transferred; 0 at the end or on failure.
    virtual SQInteger read(void* buffer, SQInteger size) = 0;
    virtual SQInteger write(const void* buffer, SQInteger size) = 0;
    // 0 on success.
    virtual SQInteger flush() = 0;
    // Position, or -1 when the stream cannot tell.
    virtual SQInteger tell() = 0;
    // Length in bytes, or -1 when unknown.
    virtual SQInteger len() = 0;
    // origin is SQ_SEEK_CUR, SQ_SEEK_END or SQ_SEEK_SET; 0 on success.
    virtual SQInteger seek(SQInteger offset, SQInteger origin) = 0;
    virtual bool isValid() = 0;
    virtual bool eos() = 0;
};

// Type tag of the stream base class; the blob and file classes derive from it.
extern const char kStreamTypeTag[];

// Pushes the stream base class, creating it in the registry on first use.
SQRESULT pushStreamBaseClass(HSQUIRRELVM v);

// Pushes the class stored in the registry under registryName, creating it on first use as a class
// derived from the stream base class, tagged with typeTag, with the methods (null-terminated list).
SQRESULT pushStreamClass(HSQUIRRELVM v, const SQChar* registryName, SQUserPointer typeTag,
                         const SQRegFunction* methods);

// Creates a class derived from the stream base class, tags it, adds the methods (a null-terminated
// list) and stores it in the registry under registryName and in the table at tableIdx under
// className. Leaves the stack as it was.
SQRESULT declareStreamClass(HSQUIRRELVM v, const SQChar* registryName, const SQChar* className,
                            SQUserPointer typeTag, const SQRegFunction* methods,
                            const SQRegFunction* globals);

// The stream object of the instance at idx (checked against the stream tag), or null.
SQStream* getStream(HSQUIRRELVM v, SQInteger idx);

// Registers one native function (name, closure, parameter check) into the table or class at idx.
void registerFunction(HSQUIRRELVM v, SQInteger idx, const SQRegFunction& fn);

} // namespace sqstd
