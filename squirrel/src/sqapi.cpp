// The C API over the VM: stack manipulation, object creation and access, calls and compilation.
#include "sqvm.h"

#include <algorithm>
#include <cstdio>

namespace {

// Gives a reference into the VM's own stack, with negative indices counting down from the top (-1
// is the last value pushed). A push may move that storage and a pop changes what an index means,
// so callers that do either usually copy the object first.
SQObjectPtr& stk(HSQUIRRELVM v, SQInteger idx) { return v->at(idx); }

// Shared guard for the typed accessors: the index is tested before the slot is read, and either
// failure raises an error on the VM. Callers just return SQ_ERROR, because the message is already
// recorded.
bool checkType(HSQUIRRELVM v, SQInteger idx, SQObjectType t)
{
    if (!v->validIndex(idx)) return v->raise("invalid stack index");
    if (sqType(stk(v, idx)) != t) return v->raise("wrong argument type, expected '%s' got '%s'", sqTypeName(t),
                                                  sqTypeName(sqType(stk(v, idx))));
    return true;
}

// Cursor over a caller's memory block, letting sq_compilebuffer feed the callback-driven
// sq_compile. It borrows the text and never frees it.
struct BufferReader {
    const SQChar* s;
    SQInteger size;
    SQInteger pos;
};

SQInteger bufferRead(SQUserPointer up)
{
    BufferReader* r = (BufferReader*)up;
    // Zero tells the compiler that the input is finished, and pos stays put so repeated calls keep
    // answering zero.
    if (r->pos >= r->size) return 0;
    // The cast keeps bytes above 127 positive: 0xE9 comes out as 233, where a signed char would
    // give -23.
    return (unsigned char)r->s[r->pos++];
}

// Turns one letter of a sq_setparamscheck mask into type bits. Zero means the letter is unknown,
// which the parser relies on to reject the mask, so no valid letter may map to zero.
uint32_t typeMaskOf(char c)
{
    switch (c) {
    case 'o': return _RT_NULL;
    case 'i': return _RT_INTEGER;
    case 'f': return _RT_FLOAT;
    case 'n': return _RT_INTEGER | _RT_FLOAT;
    case 's': return _RT_STRING;
    case 't': return _RT_TABLE;
    case 'a': return _RT_ARRAY;
    case 'u': return _RT_USERDATA;
    case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'g': return _RT_GENERATOR;
    case 'p': return _RT_USERPOINTER;
    case 'v': return _RT_THREAD;
    case 'x': return _RT_INSTANCE;
    case 'y': return _RT_CLASS;
    case 'b': return _RT_BOOL;
    case 'r': return _RT_WEAKREF;
    // All bits set, so a bit test against this mask succeeds for any type.
    case '.': return (uint32_t)-1;
    default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- virtual machine

HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
    SQSharedState* ss = new SQSharedState();
    SQVM* v = new SQVM(ss);
    // The main VM is not held by any script value, so this count stands for the host's own hold on
    // it.
    v->m_refCount = 1;  // held by the host until sq_close
    // This flag separates the main VM from threads: sq_close uses it to decide whether to tear
    // down the shared state, and sq_suspendvm refuses a VM that has it set.
    v->m_ownsShared = true;
    // Small or negative requests are raised to 16 slots, so a host passing 0 still gets a usable
    // stack.
    v->m_stack.resize((size_t)std::max<SQInteger>(initialstacksize, 16));
    v->m_roottable = SQObjectPtr(SQTable::create(ss));
    sqInitDefaultDelegates(v);
    sqRegisterBaseLib(v);
    return v;
}

HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize)
{
    // The thread has its own stack and frames but uses the friend's shared state, so strings, the
    // registry, the handlers and the reference table are common to both.
    SQVM* t = new SQVM(friendvm->m_shared);
    t->m_stack.resize((size_t)std::max<SQInteger>(initialstacksize, 16));
    // Both VMs start with the same root table object, so a global written by one is seen by the
    // other until one of them calls sq_setroottable.
    t->m_roottable = friendvm->m_roottable;
    // The value on the friend's stack is what keeps the thread alive. The returned pointer is
    // borrowed, so the host must keep that value reachable or take a reference with sq_addref
    // before popping it.
    friendvm->push(SQObjectPtr(t));
    return t;
}

void sq_close(HSQUIRRELVM v)
{
    if (!v->m_ownsShared) {
        // a thread: just drop it from the host
        if (--v->m_refCount == 0) v->destroy();
        return;
    }
    SQSharedState* ss = v->m_shared;
    // References held by the VM are dropped while the shared state still exists, since releasing
    // objects may need it.
    v->clearRefs();
    // unlink the main VM itself so the shared state's teardown does not touch it
    v->m_gcPrev->m_gcNext = v->m_gcNext;
    // Together with the line before, this closes the doubly linked list around v. Clearing v's own
    // links next leaves it detached, so it can outlive the shared state by one statement and be
    // deleted last.
    v->m_gcNext->m_gcPrev = v->m_gcPrev;
    v->m_gcNext = v->m_gcPrev = nullptr;
    delete ss;
    delete v;
}

void sq_releasevm(HSQUIRRELVM v) { sq_close(v); }

void sq_seterrorhandler(HSQUIRRELVM v)
{
    // The handler is copied before the pop, which would otherwise release the value being
    // inspected.
    SQObjectPtr h = v->top();
    // Null is accepted and removes the current handler. Other types leave the old handler in
    // place, yet the value is popped either way, so the stack effect is the same. The handler
    // lives in the shared state and so applies to all threads of this VM.
    if (sqType(h) == OT_CLOSURE || sqType(h) == OT_NATIVECLOSURE || sqType(h) == OT_NULL) v->m_shared->m_errorHandler = h;
    v->pop();
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->m_foreignPtr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->m_foreignPtr; }
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) { v->m_shared->m_printFunc = printfunc; }
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->m_shared->m_printFunc; }
SQInteger sq_getvmstate(HSQUIRRELVM v) { return v->m_state; }

void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx)
{
    // The value is copied, not taken: src keeps its slot and both stacks then refer to the same
    // object.
    dest->push(stk(src, idx));
}

// ---------------------------------------------------------------- compiler

SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename, SQBool raiseerror)
{
    SQObjectPtr proto;
    // A failed compilation pushes nothing, so the caller has no value to pop on SQ_ERROR. The
    // raiseerror flag is handed on to the compiler.
    if (!sqCompile(v, read, p, sourcename, raiseerror != 0, proto)) return SQ_ERROR;
    // The compiler yields a bare prototype. Wrapping it in a closure makes it callable, and the
    // host then runs it by pushing an environment and using sq_call.
    SQClosure* c = new SQClosure(v->m_shared, sqProto(proto));
    v->push(SQObjectPtr(c));
    return SQ_OK;
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename, SQBool raiseerror)
{
    // The reader can live on the C++ stack because sq_compile consumes the whole input before it
    // returns.
    BufferReader r{s, size, 0};
    return sq_compile(v, bufferRead, &r, sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->m_shared->m_debugInfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->m_shared->m_notifyAllExceptions = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->m_shared->m_compilerErrorHandler = f; }

// ---------------------------------------------------------------- stack operations

void sq_push(HSQUIRRELVM v, SQInteger idx)
{
    // Copied first, so the value does not depend on stack storage that the push may move.
    SQObjectPtr o = stk(v, idx);
    v->push(o);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop) { v->pop(nelemstopop); }
void sq_poptop(HSQUIRRELVM v) { v->pop(1); }

void sq_remove(HSQUIRRELVM v, SQInteger idx)
{
    // The relative index is turned into an absolute slot once, because it would mean something
    // else after the top moves.
    int32_t a = v->absIndex(idx);
    // Slots below the current base belong to callers and slots from m_top up are unused, so both
    // are ignored quietly.
    if (a < v->m_stackBase || a >= v->m_top) return;
    // Values above the gap slide down one slot. With a = 3 and m_top = 6, slot 4 goes to 3 and 5
    // to 4; then slot 5 is cleared and m_top becomes 5.
    for (int32_t i = a; i < v->m_top - 1; i++) v->m_stack[i] = std::move(v->m_stack[i + 1]);
    // The vacated slot is set to null so that it does not keep an object alive from above the top.
    v->m_stack[--v->m_top].setNull();
}

// Counts the values of the current call only, since a native function's base is raised above its
// caller's values.
SQInteger sq_gettop(HSQUIRRELVM v) { return v->m_top - v->m_stackBase; }

void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
    SQInteger top = sq_gettop(v);
    if (newtop > top) {
        // Room for the whole growth is reserved before the nulls are pushed. Going from 2 to 5
        // reserves 3 slots and pushes 3 nulls.
        v->ensure((int32_t)(newtop - top));
        while (sq_gettop(v) < newtop) v->pushNull();
    } else {
        v->pop((int32_t)(top - newtop));
    }
}

void sq_reservestack(HSQUIRRELVM v, SQInteger nsize) { v->ensure((int32_t)nsize); }

SQInteger sq_cmp(HSQUIRRELVM v)
{
    SQInteger res = 0;
    // The operands stay on the stack. A comparison that fails returns 0, the same number as
    // equality, so the result alone does not tell the two apart.
    if (!v->compare(stk(v, -2), stk(v, -1), res)) return 0;
    return res;
}

// ---------------------------------------------------------------- object creation

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
{
    SQUserData* u = new SQUserData(v->m_shared, (SQInteger)size);
    v->push(SQObjectPtr(u));
    // The returned block belongs to the userdata object and remains valid only while that object
    // is referenced, at first by the stack slot just pushed.
    return u->m_data;
}

void sq_newtable(HSQUIRRELVM v) { v->push(SQObjectPtr(SQTable::create(v->m_shared))); }
void sq_newarray(HSQUIRRELVM v, SQInteger size) { v->push(SQObjectPtr(SQArray::create(v->m_shared, size))); }

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQInteger nfreevars)
{
    SQNativeClosure* nc = new SQNativeClosure(v->m_shared, func);
    // The closure is held by a counted reference before anything is popped, so it has an owner for
    // the whole of the operation.
    SQObjectPtr o(nc);
    // Free variables keep their push order: with nfreevars = 2 the loop reads -2 and then -1, so
    // the value pushed first becomes outer 0.
    for (SQInteger i = 0; i < nfreevars; i++) nc->m_outers.push_back(stk(v, -nfreevars + i));
    v->pop((int32_t)nfreevars);
    v->push(o);
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask)
{
    // The closure stays on the stack, so this can directly follow sq_newclosure.
    SQObjectPtr& o = stk(v, -1);
    if (sqType(o) != OT_NATIVECLOSURE) return v->raiseApi("native closure expected");
    SQNativeClosure* nc = sqNative(o);
    // Old checks are dropped even when typemask is null, which is how a caller turns type checking
    // off while keeping a parameter count.
    nc->m_typeCheck.clear();
    if (typemask) {
        uint32_t cur = 0;
        // The flag have says that cur holds an unfinished parameter, and join says that a '|' was
        // just read, so the next letter widens that parameter instead of starting another.
        bool have = false, join = false;
        for (const SQChar* p = typemask; *p; p++) {
            char c = *p;
            if (c == ' ') continue;
            if (c == '|') {
                join = true;
                continue;
            }
            uint32_t m = typeMaskOf(c);
            if (!m) return v->raiseApi("invalid type mask");
            // A new parameter starts when a letter follows another without '|'. For "t|x.n", 't'
            // and 'x' merge into one mask, '.' stores it and opens a second, 'n' stores that and
            // opens a third, giving three entries.
            if (have && !join) {
                nc->m_typeCheck.push_back(cur);
                cur = 0;
            }
            cur = (m == (uint32_t)-1 || cur == (uint32_t)-1) ? (uint32_t)-1 : (cur | m);
            have = true;
            join = false;
        }
        // The loop stores a parameter only when the next one begins, so the last one is flushed
        // here. An empty mask has none and adds nothing.
        if (have) nc->m_typeCheck.push_back(cur);
    }
    // The count is derived from the mask itself, so "t|x.n" requires 3 parameters. Otherwise the
    // caller's number is stored unchanged.
    if (nparamscheck == SQ_MATCHTYPEMASKSTRING)
        nc->m_nParamsCheck = (SQInteger)nc->m_typeCheck.size();
    else
        nc->m_nParamsCheck = nparamscheck;
    return SQ_OK;
}

SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stk(v, idx);
    SQObjectPtr env = stk(v, -1);
    if (sqType(env) != OT_TABLE && sqType(env) != OT_CLASS && sqType(env) != OT_INSTANCE)
        return v->raiseApi("invalid environment");
    // The closure refers to its environment weakly, so binding does not keep the environment alive
    // and cannot form a reference cycle with a table that stores the closure.
    SQObjectPtr weak = sqWeakRefOf(env);
    if (sqType(o) == OT_CLOSURE) {
        SQClosure* src = sqClosure(o);
        // Binding builds a new closure and leaves the one at idx unchanged. Prototype, outers and
        // defaults are carried over, so only the environment differs.
        SQClosure* c = new SQClosure(v->m_shared, src->proto());
        SQObjectPtr co(c);
        c->m_outers = src->m_outers;
        c->m_defaults = src->m_defaults;
        c->m_env = weak;
        // The environment is popped and the bound closure takes its place, so the stack height is
        // unchanged on success. On an error the environment stays where it was.
        v->pop();
        v->push(co);
        return SQ_OK;
    }
    if (sqType(o) == OT_NATIVECLOSURE) {
        SQNativeClosure* src = sqNative(o);
        SQNativeClosure* c = new SQNativeClosure(v->m_shared, src->m_function);
        SQObjectPtr co(c);
        c->m_outers = src->m_outers;
        // A native closure keeps its checks and name as separate fields, so each must be copied
        // here; a field added to the class later would need the same or be lost on binding.
        c->m_typeCheck = src->m_typeCheck;
        c->m_nParamsCheck = src->m_nParamsCheck;
        c->m_name = src->m_name;
        c->m_env = weak;
        v->pop();
        v->push(co);
        return SQ_OK;
    }
    return v->raiseApi("the target is not a closure");
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
{
    // A null pointer becomes a script null and len is ignored, which lets hosts pass optional C
    // strings directly.
    if (!s) {
        v->pushNull();
        return;
    }
    v->push(sqMakeString(v->m_shared, s, len));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->push(SQObjectPtr(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->push(SQObjectPtr(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->push(SQObjectPtr::boolean(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->push(SQObjectPtr::userPointer(p)); }
void sq_pushnull(HSQUIRRELVM v) { v->pushNull(); }

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx)
{
    if (!v->validIndex(idx)) return OT_NULL;
    return sqType(stk(v, idx));
}

SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stk(v, idx);
    switch (sqType(o)) {
    case OT_STRING: return sqStr(o)->m_len;
    case OT_TABLE: return (SQInteger)sqTable(o)->size();
    case OT_ARRAY: return (SQInteger)sqArray(o)->m_values.size();
    case OT_USERDATA: return sqUserData(o)->m_size;
    // For an instance this is the size of its attached user data block, not its number of members.
    case OT_INSTANCE: return sqInstance(o)->m_udSize;
    // The comma expression raises the error first and then yields -1, which cannot be mistaken for
    // the size of an empty object.
    default: return v->raiseApi("wrong type"), -1;
    }
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_CLASS)) return SQ_ERROR;
    SQClass* c = sqClass(stk(v, idx));
    if (c->m_base)
        v->push(SQObjectPtr(c->m_base));
    else
        v->pushNull();
    return SQ_OK;
}

SQBool sq_instanceof(HSQUIRRELVM v)
{
    SQObjectPtr& inst = stk(v, -2);
    SQObjectPtr& cls = stk(v, -1);
    // Expects the instance below the class. Wrong types simply answer false without raising an
    // error, and both operands stay on the stack.
    if (sqType(inst) != OT_INSTANCE || sqType(cls) != OT_CLASS) return SQFalse;
    return sqInstance(inst)->instanceOf(sqClass(cls)) ? SQTrue : SQFalse;
}

void sq_tostring(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stk(v, idx), out;
    // If the conversion fails, a fixed text is used instead, so one value is pushed in either case
    // and callers can always pop it.
    if (!v->toString(o, out)) out = sqMakeString(v->m_shared, "null");
    v->push(out);
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { *b = sqIsFalse(stk(v, idx)) ? SQFalse : SQTrue; }

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
{
    // The pointer handed out refers to characters inside the string object, so it must not be used
    // once that string is no longer referenced.
    if (!checkType(v, idx, OT_STRING)) return SQ_ERROR;
    *c = sqStr(stk(v, idx))->m_val;
    return SQ_OK;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
{
    // Failure here returns SQ_ERROR without raising a message, which lets natives probe an
    // optional argument cheaply.
    if (!v->validIndex(idx)) return SQ_ERROR;
    SQObjectPtr& o = stk(v, idx);
    if (sqType(o) == OT_INTEGER || sqType(o) == OT_FLOAT) {
        *i = sqToInt(o);
        return SQ_OK;
    }
    // Booleans keep their value in the integer field, so they can be read directly as integers.
    if (sqType(o) == OT_BOOL) {
        *i = sqInt(o);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
{
    if (!v->validIndex(idx)) return SQ_ERROR;
    SQObjectPtr& o = stk(v, idx);
    // The numeric flag is a bit within the type tag, so one test covers all types that carry it.
    if (sqType(o) & SQOBJECT_NUMERIC) {
        *f = sqToFloat(o);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    if (!v->validIndex(idx)) return SQ_ERROR;
    SQObjectPtr& o = stk(v, idx);
    if (sqType(o) != OT_BOOL) return SQ_ERROR;
    *b = sqInt(o) ? SQTrue : SQFalse;
    return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread)
{
    if (!checkType(v, idx, OT_THREAD)) return SQ_ERROR;
    *thread = sqThread(stk(v, idx));
    return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p)
{
    if (!checkType(v, idx, OT_USERPOINTER)) return SQ_ERROR;
    *p = stk(v, idx)._unVal.pUserPointer;
    return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag)
{
    if (!checkType(v, idx, OT_USERDATA)) return SQ_ERROR;
    SQUserData* u = sqUserData(stk(v, idx));
    *p = u->m_data;
    // The tag pointer is optional and may be null when the caller has no interest in it.
    if (typetag) *typetag = u->m_typeTag;
    return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
{
    SQObjectPtr& o = stk(v, idx);
    if (sqType(o) == OT_USERDATA) {
        sqUserData(o)->m_typeTag = typetag;
        return SQ_OK;
    }
    if (sqType(o) == OT_CLASS) {
        sqClass(o)->m_typeTag = typetag;
        return SQ_OK;
    }
    return v->raiseApi("invalid object type");
}

SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag)
{
    switch (o->_type) {
    case OT_USERDATA: *typetag = o->_unVal.pUserData->m_typeTag; return SQ_OK;
    case OT_CLASS: *typetag = o->_unVal.pClass->m_typeTag; return SQ_OK;
    // An instance stores no tag of its own and reports that of its class. Base classes are not
    // searched here, unlike in sq_getinstanceup.
    case OT_INSTANCE: *typetag = o->_unVal.pInstance->m_class->m_typeTag; return SQ_OK;
    default: return SQ_ERROR;
    }
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag)
{
    if (!v->validIndex(idx)) return SQ_ERROR;
    if (SQ_FAILED(sq_getobjtypetag(&stk(v, idx), typetag))) return v->raiseApi("invalid object type");
    return SQ_OK;
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook)
{
    if (!v->validIndex(idx)) return;
    SQObjectPtr& o = stk(v, idx);
    // Types that have no release hook are ignored quietly, since the function has no way to report
    // a result.
    if (sqType(o) == OT_USERDATA) sqUserData(o)->m_hook = hook;
    if (sqType(o) == OT_INSTANCE) sqInstance(o)->m_hook = hook;
}

SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize)
{
    // One buffer serves all threads of the shared state. A later request may overwrite it or, if
    // larger, move it, so the pointer is good only for short use.
    std::vector<SQChar>& s = v->m_shared->m_scratch;
    if (minsize < 0) minsize = 0;
    // The buffer only grows and has one character to spare: asking for 10 ensures at least 11, and
    // a negative request ensures at least 1.
    if ((SQInteger)s.size() < minsize + 1) s.resize((size_t)minsize + 1);
    return s.data();
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars)
{
    SQObjectPtr& o = stk(v, idx);
    if (sqType(o) == OT_CLOSURE) {
        SQClosure* c = sqClosure(o);
        *nparams = c->proto()->m_nParams;
        *nfreevars = (SQUnsignedInteger)c->m_outers.size();
        return SQ_OK;
    }
    if (sqType(o) == OT_NATIVECLOSURE) {
        // A native function has no prototype, so its parameter number is the one stored by
        // sq_setparamscheck.
        SQNativeClosure* c = sqNative(o);
        *nparams = (SQUnsignedInteger)c->m_nParamsCheck;
        *nfreevars = (SQUnsignedInteger)c->m_outers.size();
        return SQ_OK;
    }
    return v->raiseApi("the object is not a closure");
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name)
{
    SQObjectPtr& o = stk(v, idx);
    if (sqType(o) != OT_NATIVECLOSURE) return v->raiseApi("the object is not a nativeclosure");
    sqNative(o)->m_name = sqMakeString(v->m_shared, name);
    return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
{
    if (!checkType(v, idx, OT_INSTANCE)) return SQ_ERROR;
    sqInstance(stk(v, idx))->m_up = p;
    return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag)
{
    if (!checkType(v, idx, OT_INSTANCE)) return SQ_ERROR;
    SQInstance* in = sqInstance(stk(v, idx));
    if (typetag) {
        bool found = false;
        // The walk starts at the instance's own class and climbs the bases, so a pointer tagged by
        // a base class is also accepted for instances of derived classes. A null typetag skips
        // this test.
        for (SQClass* c = in->m_class; c; c = c->m_base)
            if (c->m_typeTag == typetag) {
                found = true;
                break;
            }
        if (!found) return v->raiseApi("invalid type tag");
    }
    *p = in->m_up;
    return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize)
{
    if (!checkType(v, idx, OT_CLASS)) return SQ_ERROR;
    SQClass* c = sqClass(stk(v, idx));
    // A locked class is refused because instances created from it already rely on its layout.
    if (c->m_locked) return v->raiseApi("the class is locked");
    c->m_udSize = udsize < 0 ? 0 : udsize;
    return SQ_OK;
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
{
    SQObjectPtr base;
    if (hasbase) {
        base = stk(v, -1);
        if (sqType(base) != OT_CLASS) return v->raiseApi("invalid base type");
    }
    SQObjectPtr out;
    if (!v->createClass(base, SQObjectPtr(), out)) return SQ_ERROR;
    // The base is removed only once the class exists; if creation fails, it is still on the stack
    // for the caller to pop.
    if (hasbase) v->pop();
    v->push(out);
    return SQ_OK;
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_CLASS)) return SQ_ERROR;
    v->push(SQObjectPtr(new SQInstance(v->m_shared, sqClass(stk(v, idx)))));
    return SQ_OK;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_CLASS)) return SQ_ERROR;
    SQClass* c = sqClass(stk(v, idx));
    SQObjectPtr key = stk(v, -2), val = stk(v, -1);
    SQObjectPtr old;
    // A null key addresses the attributes of the class itself, and another key those of the member
    // it names.
    if (sqType(key) == OT_NULL) {
        old = c->m_attrs;
        c->m_attrs = val;
    } else {
        int32_t i = c->memberIndex(key);
        if (i < 0) return v->raiseApi("wrong index");
        old = c->m_defs[i].attrs;
        c->m_defs[i].attrs = val;
    }
    // Key and value are replaced by the previous attributes, a net change of minus one. An unknown
    // member returns earlier and leaves both on the stack.
    v->pop(2);
    v->push(old);
    return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_CLASS)) return SQ_ERROR;
    SQClass* c = sqClass(stk(v, idx));
    SQObjectPtr key = stk(v, -1);
    SQObjectPtr attrs;
    if (sqType(key) == OT_NULL) {
        attrs = c->m_attrs;
    } else {
        int32_t i = c->memberIndex(key);
        if (i < 0) return v->raiseApi("wrong index");
        attrs = c->m_defs[i].attrs;
    }
    // The key is swapped for its attributes, so the stack height does not change on success.
    v->pop();
    v->push(attrs);
    return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_INSTANCE)) return SQ_ERROR;
    v->push(SQObjectPtr(sqInstance(stk(v, idx))->m_class));
    return SQ_OK;
}

void sq_weakref(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stk(v, idx);
    v->push(sqWeakRefOf(o));
}

// ---------------------------------------------------------------- object manipulation

SQRESULT sq_pushroottable(HSQUIRRELVM v)
{
    v->push(v->m_roottable);
    return SQ_OK;
}
SQRESULT sq_pushregistrytable(HSQUIRRELVM v)
{
    v->push(v->m_shared->m_registry);
    return SQ_OK;
}
SQRESULT sq_pushconsttable(HSQUIRRELVM v)
{
    v->push(v->m_shared->m_consts);
    return SQ_OK;
}

void sq_setroottable(HSQUIRRELVM v)
{
    SQObjectPtr o = stk(v, -1);
    // Null is allowed as a root table, while sq_setconsttable accepts only a table. In both, the
    // value is popped even when it is rejected.
    if (sqType(o) == OT_TABLE || sqType(o) == OT_NULL) v->m_roottable = o;
    v->pop();
}

void sq_setconsttable(HSQUIRRELVM v)
{
    SQObjectPtr o = stk(v, -1);
    if (sqType(o) == OT_TABLE) v->m_shared->m_consts = o;
    v->pop();
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    // Three values are needed at least: the target, the key and the value.
    if (sq_gettop(v) < 3) return v->raiseApi("not enough parameters in the stack");
    // All three are copied before the pop, because idx may be relative to the top and would then
    // point elsewhere.
    SQObjectPtr self = stk(v, idx), key = stk(v, -2), val = stk(v, -1);
    if (sqType(self) != OT_TABLE && sqType(self) != OT_CLASS) return v->raiseApi("table or class expected");
    bool ok = v->newSlot(self, key, val, bstatic != 0);
    // Key and value are popped whether or not the VM accepted the slot, but the two early errors
    // above leave them in place.
    v->pop(2);
    return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_createslot(HSQUIRRELVM v, SQInteger idx) { return sq_newslot(v, idx, SQFalse); }

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    SQObjectPtr self = stk(v, idx), key = stk(v, -1), out;
    // The key is popped before any check, so it is gone on success and on failure alike. The
    // copies taken above keep both objects valid.
    v->pop();
    if (sqType(self) != OT_TABLE) return v->raiseApi("table expected");
    if (!v->deleteSlot(self, key, out)) return SQ_ERROR;
    if (pushval) v->push(out);
    return SQ_OK;
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    SQObjectPtr self = stk(v, idx), key = stk(v, -1), out;
    v->pop();
    if (sqType(self) != OT_TABLE) return v->raiseApi("table expected");
    // The extra flag asks for the raw form of deletion; the stack handling matches sq_deleteslot.
    if (!v->deleteSlot(self, key, out, true)) return SQ_ERROR;
    if (pushval) v->push(out);
    return SQ_OK;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stk(v, idx), key = stk(v, -2), val = stk(v, -1);
    bool ok = v->set(self, key, val);
    v->pop(2);
    return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stk(v, idx), key = stk(v, -2), val = stk(v, -1);
    // Popping comes first here, so each path below, including the errors, leaves the stack two
    // values lower.
    v->pop(2);
    if (sqType(self) == OT_TABLE) {
        // The table is written directly and not through the VM, so the null key has to be refused
        // by hand.
        if (sqType(key) == OT_NULL) return v->raiseApi("null key");
        sqTable(self)->newSlot(key, val);
        return SQ_OK;
    }
    // For a class the arguments are static = false and raw = true, so the member is added as an
    // ordinary one through the raw path.
    if (sqType(self) == OT_CLASS) return v->newSlot(self, key, val, false, true) ? SQ_OK : SQ_ERROR;
    return v->set(self, key, val, true) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stk(v, idx), key = stk(v, -1), out;
    // The key is popped before the lookup, so a failed get leaves the stack one value lower and a
    // successful one leaves it level, with the result in the key's place.
    v->pop();
    if (!v->get(self, key, out)) return SQ_ERROR;
    v->push(out);
    return SQ_OK;
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stk(v, idx), key = stk(v, -1), out;
    v->pop();
    if (!v->get(self, key, out, true)) return SQ_ERROR;
    v->push(out);
    return SQ_OK;
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_ARRAY)) return SQ_ERROR;
    sqArray(stk(v, idx))->m_values.push_back(stk(v, -1));
    v->pop();
    return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    if (!checkType(v, idx, OT_ARRAY)) return SQ_ERROR;
    auto& vals = sqArray(stk(v, idx))->m_values;
    if (vals.empty()) return v->raiseApi("empty array");
    // The copy keeps the element alive after the array drops it, so it can still be pushed.
    SQObjectPtr last = vals.back();
    vals.pop_back();
    if (pushval) v->push(last);
    return SQ_OK;
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize)
{
    if (!checkType(v, idx, OT_ARRAY)) return SQ_ERROR;
    // Checked before the cast, since a negative number would turn into a huge unsigned size.
    if (newsize < 0) return v->raiseApi("negative size");
    sqArray(stk(v, idx))->m_values.resize((size_t)newsize);
    return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_ARRAY)) return SQ_ERROR;
    auto& vals = sqArray(stk(v, idx))->m_values;
    std::reverse(vals.begin(), vals.end());
    return SQ_OK;
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stk(v, idx), d = stk(v, -1);
    if (sqType(d) != OT_TABLE && sqType(d) != OT_NULL) return v->raiseApi("invalid delegate type");
    // Points at the delegate field of either kind of object, so the replacement below is written
    // once for tables and userdata.
    SQTable** slot = nullptr;
    if (sqType(self) == OT_TABLE)
        slot = &sqTable(self)->m_delegate;
    else if (sqType(self) == OT_USERDATA)
        slot = &sqUserData(self)->m_delegate;
    else
        return v->raiseApi("invalid type");
    // Follows the chain from the new delegate itself, so a table cannot become its own delegate
    // either. If A delegates to B, giving B the delegate A visits A and then B, which is self, and
    // is refused. Without this, lookups along the chain could loop forever.
    for (SQTable* t = sqType(d) == OT_TABLE ? sqTable(d) : nullptr; t; t = t->m_delegate)
        if (sqType(self) == OT_TABLE && t == sqTable(self)) return v->raiseApi("circular delegation");
    SQTable* old = *slot;
    *slot = sqType(d) == OT_TABLE ? sqTable(d) : nullptr;
    // The field is a raw pointer, so its reference is counted by hand. The new table is counted
    // before the old one is released, because they may be the same table and its count must not
    // touch zero in between.
    if (*slot) (*slot)->m_refCount++;
    if (old) sqReleaseRef(OT_TABLE, SQObjectValue{.pTable = old});
    v->pop();
    return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stk(v, idx);
    SQTable* d = nullptr;
    if (sqType(self) == OT_TABLE)
        d = sqTable(self)->m_delegate;
    else if (sqType(self) == OT_USERDATA)
        d = sqUserData(self)->m_delegate;
    else
        return v->raiseApi("wrong type");
    if (d)
        v->push(SQObjectPtr(d));
    else
        v->pushNull();
    return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stk(v, idx), out;
    if (!v->clone(o, out)) return SQ_ERROR;
    v->push(out);
    return SQ_OK;
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQInteger nval)
{
    SQObjectPtr o = stk(v, idx), val = stk(v, -1);
    std::vector<SQObjectPtr>* outers = nullptr;
    if (sqType(o) == OT_CLOSURE) outers = &sqClosure(o)->m_outers;
    if (sqType(o) == OT_NATIVECLOSURE) outers = &sqNative(o)->m_outers;
    if (!outers) return v->raiseApi("the object is not a closure");
    // Free variables can be replaced but not added, so the index must name an existing one.
    if (nval < 0 || (size_t)nval >= outers->size()) return v->raiseApi("invalid free var index");
    (*outers)[nval] = val;
    v->pop();
    return SQ_OK;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
{
    // The iterator is the top value and is updated in place, with key and value pushed above it.
    // The caller must pop those two before calling again, or the next call would take the value
    // for the iterator.
    SQObjectPtr self = stk(v, idx), iter = stk(v, -1);
    // A null iterator, or another non-integer, starts from the beginning.
    SQInteger pos = sqType(iter) == OT_INTEGER ? sqInt(iter) : 0;
    switch (sqType(self)) {
    case OT_TABLE: {
        SQTable* t = sqTable(self);
        SQInteger n = t->next(pos);
        // The end is reported as SQ_ERROR without raising a message and with nothing pushed, so a
        // host loop simply stops.
        if (n < 0) return SQ_ERROR;
        // The position after the found entry is stored before the pushes, while -1 still names the
        // iterator.
        stk(v, -1) = SQObjectPtr(n + 1);
        SQObjectPtr k, val;
        t->entry(n, k, val);
        v->push(k);
        v->push(val);
        return SQ_OK;
    }
    case OT_ARRAY: {
        auto& vals = sqArray(self)->m_values;
        // For a two-element array, a null iterator gives index 0 and becomes 1, the next call
        // gives index 1 and becomes 2, and the third finds 2 >= 2 and ends.
        if (pos < 0 || (size_t)pos >= vals.size()) return SQ_ERROR;
        stk(v, -1) = SQObjectPtr(pos + 1);
        v->push(SQObjectPtr(pos));
        v->push(vals[pos]);
        return SQ_OK;
    }
    case OT_CLASS:
    case OT_INSTANCE: {
        SQClass* c = sqType(self) == OT_CLASS ? sqClass(self) : sqInstance(self)->m_class;
        SQInteger n = c->m_members->next(pos);
        if (n < 0) return SQ_ERROR;
        SQObjectPtr mk, mv;
        c->m_members->entry(n, mk, mv);
        // The member table maps a name to a number, and that number indexes the parallel m_defs
        // and m_fieldIndex.
        int32_t mi = sqInt(mv);
        stk(v, -1) = SQObjectPtr(n + 1);
        v->push(mk);
        // Fields have a separate value in each instance, found through the field index. Methods,
        // and all members when the class itself is iterated, come from the class definition.
        if (sqType(self) == OT_INSTANCE && c->m_defs[mi].field)
            v->push(sqInstance(self)->m_values[c->m_fieldIndex[mi]]);
        else
            v->push(c->m_defs[mi].val);
        return SQ_OK;
    }
    default: return v->raiseApi("cannot iterate %s", sqTypeName(sqType(self)));
    }
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx)
{
    if (!checkType(v, idx, OT_WEAKREF)) return SQ_ERROR;
    SQWeakRef* w = sqWeak(stk(v, idx));
    v->push(w->m_obj);
    return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stk(v, idx);
    if (sqType(o) == OT_TABLE) {
        sqTable(o)->clear();
        return SQ_OK;
    }
    if (sqType(o) == OT_ARRAY) {
        sqArray(o)->m_values.clear();
        return SQ_OK;
    }
    return v->raiseApi("clear only works on table and array");
}

// ---------------------------------------------------------------- calls

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
    // The parameter count includes 'this', so it is at least 1, and the function must lie just
    // below the parameters.
    if (params < 1 || sq_gettop(v) < params + 1) return v->raiseApi("not enough parameters in the stack");
    // With m_top = 10 and params = 3 the arguments begin at slot 7 and the function is in slot 6.
    // Plain indices are used because the stack may be moved during the call.
    int32_t argsBase = v->m_top - (int32_t)params;
    SQObjectPtr func = v->m_stack[argsBase - 1];
    SQObjectPtr res;
    int32_t savedBase = v->m_stackBase;
    // The depth on entry tells outOfMemory which frames existed before this call.
    size_t savedFrames = v->m_frames.size();
    bool ok = false;
    try {
        ok = v->call(func, argsBase, (int32_t)params, res, raiseerror != 0);
    } catch (const std::bad_alloc&) {
        // a native function called from here ran out of memory (scripts end theirs inside the VM)
        ok = v->outOfMemory(raiseerror != 0, (uint32_t)savedFrames);
    }
    v->m_stackBase = savedBase;
    // A suspended VM still needs its frames and stack contents for sq_wakeupvm, so the cleanup
    // below must not run.
    if (v->m_state == SQ_VMSTATE_SUSPENDED) {
        if (retval) v->push(res);
        return SQ_OK;
    }
    // Clears the arguments and whatever the call left above them, so no stale references remain.
    // The maximum covers a top that ended below the arguments, and the size check guards the end
    // of the stack.
    for (int32_t i = argsBase; i < (int32_t)v->m_stack.size() && i < std::max(v->m_top, argsBase + (int32_t)params); i++)
        v->m_stack[i].setNull();
    // The arguments are gone but the function stays: in the example above m_top becomes 7, and a
    // result would go into slot 7. On failure nothing is pushed.
    v->m_top = argsBase;
    if (!ok) return SQ_ERROR;
    if (retval) v->push(res);
    return SQ_OK;
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror)
{
    // The generator is not popped, so it can be resumed again; a yielded value is pushed above it.
    SQObjectPtr g = stk(v, -1);
    if (sqType(g) != OT_GENERATOR) return v->raiseApi("only generators can be resumed");
    SQObjectPtr res;
    if (!v->resumeGenerator(sqGenerator(g), res)) {
        // The handler runs only if the caller asked for it, the error has not been reported
        // already, and no trap is pending that could still catch it.
        if (raiseerror && !v->m_errorNotified && v->m_traps.empty()) v->callErrorHandler(v->m_lastError);
        return SQ_ERROR;
    }
    if (retval) v->push(res);
    return SQ_OK;
}

namespace {
// The call frame 'level' steps below the top (0 is the running function).
SQCallInfo* frameAt(HSQUIRRELVM v, SQUnsignedInteger level)
{
    // The bound is tested first because the subtraction is unsigned. With 3 frames, level 0 gives
    // index 2, level 2 gives index 0, and level 3 gives nullptr.
    if (level >= v->m_frames.size()) return nullptr;
    return &v->m_frames[v->m_frames.size() - 1 - level];
}
}  // namespace

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
{
    SQCallInfo* ci = frameAt(v, level);
    if (!ci || ci->func._type != OT_CLOSURE) return nullptr;
    SQClosure* c = ci->func._unVal.pClosure;
    SQFunctionProto* p = c->proto();
    uint32_t pc = (uint32_t)(ci->ip - p->m_code.data());
    // The instruction pointer is already past the instruction being executed, so one step back
    // gives the right scope. At offset 5 the test uses 4, and a local with startOp 5 is not yet
    // visible.
    if (pc > 0) pc--;
    std::vector<const SQLocalVarInfo*> active;
    // A register can serve several locals at different times, so only those whose range covers pc
    // count. Locals with an empty name are left out.
    for (const SQLocalVarInfo& l : p->m_localInfos)
        if (l.startOp <= pc && pc < l.endOp && sqStr(l.name)->m_len > 0) active.push_back(&l);
    // The innermost (last declared) local comes first, 'this' last.
    std::sort(active.begin(), active.end(), [](const SQLocalVarInfo* a, const SQLocalVarInfo* b) { return a->reg > b->reg; });
    if (idx >= active.size()) return nullptr;
    // Registers are relative to the frame's own base, not to the base of the caller of this
    // function. The value is pushed only on success, so a null return means there is nothing to
    // pop.
    v->push(v->m_stack[ci->base + active[idx]->reg]);
    return sqStr(active[idx]->name)->m_val;
}

const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQInteger nval)
{
    SQObjectPtr o = stk(v, idx);
    // Names of free variables are kept in the prototype, so native closures, which have none,
    // return nullptr.
    if (sqType(o) != OT_CLOSURE) return nullptr;
    SQClosure* c = sqClosure(o);
    if (nval < 0 || (size_t)nval >= c->m_outers.size()) return nullptr;
    v->push(c->m_outers[nval]);
    return sqStr(c->proto()->m_outerNames[nval])->m_val;
}

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err)
{
    v->m_lastError = sqMakeString(v->m_shared, err ? err : "");
    // Marks this as a new error, so the handler may still be called for it. Natives normally
    // return the result of this function directly.
    v->m_errorNotified = false;
    return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v) { v->m_lastError.setNull(); }

SQRESULT sq_getlasterror(HSQUIRRELVM v)
{
    v->push(v->m_lastError);
    return SQ_OK;
}

// ---------------------------------------------------------------- raw objects

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po)
{
    // The caller gets a plain copy that holds no reference. It must call sq_addref to keep the
    // object after it leaves the stack.
    if (!v->validIndex(idx)) return SQ_ERROR;
    *po = stk(v, idx);
    return SQ_OK;
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->push(obj); }

void sq_addref(HSQUIRRELVM v, HSQOBJECT* po)
{
    // Numbers, booleans and other plain values have no lifetime to manage, so they are skipped
    // here and in sq_release.
    if (!ISREFCOUNTED(po->_type)) return;
    SQTable* refs = sqTable(v->m_shared->m_refs);
    SQObjectPtr count;
    // The table maps an object to its number of host references, and its entry keeps the object
    // alive. Two calls for the same object leave one entry with count 2.
    if (refs->get(*po, count))
        refs->set(*po, SQObjectPtr(sqInt(count) + 1));
    else
        refs->newSlot(*po, SQObjectPtr((SQInteger)1));
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po)
{
    if (!ISREFCOUNTED(po->_type)) return SQTrue;
    SQTable* refs = sqTable(v->m_shared->m_refs);
    SQObjectPtr count;
    // An object without an entry has no host reference to give back, so the call reports it as
    // released and leaves the handle unchanged.
    if (!refs->get(*po, count)) return SQTrue;
    // With a count of 2, the first release stores 1 and returns false; the second removes the
    // entry and returns true.
    if (sqInt(count) > 1) {
        refs->set(*po, SQObjectPtr(sqInt(count) - 1));
        return SQFalse;
    }
    // The handle is cleared before the entry goes, because the removal may destroy the object. The
    // local copy serves as the key until then.
    SQObject o = *po;
    po->_type = OT_NULL;
    po->_unVal.raw = 0;
    refs->remove(o);
    return SQTrue;
}

void sq_resetobject(HSQUIRRELVM, HSQOBJECT* po)
{
    po->_type = OT_NULL;
    po->_unVal.raw = 0;
}

const SQChar* sq_objtostring(HSQOBJECT* o) { return o->_type == OT_STRING ? o->_unVal.pString->m_val : nullptr; }
// True needs an actual boolean: an object holding the integer 1 gives false.
SQBool sq_objtobool(HSQOBJECT* o) { return o->_type == OT_BOOL && o->_unVal.nInteger ? SQTrue : SQFalse; }
SQInteger sq_objtointeger(HSQOBJECT* o) { return (o->_type & SQOBJECT_NUMERIC) ? sqToInt(*o) : 0; }
SQFloat sq_objtofloat(HSQOBJECT* o) { return (o->_type & SQOBJECT_NUMERIC) ? sqToFloat(*o) : 0.0f; }

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return v->collectGarbage(); }

// ---------------------------------------------------------------- debug

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si)
{
    // Tested before the cast, which would make a negative level a huge unsigned number.
    if (level < 0) return SQ_ERROR;
    SQCallInfo* ci = frameAt(v, (SQUnsignedInteger)level);
    if (!ci) return SQ_ERROR;
    // Defaults come first, so each field is filled even for an unnamed function, and native frames
    // keep "NATIVE" and line -1. The name pointers are borrowed from the function's strings.
    si->funcname = "unknown";
    si->source = "NATIVE";
    si->line = -1;
    if (ci->func._type == OT_CLOSURE) {
        SQFunctionProto* p = ci->func._unVal.pClosure->proto();
        if (sqType(p->m_name) == OT_STRING) si->funcname = sqStr(p->m_name)->m_val;
        if (sqType(p->m_sourceName) == OT_STRING) si->source = sqStr(p->m_sourceName)->m_val;
        uint32_t pc = (uint32_t)(ci->ip - p->m_code.data());
        // As in sq_getlocal, the pointer is one past the running instruction, so the line is
        // looked up one step earlier, with 0 as the floor.
        si->line = p->lineAt(pc > 0 ? pc - 1 : 0);
    } else if (ci->func._type == OT_NATIVECLOSURE) {
        SQNativeClosure* nc = ci->func._unVal.pNativeClosure;
        if (sqType(nc->m_name) == OT_STRING) si->funcname = sqStr(nc->m_name)->m_val;
    }
    return SQ_OK;
}

void sq_setdebughook(HSQUIRRELVM v)
{
    SQObjectPtr h = stk(v, -1);
    // Null is stored too and switches the hook off. The hook belongs to the shared state, so it
    // covers all threads.
    if (sqType(h) == OT_CLOSURE || sqType(h) == OT_NATIVECLOSURE || sqType(h) == OT_NULL) v->m_shared->m_debugHook = h;
    v->pop();
}

// ---------------------------------------------------------------- coroutines

SQRESULT sq_suspendvm(HSQUIRRELVM v)
{
    // Only a thread can be suspended, and only from a native called directly by its single running
    // script loop. Deeper nesting would leave C++ frames in between that cannot be kept for a
    // later wakeup.
    if (v->m_ownsShared || v->m_nativeDepth != 1 || v->m_executeDepth != 1) return sq_throwerror(v, "cannot suspend this vm");
    v->m_suspendValue.setNull();
    // The calling native must return this special value as its own result for the suspension to
    // take effect.
    return -666;
}

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror)
{
    if (v->m_state != SQ_VMSTATE_SUSPENDED) return v->raiseApi("the vm is not suspended");
    SQObjectPtr wakeVal;
    if (resumedret) {
        // The value is taken off before execution continues, since the resumed function expects
        // its stack as it was. Without resumedret the script receives null.
        wakeVal = stk(v, -1);
        v->pop();
    }
    // The target is an absolute slot where the suspended call's result belongs. A negative target
    // means that the result is not wanted.
    if (v->m_suspendTarget >= 0) v->m_stack[v->m_suspendTarget] = wakeVal;
    SQObjectPtr res;
    bool ok = v->wakeup(res, raiseerror != 0);
    if (!ok) return SQ_ERROR;
    if (retval) v->push(res);
    return SQ_OK;
}
