// Math library: the C runtime's math routines over script numbers, rand/srand over a replaceable
// 15-bit generator, and the constants PI and RAND_MAX.
#include "sqstdmath.h"

#include "SQStream.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Registers math functions and constants in the table on top of the stack. Script arguments pass
// through floatArg or integerArg, which accept either kind of number, and the templates turn a C
// routine into a native function. Random numbers go through a pair of function pointers that the
// host can replace.
constexpr SQFloat kPi = static_cast<SQFloat>(3.14159265358979323846);

// Default generator: the linear congruential sequence the C standard gives as its portable example
// of rand(), 15 bits per value.
std::atomic<uint32_t> g_seed{1};

SQInteger defaultRand()
{
    // Unsigned arithmetic wraps modulo 2^32, as the sequence needs. From seed 1 the next state is
    // 1103527590, and dividing by 65536 gives 16838 as the first value.
    uint32_t next = g_seed.load(std::memory_order_relaxed) * 1103515245u + 12345u;
    g_seed.store(next, std::memory_order_relaxed);
    return static_cast<SQInteger>((next / 65536u) % (SQSTD_RAND_MAX + 1u));
}

void defaultSrand(SQUnsignedInteger seed) { g_seed.store(seed, std::memory_order_relaxed); }

// The two pointers are a pair: seeding one generator has no effect on the numbers of another.
SQRANDFUNC g_rand = defaultRand;
SQSRANDFUNC g_srand = defaultSrand;

// Integers beyond 2^24 may be rounded when SQFloat is a 32-bit float: 16777217 becomes 16777216.
SQFloat floatArg(HSQUIRRELVM v, SQInteger idx)
{
    SQFloat f = 0;
    if (sq_gettype(v, idx) == OT_INTEGER) {
        SQInteger i = 0;
        sq_getinteger(v, idx, &i);
        return static_cast<SQFloat>(i);
    }
    sq_getfloat(v, idx, &f);
    return f;
}

SQInteger integerArg(HSQUIRRELVM v, SQInteger idx)
{
    if (sq_gettype(v, idx) == OT_FLOAT) {
        SQFloat f = 0;
        sq_getfloat(v, idx, &f);
        // The cast drops the fraction toward zero, so abs(-2.7) works on -2 and gives the integer
        // 2.
        return static_cast<SQInteger>(f);
    }
    SQInteger i = 0;
    sq_getinteger(v, idx, &i);
    return i;
}

// The routine is a template argument, so each instance is a plain function that fits the
// registration table. The routine works in double and its result is narrowed to SQFloat at the
// end.
template <double (*Fn)(double)>
SQInteger unary(HSQUIRRELVM v)
{
    sq_pushfloat(v, static_cast<SQFloat>(Fn(floatArg(v, 2))));
    return 1;
}

template <double (*Fn)(double, double)>
SQInteger binary(HSQUIRRELVM v)
{
    sq_pushfloat(v, static_cast<SQFloat>(Fn(floatArg(v, 2), floatArg(v, 3))));
    return 1;
}

// The std functions are overloaded; these wrappers give each one a single double signature that
// the templates can take.
double cSqrt(double x) { return std::sqrt(x); }
double cSin(double x) { return std::sin(x); }
double cCos(double x) { return std::cos(x); }
// Single precision: the argument is rounded to a float first.
double cAsin(double x) { return floatAsin(static_cast<float>(x)); }
double cAcos(double x) { return floatAcos(static_cast<float>(x)); }
double cLog(double x) { return std::log(x); }
double cLog10(double x) { return std::log10(x); }
double cTan(double x) { return std::tan(x); }
double cAtan(double x) { return std::atan(x); }
double cFabs(double x) { return std::fabs(x); }
double cFloor(double x) { return std::floor(x); }
double cCeil(double x) { return std::ceil(x); }
double cExp(double x) { return std::exp(x); }
// Arguments in the C runtime's order: atan2(a, b) is the arctangent of a / b.
double cAtan2(double a, double b) { return std::atan2(a, b); }
double cPow(double a, double b) { return std::pow(a, b); }

SQInteger mathAbs(HSQUIRRELVM v)
{
    SQInteger i = integerArg(v, 2);
    // Negating the most negative value wraps to itself, as the VM's own integer arithmetic does.
    sq_pushinteger(v, i < 0 ? static_cast<SQInteger>(0u - static_cast<SQUnsignedInteger>(i)) : i);
    return 1;
}

SQInteger mathSrand(HSQUIRRELVM v)
{
    // A negative seed wraps to a large unsigned one: -1 becomes 4294967295 with 32-bit integers.
    g_srand(static_cast<SQUnsignedInteger>(integerArg(v, 2)));
    return 0;
}

SQInteger mathRand(HSQUIRRELVM v)
{
    sq_pushinteger(v, g_rand());
    return 1;
}

// Counts include the this slot, so 2 means one argument. A null mask, as for rand, means no type
// check.
const SQRegFunction kMathFunctions[] = {
    {_SC("sqrt"), unary<cSqrt>, 2, _SC(".n")},
    {_SC("sin"), unary<cSin>, 2, _SC(".n")},
    {_SC("cos"), unary<cCos>, 2, _SC(".n")},
    {_SC("asin"), unary<cAsin>, 2, _SC(".n")},
    {_SC("acos"), unary<cAcos>, 2, _SC(".n")},
    {_SC("log"), unary<cLog>, 2, _SC(".n")},
    {_SC("log10"), unary<cLog10>, 2, _SC(".n")},
    {_SC("tan"), unary<cTan>, 2, _SC(".n")},
    {_SC("atan"), unary<cAtan>, 2, _SC(".n")},
    {_SC("atan2"), binary<cAtan2>, 3, _SC(".nn")},
    {_SC("pow"), binary<cPow>, 3, _SC(".nn")},
    {_SC("floor"), unary<cFloor>, 2, _SC(".n")},
    {_SC("ceil"), unary<cCeil>, 2, _SC(".n")},
    {_SC("exp"), unary<cExp>, 2, _SC(".n")},
    {_SC("fabs"), unary<cFabs>, 2, _SC(".n")},
    {_SC("abs"), mathAbs, 2, _SC(".n")},
    {_SC("srand"), mathSrand, 2, _SC(".n")},
    {_SC("rand"), mathRand, 1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

void sqstd_setrandfuncs(SQRANDFUNC randfunc, SQSRANDFUNC srandfunc)
{
    // Both functions are needed; if either is null, both defaults come back, so rand and srand
    // keep working on the same state.
    if (randfunc && srandfunc) {
        g_rand = randfunc;
        g_srand = srandfunc;
    } else {
        g_rand = defaultRand;
        g_srand = defaultSrand;
    }
}

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    if (top < 1 || sq_gettype(v, top) != OT_TABLE) {
        return sq_throwerror(v, _SC("table expected on top of the stack"));
    }
    // Stops at the row whose name is null, so new entries must go above it.
    for (const SQRegFunction* fn = kMathFunctions; fn->name; ++fn) {
        sqstd::registerFunction(v, top, *fn);
    }
    sq_pushstring(v, _SC("RAND_MAX"), -1);
    sq_pushinteger(v, SQSTD_RAND_MAX);
    // Takes the key and value off the stack, which leaves the table on top again for the next pair
    // and for the caller.
    sq_newslot(v, top, SQFalse);
    sq_pushstring(v, _SC("PI"), -1);
    sq_pushfloat(v, kPi);
    sq_newslot(v, top, SQFalse);
    return SQ_OK;
}

// Arguments outside -1 to 1 give NaN.
float floatAcos(float x) { return acosf(x); }
float floatAsin(float x) { return asinf(x); }
