// Auxiliary library of the script language: default compiler and runtime error handlers that report
// through the VM's print function, and a call stack dump.
#ifndef SQSTDAUX_H
#define SQSTDAUX_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

SQUIRREL_API void sqstd_seterrorhandlers(HSQUIRRELVM v);
SQUIRREL_API void sqstd_printcallstack(HSQUIRRELVM v);

// The two handlers that sqstd_seterrorhandlers installs, for hosts that wrap them.
SQUIRREL_API SQInteger sqstd_aux_printerror(HSQUIRRELVM v);
SQUIRREL_API void sqstd_aux_compilererror(HSQUIRRELVM v, const SQChar* desc, const SQChar* source,
                                          SQInteger line, SQInteger column);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDAUX_H */
