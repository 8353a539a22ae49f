// Built-in global functions and the default delegates (the built-in methods of each value type).
#include "sqvm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Describes one native function to register. A positive nparams demands exactly that many
// arguments and a negative one at least that many, always counting 'this'; mask gives the accepted
// types by position, with '.' for any type, and nullptr skips the type check. So {"array",
// base_array, -2, ".n"} needs 'this' plus a number and may take more.
struct RegFn {
    const char* name;
    SQFUNCTION fn;
    SQInteger nparams;
    const char* mask;
};

// Walks fns until an entry whose name is null, so each list has to end with that entry. The name
// is stored twice: on the closure, where getinfos reads it, and as the key in t.
void registerInto(HSQUIRRELVM v, SQTable* t, const RegFn* fns)
{
    for (const RegFn* f = fns; f->name; f++) {
        SQNativeClosure* nc = new SQNativeClosure(v->m_shared, f->fn);
        SQObjectPtr o(nc);
        nc->m_name = sqMakeString(v->m_shared, f->name);
        // sq_setparamscheck works on the closure at the top of the stack, so it is pushed just for
        // that call. The local o keeps its own reference, which is why the closure survives the
        // pop and can go into the table.
        v->push(o);
        sq_setparamscheck(v, f->nparams, f->mask);
        v->pop();
        t->newSlot(sqMakeString(v->m_shared, f->name), o);
    }
}

// Returns a reference to a stack slot, counted from 1. Slot 1 is 'this', which for a delegate
// method is the value it was called on, and slot 2 is the first argument the script wrote. A
// function that returns 1 has left its result on top of the stack, 0 means no result, and SQ_ERROR
// means the error has been set.
SQObjectPtr& arg(HSQUIRRELVM v, SQInteger i) { return v->at(i); }

// ------------------------------------------------------------ globals

SQInteger base_print(HSQUIRRELVM v)
{
    // s holds the converted text, so it stays alive while the print function reads it.
    SQObjectPtr s;
    if (!v->toString(arg(v, 2), s)) return SQ_ERROR;
    // The text goes in as an argument to "%s", so a '%' in a script's string is printed as it is.
    // With no print function set, the call succeeds and prints nothing.
    if (SQPRINTFUNCTION pf = v->m_shared->m_printFunc) pf(v, "%s", sqStr(s)->m_val);
    return 0;
}

SQInteger base_array(HSQUIRRELVM v)
{
    SQInteger size = sqToInt(arg(v, 2));
    if (size < 0) return sq_throwerror(v, "negative size");
    SQArray* a = SQArray::create(v->m_shared, size);
    SQObjectPtr o(a);
    // Copies one value into each slot, so array(3, {}) yields three references to the same table,
    // not three tables. Without a second argument the slots stay as SQArray::create made them.
    if (sq_gettop(v) > 2)
        for (auto& e : a->m_values) e = arg(v, 3);
    v->push(o);
    return 1;
}

// The handler is kept in the shared state, so it applies to all VMs that share it and not just to
// the calling thread.
SQInteger base_seterrorhandler(HSQUIRRELVM v)
{
    v->m_shared->m_errorHandler = arg(v, 2);
    return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v)
{
    v->m_shared->m_debugHook = arg(v, 2);
    return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v)
{
    v->m_shared->m_debugInfo = !sqIsFalse(arg(v, 2));
    return 0;
}

SQInteger base_getroottable(HSQUIRRELVM v)
{
    v->push(v->m_roottable);
    return 1;
}

// Swaps the root table of this VM only, unlike setconsttable, which changes the shared state. The
// old table is returned so that a script can put it back.
SQInteger base_setroottable(HSQUIRRELVM v)
{
    // Taken before the assignment, which drops the VM's own reference to the old table.
    SQObjectPtr old = v->m_roottable;
    v->m_roottable = arg(v, 2);
    v->push(old);
    return 1;
}

SQInteger base_getconsttable(HSQUIRRELVM v)
{
    v->push(v->m_shared->m_consts);
    return 1;
}

SQInteger base_setconsttable(HSQUIRRELVM v)
{
    SQObjectPtr old = v->m_shared->m_consts;
    v->m_shared->m_consts = arg(v, 2);
    v->push(old);
    return 1;
}

SQInteger base_assert(HSQUIRRELVM v)
{
    if (sqIsFalse(arg(v, 2))) return sq_throwerror(v, "assertion failed");
    return 0;
}

// Compiles the text without running it and returns the function that sq_compilebuffer leaves on
// the stack. src points into the string in slot 2, which stays on the stack during the compile.
// The optional second argument is the source name; otherwise "unnamedbuffer" is used.
SQInteger base_compilestring(HSQUIRRELVM v)
{
    const SQChar* src = sqStr(arg(v, 2))->m_val;
    SQInteger len = sqStr(arg(v, 2))->m_len;
    std::string name = "unnamedbuffer";
    if (sq_gettop(v) > 2 && sqType(arg(v, 3)) == OT_STRING) name = sqStr(arg(v, 3))->m_val;
    if (SQ_FAILED(sq_compilebuffer(v, src, len, name.c_str(), SQFalse))) return SQ_ERROR;
    return 1;
}

SQInteger base_collectgarbage(HSQUIRRELVM v)
{
    v->push(SQObjectPtr(v->collectGarbage()));
    return 1;
}

SQInteger base_type(HSQUIRRELVM v)
{
    v->push(sqMakeString(v->m_shared, sqTypeName(sqType(arg(v, 2)))));
    return 1;
}

SQInteger base_getstackinfos(HSQUIRRELVM v)
{
    SQInteger level = sqToInt(arg(v, 2));
    // Filled in by sq_stackinfos only when it succeeds. A negative level is refused before that
    // call, and a level it cannot describe gives the script null rather than an error.
    SQStackInfos si;
    // level 0 is getstackinfos itself, 1 the function that called it
    if (level < 0 || SQ_FAILED(sq_stackinfos(v, level, &si))) {
        v->pushNull();
        return 1;
    }
    SQSharedState* ss = v->m_shared;
    SQTable* t = SQTable::create(ss);
    SQObjectPtr to(t);
    t->newSlot(sqMakeString(ss, "func"), sqMakeString(ss, si.funcname));
    t->newSlot(sqMakeString(ss, "src"), sqMakeString(ss, si.source));
    t->newSlot(sqMakeString(ss, "line"), SQObjectPtr(si.line));
    SQTable* locals = SQTable::create(ss);
    SQObjectPtr lo(locals);
    // sq_getlocal pushes the value and returns its name, or returns null once the index is past
    // the last local. Each value is popped after it is stored, so the stack is level again before
    // the next one.
    for (SQUnsignedInteger i = 0;; i++) {
        const SQChar* name = sq_getlocal(v, (SQUnsignedInteger)level, i);
        if (!name) break;
        locals->newSlot(sqMakeString(ss, name), v->top());
        v->pop();
    }
    t->newSlot(sqMakeString(ss, "locals"), lo);
    v->push(to);
    return 1;
}

// Leaves fn in slot 1 of the new thread's stack. thread_call and threadResult rely on it being
// there: they cut the stack back to one slot to make the thread ready for another call.
SQInteger base_newthread(HSQUIRRELVM v)
{
    // Copied out of its slot because sq_newthread pushes the new thread onto v's stack, and a
    // reference into that stack may not outlast a push. The pushed thread is the result.
    SQObjectPtr fn = arg(v, 2);
    HSQUIRRELVM t = sq_newthread(v, 1024);
    t->push(fn);
    return 1;
}

SQInteger base_suspend(HSQUIRRELVM v)
{
    // Stays null when suspend() is called without an argument.
    SQObjectPtr val;
    if (sq_gettop(v) > 1) val = arg(v, 2);
    SQRESULT r = sq_suspendvm(v);
    // The value is stored only for this one result of sq_suspendvm. With any other result
    // m_suspendValue keeps what it had. The result itself is passed on unchanged either way.
    if (r == -666) v->m_suspendValue = val;
    return r;
}

// The entry with the null name ends the list for registerInto, so new functions go above it.
const RegFn kGlobals[] = {
    {"print", base_print, 2, nullptr},
    {"array", base_array, -2, ".n"},
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, ".t"},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, ".t"},
    {"assert", base_assert, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"collectgarbage", base_collectgarbage, 1, nullptr},
    {"type", base_type, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ------------------------------------------------------------ shared methods

SQInteger obj_weakref(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

SQInteger obj_tostring(HSQUIRRELVM v)
{
    sq_tostring(v, 1);
    return 1;
}

SQInteger obj_len(HSQUIRRELVM v)
{
    v->push(SQObjectPtr(sq_getsize(v, 1)));
    return 1;
}

SQInteger obj_clear(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_clear(v, 1)) ? 0 : SQ_ERROR; }

// Reports whether the lookup succeeds and throws the found value away. A missing key gives false
// here, while rawget makes the same failed lookup an error.
SQInteger obj_rawin(HSQUIRRELVM v)
{
    SQObjectPtr out;
    v->push(SQObjectPtr::boolean(v->get(arg(v, 1), arg(v, 2), out, true, true)));
    return 1;
}

// ------------------------------------------------------------ numbers

SQInteger num_tofloat(HSQUIRRELVM v)
{
    SQObjectPtr& o = arg(v, 1);
    // A bool keeps its value in the integer field, so it is read from there and true becomes 1.0;
    // other numbers go through sqToFloat.
    v->push(SQObjectPtr(sqType(o) == OT_BOOL ? (SQFloat)sqInt(o) : sqToFloat(o)));
    return 1;
}

SQInteger num_tointeger(HSQUIRRELVM v)
{
    SQObjectPtr& o = arg(v, 1);
    v->push(SQObjectPtr(sqType(o) == OT_BOOL ? sqInt(o) : sqToInt(o)));
    return 1;
}

SQInteger num_tochar(HSQUIRRELVM v)
{
    // Only the low 8 bits survive, so 65 and 321 both give "A". The length 1 is passed on the next
    // line because c has no terminating zero; for the same reason 0 gives a string of one zero
    // character.
    char c = (char)sqToInt(arg(v, 1));
    v->push(sqMakeString(v->m_shared, &c, 1));
    return 1;
}

const RegFn kNumberDelegate[] = {
    {"tofloat", num_tofloat, 1, "n|b"},     {"tointeger", num_tointeger, 1, "n|b"},
    {"tostring", obj_tostring, 1, "."}, {"tochar", num_tochar, 1, "n|b"},
    {"weakref", obj_weakref, 1, nullptr},   {nullptr, nullptr, 0, nullptr},
};

// ------------------------------------------------------------ strings

// Reads a string as a number the way the language's conversions do: a string holding a '.' is read as a
// float (so "1e3" is the integer 1 and "0x1F" the integer 0, while "1.5e3" is 1500.0), any other string
// as a decimal integer. Leading white space is skipped and the first character that does not fit ends
// the number. An integer too wide for 32 bits keeps its low bits as an integer and its value as a float.
struct StrNumber {
    bool isFloat = false;
    double f = 0;
    long long i = 0;
};

bool strToNumber(const SQString* str, StrNumber& out)
{
    const char* s = str->m_val;
    char* end = nullptr;
    out.isFloat = std::strchr(s, '.') != nullptr;
    if (out.isFloat) {
        out.f = std::strtod(s, &end);
    } else {
        out.i = std::strtoll(s, &end, 10);
    }
    // end moves past s only if at least one character was converted. So "12abc" succeeds with 12,
    // while "abc" fails and the callers turn that into a script error.
    return end != s;
}

SQInteger str_tointeger(HSQUIRRELVM v)
{
    StrNumber n;
    if (!strToNumber(sqStr(arg(v, 1)), n)) return sq_throwerror(v, "cannot convert the string");
    // The float case is wrapped in an object so that it is converted by the same sqToInt as a
    // float value's own tointeger. In the integer case "4294967297" keeps its low 32 bits and
    // gives 1.
    v->push(SQObjectPtr(n.isFloat ? sqToInt(SQObjectPtr((SQFloat)n.f)) : (SQInteger)(uint32_t)n.i));
    return 1;
}

SQInteger str_tofloat(HSQUIRRELVM v)
{
    StrNumber n;
    if (!strToNumber(sqStr(arg(v, 1)), n)) return sq_throwerror(v, "cannot convert the string");
    // Converts from the full 64-bit integer, not from its low 32 bits, so "4294967297" gives about
    // 4.29e9 here although tointeger gives 1.
    v->push(SQObjectPtr(n.isFloat ? (SQFloat)n.f : (SQFloat)n.i));
    return 1;
}

// Resolves the start/end arguments of slice (negative values count from the end).
bool sliceRange(HSQUIRRELVM v, SQInteger len, SQInteger& start, SQInteger& end)
{
    start = sq_gettop(v) > 1 ? sqToInt(arg(v, 2)) : 0;
    end = sq_gettop(v) > 2 ? sqToInt(arg(v, 3)) : len;
    // Negative values are shifted before any test, so the order check compares real positions. A
    // value still negative after this lies before the first element and is refused as out of
    // range.
    if (start < 0) start += len;
    if (end < 0) end += len;
    if (start > end) {
        sq_throwerror(v, "wrong indexes");
        return false;
    }
    if (start < 0 || end > len) {
        sq_throwerror(v, "slice out of range");
        return false;
    }
    return true;
}

SQInteger str_slice(HSQUIRRELVM v)
{
    SQString* s = sqStr(arg(v, 1));
    SQInteger start, end;
    if (!sliceRange(v, s->m_len, start, end)) return SQ_ERROR;
    // The length is end - start, so "hello".slice(1, 3) gives "el".
    v->push(sqMakeString(v->m_shared, s->m_val + start, end - start));
    return 1;
}

SQInteger str_find(HSQUIRRELVM v)
{
    SQString* s = sqStr(arg(v, 1));
    SQString* sub = sqStr(arg(v, 2));
    SQInteger start = sq_gettop(v) > 2 ? sqToInt(arg(v, 3)) : 0;
    // A start equal to the length is allowed and std::string::find accepts it. A start outside the
    // string gives null, the same result as not found, and no error. A negative start is not
    // counted from the end as in slice.
    if (start < 0 || start > s->m_len) {
        v->pushNull();
        return 1;
    }
    // Both strings are built with their stored length, so a zero character inside them takes part
    // in the search.
    std::string hay(s->m_val, (size_t)s->m_len);
    size_t pos = hay.find(std::string(sub->m_val, (size_t)sub->m_len), (size_t)start);
    if (pos == std::string::npos)
        v->pushNull();
    else
        v->push(SQObjectPtr((SQInteger)pos));
    return 1;
}

SQInteger strCase(HSQUIRRELVM v, bool upper)
{
    SQString* s = sqStr(arg(v, 1));
    std::string r(s->m_val, (size_t)s->m_len);
    // The cast to unsigned char is required: toupper and tolower are undefined for negative
    // values, which a plain char above 127 can have.
    for (char& c : r) c = (char)(upper ? std::toupper((unsigned char)c) : std::tolower((unsigned char)c));
    v->push(sqMakeString(v->m_shared, r.data(), (SQInteger)r.size()));
    return 1;
}
SQInteger str_tolower(HSQUIRRELVM v) { return strCase(v, false); }
SQInteger str_toupper(HSQUIRRELVM v) { return strCase(v, true); }

const RegFn kStringDelegate[] = {
    {"len", obj_len, 1, "s"},           {"tointeger", str_tointeger, 1, "s"}, {"tofloat", str_tofloat, 1, "s"},
    {"tostring", obj_tostring, 1, "."}, {"slice", str_slice, -1, "snn"},     {"find", str_find, -2, "ssn"},
    {"tolower", str_tolower, 1, "s"},   {"toupper", str_toupper, 1, "s"},    {"weakref", obj_weakref, 1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ------------------------------------------------------------ tables

SQInteger tab_rawget(HSQUIRRELVM v)
{
    SQObjectPtr out;
    if (!v->get(arg(v, 1), arg(v, 2), out, true, true)) return sq_throwerror(v, "the index doesn't exist");
    v->push(out);
    return 1;
}

// Adds or overwrites the slot in the table object directly instead of going through the VM. The
// mask "t" on its registration is what makes the sqTable access valid.
SQInteger tab_rawset(HSQUIRRELVM v)
{
    if (sqType(arg(v, 2)) == OT_NULL) return sq_throwerror(v, "null key");
    sqTable(arg(v, 1))->newSlot(arg(v, 2), arg(v, 3));
    return 0;
}

SQInteger tab_rawdelete(HSQUIRRELVM v)
{
    SQObjectPtr out;
    if (!v->deleteSlot(arg(v, 1), arg(v, 2), out, true)) return SQ_ERROR;
    v->push(out);
    return 1;
}

const RegFn kTableDelegate[] = {
    {"len", obj_len, 1, "t"},           {"rawget", tab_rawget, 2, "t"},    {"rawset", tab_rawset, 3, "t"},
    {"rawdelete", tab_rawdelete, 2, "t"}, {"rawin", obj_rawin, 2, "t"},    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."}, {"clear", obj_clear, 1, "."}, {nullptr, nullptr, 0, nullptr},
};

// ------------------------------------------------------------ arrays

std::vector<SQObjectPtr>& vals(HSQUIRRELVM v) { return sqArray(arg(v, 1))->m_values; }

SQInteger arr_append(HSQUIRRELVM v)
{
    vals(v).push_back(arg(v, 2));
    return 0;
}

SQInteger arr_extend(HSQUIRRELVM v)
{
    // Copied first because a.extend(a) is allowed: inserting a vector's own range into itself is
    // undefined, since the insert may move its storage. With the copy, [1,2] becomes [1,2,1,2].
    std::vector<SQObjectPtr> src = sqArray(arg(v, 2))->m_values;
    auto& d = vals(v);
    d.insert(d.end(), src.begin(), src.end());
    return 0;
}

SQInteger arr_pop(HSQUIRRELVM v)
{
    auto& d = vals(v);
    if (d.empty()) return sq_throwerror(v, "empty array");
    // Takes its own reference before pop_back drops the array's, which may be the last one.
    SQObjectPtr last = d.back();
    d.pop_back();
    v->push(last);
    return 1;
}

SQInteger arr_top(HSQUIRRELVM v)
{
    auto& d = vals(v);
    if (d.empty()) return sq_throwerror(v, "top() on a empty array");
    v->push(d.back());
    return 1;
}

SQInteger arr_insert(HSQUIRRELVM v)
{
    auto& d = vals(v);
    SQInteger idx = sqToInt(arg(v, 2));
    // idx may equal the size, which appends: [1,2].insert(2, 3) gives [1,2,3]. remove uses >=
    // instead, since it needs an existing element. The test for negative values comes first
    // because the cast to size_t would turn them into huge ones.
    if (idx < 0 || (size_t)idx > d.size()) return sq_throwerror(v, "idx out of range");
    d.insert(d.begin() + idx, arg(v, 3));
    return 0;
}

SQInteger arr_remove(HSQUIRRELVM v)
{
    auto& d = vals(v);
    SQInteger idx = sqToInt(arg(v, 2));
    if (idx < 0 || (size_t)idx >= d.size()) return sq_throwerror(v, "idx out of range");
    SQObjectPtr val = d[idx];
    d.erase(d.begin() + idx);
    v->push(val);
    return 1;
}

SQInteger arr_resize(HSQUIRRELVM v)
{
    SQInteger size = sqToInt(arg(v, 2));
    if (size < 0) return sq_throwerror(v, "negative size");
    // Null unless a third argument is given. It only matters when the array grows, and then all
    // the new slots refer to the same value.
    SQObjectPtr fill;
    if (sq_gettop(v) > 2) fill = arg(v, 3);
    vals(v).resize((size_t)size, fill);
    return 0;
}

SQInteger arr_reverse(HSQUIRRELVM v)
{
    std::reverse(vals(v).begin(), vals(v).end());
    return 0;
}

SQInteger arr_slice(HSQUIRRELVM v)
{
    auto& d = vals(v);
    SQInteger start, end;
    if (!sliceRange(v, (SQInteger)d.size(), start, end)) return SQ_ERROR;
    SQArray* a = SQArray::create(v->m_shared, 0);
    SQObjectPtr o(a);
    // Copies references, so the new array shares its elements with the old one, but later appends
    // or removals in one don't affect the other.
    a->m_values.assign(d.begin() + start, d.begin() + end);
    v->push(o);
    return 1;
}

// Compares with the script's function when given, else with the language's ordering.
bool sortCompare(HSQUIRRELVM v, const SQObjectPtr& fn, const SQObject& a, const SQObject& b, SQInteger& res)
{
    if (sqType(fn) == OT_NULL) return v->compare(a, b, res);
    SQObjectPtr out;
    SQObject args[2] = {a, b};
    if (!v->callMeta(fn, v->m_roottable, 2, args, out, false)) return v->raise("compare func failed");
    if (!(sqType(out) & SQOBJECT_NUMERIC)) return v->raise("compare function must return an integer");
    res = sqToInt(out);
    return true;
}

// Sorts the array in place by partition exchange around each range's first element, the scheme of the
// reference interpreter, so elements that compare equal end in the same order as there (the scheme is not
// stable). Ranges wait on an explicit stack, left before right as a recursion would take them, so an
// already sorted array costs time but no native stack depth. The compare function may change the array:
// every index is checked against its current size.
bool partitionSort(HSQUIRRELVM v, const SQObjectPtr& fn, SQArray* arr)
{
    std::vector<SQObjectPtr>& a = arr->m_values;
    auto compareToPivot = [&](SQInteger k, const SQObjectPtr& pivot, SQInteger& res) {
        // Tested before each element is read, because the previous comparison may have run script
        // code that shrank the array.
        if (k >= (SQInteger)a.size()) return v->raise("the array was resized during sort");
        const SQObjectPtr& x = a[(size_t)k];
        // Plain integers skip the general comparison when there is no script function. Two tests
        // are subtracted instead of the values, which could overflow: 3 against 5 gives 0 - 1 =
        // -1.
        if (sqType(fn) == OT_NULL && sqType(x) == OT_INTEGER && sqType(pivot) == OT_INTEGER) {
            res = (sqInt(x) > sqInt(pivot)) - (sqInt(x) < sqInt(pivot));
            return true;
        }
        return sortCompare(v, fn, x, pivot, res);
    };
    // exchanging two slots moves their references: no count changes
    auto exchange = [&](SQInteger x, SQInteger y) {
        SQObject t = a[(size_t)x];
        static_cast<SQObject&>(a[(size_t)x]) = a[(size_t)y];
        static_cast<SQObject&>(a[(size_t)y]) = t;
    };
    struct Range {
        SQInteger l, r;
    };
    // An empty array starts with the range {0, -1}, which the l >= r test drops at once.
    std::vector<Range> pending{{0, (SQInteger)a.size() - 1}};
    // Owns a reference, so the pivot value stays alive even if the compare function removes it
    // from the array.
    SQObjectPtr pivot;
    while (!pending.empty()) {
        Range range = pending.back();
        pending.pop_back();
        SQInteger l = range.l, r = range.r;
        if (l >= r) continue;
        if (r >= (SQInteger)a.size()) return v->raise("the array was resized during sort");
        pivot = a[(size_t)l];
        // i looks for an element above the pivot from the left, j for one not above it from the
        // right. Both are moved before they are used, so they start one step outside. For [2,3,1],
        // i stops at 1 and j at 2, and the exchange gives [2,1,3]; then i stops at 2 and j at 1,
        // they have crossed, and exchanging slots 0 and 1 gives [1,2,3].
        SQInteger i = l, j = r + 1, res = 0;
        for (;;) {
            // Elements equal to the pivot are passed over here but stop the scan from the right. i
            // may end at r + 1 when nothing is above the pivot.
            while (++i <= r) {
                if (!compareToPivot(i, pivot, res)) return false;
                if (res > 0) break;
            }
            do {
                // a consistent compare function stops at the pivot itself at the latest
                if (--j < l) return v->raise("the compare function orders no element before the pivot");
                if (!compareToPivot(j, pivot, res)) return false;
            } while (res > 0);
            if (i >= j) break;
            exchange(i, j);
        }
        // j is never above r, so this one test covers both slots of the exchange that follows.
        if (r >= (SQInteger)a.size()) return v->raise("the array was resized during sort");
        exchange(l, j);
        // The pivot now rests in slot j, its final place, and belongs to neither part, so each
        // round leaves less to sort. The right part is pushed first because ranges are taken from
        // the back.
        pending.push_back({j + 1, r});
        pending.push_back({l, j - 1});
    }
    return true;
}

SQInteger arr_sort(HSQUIRRELVM v)
{
    SQObjectPtr fn;
    if (sq_gettop(v) > 1) fn = arg(v, 2);
    // partitionSort works on a raw pointer to the array and a reference to its values, so the
    // array must not be freed while a compare function runs; this reference holds it.
    SQObjectPtr keep = arg(v, 1);
    return partitionSort(v, fn, sqArray(keep)) ? 0 : SQ_ERROR;
}

const RegFn kArrayDelegate[] = {
    {"len", obj_len, 1, "a"},           {"append", arr_append, 2, "a"},      {"push", arr_append, 2, "a"},
    {"extend", arr_extend, 2, "aa"},    {"pop", arr_pop, 1, "a"},            {"top", arr_top, 1, "a"},
    {"insert", arr_insert, 3, "an"},    {"remove", arr_remove, 2, "an"},     {"resize", arr_resize, -2, "an"},
    {"sort", arr_sort, -1, "ac"},       {"reverse", arr_reverse, 1, "a"},    {"slice", arr_slice, -1, "ann"},
    {"weakref", obj_weakref, 1, nullptr}, {"tostring", obj_tostring, 1, "."}, {"clear", obj_clear, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

// ------------------------------------------------------------ functions

SQInteger callWith(HSQUIRRELVM v, SQInteger firstArg, SQInteger count, bool raise)
{
    // call() and pcall() take any count, but the called function needs at least its 'this'.
    if (count < 1) return sq_throwerror(v, "wrong number of parameters");
    SQObjectPtr fn = arg(v, 1);
    int32_t top = v->m_top;
    v->push(fn);
    for (SQInteger i = 0; i < count; i++) v->push(arg(v, firstArg + i));
    SQObjectPtr res;
    // top + 1 is the slot of 'this', one above the pushed function, and is where the called
    // function's arguments begin.
    bool ok = v->call(fn, top + 1, (int32_t)count, res, raise);
    while (v->m_top > top) v->m_stack[--v->m_top].setNull();
    if (!ok) return SQ_ERROR;
    v->push(res);
    return 1;
}

SQInteger fn_call(HSQUIRRELVM v) { return callWith(v, 2, sq_gettop(v) - 1, true); }
SQInteger fn_pcall(HSQUIRRELVM v) { return callWith(v, 2, sq_gettop(v) - 1, false); }

SQInteger arrayCall(HSQUIRRELVM v, bool raise)
{
    SQObjectPtr fn = arg(v, 1);
    // A copy, because the called function may change the array while its elements are still being
    // used as arguments.
    std::vector<SQObjectPtr> args = sqArray(arg(v, 2))->m_values;
    if (args.empty()) return sq_throwerror(v, "the argument array must contain at least 'this'");
    int32_t top = v->m_top;
    v->push(fn);
    for (auto& a : args) v->push(a);
    SQObjectPtr res;
    bool ok = v->call(fn, top + 1, (int32_t)args.size(), res, raise);
    while (v->m_top > top) v->m_stack[--v->m_top].setNull();
    if (!ok) return SQ_ERROR;
    v->push(res);
    return 1;
}
SQInteger fn_acall(HSQUIRRELVM v) { return arrayCall(v, true); }
SQInteger fn_pacall(HSQUIRRELVM v) { return arrayCall(v, false); }

SQInteger fn_bindenv(HSQUIRRELVM v)
{
    // sq_bindenv takes the environment from the top of the stack and leaves a new closure bound to
    // it there, which becomes the result.
    if (SQ_FAILED(sq_bindenv(v, 1))) return SQ_ERROR;
    return 1;
}

// Describes a function: for a script function its name, source, parameters ('this' first, "..." for
// variable arguments) and whether it takes variable arguments; for a native one its name, parameter
// count check and type masks.
SQInteger fn_getinfos(HSQUIRRELVM v)
{
    SQSharedState* ss = v->m_shared;
    const SQObjectPtr& o = arg(v, 1);
    SQTable* t = SQTable::create(ss);
    // Owns the table while strings and arrays are created for it; slot only borrows the raw
    // pointer t.
    SQObjectPtr to(t);
    auto slot = [&](const char* name, const SQObject& val) { t->newSlot(sqMakeString(ss, name), val); };
    if (sqType(o) == OT_CLOSURE) {
        SQFunctionProto* p = sqClosure(o)->proto();
        SQArray* params = SQArray::create(ss, 0);
        SQObjectPtr po(params);
        for (const SQObjectPtr& n : p->m_paramNames) params->m_values.push_back(n);
        if (p->m_varParams) params->m_values.push_back(sqMakeString(ss, "..."));
        slot("native", SQObjectPtr::boolean(false));
        slot("name", p->m_name);
        slot("src", p->m_sourceName);
        slot("parameters", po);
        slot("varargs", SQObjectPtr::boolean(p->m_varParams));
    } else {
        SQNativeClosure* nc = sqNative(o);
        slot("native", SQObjectPtr::boolean(true));
        slot("name", nc->m_name);
        slot("paramscheck", SQObjectPtr(nc->m_nParamsCheck));
        // Stays null for a function registered without a type mask, so a script can tell "no
        // check" from a list of masks.
        SQObjectPtr typecheck;
        if (!nc->m_typeCheck.empty()) {
            SQArray* masks = SQArray::create(ss, 0);
            typecheck = SQObjectPtr(masks);
            for (uint32_t m : nc->m_typeCheck) masks->m_values.push_back(SQObjectPtr((SQInteger)m));
        }
        slot("typecheck", typecheck);
    }
    v->push(to);
    return 1;
}

const RegFn kClosureDelegate[] = {
    {"call", fn_call, -1, "c"},         {"pcall", fn_pcall, -1, "c"},         {"acall", fn_acall, 2, "ca"},
    {"pacall", fn_pacall, 2, "ca"},     {"weakref", obj_weakref, 1, nullptr}, {"tostring", obj_tostring, 1, "."},
    {"bindenv", fn_bindenv, 2, "c x|y|t"}, {"getinfos", fn_getinfos, 1, "c"}, {nullptr, nullptr, 0, nullptr},
};

// ------------------------------------------------------------ classes and instances

SQInteger class_instance(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_createinstance(v, 1)) ? 1 : SQ_ERROR; }

SQInteger class_getattributes(HSQUIRRELVM v)
{
    // sq_getattributes takes the member name from the top of the stack, and null there asks for
    // the attributes of the class itself. Without this push a call with no argument would use the
    // class in slot 1 as the key.
    if (sq_gettop(v) < 2) v->pushNull();
    return SQ_SUCCEEDED(sq_getattributes(v, 1)) ? 1 : SQ_ERROR;
}

SQInteger class_setattributes(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_setattributes(v, 1)) ? 1 : SQ_ERROR; }

const RegFn kClassDelegate[] = {
    {"instance", class_instance, 1, "y"},  {"getattributes", class_getattributes, -1, "y"},
    {"setattributes", class_setattributes, 3, "y"}, {"rawin", obj_rawin, 2, "y"},
    {"weakref", obj_weakref, 1, nullptr},  {"tostring", obj_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr},
};

SQInteger inst_getclass(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getclass(v, 1)) ? 1 : SQ_ERROR; }

const RegFn kInstanceDelegate[] = {
    {"getclass", inst_getclass, 1, "x"},  {"rawin", obj_rawin, 2, "x"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr},
};

// ------------------------------------------------------------ generators, threads, weak references

SQInteger gen_getstatus(HSQUIRRELVM v)
{
    // Indexed directly by m_state, so the names must follow the order of the generator's state
    // values, and a new state needs a name here.
    static const char* const kNames[] = {"suspended", "running", "dead"};
    v->push(sqMakeString(v->m_shared, kNames[sqGenerator(arg(v, 1))->m_state]));
    return 1;
}

const RegFn kGeneratorDelegate[] = {
    {"getstatus", gen_getstatus, 1, "g"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr},
};

// Moves the result or error of a thread run back to the calling VM.
SQInteger threadResult(HSQUIRRELVM v, HSQUIRRELVM t, SQRESULT r)
{
    if (SQ_FAILED(r)) {
        v->m_lastError = t->m_lastError;
        v->m_errorNotified = t->m_errorNotified;
        sq_settop(t, 1);
        return SQ_ERROR;
    }
    SQObjectPtr res = t->top();
    t->pop();
    // A suspended thread keeps its stack, since wakeup continues from the frames on it. Otherwise
    // the stack is cut to slot 1, the thread's function, so that the thread can be called again.
    if (t->m_state != SQ_VMSTATE_SUSPENDED) sq_settop(t, 1);
    v->push(res);
    return 1;
}

SQInteger thread_call(HSQUIRRELVM v)
{
    HSQUIRRELVM t = sqThread(arg(v, 1));
    if (t->m_state != SQ_VMSTATE_IDLE) return sq_throwerror(v, "wrong status");
    // Holds the thread object while it runs, as t is only a raw pointer.
    SQObjectPtr keep = arg(v, 1);
    SQInteger nargs = sq_gettop(v) - 1;
    // Rebuilds the thread's stack as function, root table as 'this', then the arguments. For
    // th.call(7) nargs is 1, t holds the function, its root table and 7, and sq_call is told 2
    // parameters.
    sq_settop(t, 1);
    t->push(t->m_roottable);
    for (SQInteger i = 0; i < nargs; i++) t->push(arg(v, 2 + i));
    return threadResult(v, t, sq_call(t, nargs + 1, SQTrue, SQFalse));
}

SQInteger thread_wakeup(HSQUIRRELVM v)
{
    HSQUIRRELVM t = sqThread(arg(v, 1));
    if (t->m_state == SQ_VMSTATE_IDLE) return sq_throwerror(v, "cannot wakeup a idle thread");
    if (t->m_state != SQ_VMSTATE_SUSPENDED) return sq_throwerror(v, "cannot wakeup a running thread");
    SQObjectPtr keep = arg(v, 1);
    SQObjectPtr val;
    if (sq_gettop(v) > 1) val = arg(v, 2);
    // The pushed value becomes what suspend() returns inside the thread, and is null when wakeup
    // gets no argument. sq_wakeupvm is told to use it by its first SQTrue; the second asks for the
    // run's result, which threadResult takes from the top.
    t->push(val);
    return threadResult(v, t, sq_wakeupvm(t, SQTrue, SQTrue, SQFalse));
}

SQInteger thread_getstatus(HSQUIRRELVM v)
{
    HSQUIRRELVM t = sqThread(arg(v, 1));
    const char* s = t->m_state == SQ_VMSTATE_SUSPENDED ? "suspended" : t->m_state == SQ_VMSTATE_RUNNING ? "running" : "idle";
    v->push(sqMakeString(v->m_shared, s));
    return 1;
}

const RegFn kThreadDelegate[] = {
    {"call", thread_call, -1, "v"},       {"wakeup", thread_wakeup, -1, "v"}, {"getstatus", thread_getstatus, 1, "v"},
    {"weakref", obj_weakref, 1, nullptr}, {"tostring", obj_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr},
};

SQInteger weak_ref(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getweakrefval(v, 1)) ? 1 : SQ_ERROR; }

const RegFn kWeakRefDelegate[] = {
    {"ref", weak_ref, 1, "r"}, {"weakref", obj_weakref, 1, nullptr}, {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

// The returned reference owns the table. It is made before registerInto runs, so the table has an
// owner while its methods are created.
SQObjectPtr makeDelegate(HSQUIRRELVM v, const RegFn* fns)
{
    SQTable* t = SQTable::create(v->m_shared);
    SQObjectPtr o(t);
    registerInto(v, t, fns);
    return o;
}

}  // namespace

// The delegates go into the shared state, so one set serves all VMs that share it. v is needed
// because registerInto uses its stack to set the parameter checks.
void sqInitDefaultDelegates(SQVM* v)
{
    SQSharedState* ss = v->m_shared;
    ss->m_tableDelegate = makeDelegate(v, kTableDelegate);
    ss->m_arrayDelegate = makeDelegate(v, kArrayDelegate);
    ss->m_stringDelegate = makeDelegate(v, kStringDelegate);
    ss->m_numberDelegate = makeDelegate(v, kNumberDelegate);
    ss->m_closureDelegate = makeDelegate(v, kClosureDelegate);
    ss->m_generatorDelegate = makeDelegate(v, kGeneratorDelegate);
    ss->m_threadDelegate = makeDelegate(v, kThreadDelegate);
    ss->m_classDelegate = makeDelegate(v, kClassDelegate);
    ss->m_instanceDelegate = makeDelegate(v, kInstanceDelegate);
    ss->m_weakRefDelegate = makeDelegate(v, kWeakRefDelegate);
}

// Fills the table that is v's root at the time of the call. A table set later with setroottable
// doesn't receive these functions by itself.
void sqRegisterBaseLib(SQVM* v)
{
    SQTable* root = sqTable(v->m_roottable);
    registerInto(v, root, kGlobals);
    SQSharedState* ss = v->m_shared;
    root->newSlot(sqMakeString(ss, "_version_"), sqMakeString(ss, SQUIRREL_VERSION));
    // Both sizes are in bytes, as sizeof gives them, and let a script see how wide characters and
    // integers are in this build.
    root->newSlot(sqMakeString(ss, "_charsize_"), SQObjectPtr((SQInteger)sizeof(SQChar)));
    root->newSlot(sqMakeString(ss, "_intsize_"), SQObjectPtr((SQInteger)sizeof(SQInteger)));
}
