// Instruction set of the register VM and the operand description the loader uses to verify code.
#pragma once

#include <cstdint>

// Operand letters: a, b, c are byte operands, d is the 32-bit operand. Jumps are relative to the next
// instruction. Registers are frame-relative (register 0 is 'this').
enum SQOpcode : uint8_t {
    OP_LOADK,      // R[a] = K[d]
    OP_LOADINT,    // R[a] = d
    OP_LOADFLOAT,  // R[a] = float with the bits of d
    OP_LOADBOOL,   // R[a] = b != 0
    OP_LOADNULL,   // R[a .. a+b-1] = null
    OP_LOADROOT,   // R[a] = root table
    OP_MOVE,       // R[a] = R[b]
    OP_GETVAR,     // R[a] = this[K[d]], falling back to the root table
    OP_SETVAR,     // this[K[d]] = R[a] when the slot is in this, else root[K[d]] = R[a]
    OP_GETK,       // R[a] = R[b][K[d]]
    OP_SETK,       // R[a][K[d]] = R[b]
    OP_GET,        // R[a] = R[b][R[c]]
    OP_SET,        // R[a][R[b]] = R[c]
    OP_NEWSLOT,    // R[a][R[b]] <- R[c]
    OP_NEWSLOTA,   // class member: R[a][R[b]] <- R[c]; d bit 0 static, bit 1 attributes in R[b-1]
    OP_DELETE,     // R[a] = delete R[b][R[c]]
    OP_GETOUTER,   // R[a] = outer d
    OP_SETOUTER,   // outer d = R[a]
    OP_GETPARENT,  // R[a] = parent of R[b]
    OP_ADD,        // R[a] = R[b] op R[c] (arithmetic and bitwise group; from MUL on, c 255: the integer d)
    OP_SUB,
    OP_MUL,
    OP_DIV,
    OP_MOD,
    OP_BAND,
    OP_BOR,
    OP_BXOR,
    OP_SHL,
    OP_SHR,
    OP_USHR,
    OP_EQ,  // R[a] = R[b] cmp R[c] (bool)
    OP_NE,
    OP_LT,
    OP_LE,
    OP_GT,
    OP_GE,
    OP_JCMP,        // if !(R[a] cmp R[b]) jump d; c selects the comparison (0 == .. 5 >=)
    OP_NEG,         // R[a] = -R[b]
    OP_NOT,         // R[a] = !R[b]
    OP_BNOT,        // R[a] = ~R[b]
    OP_INC,         // R[a] = R[b] + (signed) d
    OP_JMP,         // jump d
    OP_JZ,          // if R[a] is false jump d
    OP_JNZ,         // if R[a] is true jump d
    OP_AND,         // if R[a] is false jump d (keeping R[a])
    OP_OR,          // if R[a] is true jump d (keeping R[a])
    OP_PREPCALL,    // R[a] = R[b][R[c]]; R[a+1] = R[b]
    OP_PREPCALLK,   // R[a] = R[b][K[d]]; R[a+1] = R[b]
    OP_CALL,        // R[a] = R[b](R[b+1] .. R[b+c]); R[b+1] is 'this'
    OP_TAILCALL,    // return R[b](R[b+1] .. R[b+c])
    OP_RETURN,      // return R[a] when b != 0, else null
    OP_NEWTABLE,    // R[a] = {}
    OP_NEWARRAY,    // R[a] = [] with capacity d
    OP_APPEND,      // R[a].append(R[b])
    OP_CLOSURE,     // R[a] = closure of function d; outers then defaults from R[b ..]
    OP_CLASS,       // R[a] = class extends R[b] (b 255: none), attributes R[c] (c 255: none)
    OP_TYPEOF,      // R[a] = typeof R[b]
    OP_INSTANCEOF,  // R[a] = R[b] instanceof R[c]
    OP_IN,          // R[a] = R[b] in R[c]
    OP_CLONE,       // R[a] = clone R[b]
    OP_DELEGATE,    // R[c].delegate = R[b]; R[a] = R[c]
    OP_FOREACH,     // iterate R[b]: key R[a], value R[a+1], iterator R[a+2]; jump d when done
    OP_THROW,       // throw R[a]
    OP_PUSHTRAP,    // on exception: R[a] = exception, jump d
    OP_POPTRAP,     // pop b traps
    OP_YIELD,       // yield R[a] when b != 0, else null
    OP_RESUME,      // R[a] = resume R[b]
    OP_VARGC,       // R[a] = number of extra arguments
    OP_GETVARGV,    // R[a] = extra argument R[b]
    OP_LINE,        // a new source line d starts (only compiled with debug information on)
    OP_SUBI,        // R[a] = R[b] - (signed) d
    OP_JCMPK,       // if !(R[a] cmp K[b]) jump d; c selects the comparison as for JCMP
    OP_FORINC,      // loop step: R[a] += (c bit 4 ? -1 : 1), then jump d when R[a] cmp K[b] (c as for JCMPK)
    OP_COUNT
};

// How each operand is used, for the loader's verification.
enum SQOperandKind : uint8_t {
    OPK_NONE,
    OPK_REG,      // a register
    OPK_REG_OPT,  // a register or 255 for none
    OPK_LIT,      // literal index (d only)
    OPK_JUMP,     // relative jump (d only)
    OPK_FUNC,     // nested function index (d only)
    OPK_OUTER,    // outer index (d only)
    OPK_IMM,      // immediate value
    OPK_COUNT_B,  // b is a register count starting at a
};

struct SQOpInfo {
    const char* name;
    SQOperandKind a, b, c, d;
};

extern const SQOpInfo g_sqOpInfo[OP_COUNT];
