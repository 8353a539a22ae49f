// Blob library of the script language: growable binary buffers that behave like streams, plus the
// number casting and byte swapping functions.
#ifndef SQSTDBLOB_H
#define SQSTDBLOB_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

// Creates a blob of the given size (zero filled), pushes it and returns its payload; null on failure.
SQUIRREL_API SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size);
SQUIRREL_API SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr);
// Size of the blob at idx, or -1 when it is not a blob.
SQUIRREL_API SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx);

// Registers the blob class and castf2i, casti2f, swap2, swap4, swapfloat in the table on top of the stack.
SQUIRREL_API SQRESULT sqstd_register_bloblib(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDBLOB_H */
