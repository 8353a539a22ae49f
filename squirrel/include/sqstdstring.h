// String library of the script language: format, strip/lstrip/rstrip, split and regular expressions
// (the regexp class and the C interface below).
#ifndef SQSTDSTRING_H
#define SQSTDSTRING_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SQRex SQRex;

typedef struct {
    const SQChar* begin;
    SQInteger len;
} SQRexMatch;

// Compiles a pattern; null on failure with *error (when error is not null) set to a static message.
SQUIRREL_API SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error);
SQUIRREL_API void sqstd_rex_free(SQRex* exp);
// True when the whole text matches.
SQUIRREL_API SQBool sqstd_rex_match(SQRex* exp, const SQChar* text);
// The same over the range [text_begin, text_end), which may hold zero bytes.
SQUIRREL_API SQBool sqstd_rex_matchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end);
SQUIRREL_API SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin,
                                     const SQChar** out_end);
SQUIRREL_API SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                                          const SQChar** out_begin, const SQChar** out_end);
// Number of sub expressions, the whole match (index 0) included.
SQUIRREL_API SQInteger sqstd_rex_getsubexpcount(SQRex* exp);
// Sub expression n of the last successful match; a group that took no part has begin null and len 0.
SQUIRREL_API SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp);

// Formats like the script function format(): the format string at nformatstringidx, the arguments after
// it. On success *outlen and *output (a VM scratch buffer, valid until the next scratch use) are set.
SQUIRREL_API SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen,
                                   SQChar** output);

SQUIRREL_API SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDSTRING_H */
