// System library of the script language: clock, time and date. getenv, remove and rename reach the
// host (its environment and its files), so they are registered only when the embedder allows it before
// registering the library; by default scripts do not get them. Command execution is never offered.
#ifndef SQSTDSYSTEM_H
#define SQSTDSYSTEM_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

// Allows or refuses getenv, remove and rename for the system libraries registered from now on
// (process-wide, as the io library's write access); refused by default.
SQUIRREL_API void sqstd_setsystemaccess(SQBool allow);
SQUIRREL_API SQBool sqstd_getsystemaccess(void);

// Registers clock, time and date (and getenv, remove and rename when allowed) in the table on top of
// the stack.
SQUIRREL_API SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDSYSTEM_H */
