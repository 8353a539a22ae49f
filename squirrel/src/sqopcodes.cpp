// Operand description of every instruction, used by the serialized-closure loader to verify code.
#include "sqopcodes.h"

// Gives the loader a table form of the operand layouts that the opcode enum states in words. Each
// row holds a name and then the kinds of a, b, c and d in that order; the short macros keep the
// rows readable and are undefined again after the table. Reader::verify looks a row up by opcode
// and tests each operand by its kind, while rules that tie several operands together stay in its
// own switch.
#define R OPK_REG
#define RO OPK_REG_OPT
#define N OPK_NONE
#define L OPK_LIT
#define J OPK_JUMP
#define F OPK_FUNC
#define O OPK_OUTER
#define I OPK_IMM
#define CB OPK_COUNT_B

// Indexed directly by opcode, so the rows must stay in the order of SQOpcode. A row left out would
// shift the later ones and have operands checked as the wrong kind. Too few rows still compile:
// the end is filled with zeros, which read as OPK_NONE and check nothing.
const SQOpInfo g_sqOpInfo[OP_COUNT] = {
    {"LOADK", R, N, N, L},      {"LOADINT", R, N, N, I},    {"LOADFLOAT", R, N, N, I}, {"LOADBOOL", R, I, N, N},
    {"LOADNULL", R, CB, N, N},  {"LOADROOT", R, N, N, N},   {"MOVE", R, R, N, N},      {"GETVAR", R, N, N, L},
    {"SETVAR", R, N, N, L},     {"GETK", R, R, N, L},       {"SETK", R, R, N, L},      {"GET", R, R, R, N},
    {"SET", R, R, R, N},        {"NEWSLOT", R, R, R, N},    {"NEWSLOTA", R, R, R, I},  {"DELETE", R, R, R, N},
    {"GETOUTER", R, N, N, O},   {"SETOUTER", R, N, N, O},   {"GETPARENT", R, R, N, N}, {"ADD", R, R, R, N},
    {"SUB", R, R, R, N},        {"MUL", R, R, RO, N},        {"DIV", R, R, RO, N},       {"MOD", R, R, RO, N},
    {"BAND", R, R, RO, N},       {"BOR", R, R, RO, N},        {"BXOR", R, R, RO, N},      {"SHL", R, R, RO, N},
    {"SHR", R, R, RO, N},        {"USHR", R, R, RO, N},       {"EQ", R, R, R, N},        {"NE", R, R, R, N},
    {"LT", R, R, R, N},         {"LE", R, R, R, N},         {"GT", R, R, R, N},        {"GE", R, R, R, N},
    {"JCMP", R, R, I, J},       {"NEG", R, R, N, N},        {"NOT", R, R, N, N},       {"BNOT", R, R, N, N},
    {"INC", R, R, N, I},        {"JMP", N, N, N, J},        {"JZ", R, N, N, J},        {"JNZ", R, N, N, J},
    {"AND", R, N, N, J},        {"OR", R, N, N, J},         {"PREPCALL", R, R, R, N},  {"PREPCALLK", R, R, N, L},
    {"CALL", R, R, I, N},       {"TAILCALL", R, R, I, N},   {"RETURN", R, I, N, N},    {"NEWTABLE", R, N, N, I},
    {"NEWARRAY", R, N, N, I},   {"APPEND", R, R, N, N},     {"CLOSURE", R, R, N, F},   {"CLASS", R, RO, RO, N},
    {"TYPEOF", R, R, N, N},     {"INSTANCEOF", R, R, R, N}, {"IN", R, R, R, N},        {"CLONE", R, R, N, N},
    {"DELEGATE", R, R, R, N},   {"FOREACH", R, R, N, J},    {"THROW", R, N, N, N},     {"PUSHTRAP", R, N, N, J},
    {"POPTRAP", N, I, N, N},    {"YIELD", R, I, N, N},      {"RESUME", R, R, N, N},    {"VARGC", R, N, N, N},
    {"GETVARGV", R, R, N, N},   {"LINE", N, N, N, I},
    {"SUBI", R, R, N, I},       {"JCMPK", R, I, I, J},      {"FORINC", R, I, I, J},
};

// The operand-kind shorthands end with the table.
#undef R
#undef RO
#undef N
#undef L
#undef J
#undef F
#undef O
#undef I
#undef CB
