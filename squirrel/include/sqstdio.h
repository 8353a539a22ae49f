// Input/output library of the script language: the file class, the stdin/stdout/stderr objects and
// loading, running and serializing scripts. Every file access goes through a hook table that the
// embedding program can replace (the game reads its scripts from pack archives), and opening a file
// for writing is refused unless the embedder allows it: scripts get read-only access by default.
#ifndef SQSTDIO_H
#define SQSTDIO_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

// Seek origins as the file hooks receive them (and as scripts pass 'c', 'e', 'b').
#define SQ_SEEK_CUR 0
#define SQ_SEEK_END 1
#define SQ_SEEK_SET 2

// An open file as the hooks see it: opaque to the library.
typedef void* SQFILE;

// File back end. open and read are required; a missing (null) entry makes the matching operation fail
// cleanly. Results follow the C runtime: read/write return whole elements transferred, seek returns 0
// on success (anything else is a failure), tell the position or -1, eof non-zero at the end, flush and
// close 0 on success.
typedef struct tagSQFileHooks {
    SQFILE (*open)(const SQChar* filename, const SQChar* mode);
    SQInteger (*read)(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
    SQInteger (*write)(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
    SQInteger (*seek)(SQFILE file, SQInteger offset, SQInteger origin);
    SQInteger (*tell)(SQFILE file);
    SQInteger (*flush)(SQFILE file);
    SQInteger (*eof)(SQFILE file);
    SQInteger (*close)(SQFILE file);
} SQFileHooks;

// Installs the file hooks used by every VM of the process (the table is copied); null restores the
// default hooks over the C runtime's files.
SQUIRREL_API void sqstd_setfilehooks(const SQFileHooks* hooks);
// The hooks in force.
SQUIRREL_API const SQFileHooks* sqstd_getfilehooks(void);
// Allows or refuses opening files with a writing mode ('w', 'a' or '+'); refused by default.
SQUIRREL_API void sqstd_setfilewriteaccess(SQBool allow);
SQUIRREL_API SQBool sqstd_getfilewriteaccess(void);

// Thin wrappers over the hooks in force. sqstd_fopen returns null for a refused writing mode.
SQUIRREL_API SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode);
SQUIRREL_API SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQUIRREL_API SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQUIRREL_API SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin);
SQUIRREL_API SQInteger sqstd_ftell(SQFILE file);
SQUIRREL_API SQInteger sqstd_fflush(SQFILE file);
SQUIRREL_API SQInteger sqstd_feof(SQFILE file);
SQUIRREL_API SQInteger sqstd_fclose(SQFILE file);

// Pushes a file object over an open file; with own set the file is closed when the object dies.
SQUIRREL_API SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own);
SQUIRREL_API SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file);

// Compiles a script or loads a compiled one and pushes it as a closure.
SQUIRREL_API SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror);
// Loads and runs a script with the table on top of the stack as 'this'; that table stays on the stack.
SQUIRREL_API SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);
// Serializes the closure on top of the stack to a file (needs write access).
SQUIRREL_API SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename);

// Registers the file class, stdin/stdout/stderr, dofile, loadfile and writeclosuretofile in the table on
// top of the stack. Needs the blob library for readblob/writeblob.
SQUIRREL_API SQRESULT sqstd_register_iolib(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDIO_H */
