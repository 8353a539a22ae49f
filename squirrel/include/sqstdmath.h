// Math library of the script language: the C runtime's math routines, rand/srand, PI and RAND_MAX.
#ifndef SQSTDMATH_H
#define SQSTDMATH_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

// The largest value the script function rand() returns.
#define SQSTD_RAND_MAX 0x7FFF

// Random source behind the script functions rand and srand. The default is the runtime library's
// 15-bit generator; an embedder that keeps one process-wide generator installs it here so scripts draw
// from the same sequence as the program. randfunc must return values in 0..SQSTD_RAND_MAX.
typedef SQInteger (*SQRANDFUNC)(void);
typedef void (*SQSRANDFUNC)(SQUnsignedInteger seed);
// Null for both restores the default generator.
SQUIRREL_API void sqstd_setrandfuncs(SQRANDFUNC randfunc, SQSRANDFUNC srandfunc);

SQUIRREL_API SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);

// The C runtime's single-precision arc cosine and arc sine (acosf, asinf), unchanged. The script
// functions acos and asin answer these, and native code whose angles must agree with the scripts'
// calls them too.
SQUIRREL_API float floatAcos(float x);
SQUIRREL_API float floatAsin(float x);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDMATH_H */
