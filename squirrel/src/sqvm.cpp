// Interpreter loop and the value operations of the VM.
#include "sqvm.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

namespace {
// Runs script closures in a register machine whose frames share one value stack. call sorts out
// what kind of value is called: script closures get a frame from startClosureFrame and run in
// execute, which wraps executeLoop, while natives run in callNative. Plain script-to-script calls
// stay in the same loop; metamethods, hooks and generators written in script start a nested
// execute. Value operations return false once raise has stored the error in m_lastError, and the
// loop then unwinds to a trap or leaves. Nested calls can move the stack, so values are copied
// first and register pointers refreshed afterwards.
constexpr size_t kMaxFrames = 20000;
// Bounds native calls in callNative and nested runs of execute, which both use up the C++ stack.
// kMaxFrames cannot do that job, because a script call inside one loop adds a frame record but no
// C++ recursion.
constexpr int kMaxNativeDepth = 180;
// Calls the error handler may make beyond the limits above.
constexpr int kHandlerHeadroom = 16;
// Counted in value slots, not bytes: 8388608 slots.
constexpr size_t kMaxStackSlots = 8u * 1024u * 1024u;

// Lets readers of a slot see the target of a weak reference, or null when the target is gone. The
// result refers into the slot or into the weak reference object, so copy it before anything can
// release its source.
inline const SQObject& derefWeak(const SQObject& o)
{
    static const SQObject kNull = {OT_NULL, {nullptr}};
    if (o._type != OT_WEAKREF) return o;
    const SQObject& t = o._unVal.pWeakRef->m_obj;
    return t._type == OT_NULL ? kNull : t;
}

// Stores into a register without a release call when the old value holds no reference.
inline void setIntFast(SQObjectPtr& o, SQInteger v)
{
    // The old value holds a counted reference, and overwriting the fields directly would leak it.
    if (o._type & SQOBJECT_REF_COUNTED) {
        o.setInteger(v);
        return;
    }
    o._type = OT_INTEGER;
    o._unVal.raw = (uint32_t)v;
}
inline void setBoolFast(SQObjectPtr& o, bool v)
{
    if (o._type & SQOBJECT_REF_COUNTED) {
        o.setBool(v);
        return;
    }
    o._type = OT_BOOL;
    o._unVal.raw = v ? 1 : 0;
}

// Whether comparison kind (0 == .. 5 >=, as OP_EQ .. OP_GE) holds, given the three-way result:
// bit rel + 1 of the kind's mask, so integer compare-and-branch needs no second jump.
constexpr uint8_t kCmpHolds[8] = {2, 5, 1, 3, 4, 6, 0, 0};
// Kind 3 (<=) has mask 3, binary 011. For 4 <= 7 rel is -1, so bit 0 is read and gives 1; for 7 <=
// 4 rel is 1 and bit 2 gives 0. Only the low three bits of kind count, so callers may pass an
// instruction's c with its flag bits still set. Kinds 6 and 7 never hold.
SQ_INLINE bool intCmpHolds(unsigned kind, SQInteger a, SQInteger b)
{
    int rel = (a > b) - (a < b);
    return (kCmpHolds[kind & 7] >> (rel + 1)) & 1;
}

// A value as error texts quote it: a string as it is, a number in full, anything else by its type name.
// The texts show at most the first 50 characters of it ("%.50s").
std::string keyText(const SQObject& k)
{
    char buf[64];
    switch (k._type) {
    case OT_STRING: return k._unVal.pString->m_val;
    case OT_INTEGER: std::snprintf(buf, sizeof(buf), "%d", (int)k._unVal.nInteger); return buf;
    case OT_FLOAT: std::snprintf(buf, sizeof(buf), "%.14g", (double)k._unVal.fFloat); return buf;
    default: return sqTypeName(k._type);
    }
}
}  // namespace

// to_chars writes no terminator, so one byte is held back for the zero stored at r.ptr. Floats get
// the six significant digits of %g: 1234567.0 becomes 1.23457e+06.
void sqFormatNumber(const SQObject& o, char* buf, size_t size)
{
    if (o._type == OT_INTEGER) {
        auto r = std::to_chars(buf, buf + size - 1, (int)o._unVal.nInteger);
        *r.ptr = 0;
    } else
        std::snprintf(buf, size, "%g", (double)o._unVal.fFloat);
}

SQVM::SQVM(SQSharedState* ss) : SQCollectable(ss), m_shared(ss)
{
    // calls take the fast path while the frame records fit; a deeper call grows the array once
    m_frames.reserve(64);
}

SQVM::~SQVM() = default;

// Reports the values this VM holds to the collector. A new field that can hold a script value has
// to be added here and in clearRefs, or the collector will not know that the value is in use.
void SQVM::traverse(SQGCVisitor& v)
{
    for (auto& o : m_stack) v.visit(o);
    for (auto& o : m_vargs) v.visit(o);
    v.visit(m_roottable);
    v.visit(m_lastError);
    v.visit(m_errorHandler);
    v.visit(m_suspendValue);
}

void SQVM::clearRefs()
{
    // The values are swapped into locals and released only when the function returns. Code that
    // runs because of a release then finds a VM whose stack is already empty and consistent, not
    // one that is half cleared.
    std::vector<SQObjectPtr> a, b;
    a.swap(m_stack);
    b.swap(m_vargs);
    m_frames.clear();
    m_traps.clear();
    m_top = 0;
    m_stackBase = 0;
    m_roottable.setNull();
    m_lastError.setNull();
    m_errorHandler.setNull();
    m_suspendValue.setNull();
}

// Doubles until the request fits: from 64 slots, a need of 200 gives 256. The resize can move the
// whole stack, so pointers and references to registers taken before a call that may end up here
// are stale after it.
void SQVM::growStack(int32_t needed)
{
    size_t n = m_stack.size() ? m_stack.size() : 64;
    while (n < (size_t)needed) n *= 2;
    if (n > kMaxStackSlots && (size_t)needed <= kMaxStackSlots) n = kMaxStackSlots;
    m_stack.resize(n);
}

// Formats the message, makes it the current error and returns false, so that callers can write
// "return raise(...)". Text beyond 511 characters is cut. Clearing m_errorNotified marks the error
// as new, which allows the error handler to be called for it.
bool SQVM::raise(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    m_lastError = sqMakeString(m_shared, buf);
    m_errorNotified = false;
    return false;
}

void SQVM::raiseOutOfMemory()
{
    // Uses a text made beforehand, since building a message now would need the memory that has
    // just run out.
    m_lastError = m_shared->m_outOfMemoryText;
    m_errorNotified = false;
}

// The same as raise except for the result: SQ_ERROR, which API functions can return as it is.
SQRESULT SQVM::raiseApi(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    m_lastError = sqMakeString(m_shared, buf);
    m_errorNotified = false;
    return SQ_ERROR;
}

// The route of a script's throw: the value becomes the error unchanged and need not be a string.
bool SQVM::raiseValue(const SQObject& o)
{
    m_lastError = o;
    m_errorNotified = false;
    return false;
}

// Reports an error to the handler of this VM or, when it has none, to the shared one. The handler
// is called with the root table as 'this' and the error as its argument. A failure inside the
// handler is swallowed, and the error being reported is put back as the current one.
void SQVM::callErrorHandler(const SQObject& err)
{
    m_errorNotified = true;
    SQObjectPtr handler = sqType(m_errorHandler) != OT_NULL ? m_errorHandler : m_shared->m_errorHandler;
    if (sqType(handler) != OT_CLOSURE && sqType(handler) != OT_NATIVECLOSURE) return;
    // err may refer to m_lastError itself, which the handler can overwrite, so the value to pass
    // on is copied first.
    SQObjectPtr errCopy = err;
    SQObjectPtr savedError = m_lastError;
    int32_t top = m_top;
    push(handler);
    push(m_roottable);
    push(errCopy);
    SQObjectPtr ignored;
    // the handler runs even when the error was the stack running out (a few calls past the limits)
    m_limitHeadroom += kHandlerHeadroom;
    call(handler, top + 1, 2, ignored, false);
    m_limitHeadroom -= kHandlerHeadroom;
    while (m_top > top) m_stack[--m_top].setNull();
    m_lastError = savedError;
    // An error raised while the handler ran has cleared the flag; it is set again so that the
    // original error is not reported a second time further up.
    m_errorNotified = true;
}

// Calls the hook with the event type, the source name, the line and the function name of the
// innermost frame. For a native frame both names are null. Does nothing without a callable hook or
// a frame.
void SQVM::callDebugHook(SQInteger type, SQInteger line)
{
    SQObjectPtr hook = m_shared->m_debugHook;
    // m_inDebugHook keeps the hook from being called for the calls, lines and returns of the hook
    // itself, which would never end.
    if (m_inDebugHook || (sqType(hook) != OT_CLOSURE && sqType(hook) != OT_NATIVECLOSURE) || m_frames.empty()) return;
    const SQCallInfo& ci = m_frames.back();
    SQObjectPtr src, name;
    if (ci.func._type == OT_CLOSURE) {
        SQFunctionProto* p = ci.func._unVal.pClosure->proto();
        src = p->m_sourceName;
        name = p->m_name;
    }
    m_inDebugHook = true;
    // Restoring the error afterwards hides whatever went wrong in the hook from the script being
    // traced.
    SQObjectPtr savedError = m_lastError;
    SQObject args[4] = {SQObjectPtr(type), src, SQObjectPtr(line), name};
    SQObjectPtr ignored;
    callMeta(hook, m_roottable, 4, args, ignored);
    m_lastError = savedError;
    m_inDebugHook = false;
}

// Returns the built-in method table for the value's type, or null when the type has none or the
// table is not set, so callers must test the result.
SQTable* SQVM::defaultDelegate(const SQObject& o)
{
    const SQObjectPtr* d = nullptr;
    switch (o._type) {
    case OT_TABLE: d = &m_shared->m_tableDelegate; break;
    case OT_ARRAY: d = &m_shared->m_arrayDelegate; break;
    case OT_STRING: d = &m_shared->m_stringDelegate; break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: d = &m_shared->m_numberDelegate; break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: d = &m_shared->m_closureDelegate; break;
    case OT_GENERATOR: d = &m_shared->m_generatorDelegate; break;
    case OT_THREAD: d = &m_shared->m_threadDelegate; break;
    case OT_CLASS: d = &m_shared->m_classDelegate; break;
    case OT_INSTANCE: d = &m_shared->m_instanceDelegate; break;
    case OT_WEAKREF: d = &m_shared->m_weakRefDelegate; break;
    default: return nullptr;
    }
    return sqType(*d) == OT_TABLE ? sqTable(*d) : nullptr;
}

// Finds a metamethod: in the delegate chain of tables and user data, among the members of an instance's class.
bool SQVM::getDelegateMeta(const SQObject& self, SQMetaMethod mm, SQObjectPtr& out)
{
    const SQObject& name = m_shared->m_metaNames[mm];
    switch (self._type) {
    case OT_TABLE:
        // The search starts at the delegate and not at the table. A slot with a metamethod's name
        // in the table itself changes the behaviour of tables that delegate to it, not its own.
        for (SQTable* d = self._unVal.pTable->m_delegate; d; d = d->m_delegate)
            if (d->get(name, out)) return true;
        return false;
    case OT_USERDATA:
        for (SQTable* d = self._unVal.pUserData->m_delegate; d; d = d->m_delegate)
            if (d->get(name, out)) return true;
        return false;
    case OT_INSTANCE: return self._unVal.pInstance->m_class->getMember(name, out);
    case OT_CLASS: return self._unVal.pClass->getMember(name, out);
    default: return false;
    }
}

bool SQVM::callMeta(const SQObject& closure, const SQObject& self, int nargs, const SQObject* args, SQObjectPtr& out,
                    bool raiseError)
{
    // copies first: the arguments may live in the stack, which can move when it grows
    if (nargs > 4) return raise("too many metamethod arguments");
    SQObjectPtr fn = closure, selfCopy = self;
    SQObjectPtr argCopies[4];
    for (int i = 0; i < nargs; i++) argCopies[i] = args[i];
    // Lays the call out as call expects it: function, 'this', arguments. With top at 20 and two
    // arguments the function goes to slot 20, 'this' to 21 and the arguments to 22 and 23, so
    // argsBase is 21 and the count passed is 3.
    int32_t top = m_top;
    ensure(nargs + 2);
    m_stack[m_top++] = fn;
    m_stack[m_top++] = selfCopy;
    for (int i = 0; i < nargs; i++) m_stack[m_top++] = argCopies[i];
    bool ok = call(fn, top + 1, nargs + 1, out, raiseError);
    while (m_top > top) m_stack[--m_top].setNull();
    return ok;
}

// ---------------------------------------------------------------- get / set

bool SQVM::get(const SQObject& self, const SQObject& key, SQObjectPtr& out, bool raw, bool quiet)
{
    // Looks in the object first, then in its delegates, then in the default delegate of its type,
    // and asks _get last. raw leaves out most of these fallbacks. quiet suppresses the final error
    // message, but a _get that fails may still have changed m_lastError, which is why getVar saves
    // it.
    switch (self._type) {
    case OT_TABLE: {
        SQTable* t = self._unVal.pTable;
        for (SQTable* d = t; d; d = raw ? nullptr : d->m_delegate) {
            if (SQObjectPtr* n = d->find(key)) {
                out = derefWeak((*n));
                return true;
            }
        }
        if (raw) break;
        if (SQTable* dd = defaultDelegate(self); dd && dd->get(key, out)) return true;
        SQObjectPtr mm;
        // A false result from _get means not found. The error it raised is then replaced by the
        // general message below, so its own text does not reach the script.
        if (t->m_delegate && getDelegateMeta(self, MT_GET, mm) && callMeta(mm, self, 1, &key, out, false)) return true;
        break;
    }
    case OT_ARRAY: {
        // A numeric key is an index and nothing else: out of range fails at once without asking
        // the delegate. Other keys, such as method names, go on to the default delegate.
        if (key._type & SQOBJECT_NUMERIC) {
            SQInteger i = sqToInt(key);
            auto& vals = self._unVal.pArray->m_values;
            if (i < 0 || (size_t)i >= vals.size()) {
                if (!quiet) raise("the index '%.50s' does not exist", keyText(key).c_str());
                return false;
            }
            out = derefWeak(vals[i]);
            return true;
        }
        if (raw) break;
        if (SQTable* dd = defaultDelegate(self); dd && dd->get(key, out)) return true;
        break;
    }
    case OT_STRING: {
        if (key._type & SQOBJECT_NUMERIC) {
            SQInteger i = sqToInt(key);
            SQString* s = self._unVal.pString;
            if (i < 0 || i >= s->m_len) {
                if (!quiet) raise("the index '%.50s' does not exist", keyText(key).c_str());
                return false;
            }
            out = SQObjectPtr((SQInteger)s->m_val[i]);
            return true;
        }
        if (SQTable* dd = defaultDelegate(self); dd && dd->get(key, out)) return true;
        break;
    }
    case OT_INSTANCE: {
        SQInstance* in = self._unVal.pInstance;
        SQClass* c = in->m_class;
        int32_t idx = c->memberIndex(key);
        if (idx >= 0) {
            // Fields have a value per instance, reached through m_fieldIndex. Methods and static
            // members have a single value, which stays in the class.
            const SQClassMember& m = c->m_defs[idx];
            out = derefWeak(m.field ? in->m_values[c->m_fieldIndex[idx]] : m.val);
            return true;
        }
        if (raw) break;
        if (SQTable* dd = defaultDelegate(self); dd && dd->get(key, out)) return true;
        SQObjectPtr mm;
        if (c->getMember(m_shared->m_metaNames[MT_GET], mm) && callMeta(mm, self, 1, &key, out, false)) return true;
        break;
    }
    case OT_CLASS: {
        // only calls reach the class default delegate (see OP_PREPCALL), indexing does not
        if (self._unVal.pClass->getMember(key, out)) {
            // The temporary copy keeps the weak reference alive until the assignment is done.
            // Without it, overwriting out could free the object that derefWeak's result points
            // into.
            out = derefWeak(SQObjectPtr(out));
            return true;
        }
        break;
    }
    case OT_USERDATA: {
        for (SQTable* d = self._unVal.pUserData->m_delegate; d; d = d->m_delegate)
            if (d->get(key, out)) return true;
        if (raw) break;
        SQObjectPtr mm;
        if (getDelegateMeta(self, MT_GET, mm) && callMeta(mm, self, 1, &key, out, false)) return true;
        break;
    }
    default:
        if (raw) break;
        if (SQTable* dd = defaultDelegate(self); dd && dd->get(key, out)) return true;
        break;
    }
    if (!quiet) raise("the index '%.50s' does not exist", keyText(key).c_str());
    return false;
}

// Changes an existing slot and never creates one. Where no slot matches, _set may take the value,
// unless raw is given; a failing _set ends in the same "does not exist" error as having none.
bool SQVM::set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw)
{
    switch (self._type) {
    case OT_TABLE: {
        SQTable* t = self._unVal.pTable;
        // The walk stops at the first table that already has the key, so assigning to an inherited
        // slot changes the delegate that holds it, and with it what other tables delegating there
        // see.
        for (SQTable* d = t; d; d = raw ? nullptr : d->m_delegate)
            if (d->set(key, val)) return true;
        if (raw) break;
        SQObjectPtr mm;
        if (getDelegateMeta(self, MT_SET, mm)) {
            SQObjectPtr args[2] = {SQObjectPtr(key), SQObjectPtr(val)};
            SQObjectPtr ignored;
            if (callMeta(mm, self, 2, args, ignored, false)) return true;
        }
        break;
    }
    case OT_ARRAY: {
        // Arrays do not grow by assignment: index 3 of an array of 3 is an error.
        if (!(key._type & SQOBJECT_NUMERIC)) break;
        SQInteger i = sqToInt(key);
        auto& vals = self._unVal.pArray->m_values;
        if (i < 0 || (size_t)i >= vals.size()) break;
        vals[i] = val;
        return true;
    }
    case OT_INSTANCE: {
        SQInstance* in = self._unVal.pInstance;
        SQClass* c = in->m_class;
        int32_t idx = c->memberIndex(key);
        if (idx >= 0) {
            // A member that is not a field fails here at once, without falling back to _set.
            if (c->m_defs[idx].field) {
                in->m_values[c->m_fieldIndex[idx]] = val;
                return true;
            }
            return raise("the index '%.50s' does not exist", keyText(key).c_str());  // a method or static member
        }
        if (raw) break;
        SQObjectPtr mm;
        if (c->getMember(m_shared->m_metaNames[MT_SET], mm)) {
            SQObjectPtr args[2] = {SQObjectPtr(key), SQObjectPtr(val)};
            SQObjectPtr ignored;
            if (callMeta(mm, self, 2, args, ignored, false)) return true;
        }
        break;
    }
    case OT_CLASS: {
        // Scripts change a class only through '<-'; only the host's raw set replaces a member.
        if (!raw) break;
        SQClass* c = self._unVal.pClass;
        int32_t idx = c->memberIndex(key);
        if (idx >= 0) {
            // Once the class is locked its members no longer change.
            if (c->m_locked) return raise("trying to modify a class that has already been instantiated");
            c->m_defs[idx].val = val;
            return true;
        }
        break;
    }
    case OT_USERDATA: {
        if (raw) break;
        SQObjectPtr mm;
        if (getDelegateMeta(self, MT_SET, mm)) {
            SQObjectPtr args[2] = {SQObjectPtr(key), SQObjectPtr(val)};
            SQObjectPtr ignored;
            if (callMeta(mm, self, 2, args, ignored, false)) return true;
        }
        break;
    }
    default: break;
    }
    return raise("the index '%.50s' does not exist", keyText(key).c_str());
}

// Handles the '<-' operator. Unlike set it may add a key, but only to tables and to classes; an
// instance takes one only through its _newslot metamethod.
bool SQVM::newSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool isStatic, bool raw)
{
    if (key._type == OT_NULL) return raise("null cannot be used as index");
    switch (self._type) {
    case OT_TABLE: {
        SQTable* t = self._unVal.pTable;
        // An existing slot of the table itself is simply overwritten. _newslot is asked only for
        // keys the table does not have yet.
        if (t->set(key, val)) return true;
        SQObjectPtr mm;
        if (!raw && getDelegateMeta(self, MT_NEWSLOT, mm)) {
            SQObjectPtr args[2] = {SQObjectPtr(key), SQObjectPtr(val)};
            SQObjectPtr ignored;
            return callMeta(mm, self, 2, args, ignored);
        }
        t->newSlot(key, val);
        return true;
    }
    case OT_CLASS: {
        if (!self._unVal.pClass->newSlot(key, val, isStatic))
            return raise("trying to modify a class that has already been instantiated");
        return true;
    }
    case OT_INSTANCE: {
        SQObjectPtr mm;
        if (!raw && getDelegateMeta(self, MT_NEWSLOT, mm)) {
            SQObjectPtr args[2] = {SQObjectPtr(key), SQObjectPtr(val)};
            SQObjectPtr ignored;
            return callMeta(mm, self, 2, args, ignored);
        }
        return raise("class instances do not support the new slot operator");
    }
    default: return raise("indexing %s with %s", sqTypeName(self._type), sqTypeName(key._type));
    }
}

// out receives the removed value, or whatever _delslot returns. A raw delete of a missing key
// succeeds with null, while a delete from script raises an error.
bool SQVM::deleteSlot(const SQObject& self, const SQObject& key, SQObjectPtr& out, bool raw)
{
    if (self._type == OT_INSTANCE) {
        SQObjectPtr mm;
        if (!raw && getDelegateMeta(self, MT_DELSLOT, mm)) return callMeta(mm, self, 1, &key, out);
        return raise("cannot delete a slot from %s", sqTypeName(self._type));
    }
    if (self._type != OT_TABLE) {
        if (self._type == OT_USERDATA) return raise("cannot delete a slot from %s", sqTypeName(self._type));
        return raise("attempt to delete a slot from a %s", sqTypeName(self._type));
    }
    SQObjectPtr mm;
    // _delslot replaces the removal entirely: it is called whether or not the key exists, and the
    // slot stays unless the metamethod deletes it.
    if (!raw && getDelegateMeta(self, MT_DELSLOT, mm)) return callMeta(mm, self, 1, &key, out);
    SQTable* t = self._unVal.pTable;
    SQObjectPtr* n = t->find(key);
    if (!n) {
        if (raw) {
            out.setNull();
            return true;
        }
        return raise("the index '%.50s' does not exist", keyText(key).c_str());
    }
    // Take the value before the removal, after which n no longer points to a valid slot.
    out = (*n);
    t->remove(key);
    return true;
}

// A name that is neither a local nor a free variable: whatever indexing 'this' finds (its slots and
// delegates, an instance's members, its _get metamethod and its default delegate), else a slot of the
// root table.
bool SQVM::getVar(const SQObject& self, const SQObject& key, SQObjectPtr& out)
{
    // For an instance _get comes before the default delegate here, the other way round than in
    // get, so a _get can supply a name that the built-in methods also have. If nothing matches,
    // the name is looked up in the root table and its delegates.
    SQObjectPtr mm;
    switch (self._type) {
    case OT_TABLE: {
        for (SQTable* d = self._unVal.pTable; d; d = d->m_delegate)
            if (SQObjectPtr* n = d->find(key)) {
                out = derefWeak((*n));
                return true;
            }
        if (SQTable* dd = defaultDelegate(self); dd && dd->get(key, out)) return true;
        if (self._unVal.pTable->m_delegate && getDelegateMeta(self, MT_GET, mm)) {
            SQObjectPtr savedError = m_lastError;
            if (callMeta(mm, self, 1, &key, out, false)) return true;
            m_lastError = savedError;  // a failing _get only means the name is not the object's
        }
        break;
    }
    case OT_INSTANCE: {
        // Raw limits this to the class's members, and quiet keeps a miss from building an error
        // text although the search goes on.
        if (get(self, key, out, true, true)) return true;
        if (getDelegateMeta(self, MT_GET, mm)) {
            SQObjectPtr savedError = m_lastError;
            if (callMeta(mm, self, 1, &key, out, false)) return true;
            m_lastError = savedError;
        }
        if (SQTable* dd = defaultDelegate(self); dd && dd->get(key, out)) return true;
        break;
    }
    case OT_NULL: break;
    default:
        if (get(self, key, out, false, true)) return true;
        break;
    }
    if (sqType(m_roottable) == OT_TABLE) {
        for (SQTable* d = sqTable(m_roottable); d; d = d->m_delegate)
            if (SQObjectPtr* n = d->find(key)) {
                out = derefWeak((*n));
                return true;
            }
    }
    return raise("the index '%.50s' does not exist", keyText(key).c_str());
}

// Assigns to a name that is not a local. It looks for an existing slot in 'this' and then in the
// root table, without asking _set and without creating one, so a misspelled name ends in an error.
bool SQVM::setVar(const SQObject& self, const SQObject& key, const SQObject& val)
{
    switch (self._type) {
    case OT_TABLE:
        for (SQTable* d = self._unVal.pTable; d; d = d->m_delegate)
            if (d->set(key, val)) return true;
        break;
    case OT_INSTANCE: {
        SQInstance* in = self._unVal.pInstance;
        int32_t idx = in->m_class->memberIndex(key);
        // The name is a member of the class, so the search ends here. For a method or static
        // member set raises the error, and a root slot of the same name is left alone.
        if (idx >= 0) return set(self, key, val, true);
        break;
    }
    default: break;
    }
    if (sqType(m_roottable) == OT_TABLE && sqTable(m_roottable)->set(key, val)) return true;
    return raise("the index '%.50s' does not exist", keyText(key).c_str());
}

// ---------------------------------------------------------------- arithmetic and comparison

bool SQVM::arith(SQOpcode op, const SQObject& a, const SQObject& b, SQObjectPtr& out)
{
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
        // Sums, differences and products are made in unsigned arithmetic, where overflow wraps; in
        // signed types it would be undefined. 2147483647 + 1 therefore gives -2147483648.
        uint32_t x = (uint32_t)a._unVal.nInteger, y = (uint32_t)b._unVal.nInteger;
        SQInteger sx = a._unVal.nInteger, sy = b._unVal.nInteger;
        switch (op) {
        case OP_ADD: out.setInteger((SQInteger)(x + y)); return true;
        case OP_SUB: out.setInteger((SQInteger)(x - y)); return true;
        case OP_MUL: out.setInteger((SQInteger)(x * y)); return true;
        case OP_DIV:
            if (sy == 0) return raise("division by zero");
            // -2147483648 / -1 does not fit in 32 bits and stops the program on common processors.
            // Negating in unsigned arithmetic wraps to -2147483648 instead. OP_MOD treats -1
            // separately for the same reason.
            if (sy == -1) {
                out.setInteger((SQInteger)(0u - x));
                return true;
            }
            out.setInteger(sx / sy);
            return true;
        case OP_MOD:
            if (sy == 0) return raise("division by zero");
            if (sy == -1) {
                out.setInteger(0);
                return true;
            }
            // The result has the sign of the left operand: -7 % 3 is -1.
            out.setInteger(sx % sy);
            return true;
        case OP_BAND: out.setInteger((SQInteger)(x & y)); return true;
        case OP_BOR: out.setInteger((SQInteger)(x | y)); return true;
        case OP_BXOR: out.setInteger((SQInteger)(x ^ y)); return true;
        // Only the low five bits of the count are used, since shifting by 32 or more is undefined:
        // 1 << 33 is 1 << 1, which is 2.
        case OP_SHL: out.setInteger((SQInteger)(x << (y & 31))); return true;
        case OP_SHR: out.setInteger(sx >> (y & 31)); return true;
        case OP_USHR: out.setInteger((SQInteger)(x >> (y & 31))); return true;
        default: break;
        }
    }
    // Bitwise operators have no float form and no metamethod, so anything but two integers ends
    // here.
    if (op >= OP_BAND && op <= OP_USHR)
        return raise("bitwise op between '%s' and '%s'", sqTypeName(a._type), sqTypeName(b._type));
    // One float is enough to make the operation a float one: 7 / 2 is 3, while 7 / 2.0 is 3.5.
    // Dividing by a float zero raises no error.
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
        SQFloat x = sqToFloat(a), y = sqToFloat(b);
        switch (op) {
        case OP_ADD: out.setFloat(x + y); return true;
        case OP_SUB: out.setFloat(x - y); return true;
        case OP_MUL: out.setFloat(x * y); return true;
        case OP_DIV: out.setFloat(x / y); return true;
        case OP_MOD: out.setFloat(std::fmod(x, y)); return true;
        default: break;
        }
    }
    // Comes before the metamethods, so a table plus a string joins their texts and does not call
    // the table's _add.
    if (op == OP_ADD && (a._type == OT_STRING || b._type == OT_STRING)) return concat(a, b, out);
    static const SQMetaMethod kMeta[] = {MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO};
    if (op >= OP_ADD && op <= OP_MOD) {
        SQObjectPtr mm;
        // Only the left operand is asked. The index op - OP_ADD ties kMeta here and kOps below to
        // the order ADD, SUB, MUL, DIV, MOD in the enum; OP_MUL gives 2, so MT_MUL and '*'.
        if ((a._type == OT_TABLE || a._type == OT_INSTANCE || a._type == OT_USERDATA) &&
            getDelegateMeta(a, kMeta[op - OP_ADD], mm) && callMeta(mm, a, 1, &b, out, false))
            return true;
    }
    static const char kOps[] = "+-*/%";
    return raise("arith op %c on between '%s' and '%s'", kOps[op - OP_ADD], sqTypeName(a._type), sqTypeName(b._type));
}

// Integers are negated in unsigned arithmetic, so -2147483648 stays as it is instead of
// overflowing. Other types need an _unm metamethod.
bool SQVM::unaryMinus(const SQObject& a, SQObjectPtr& out)
{
    if (a._type == OT_INTEGER) {
        out.setInteger((SQInteger)(0u - (uint32_t)a._unVal.nInteger));
        return true;
    }
    if (a._type == OT_FLOAT) {
        out.setFloat(-a._unVal.fFloat);
        return true;
    }
    SQObjectPtr mm;
    if (getDelegateMeta(a, MT_UNM, mm) && callMeta(mm, a, 0, nullptr, out, false)) return true;
    return raise("attempt to negate a %s", sqTypeName(a._type));
}

bool SQVM::concat(const SQObject& a, const SQObject& b, SQObjectPtr& out)
{
    // A number's text goes straight into the result: only the joined string is interned.
    struct Piece {
        char number[64];
        SQObjectPtr str;
        const SQChar* text = nullptr;
        size_t len = 0;
    };
    // Points p at the text of o. Numbers are written into the piece's own buffer; for other values
    // p.str keeps the string alive while p.text points into it.
    auto textOf = [this](const SQObject& o, Piece& p) {
        if (o._type == OT_INTEGER || o._type == OT_FLOAT) {
            sqFormatNumber(o, p.number, sizeof(p.number));
            p.text = p.number;
            p.len = std::strlen(p.number);
            return true;
        }
        if (!toString(o, p.str)) return false;
        p.text = sqStr(p.str)->m_val;
        p.len = (size_t)sqStr(p.str)->m_len;
        return true;
    };
    Piece x, y;
    if (!textOf(a, x) || !textOf(b, y)) return false;
    size_t len = x.len + y.len;
    // The shared buffer is filled only after both texts are ready, because toString can run a
    // _tostring that concatenates as well and would overwrite it. It grows as needed and is kept
    // for later use.
    std::vector<SQChar>& buf = m_shared->m_scratch;
    if (buf.size() < len + 1) buf.resize(len + 1);
    std::memcpy(buf.data(), x.text, x.len);
    std::memcpy(buf.data() + x.len, y.text, y.len);
    out = sqMakeString(m_shared, buf.data(), (SQInteger)len);
    return true;
}

// Never runs script code and cannot fail. Strings are compared by address, which works because
// equal strings are interned as one object. An integer and a float are compared as floats, so 1
// equals 1.0; other values of different types are unequal.
bool SQVM::isEqual(const SQObject& a, const SQObject& b)
{
    if (a._type == b._type) {
        if (a._type == OT_FLOAT) return a._unVal.fFloat == b._unVal.fFloat;
        if (a._type == OT_INTEGER || a._type == OT_BOOL) return a._unVal.nInteger == b._unVal.nInteger;
        if (a._type == OT_NULL) return true;
        return a._unVal.pRefCounted == b._unVal.pRefCounted;
    }
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) return sqToFloat(a) == sqToFloat(b);
    return false;
}

// Sets res to -1, 0 or 1. Two numbers compare by value, a null comes before other values, and two
// values of one type compare by content, by _cmp or by address. What remains, such as a string
// with a number, is an error.
bool SQVM::compare(const SQObject& a, const SQObject& b, SQInteger& res)
{
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
        res = a._unVal.nInteger < b._unVal.nInteger ? -1 : a._unVal.nInteger > b._unVal.nInteger ? 1 : 0;
        return true;
    }
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
        SQFloat x = sqToFloat(a), y = sqToFloat(b);
        res = x < y ? -1 : x > y ? 1 : 0;
        return true;
    }
    // null orders before every other value, so arrays holding nulls sort
    if (a._type == OT_NULL || b._type == OT_NULL) {
        res = a._type == b._type ? 0 : a._type == OT_NULL ? -1 : 1;
        return true;
    }
    if (a._type == b._type) {
        // an object is equal to itself without asking its _cmp
        if ((a._type & SQOBJECT_REF_COUNTED) && a._unVal.pRefCounted == b._unVal.pRefCounted) {
            res = 0;
            return true;
        }
        switch (a._type) {
        case OT_STRING: {
            // Byte order, not numeric or alphabetical order: "10" comes before "9", and "Z" before
            // "a".
            int c = std::strcmp(a._unVal.pString->m_val, b._unVal.pString->m_val);
            res = c < 0 ? -1 : c > 0 ? 1 : 0;
            return true;
        }
        case OT_TABLE:
        case OT_INSTANCE:
        case OT_USERDATA: {
            // a _cmp that fails leaves the two ordered by address; one that returns no number is refused
            SQObjectPtr mm, r;
            if (getDelegateMeta(a, MT_CMP, mm) && callMeta(mm, a, 1, &b, r, false)) {
                if (!(sqType(r) & SQOBJECT_NUMERIC)) return compareError(a, b);
                // Only the sign of the _cmp result is used, so any negative number means that a
                // comes first.
                SQInteger v = sqToInt(r);
                res = v < 0 ? -1 : v > 0 ? 1 : 0;
                return true;
            }
            break;
        }
        case OT_BOOL:
            res = a._unVal.nInteger < b._unVal.nInteger ? -1 : a._unVal.nInteger > b._unVal.nInteger ? 1 : 0;
            return true;
        default: break;
        }
        // two distinct objects of one type without an order of their own order by their addresses
        res = std::less<const void*>()(a._unVal.pRefCounted, b._unVal.pRefCounted) ? -1 : 1;
        return true;
    }
    return compareError(a, b);
}

bool SQVM::compareError(const SQObject& a, const SQObject& b)
{
    return raise("comparsion between '%.50s' and '%.50s'", keyText(a).c_str(), keyText(b).c_str());
}

// kind runs from 0 (==) to 5 (>=) in the order OP_EQ to OP_GE. The first two go through isEqual,
// so they cannot fail and do not ask _cmp; the ordered ones go through compare. On failure res is
// left untouched.
bool SQVM::cmpOp(int kind, const SQObject& a, const SQObject& b, bool& res)
{
    if (kind == 0) {
        res = isEqual(a, b);
        return true;
    }
    if (kind == 1) {
        res = !isEqual(a, b);
        return true;
    }
    SQInteger c = 0;
    if (!compare(a, b, c)) return false;
    switch (kind) {
    case 2: res = c < 0; break;
    case 3: res = c <= 0; break;
    case 4: res = c > 0; break;
    default: res = c >= 0; break;
    }
    return true;
}

// ---------------------------------------------------------------- conversions

bool SQVM::toString(const SQObject& o, SQObjectPtr& out)
{
    char buf[64];
    switch (o._type) {
    case OT_STRING: out = o; return true;
    case OT_INTEGER:
    case OT_FLOAT: sqFormatNumber(o, buf, sizeof(buf)); break;
    case OT_BOOL: std::snprintf(buf, sizeof(buf), "%s", o._unVal.nInteger ? "true" : "false"); break;
    case OT_NULL: std::snprintf(buf, sizeof(buf), "null"); break;
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
        SQObjectPtr mm;
        SQObjectPtr r;
        // a _tostring that fails leaves the default text
        if (getDelegateMeta(o, MT_TOSTRING, mm) && callMeta(mm, o, 0, nullptr, r, false)) {
            if (sqType(r) == OT_STRING) {
                out = r;
                return true;
            }
            // A _tostring may return something other than a string; the result is then converted
            // in turn, so returning 5 gives "5".
            return toString(r, out);
        }
        std::snprintf(buf, sizeof(buf), "(%s : 0x%p)", sqTypeName(o._type), (void*)o._unVal.pRefCounted);
        break;
    }
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        std::snprintf(buf, sizeof(buf), "(closure : 0x%p)", (void*)o._unVal.pRefCounted);
        break;
    default:
        std::snprintf(buf, sizeof(buf), "(%s : 0x%p)", sqTypeName(o._type), (void*)o._unVal.pRefCounted);
        break;
    }
    out = sqMakeString(m_shared, buf);
    return true;
}

// A _typeof result is passed on as it is, whatever its type. Without one, or when it fails, the
// built-in type name is returned.
bool SQVM::typeOf(const SQObject& o, SQObjectPtr& out)
{
    if (o._type == OT_TABLE || o._type == OT_INSTANCE || o._type == OT_USERDATA) {
        SQObjectPtr mm;
        if (getDelegateMeta(o, MT_TYPEOF, mm) && callMeta(mm, o, 0, nullptr, out, false)) return true;
    }
    out = sqMakeString(m_shared, sqTypeName(o._type));
    return true;
}

// Makes a shallow copy: the copy has its own slots, but tables or arrays inside them are shared
// with the original. _cloned runs on the copy and gets the original as its argument.
bool SQVM::clone(const SQObject& o, SQObjectPtr& out)
{
    switch (o._type) {
    case OT_TABLE: {
        // n owns the copy while _cloned runs; a bare pointer would not keep it alive.
        SQObjectPtr n(o._unVal.pTable->clone());
        SQObjectPtr mm;
        if (getDelegateMeta(n, MT_CLONED, mm)) {
            SQObjectPtr ignored;
            callMeta(mm, n, 1, &o, ignored, false);  // an error in _cloned leaves the copy as it is
        }
        out = n;
        return true;
    }
    case OT_ARRAY: {
        SQArray* a = SQArray::create(m_shared, 0);
        SQObjectPtr n(a);
        a->m_values = o._unVal.pArray->m_values;
        out = n;
        return true;
    }
    case OT_INSTANCE: {
        SQInstance* src = o._unVal.pInstance;
        // The constructor is not run: the field values come straight from the source instance.
        SQInstance* in = new SQInstance(m_shared, src->m_class);
        SQObjectPtr n(in);
        in->m_values = src->m_values;
        SQObjectPtr mm;
        if (getDelegateMeta(n, MT_CLONED, mm)) {
            SQObjectPtr ignored;
            callMeta(mm, n, 1, &o, ignored, false);  // an error in _cloned leaves the copy as it is
        }
        out = n;
        return true;
    }
    default: return raise("cloning a %s", sqTypeName(o._type));
    }
}

// Tests whether the key exists, not whether the value occurs: for an array of 3 elements, "2 in a"
// is true and "3 in a" false. No metamethod is asked, and a missing key raises no error.
bool SQVM::inOp(const SQObject& key, const SQObject& obj, bool& res)
{
    SQObjectPtr tmp;
    switch (obj._type) {
    case OT_TABLE:
        res = false;
        for (SQTable* d = obj._unVal.pTable; d; d = d->m_delegate)
            if (d->find(key)) {
                res = true;
                break;
            }
        return true;
    case OT_ARRAY:
    case OT_INSTANCE:
    case OT_CLASS:
    case OT_STRING:
        res = get(obj, key, tmp, true, true);
        return true;
    case OT_USERDATA:
        res = get(obj, key, tmp, true, true);
        return true;
    default: res = false; return true;
    }
}

bool SQVM::instanceOf(const SQObject& inst, const SQObject& cls, bool& res)
{
    // the class is named first, as the right operand is checked first
    if (cls._type != OT_CLASS || inst._type != OT_INSTANCE)
        return raise("cannot apply instanceof between a %s and a %s", sqTypeName(cls._type), sqTypeName(inst._type));
    res = inst._unVal.pInstance->instanceOf(cls._unVal.pClass);
    return true;
}

// Creates the class and, when there is a base with an _inherited member, calls that with the new
// class as 'this' and the attributes as argument. The attributes are stored before the call, so
// _inherited can already see them.
bool SQVM::createClass(const SQObject& base, const SQObject& attrs, SQObjectPtr& out)
{
    SQClass* b = nullptr;
    if (base._type != OT_NULL) {
        if (base._type != OT_CLASS) return raise("trying to inherit from a %s", sqTypeName(base._type));
        b = base._unVal.pClass;
    }
    SQClass* c = new SQClass(m_shared, b);
    SQObjectPtr co(c);
    c->m_attrs = attrs;
    if (b) {
        SQObjectPtr mm;
        if (b->getMember(m_shared->m_metaNames[MT_INHERITED], mm)) {
            SQObjectPtr ignored;
            callMeta(mm, co, 1, &attrs, ignored, false);  // an error in _inherited leaves the class as it is
        }
    }
    out = co;
    return true;
}

// Adds one member from a class body. A class with a _newmember metamethod hands the whole job over
// to it: nothing is stored here, and its failure is reported as the error.
bool SQVM::classNewMember(SQClass* c, const SQObject& key, const SQObject& val, const SQObject& attrs, bool isStatic)
{
    SQObjectPtr mm;
    if (c->getMember(m_shared->m_metaNames[MT_NEWMEMBER], mm)) {
        SQObjectPtr args[3] = {SQObjectPtr(key), SQObjectPtr(val), SQObjectPtr(attrs)};
        SQObjectPtr ignored;
        return callMeta(mm, SQObjectPtr(c), 3, args, ignored);
    }
    if (key._type == OT_NULL) return raise("null cannot be used as index");
    if (!c->newSlot(key, val, isStatic)) return raise("trying to modify a class that has already been instantiated");
    // Looked up after newSlot, since a new member has no index before that.
    int32_t idx = c->memberIndex(key);
    if (idx >= 0) c->m_defs[idx].attrs = attrs;
    return true;
}

// ---------------------------------------------------------------- calls

bool SQVM::startClosureFrame(SQClosure* c, int32_t argsBase, int32_t nargs, int32_t target, bool root)
{
    SQFunctionProto* p = c->proto();
    // Each check that can refuse the call comes before anything is pushed. After a failure the
    // caller's frame is still the last one and m_vargs is unchanged, though the stack may already
    // have grown.
    if (m_frames.size() >= kMaxFrames + m_limitHeadroom) return raise("stack overflow");
    int32_t nParams = (int32_t)p->m_nParams;
    uint32_t vargsBase = (uint32_t)m_vargs.size();
    uint32_t vargsCount = 0;
    int32_t need = argsBase + (int32_t)p->m_stackSize + 1;
    if (need > (int32_t)m_stack.size()) {
        if ((size_t)need > kMaxStackSlots) return raise("stack overflow");
        growStack(need);
    }
    if (nargs != nParams) {
        if (nargs < nParams) {
            // Defaults belong to the last parameters. With 4 parameters, 2 arguments given and 3
            // defaults, 2 are missing, so the defaults with index 1 and 2 fill the third and
            // fourth parameter.
            int32_t missing = nParams - nargs;
            if (missing > (int32_t)c->m_defaults.size()) return raise("wrong number of parameters");
            size_t firstDefault = c->m_defaults.size() - (size_t)missing;
            for (int32_t i = 0; i < missing; i++) m_stack[argsBase + nargs + i] = c->m_defaults[firstDefault + i];
        } else {
            if (!p->m_varParams) return raise("wrong number of parameters");
            // Surplus arguments move to m_vargs, which frees their registers for the function's
            // locals. With 2 parameters and 5 arguments 3 values move, and OP_VARGC reports 3.
            for (int32_t i = nParams; i < nargs; i++) {
                m_vargs.push_back(std::move(m_stack[argsBase + i]));
                vargsCount++;
            }
        }
    }
    // The function also finds copies of its free variables in the registers that follow its
    // parameters.
    for (size_t i = 0; i < c->m_outers.size(); i++) m_stack[argsBase + nParams + (int32_t)i] = c->m_outers[i];
    SQCallInfo ci;
    ci.ip = p->m_code.data();
    ci.literals = p->m_literals.data();
    // Setting the fields directly takes no reference. The closure must therefore stay alive
    // elsewhere while the frame exists; OP_CALL, callMeta and resumeGenerator leave it in the slot
    // below argsBase.
    ci.func._type = OT_CLOSURE;
    ci.func._unVal.raw = 0;
    ci.func._unVal.pClosure = c;
    ci.base = argsBase;
    ci.top = argsBase + (int32_t)p->m_stackSize;
    ci.target = target;
    ci.vargsBase = vargsBase;
    ci.vargsCount = vargsCount;
    // Traps from this index on belong to this frame. Return, yield and unwinding use the mark to
    // remove just those.
    ci.trapsBase = (uint32_t)m_traps.size();
    ci.root = root;
    m_frames.push_back(ci);
    m_top = argsBase + (int32_t)p->m_stackSize;
    // Runs after the frame is pushed, because the hook takes the function's name and source from
    // the last frame.
    if (sqType(m_shared->m_debugHook) != OT_NULL && !m_inDebugHook) callDebugHook('c', p->lineAt(0));
    return true;
}

namespace {
// The low 24 bits of _type hold the type bit and the rest are flags, such as the one for counted
// references, so the flags are masked off before the test.
bool typeMatches(uint32_t mask, const SQObject& o)
{
    return (mask & (o._type & 0xFFFFFF)) != 0;
}

// Type names as the parameter checks report them: both kinds of function are 'function', user
// pointers count as user data.
const char* maskTypeName(uint32_t bit)
{
    switch (bit) {
    case _RT_NULL: return "null";
    case _RT_INTEGER: return "integer";
    case _RT_FLOAT: return "float";
    case _RT_BOOL: return "bool";
    case _RT_STRING: return "string";
    case _RT_TABLE: return "table";
    case _RT_ARRAY: return "array";
    case _RT_GENERATOR: return "generator";
    case _RT_CLOSURE:
    case _RT_NATIVECLOSURE:
    case _RT_FUNCPROTO: return "function";
    case _RT_USERDATA:
    case _RT_USERPOINTER: return "userdata";
    case _RT_THREAD: return "thread";
    case _RT_CLASS: return "class";
    case _RT_INSTANCE: return "instance";
    case _RT_WEAKREF: return "weakref";
    default: return "unknown";
    }
}

// The types a mask accepts, as 'integer|float'.
std::string maskTypeNames(uint32_t mask)
{
    std::string out;
    for (int b = 0; b < 16; b++) {
        uint32_t bit = 1u << b;
        if (!(mask & bit)) continue;
        if (!out.empty()) out += '|';
        out += maskTypeName(bit);
    }
    return out;
}
}  // namespace

// Runs a native function on a part of the stack of its own: 'this' at argsBase, then the
// arguments, then the closure's outers. The native's return value decides the outcome: negative is
// an error, 0 gives null, and a positive number makes the topmost value the result. The frame,
// stack base and top are restored on success and on failure.
bool SQVM::callNative(SQNativeClosure* nc, int32_t argsBase, int32_t nargs, SQObjectPtr& result, bool& suspended)
{
    suspended = false;
    // A positive count must match exactly and a negative one is a minimum, with 'this' included: 3
    // means 'this' and two arguments, -2 means 'this' and at least one. 0 switches the check off.
    if (nc->m_nParamsCheck != 0) {
        if ((nc->m_nParamsCheck > 0 && nargs != nc->m_nParamsCheck) ||
            (nc->m_nParamsCheck < 0 && nargs < -nc->m_nParamsCheck))
            return raise("wrong number of parameters");
    }
    // Entry 0 describes 'this', so the number in the message counts the script's own arguments
    // from 1. A mask of all ones accepts any type, and arguments beyond the list are not checked.
    for (size_t i = 0; i < nc->m_typeCheck.size() && (int32_t)i < nargs; i++) {
        uint32_t mask = nc->m_typeCheck[i];
        if (mask != (uint32_t)-1 && !typeMatches(mask, m_stack[argsBase + (int32_t)i]))
            return raise("parameter %d has an invalid type '%s' ; expected: '%s'", (int)i,
                         maskTypeName(m_stack[argsBase + (int32_t)i]._type & 0xFFFFFF), maskTypeNames(mask).c_str());
    }
    if (m_nativeDepth >= kMaxNativeDepth + m_limitHeadroom || m_frames.size() >= kMaxFrames + m_limitHeadroom)
        return raise("stack overflow");
    int32_t nouters = (int32_t)nc->m_outers.size();
    // Leaves the native 20 free slots: with argsBase 10, 2 arguments and 1 outer, the stack must
    // have at least 33.
    int32_t need = argsBase + nargs + nouters + 20;
    if (need > (int32_t)m_stack.size()) growStack(need);
    for (int32_t i = 0; i < nouters; i++) m_stack[argsBase + nargs + i] = nc->m_outers[i];
    SQCallInfo ci;
    ci.func._type = OT_NATIVECLOSURE;
    ci.func._unVal.raw = 0;
    ci.func._unVal.pNativeClosure = nc;
    ci.base = argsBase;
    ci.trapsBase = (uint32_t)m_traps.size();
    m_frames.push_back(ci);
    int32_t savedBase = m_stackBase;
    int32_t savedTop = m_top;
    m_stackBase = argsBase;
    m_top = argsBase + nargs + nouters;
    // Keeps the closure alive even if the native overwrites the slot that holds it.
    SQObjectPtr nativeRef(nc);
    m_nativeDepth++;
    SQInteger ret = SQ_ERROR;
    // An allocation failure becomes an ordinary script error here. ret still has its initial value
    // SQ_ERROR, so the code below treats the call as failed.
    try {
        ret = nc->m_function(this);
    } catch (const std::bad_alloc&) {
        raiseOutOfMemory();
    }
    m_nativeDepth--;
    bool ok = true;
    // The value handed to the suspension becomes the result, and the flag tells the interpreter
    // loop to leave with its frames kept.
    if (ret == -666) {  // sq_suspendvm
        suspended = true;
        result = m_suspendValue;
        m_suspendValue.setNull();
    } else if (ret < 0) {
        // A native may report failure without setting an error; this gives the script and the
        // handler something to see.
        if (sqType(m_lastError) == OT_NULL) raise("unknown error");
        ok = false;
    } else if (ret > 0 && m_top > m_stackBase) {
        result = m_stack[m_top - 1];
    } else {
        result.setNull();
    }
    // Clears everything above the arguments up to the higher of the two tops. Registers of the
    // calling frame above the call's arguments are lost with it, so a script function must not
    // keep live values there across a call.
    int32_t clearTo = m_top > savedTop ? m_top : savedTop;
    for (int32_t i = argsBase + nargs; i < clearTo && i < (int32_t)m_stack.size(); i++)
        if (i >= savedTop || i >= argsBase + nargs) m_stack[i].setNull();
    m_frames.pop_back();
    m_stackBase = savedBase;
    m_top = savedTop;
    return ok;
}

// Calls any kind of value and waits for the result. argsBase is the slot of 'this', nargs counts
// it, and the slot below must exist because the callee goes there. raiseError allows the error
// handler to be called when no trap exists anywhere on this VM.
bool SQVM::call(const SQObject& funcIn, int32_t argsBase, int32_t nargs, SQObjectPtr& result, bool raiseError)
{
    SQObjectPtr func = funcIn;
    switch (sqType(func)) {
    case OT_CLOSURE: {
        SQClosure* c = sqClosure(func);
        SQFunctionProto* p = c->proto();
        // A closure bound to an environment runs with that object as 'this', in place of the one
        // the caller passed.
        if (sqType(c->m_env) == OT_WEAKREF) m_stack[argsBase] = derefWeak(c->m_env);
        if (p->m_generator) {
            SQGenerator* g = new SQGenerator(m_shared, c);
            SQObjectPtr go(g);
            int32_t savedTop = m_top;
            int32_t savedFrames = (int32_t)m_frames.size();
            // The frame is built only to sort out the arguments, defaults and outers. Its
            // registers then move into the generator and the frame is dropped again; none of the
            // body runs before the first resume.
            if (!startClosureFrame(c, argsBase, nargs, -1, true)) {
                if (raiseError && m_traps.empty() && !m_errorNotified) callErrorHandler(m_lastError);
                return false;
            }
            SQCallInfo& ci = m_frames.back();
            g->m_stack.resize(p->m_stackSize);
            for (uint32_t i = 0; i < p->m_stackSize; i++) g->m_stack[i] = std::move(m_stack[argsBase + (int32_t)i]);
            // Extra arguments have to move too: m_vargs is shared by all frames and is cut back to
            // this frame's start on the next line.
            for (uint32_t i = 0; i < ci.vargsCount; i++) g->m_vargs.push_back(std::move(m_vargs[ci.vargsBase + i]));
            m_vargs.resize(ci.vargsBase);
            m_frames.resize((size_t)savedFrames);
            m_top = savedTop;
            result = go;
            return true;
        }
        if (!startClosureFrame(c, argsBase, nargs, -1, true)) {
            if (raiseError && m_traps.empty() && !m_errorNotified) callErrorHandler(m_lastError);
            return false;
        }
        return execute(result, raiseError);
    }
    case OT_NATIVECLOSURE: {
        SQNativeClosure* nc = sqNative(func);
        if (sqType(nc->m_env) == OT_WEAKREF) m_stack[argsBase] = derefWeak(nc->m_env);
        bool suspended;
        bool ok = callNative(nc, argsBase, nargs, result, suspended);
        if (!ok && raiseError && m_traps.empty() && !m_errorNotified) callErrorHandler(m_lastError);
        return ok;
    }
    case OT_CLASS: {
        SQClass* c = sqClass(func);
        SQInstance* in = new SQInstance(m_shared, c);
        SQObjectPtr inst(in);
        // The new instance takes the place of 'this' for the constructor. It is the result of the
        // call whatever the constructor returns.
        m_stack[argsBase] = inst;
        if (c->m_constructor >= 0) {
            SQObjectPtr ctor = c->m_defs[c->m_constructor].val;
            SQObjectPtr ignored;
            // the constructor runs in the callee slot; the caller's class value is put back afterwards
            SQObjectPtr callee = m_stack[argsBase - 1];
            m_stack[argsBase - 1] = ctor;
            bool ok = call(ctor, argsBase, nargs, ignored, raiseError);
            m_stack[argsBase - 1] = callee;
            if (!ok) return false;
        }
        // without a constructor the arguments are ignored
        result = inst;
        return true;
    }
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
        SQObjectPtr mm;
        if (getDelegateMeta(func, MT_CALL, mm)) {
            int32_t top = m_top;
            ensure(nargs + 2);
            m_stack[m_top++] = mm;
            m_stack[m_top++] = func;
            // The object becomes 'this' of _call and the whole original argument list follows, the
            // caller's 'this' included. f(1, 2) arrives with nargs 3 and calls _call with 4. Slots
            // are read by index because ensure may have moved the stack.
            for (int32_t i = 0; i < nargs; i++) m_stack[m_top++] = m_stack[argsBase + i];
            bool ok = call(mm, top + 1, nargs + 1, result, false);
            while (m_top > top) m_stack[--m_top].setNull();
            if (ok) return true;  // a failing _call reports the object as not callable
        }
        break;
    }
    default: break;
    }
    raise("attempt to call '%s'", sqTypeName(sqType(func)));
    if (raiseError && m_traps.empty()) callErrorHandler(m_lastError);
    return false;
}

// Puts a suspended generator back on the stack above the current top and runs it until it yields,
// returns or fails. A yield leaves it suspended for another resume, while a return or an error
// leaves it dead.
bool SQVM::resumeGenerator(SQGenerator* g, SQObjectPtr& result)
{
    if (g->m_state == SQGenerator::Dead) return raise("resuming dead generator");
    if (g->m_state == SQGenerator::Running) return raise("resuming active generator");
    SQClosure* c = sqClosure(g->m_closure);
    SQFunctionProto* p = c->proto();
    // A reference of its own, so that the generator survives even if the script drops the last one
    // while it runs.
    SQObjectPtr keep(g);
    int32_t savedTop = m_top;
    // Slot m_top gets the closure and the registers start one higher, the same layout as in a
    // normal call.
    int32_t base = m_top + 1;
    int32_t need = base + (int32_t)p->m_stackSize + 1;
    if (need > (int32_t)m_stack.size()) growStack(need);
    // Tested before the registers are moved out, so a refused resume leaves the generator as it
    // was.
    if (m_frames.size() >= kMaxFrames + m_limitHeadroom) return raise("stack overflow");
    m_stack[base - 1] = g->m_closure;
    for (uint32_t i = 0; i < p->m_stackSize; i++) m_stack[base + (int32_t)i] = std::move(g->m_stack[i]);
    SQCallInfo ci;
    ci.func = g->m_closure;
    ci.ip = p->m_code.data() + g->m_ip;
    ci.literals = p->m_literals.data();
    ci.base = base;
    ci.top = base + (int32_t)p->m_stackSize;
    ci.vargsBase = (uint32_t)m_vargs.size();
    ci.vargsCount = (uint32_t)g->m_vargs.size();
    for (auto& v : g->m_vargs) m_vargs.push_back(std::move(v));
    g->m_vargs.clear();
    ci.trapsBase = (uint32_t)m_traps.size();
    ci.root = true;
    ci.generator = g;
    uint32_t frameIndex = (uint32_t)m_frames.size();
    // A trap names its frame by index, and the generator may now sit at a different depth than
    // when it yielded, so each trap gets the index the frame is about to have. The catch position
    // is an offset into the code and stays valid.
    for (auto& t : g->m_traps) {
        SQExceptionTrap nt = t;
        nt.frameIndex = frameIndex;
        m_traps.push_back(nt);
    }
    g->m_traps.clear();
    m_frames.push_back(ci);
    m_top = base + (int32_t)p->m_stackSize;
    // Also guards against a resume from within its own body: the saved registers have been moved
    // out and could not be restored a second time.
    g->m_state = SQGenerator::Running;
    bool ok = execute(result, true);
    if (!ok) g->m_state = SQGenerator::Dead;
    while (m_top > savedTop) m_stack[--m_top].setNull();
    m_stack[base - 1].setNull();
    m_top = savedTop;
    return ok;
}

// ---------------------------------------------------------------- interpreter

bool SQVM::execute(SQObjectPtr& result, bool raiseError, int32_t entry)
{
    // A normal start runs the last frame pushed. wakeup passes the entry recorded at the
    // suspension instead, since several frames may lie above it.
    uint32_t entryFrame = entry >= 0 ? (uint32_t)entry : (uint32_t)m_frames.size() - 1;
    if (m_executeDepth >= kMaxNativeDepth + m_limitHeadroom) {
        // too many nested interpreter invocations (metamethods calling themselves): drop the new frame
        raise("stack overflow");
        // The caller has already pushed a frame and expects it to be gone after a failure, so it
        // is removed here by hand, with its extra arguments and registers.
        while (m_frames.size() > entryFrame) {
            SQCallInfo& f = m_frames.back();
            m_vargs.resize(f.vargsBase);
            int32_t b = f.base;
            int32_t to = m_top;
            m_frames.pop_back();
            for (int32_t n = b; n < to && n < (int32_t)m_stack.size(); n++) m_stack[n].setNull();
            m_top = b;
        }
        return false;
    }
    m_executeDepth++;
    bool ok = false;
    for (;;) {
        // The loop starts again after a failed allocation, because the exception has left
        // executeLoop and destroyed its local state. The next run begins in the error path and may
        // find a trap to go on from.
        try {
            ok = executeLoop(result, raiseError, entryFrame);
            break;
        } catch (const std::bad_alloc&) {
            // An allocation the running instruction asked for failed: that instruction raises "not enough
            // memory", which a trap of the script catches like any other error.
            raiseOutOfMemory();
            // Tells the next run to raise at once instead of executing an instruction. If no frame
            // of this invocation is left, there is nothing to unwind and the run ends below.
            m_errorOnEntry = m_frames.size() > entryFrame;
            if (!m_errorOnEntry) {
                ok = outOfMemory(raiseError, entryFrame);
                break;
            }
        }
    }
    m_executeDepth--;
    return ok;
}

// Ends an invocation that has no frame left to run: the handler is told if it has not been yet,
// and the result is failure.
bool SQVM::outOfMemory(bool raiseError, uint32_t entryFrame)
{
    raiseOutOfMemory();
    if (raiseError && !m_errorNotified) callErrorHandler(m_lastError);
    dropFrames(entryFrame);
    return false;
}

// Removes the frames of a failed invocation, the innermost first, and stops after its root frame.
// The frames below belong to an outer run of execute, which handles the error itself. Traps go
// before their frame, since popFrame does not touch them.
void SQVM::dropFrames(uint32_t entryFrame)
{
    while (m_frames.size() > entryFrame) {
        while (m_traps.size() > m_frames.back().trapsBase) m_traps.pop_back();
        bool root = m_frames.back().root;
        popFrame();
        if (root) break;
    }
    if (m_frames.empty()) m_state = SQ_VMSTATE_IDLE;
}

void SQVM::popFrame()
{
    SQCallInfo& f = m_frames.back();
    // A generator whose frame is removed by an error can never be resumed; its registers are
    // cleared below.
    if (f.generator) f.generator->m_state = SQGenerator::Dead;
    m_vargs.resize(f.vargsBase);
    int32_t b = f.base;
    int32_t to = m_top;
    // m_top can be lower than the end of the frame's registers, so the clearing covers the whole
    // frame and leaves no reference behind.
    if (f.func._type == OT_CLOSURE) {
        int32_t e = b + (int32_t)f.func._unVal.pClosure->proto()->m_stackSize;
        if (e > to) to = e;
    }
    m_frames.pop_back();
    for (int32_t n = b; n < to && n < (int32_t)m_stack.size(); n++) m_stack[n].setNull();
    m_top = b;
}

// Goes on with the frames a suspension left in place. m_suspendEntry is the lowest frame of that
// run, so its traps and its root frame are found as before.
bool SQVM::wakeup(SQObjectPtr& result, bool raiseError)
{
    m_state = SQ_VMSTATE_RUNNING;
    return execute(result, raiseError, (int32_t)m_suspendEntry);
}

// Executes instructions until the root frame of this invocation returns, its generator yields, a
// native suspends the VM, or an error finds no trap here. ip stands one past the running
// instruction, and ci and stk cache the current frame and its registers. ip is stored in the frame
// before anything that can call out or fail, and a script call resumes from that stored value.
bool SQVM::executeLoop(SQObjectPtr& result, bool raiseError, uint32_t entryFrame)
{
    SQCallInfo* ci;
    SQObjectPtr* stk;
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
    // Left to itself GCC keeps ip in memory in this large function, which puts a store and a reload on
    // the path of every dispatch; pinning it to a callee-saved register keeps it there across calls.
    register const SQInstruction* ip asm("r12");
#else
    const SQInstruction* ip;
#endif
    // The constants are read through the frame, which keeps a register free for ip.
#define K (ci->literals)
    // The running closure is read from the frame where needed rather than held in a register.
#define cl (ci->func._unVal.pClosure)

// Needed wherever the current frame may have changed or its record may have moved: after calls,
// returns, hooks and generator resumes.
#define RELOAD()                                    \
    do {                                            \
        ci = &m_frames.back();                      \
        stk = m_stack.data() + ci->base;            \
    } while (0)
// Enough when the same frame goes on but an operation may have grown the stack, as a metamethod
// can. Until then R must not be used, because stk can point into memory that has been freed.
#define RESYNC() (stk = m_stack.data() + ci->base)
#define R(x) stk[(x)]
#define THROW()  \
    do {         \
        goto on_error; \
    } while (0)

    RELOAD();
    ip = ci->ip;
    m_state = SQ_VMSTATE_RUNNING;

#if defined(__GNUC__) && !defined(__clang__)
    // Threaded dispatch: each handler jumps straight to the next one (GCC's labels as values).
    static void* const kHandlers[OP_COUNT] = {&&L_OP_LOADK, &&L_OP_LOADINT, &&L_OP_LOADFLOAT, &&L_OP_LOADBOOL, &&L_OP_LOADNULL, &&L_OP_LOADROOT, &&L_OP_MOVE, &&L_OP_GETVAR, &&L_OP_SETVAR, &&L_OP_GETK, &&L_OP_SETK, &&L_OP_GET, &&L_OP_SET, &&L_OP_NEWSLOT, &&L_OP_NEWSLOTA, &&L_OP_DELETE, &&L_OP_GETOUTER, &&L_OP_SETOUTER, &&L_OP_GETPARENT, &&L_OP_ADD, &&L_OP_SUB, &&L_OP_MUL, &&L_OP_DIV, &&L_OP_MOD, &&L_OP_BAND, &&L_OP_BOR, &&L_OP_BXOR, &&L_OP_SHL, &&L_OP_SHR, &&L_OP_USHR, &&L_OP_EQ, &&L_OP_NE, &&L_OP_LT, &&L_OP_LE, &&L_OP_GT, &&L_OP_GE, &&L_OP_JCMP, &&L_OP_NEG, &&L_OP_NOT, &&L_OP_BNOT, &&L_OP_INC, &&L_OP_JMP, &&L_OP_JZ, &&L_OP_JNZ, &&L_OP_AND, &&L_OP_OR, &&L_OP_PREPCALL, &&L_OP_PREPCALLK, &&L_OP_CALL, &&L_OP_TAILCALL, &&L_OP_RETURN, &&L_OP_NEWTABLE, &&L_OP_NEWARRAY, &&L_OP_APPEND, &&L_OP_CLOSURE, &&L_OP_CLASS, &&L_OP_TYPEOF, &&L_OP_INSTANCEOF, &&L_OP_IN, &&L_OP_CLONE, &&L_OP_DELEGATE, &&L_OP_FOREACH, &&L_OP_THROW, &&L_OP_PUSHTRAP, &&L_OP_POPTRAP, &&L_OP_YIELD, &&L_OP_RESUME, &&L_OP_VARGC, &&L_OP_GETVARGV, &&L_OP_LINE, &&L_OP_SUBI, &&L_OP_JCMPK, &&L_OP_FORINC};
    // Every byte value has an entry (the ones past the instruction set go to bad_op), so dispatch needs no
    // range check.
    struct DispatchTable {
        void* t[256];
        DispatchTable(void* const* handlers, void* bad)
        {
            for (int n = 0; n < 256; n++) t[n] = n < OP_COUNT ? handlers[n] : bad;
        }
    };
    // Built on the first run and shared by later ones. Its order follows the handler list, which
    // must match the order of SQOpcode.
    static const DispatchTable kDispatch(kHandlers, &&bad_op);
#define CASE(op) \
    case op:     \
    L_##op:
// A computed goto cannot be relied on to destroy the locals of the block it leaves. Handlers with
// an SQObjectPtr still in scope therefore leave by continue or an ordinary goto, and NEXT is used
// only where none is alive. Outside GCC it is a plain continue, so it must not stand inside a loop
// of the handler's own.
#define NEXT()                                 \
    do {                                       \
        goto *kDispatch.t[(ip++)->op];         \
    } while (0)
#else
#define CASE(op) case op:
#define NEXT() continue
#endif
    // The running instruction is read in place, just behind ip (no copy to keep in a register).
#define i (ip - 1)
    // Re-entered after an allocation failed: the error unwinds as any raised by the running instruction.
    if (m_errorOnEntry) {
        m_errorOnEntry = false;
        goto on_error;
    }
    for (;;) {
        ip++;
        switch (i->op) {
        CASE(OP_LOADK) R(i->a) = K[i->d]; NEXT();
        CASE(OP_LOADINT) setIntFast(R(i->a), i->d); NEXT();
        CASE(OP_LOADFLOAT) {
            // d holds the float's bits and not an integer to convert, so the bytes are copied.
            SQFloat f;
            std::memcpy(&f, &i->d, 4);
            R(i->a).setFloat(f);
            NEXT();
        }
        CASE(OP_LOADBOOL) R(i->a).setBool(i->b != 0); NEXT();
        CASE(OP_LOADNULL)
            for (int n = 0; n < i->b; n++) R(i->a + n).setNull();
            NEXT();
        CASE(OP_LOADROOT) R(i->a) = m_roottable; continue;
        CASE(OP_MOVE) R(i->a) = R(i->b); NEXT();
        CASE(OP_GETVAR) {
            // The two quick cases are a slot of the table itself and a member of the instance's
            // class. Neither can run script code, so ip is not saved and the registers stay where
            // they are.
            const SQObject& self = R(0);
            if (self._type == OT_TABLE) {
                if (SQObjectPtr* n = self._unVal.pTable->find(K[i->d])) {
                    R(i->a) = derefWeak((*n));
                    NEXT();
                }
            } else if (self._type == OT_INSTANCE) {
                SQInstance* in = self._unVal.pInstance;
                SQClass* c = in->m_class;
                int32_t idx = c->memberIndex(K[i->d]);
                if (idx >= 0) {
                    const SQClassMember& m = c->m_defs[idx];
                    R(i->a) = derefWeak(m.field ? in->m_values[c->m_fieldIndex[idx]] : m.val);
                    NEXT();
                }
            }
            // getVar may run a _get metamethod, which can move the stack. The result goes to a
            // local first and into its register only after RESYNC.
            SQObjectPtr tmp;
            ci->ip = ip;
            if (!getVar(R(0), K[i->d], tmp)) THROW();
            RESYNC();
            R(i->a) = tmp;
            continue;
        }
        CASE(OP_SETVAR) {
            // Only an existing field or an existing slot of 'this' is written directly. Methods,
            // delegates and the root table are left to setVar, which also raises the errors.
            if (R(0)._type == OT_INSTANCE) {
                SQInstance* in = R(0)._unVal.pInstance;
                SQClass* c = in->m_class;
                int32_t idx = c->memberIndex(K[i->d]);
                if (idx >= 0 && c->m_defs[idx].field) {
                    in->m_values[c->m_fieldIndex[idx]] = R(i->a);
                    NEXT();
                }
            } else if (R(0)._type == OT_TABLE) {
                if (SQObjectPtr* n = R(0)._unVal.pTable->find(K[i->d])) {
                    *n = R(i->a);
                    NEXT();
                }
            }
            ci->ip = ip;
            SQObjectPtr self = R(0), val = R(i->a);
            if (!setVar(self, K[i->d], val)) THROW();
            RESYNC();
            continue;
        }
        CASE(OP_GETK) {
            const SQObject& o = R(i->b);
            if (o._type == OT_TABLE) {
                if (SQObjectPtr* n = o._unVal.pTable->find(K[i->d])) {
                    R(i->a) = derefWeak((*n));
                    NEXT();
                }
            } else if (o._type == OT_INSTANCE) {
                SQInstance* in = o._unVal.pInstance;
                SQClass* c = in->m_class;
                int32_t idx = c->memberIndex(K[i->d]);
                if (idx >= 0) {
                    const SQClassMember& m = c->m_defs[idx];
                    R(i->a) = derefWeak(m.field ? in->m_values[c->m_fieldIndex[idx]] : m.val);
                    NEXT();
                }
            }
            // obj holds its own reference, so the object survives a metamethod that overwrites the
            // register it came from.
            SQObjectPtr tmp, obj = o;
            ci->ip = ip;
            if (!get(obj, K[i->d], tmp)) THROW();
            RESYNC();
            R(i->a) = tmp;
            continue;
        }
        CASE(OP_GET) {
            const SQObject& o = R(i->b);
            const SQObject& k = R(i->c);
            // The range test is part of the quick path, so a bad index falls through to get, which
            // raises the error.
            if (o._type == OT_ARRAY && k._type == OT_INTEGER) {
                auto& vals = o._unVal.pArray->m_values;
                SQInteger idx = k._unVal.nInteger;
                if (idx >= 0 && (size_t)idx < vals.size()) {
                    R(i->a) = derefWeak(vals[idx]);
                    NEXT();
                }
            } else if (o._type == OT_TABLE) {
                if (SQObjectPtr* n = o._unVal.pTable->find(k)) {
                    R(i->a) = derefWeak((*n));
                    NEXT();
                }
            }
            SQObjectPtr tmp, obj = o, key = k;
            ci->ip = ip;
            if (!get(obj, key, tmp)) THROW();
            RESYNC();
            R(i->a) = tmp;
            continue;
        }
        CASE(OP_SETK) {
            const SQObject& o = R(i->a);
            if (o._type == OT_TABLE) {
                if (SQObjectPtr* n = o._unVal.pTable->find(K[i->d])) {
                    (*n) = R(i->b);
                    NEXT();
                }
            }
            SQObjectPtr obj = o, val = R(i->b);
            ci->ip = ip;
            if (!set(obj, K[i->d], val)) THROW();
            RESYNC();
            continue;
        }
        CASE(OP_SET) {
            const SQObject& o = R(i->a);
            const SQObject& k = R(i->b);
            if (o._type == OT_ARRAY && k._type == OT_INTEGER) {
                auto& vals = o._unVal.pArray->m_values;
                SQInteger idx = k._unVal.nInteger;
                if (idx >= 0 && (size_t)idx < vals.size()) {
                    vals[idx] = R(i->c);
                    NEXT();
                }
            } else if (o._type == OT_TABLE) {
                if (SQObjectPtr* n = o._unVal.pTable->find(k)) {
                    (*n) = R(i->c);
                    NEXT();
                }
            }
            // set may call _set and move the stack, so all three operands are copied out of their
            // registers first.
            SQObjectPtr obj = o, key = k, val = R(i->c);
            ci->ip = ip;
            if (!set(obj, key, val)) THROW();
            RESYNC();
            continue;
        }
        CASE(OP_NEWSLOT) {
            SQObjectPtr obj = R(i->a), key = R(i->b), val = R(i->c);
            // _newslot can only come from a delegate, so a table without one can take the slot
            // directly. A null key is left to newSlot, which raises the error.
            if (obj._type == OT_TABLE && key._type != OT_NULL && !obj._unVal.pTable->m_delegate) {
                obj._unVal.pTable->newSlot(key, val);
                continue;
            }
            ci->ip = ip;
            if (!newSlot(obj, key, val, false)) THROW();
            RESYNC();
            continue;
        }
        CASE(OP_NEWSLOTA) {
            SQObjectPtr obj = R(i->a), key = R(i->b), val = R(i->c);
            SQObjectPtr attrs;
            // The attributes sit in the register just before the key; flag bit 1 says that they
            // are there.
            if (i->d & 2) attrs = R(i->b - 1);
            ci->ip = ip;
            if (obj._type == OT_CLASS) {
                if (!classNewMember(sqClass(obj), key, val, attrs, (i->d & 1) != 0)) THROW();
            } else if (!newSlot(obj, key, val, (i->d & 1) != 0)) {
                THROW();
            }
            RESYNC();
            continue;
        }
        CASE(OP_DELETE) {
            SQObjectPtr obj = R(i->b), key = R(i->c), out;
            ci->ip = ip;
            if (!deleteSlot(obj, key, out)) THROW();
            RESYNC();
            R(i->a) = out;
            continue;
        }
        CASE(OP_GETOUTER) R(i->a) = cl->m_outers[i->d]; NEXT();
        // Free variables are captured by value. The new value goes into this closure alone: later
        // calls of it see the change, but other closures that captured the same variable do not.
        CASE(OP_SETOUTER) cl->m_outers[i->d] = R(i->a); NEXT();
        CASE(OP_GETPARENT) {
            const SQObject& o = R(i->b);
            if (o._type == OT_TABLE) {
                // A table's parent is its delegate and a class's parent is its base. A missing
                // parent gives null and not an error.
                if (o._unVal.pTable->m_delegate)
                    R(i->a) = SQObjectPtr(o._unVal.pTable->m_delegate);
                else
                    R(i->a).setNull();
            } else if (o._type == OT_CLASS) {
                if (o._unVal.pClass->m_base)
                    R(i->a) = SQObjectPtr(o._unVal.pClass->m_base);
                else
                    R(i->a).setNull();
            } else {
                ci->ip = ip;
                raise("the %s type doesn't have a parent slot", sqTypeName(o._type));
                THROW();
            }
            continue;
        }
        CASE(OP_ADD) {
            const SQObject& x = R(i->b);
            const SQObject& y = R(i->c);
            // Integers and mixed numbers are settled here. Strings, metamethods and errors go to
            // arith_slow, which evaluates the instruction again from its registers.
            if (x._type == OT_INTEGER && y._type == OT_INTEGER) {
                setIntFast(R(i->a), (SQInteger)((uint32_t)x._unVal.nInteger + (uint32_t)y._unVal.nInteger));
                NEXT();
            }
            if ((x._type & SQOBJECT_NUMERIC) && (y._type & SQOBJECT_NUMERIC)) {
                R(i->a).setFloat(sqToFloat(x) + sqToFloat(y));
                NEXT();
            }
            goto arith_slow;
        }
        CASE(OP_SUB) {
            const SQObject& x = R(i->b);
            const SQObject& y = R(i->c);
            if (x._type == OT_INTEGER && y._type == OT_INTEGER) {
                setIntFast(R(i->a), (SQInteger)((uint32_t)x._unVal.nInteger - (uint32_t)y._unVal.nInteger));
                NEXT();
            }
            goto arith_slow;
        }
        CASE(OP_MUL) {
            const SQObject& x = R(i->b);
            SQObject yimm;
            const SQObject* yp;
            // A c of 255 means that the right operand is the integer in d, so x * 8 needs no
            // register for the 8. The value is put into a local object to let both forms share the
            // code below.
            if (i->c == 255) {
                yimm._type = OT_INTEGER;
                yimm._unVal.raw = (uint32_t)i->d;
                yp = &yimm;
            } else {
                yp = &R(i->c);
            }
            const SQObject& y = *yp;
            if (x._type == OT_INTEGER && y._type == OT_INTEGER) {
                setIntFast(R(i->a), (SQInteger)((uint32_t)x._unVal.nInteger * (uint32_t)y._unVal.nInteger));
                NEXT();
            }
            goto arith_slow;
        }
// expr sees both operands as unsigned values a and b. OP_SHR casts a back to signed to keep the
// sign, OP_USHR does not: -8 shifted right by 1 gives -4 in the first and 2147483644 in the
// second.
#define BITWISE_OP(opcode, expr)                                                      \
    CASE(opcode)                                                                      \
    {                                                                                 \
        const SQObject& x = R(i->b);                                                  \
        if (x._type == OT_INTEGER) {                                                  \
            uint32_t a = (uint32_t)x._unVal.nInteger, b;                              \
            if (i->c == 255) {                                                        \
                b = (uint32_t)i->d;                                                   \
            } else {                                                                  \
                const SQObject& y = R(i->c);                                          \
                if (y._type != OT_INTEGER) goto arith_slow;                           \
                b = (uint32_t)y._unVal.nInteger;                                      \
            }                                                                         \
            (void)a;                                                                  \
            setIntFast(R(i->a), (SQInteger)(expr));                                   \
            NEXT();                                                                   \
        }                                                                             \
        goto arith_slow;                                                              \
    }
        BITWISE_OP(OP_BAND, a & b)
        BITWISE_OP(OP_BOR, a | b)
        BITWISE_OP(OP_BXOR, a ^ b)
        BITWISE_OP(OP_SHL, a << (b & 31))
        BITWISE_OP(OP_SHR, (SQInteger)a >> (b & 31))
        BITWISE_OP(OP_USHR, a >> (b & 31))
#undef BITWISE_OP
        CASE(OP_DIV)
        CASE(OP_MOD)
        arith_slow: {
            // The common slow path. Each opcode that jumps here has the same operand layout as
            // OP_DIV and OP_MOD, which have no quick path and start here. Both operands are
            // copied, since arith may run a metamethod that moves the stack.
            SQObjectPtr x = R(i->b), y, out;
            if (i->c == 255)
                y.setInteger(i->d);
            else
                y = R(i->c);
            ci->ip = ip;
            if (!arith((SQOpcode)i->op, x, y, out)) THROW();
            RESYNC();
            R(i->a) = std::move(out);
            continue;
        }
        CASE(OP_EQ) R(i->a).setBool(isEqual(R(i->b), R(i->c))); NEXT();
        CASE(OP_NE) R(i->a).setBool(!isEqual(R(i->b), R(i->c))); NEXT();
        CASE(OP_LT)
        CASE(OP_LE)
        CASE(OP_GT)
        CASE(OP_GE) {
            const SQObject& x = R(i->b);
            const SQObject& y = R(i->c);
            bool res = false;
            if (x._type == OT_INTEGER && y._type == OT_INTEGER) {
                // The opcodes follow each other in the enum, so the difference is the comparison
                // kind: OP_LT - OP_EQ is 2.
                res = intCmpHolds(i->op - OP_EQ, x._unVal.nInteger, y._unVal.nInteger);
            } else {
                SQObjectPtr xa = x, ya = y;
                ci->ip = ip;
                if (!cmpOp(i->op - OP_EQ, xa, ya, res)) THROW();
                RESYNC();
            }
            setBoolFast(R(i->a), res);
            NEXT();
        }
        CASE(OP_JCMP) {
            const SQObject& x = R(i->a);
            const SQObject& y = R(i->b);
            bool res = false;
            if (x._type == OT_INTEGER && y._type == OT_INTEGER) {
                // Bit 3 of c inverts the jump. With c = 2 it is taken when x < y is false; with c
                // = 10 the kind is again 2, but it is taken when x < y is true. For x = 3 and y =
                // 5 only the second form jumps.
                if (intCmpHolds(i->c, x._unVal.nInteger, y._unVal.nInteger) == ((i->c & 8) != 0)) ip += i->d;
                NEXT();
            } else {
                SQObjectPtr xa = x, ya = y;
                ci->ip = ip;
                if (!cmpOp(i->c & 7, xa, ya, res)) THROW();
                RESYNC();
            }
            if (res == ((i->c & 8) != 0)) ip += i->d;
            NEXT();
        }
        CASE(OP_JCMPK) {
            const SQObject& x = R(i->a);
            // The literal index is the byte operand b, so only the first 256 literals of a
            // function can be used here.
            const SQObject& y = K[i->b];
            bool res = false;
            if (x._type == OT_INTEGER && y._type == OT_INTEGER) {
                if (intCmpHolds(i->c, x._unVal.nInteger, y._unVal.nInteger) == ((i->c & 8) != 0)) ip += i->d;
                NEXT();
            } else {
                SQObjectPtr xa = x, ya = y;
                ci->ip = ip;
                if (!cmpOp(i->c & 7, xa, ya, res)) THROW();
                RESYNC();
            }
            if (res == ((i->c & 8) != 0)) ip += i->d;
            NEXT();
        }
        CASE(OP_FORINC) {
            SQObjectPtr& x = R(i->a);
            const SQObject& y = K[i->b];
            int32_t step = (i->c & 16) ? -1 : 1;
            bool res = false;
            if (x._type == OT_INTEGER && y._type == OT_INTEGER) {
                SQInteger v = (SQInteger)((uint32_t)x._unVal.nInteger + (uint32_t)step);
                // x is known to be an integer, so no reference has to be released and its field
                // can be written in place.
                x._unVal.nInteger = v;
                // Jumps back while the condition holds: with c = 2, a counter of 9 and the literal
                // 10, the counter becomes 10, 10 < 10 fails and the loop ends. c = 20 counts down
                // instead, with step -1 and kind 4 (>).
                if (intCmpHolds(i->c, v, y._unVal.nInteger)) ip += i->d;
                NEXT();
            }
            {
                // the step and the comparison as INC and JCMPK do them
                SQObjectPtr xa = x, out, ya = y;
                // Any other type takes the general addition, so a float counter or an object with
                // _add works too. The comparison uses the local out, because x may refer to memory
                // that a metamethod made the stack leave.
                SQObjectPtr delta((SQInteger)step);
                ci->ip = ip;
                if (!arith(OP_ADD, xa, delta, out)) THROW();
                RESYNC();
                R(i->a) = out;
                if (!cmpOp(i->c & 7, out, ya, res)) THROW();
                RESYNC();
            }
            if (res) ip += i->d;
            NEXT();
        }
        CASE(OP_NEG) {
            SQObjectPtr x = R(i->b), out;
            ci->ip = ip;
            if (!unaryMinus(x, out)) THROW();
            RESYNC();
            R(i->a) = out;
            continue;
        }
        CASE(OP_NOT) R(i->a).setBool(sqIsFalse(R(i->b))); NEXT();
        CASE(OP_BNOT) {
            const SQObject& x = R(i->b);
            if (x._type != OT_INTEGER) {
                ci->ip = ip;
                raise("attempt to perform a bitwise op on a %s", sqTypeName(x._type));
                THROW();
            }
            R(i->a).setInteger(~x._unVal.nInteger);
            continue;
        }
        CASE(OP_INC) {
            const SQObject& x = R(i->b);
            if (x._type == OT_INTEGER) {
                // d is added in unsigned arithmetic, which wraps on overflow and also works for
                // negative steps: 5 plus the bits of -1 gives 4.
                setIntFast(R(i->a), (SQInteger)((uint32_t)x._unVal.nInteger + (uint32_t)i->d));
                NEXT();
            }
            if (x._type == OT_FLOAT) {
                R(i->a).setFloat(x._unVal.fFloat + (SQFloat)i->d);
                NEXT();
            }
            SQObjectPtr xa = x, out;
            SQObjectPtr delta((SQInteger)i->d);
            ci->ip = ip;
            if (!arith(OP_ADD, xa, delta, out)) THROW();
            RESYNC();
            R(i->a) = out;
            continue;
        }
        CASE(OP_SUBI) {
            const SQObject& x = R(i->b);
            if (x._type == OT_INTEGER) {
                setIntFast(R(i->a), (SQInteger)((uint32_t)x._unVal.nInteger - (uint32_t)i->d));
                NEXT();
            }
            if (x._type == OT_FLOAT) {
                R(i->a).setFloat(x._unVal.fFloat - (SQFloat)i->d);
                NEXT();
            }
            {
                SQObjectPtr xa = x, out;
                // Other types go through arith with a real integer operand, so metamethods and
                // errors are the same as for an ordinary subtraction.
                SQObjectPtr k((SQInteger)i->d);
                ci->ip = ip;
                if (!arith(OP_SUB, xa, k, out)) THROW();
                RESYNC();
                R(i->a) = out;
            }
            continue;
        }
        // ip already points to the next instruction, which is what d is relative to: a jump at
        // index 4 with d = -3 goes to index 2.
        CASE(OP_JMP) ip += i->d; NEXT();
        CASE(OP_JZ)
            if (sqIsFalse(R(i->a))) ip += i->d;
            NEXT();
        CASE(OP_JNZ)
            if (!sqIsFalse(R(i->a))) ip += i->d;
            NEXT();
        // When the jump is taken, R[a] still holds the left operand, which then is the value of
        // the whole expression.
        CASE(OP_AND)
            if (sqIsFalse(R(i->a))) ip += i->d;
            NEXT();
        CASE(OP_OR)
            if (!sqIsFalse(R(i->a))) ip += i->d;
            NEXT();
        CASE(OP_PREPCALL)
        CASE(OP_PREPCALLK) {
            // Object and key are copied before R[a] and R[a+1] are written, as those may be the
            // same registers.
            SQObjectPtr obj = R(i->b);
            SQObjectPtr key = i->op == OP_PREPCALL ? SQObjectPtr(R(i->c)) : SQObjectPtr(K[i->d]);
            SQObjectPtr fn;
            bool found = false;
            if (obj._type == OT_TABLE) {
                if (SQObjectPtr* n = sqTable(obj)->find(key)) {
                    fn = derefWeak((*n));
                    found = true;
                }
            } else if (obj._type == OT_INSTANCE) {
                SQClass* c = sqInstance(obj)->m_class;
                int32_t idx = c->memberIndex(key);
                if (idx >= 0) {
                    const SQClassMember& m = c->m_defs[idx];
                    fn = derefWeak(m.field ? sqInstance(obj)->m_values[c->m_fieldIndex[idx]] : m.val);
                    found = true;
                }
            }
            // The quick lookups cover own slots and class members. get adds delegates, the default
            // methods and _get.
            if (!found) {
                ci->ip = ip;
                if (!get(obj, key, fn)) {
                    // calls reach the class default delegate, which indexing a class does not
                    SQTable* dd = obj._type == OT_CLASS ? defaultDelegate(obj) : nullptr;
                    if (!dd || !dd->get(key, fn)) THROW();
                }
                RESYNC();
            }
            R(i->a) = std::move(fn);
            // A method fetched from a class while 'this' is an instance of it runs on that instance
            // (this is how a derived class calls its base class's methods and constructor).
            if (obj._type == OT_CLASS && R(0)._type == OT_INSTANCE && sqInstance(R(0))->instanceOf(sqClass(obj)))
                R(i->a + 1) = R(0);
            else
                R(i->a + 1) = std::move(obj);
            continue;
        }
        CASE(OP_CALL)
        CASE(OP_TAILCALL) {
            const SQObject& f = R(i->b);
            int32_t nargs = i->c;
            // Only plain script closures run in this loop. Generators, bound closures, natives,
            // classes and objects with _call take the branch at the end, which goes through
            // callNative or call.
            if (f._type == OT_CLOSURE && !f._unVal.pClosure->proto()->m_generator &&
                f._unVal.pClosure->m_env._type == OT_NULL) {
                SQClosure* c = f._unVal.pClosure;
                ci->ip = ip;
                // The frame can be reused only if nothing still depends on it: a root frame has to
                // return to execute, a generator frame is tied to its generator, and a frame with
                // open traps must stay to catch errors. Otherwise the tail call runs as an
                // ordinary call and the following instruction goes on with R[a].
                if (i->op == OP_TAILCALL && !ci->root && !ci->generator && !ci->constructor &&
                    m_traps.size() == ci->trapsBase) {
                    // reuse the current frame: move callee and arguments down
                    int32_t base = ci->base;
                    int32_t target = ci->target;
                    // Worked out before the move: overwriting the slot below base can release the
                    // closure that cl names.
                    int32_t oldTop = base + (int32_t)cl->proto()->m_stackSize;
                    // Starts at -1 so that the callee moves as well. With base 10, b = 4 and 2
                    // arguments, slots 14, 15 and 16 go to 9, 10 and 11. Going upwards is fine
                    // because each target lies below its source.
                    for (int32_t n = -1; n < nargs; n++) m_stack[base + n] = std::move(m_stack[base + i->b + 1 + n]);
                    for (int32_t n = base + nargs; n < oldTop; n++) m_stack[n].setNull();
                    if (m_vargs.size() > ci->vargsBase) m_vargs.resize(ci->vargsBase);
                    m_frames.pop_back();
                    // Passes on the old frame's target, so the result goes straight to the
                    // original caller's register.
                    if (!startClosureFrame(c, base, nargs, target, false)) {
                        // the error surfaces at the caller's call site
                        for (int32_t n = base - 1; n < base + nargs; n++) m_stack[n].setNull();
                        RELOAD();
                        ip = ci->ip;
                        THROW();
                    }
                } else {
                    int32_t argsBase = ci->base + i->b + 1;
                    SQFunctionProto* p = c->proto();
                    // The last test is there because startClosureFrame is also what calls the hook
                    // for a call.
                    if ((int32_t)p->m_nParams == nargs && c->m_outers.empty() && m_frames.size() < m_frames.capacity() &&
                        m_frames.size() < kMaxFrames && argsBase + (int32_t)p->m_stackSize < (int32_t)m_stack.size() &&
                        sqType(m_shared->m_debugHook) == OT_NULL) {
                        // the common call: exact arguments, no free variables, room for the frame and its
                        // registers; everything startClosureFrame would check or fill in is already so
                        int32_t target = ci->base + i->a;
                        // Filled in place to avoid building a record and copying it. A field added
                        // to SQCallInfo has to be set here as well as in startClosureFrame.
                        SQCallInfo& n = m_frames.push();
                        n.ip = p->m_code.data();
                        n.literals = p->m_literals.data();
                        n.func._type = OT_CLOSURE;
                        n.func._unVal.raw = 0;
                        n.func._unVal.pClosure = c;
                        n.base = argsBase;
                        n.top = argsBase + (int32_t)p->m_stackSize;
                        n.target = target;
                        n.vargsBase = (uint32_t)m_vargs.size();
                        n.vargsCount = 0;
                        n.trapsBase = (uint32_t)m_traps.size();
                        n.root = false;
                        n.constructor = false;
                        n.generator = nullptr;
                        m_top = n.top;
                        ci = &n;
                        stk = m_stack.data() + argsBase;
                        ip = ci->ip;
                        NEXT();
                    }
                    if (!startClosureFrame(c, argsBase, nargs, ci->base + i->a, false)) THROW();
                }
                RELOAD();
                ip = ci->ip;
                NEXT();
            }
            {
                SQObjectPtr fn = f, res;
                ci->ip = ip;
                int32_t argsBase = ci->base + i->b + 1;
                // An unbound native is called directly, since only this path can see that the
                // native has suspended the VM.
                if (f._type == OT_NATIVECLOSURE && sqType(fn._unVal.pNativeClosure->m_env) == OT_NULL) {
                    bool suspended;
                    if (!callNative(fn._unVal.pNativeClosure, argsBase, nargs, res, suspended)) {
                        RELOAD();
                        THROW();
                    }
                    RELOAD();
                    if (suspended) {
                        // The frames stay in place for wakeup. The entry frame tells it where this
                        // run began, and the target is the stack slot of the call's result
                        // register, as an absolute index.
                        m_suspendEntry = entryFrame;
                        m_suspendTarget = ci->base + i->a;
                        m_state = SQ_VMSTATE_SUSPENDED;
                        result = res;
                        return true;
                    }
                } else {
                    // Runs the callee to its end in nested C++ calls. On failure the error is
                    // already in m_lastError, and this loop looks for a trap of its own.
                    if (!call(fn, argsBase, nargs, res, raiseError)) {
                        RELOAD();
                        THROW();
                    }
                    RELOAD();
                }
                // A script function that ran as a root frame left m_top at the base of its
                // arguments. Without this reset, a later nested call would be laid over this
                // frame's live registers.
                m_top = ci->top;
                R(i->a) = std::move(res);
                continue;
            }
        }
        CASE(OP_RETURN) {
            // Called while the frame still exists, because the hook reads the function from it. ip
            // is one past the return, hence the - 1 in the line lookup.
            if (sqType(m_shared->m_debugHook) != OT_NULL && !m_inDebugHook) {
                ci->ip = ip;
                callDebugHook('r', cl->proto()->lineAt((uint32_t)(ip - cl->proto()->m_code.data()) - 1));
                RELOAD();
            }
            SQObjectPtr res;
            if (ci->constructor)
                res = R(0);
            else if (i->b)
                res = std::move(R(i->a));  // the frame's registers are dropped anyway
            if (ci->generator) {
                // A generator that returns is finished. OP_FOREACH tells this end from a yield by
                // the state.
                ci->generator->m_state = SQGenerator::Dead;
                ci->generator->m_stack.clear();
            }
            // A return from inside a try block leaves its traps behind; they must not catch errors
            // of the caller.
            if (m_traps.size() > ci->trapsBase) m_traps.resize(ci->trapsBase);
            if (m_vargs.size() > ci->vargsBase) m_vargs.resize(ci->vargsBase);
            bool root = ci->root;
            int32_t target = ci->target;
            int32_t base = ci->base;
            int32_t clearTo = ci->top;
            if (clearTo < m_top) clearTo = m_top;
            m_frames.pop_back();
            if (root) {
                // Clears the registers but not the callee slot below base, which belongs to
                // whoever called execute or call.
                for (int32_t n = base; n < clearTo; n++) m_stack[n].setNull();
                m_top = base;
                result = std::move(res);
                if (m_frames.empty()) m_state = SQ_VMSTATE_IDLE;
                return true;
            }
            // Back into a script frame: drop the references the callee's registers (and its callee slot)
            // hold. Plain values may stay: every register is written before it is read.
            for (SQObjectPtr *r = m_stack.data() + base - 1, *e = m_stack.data() + clearTo; r < e; ++r)
                if (r->_type & SQOBJECT_REF_COUNTED) r->setNull();
            RELOAD();
            ip = ci->ip;
            m_top = ci->top;
            // Stored after the clearing, because the result register is often the very slot that
            // held the callee. It is an absolute index, so it does not depend on which frame is
            // current.
            m_stack[target] = std::move(res);
            goto next_plain;
        }
        CASE(OP_NEWTABLE) R(i->a) = SQObjectPtr(SQTable::create(m_shared, (uint32_t)(i->d > 0 ? i->d : 0))); continue;
        CASE(OP_NEWARRAY) {
            SQArray* a = SQArray::create(m_shared, 0);
            if (i->d > 0) a->m_values.reserve((size_t)i->d);
            R(i->a) = SQObjectPtr(a);
            continue;
        }
        CASE(OP_APPEND)
            if (R(i->a)._type != OT_ARRAY) {
                ci->ip = ip;
                raise("appending to a %s", sqTypeName(R(i->a)._type));
                THROW();
            }
            sqArray(R(i->a))->m_values.push_back(R(i->b));
            NEXT();
        CASE(OP_CLOSURE) {
            SQFunctionProto* p = sqProto(cl->proto()->m_functions[i->d]);
            SQClosure* c = new SQClosure(m_shared, p);
            // Owns the closure from the start, so a failing allocation in the lines below releases
            // it.
            SQObjectPtr co(c);
            int r = i->b;
            c->m_defaults.reserve(p->m_nDefaults);
            // Defaults come first and then the captured values, in consecutive registers from b.
            // With b = 5, 2 defaults and 1 outer, registers 5 and 6 are defaults and 7 is the
            // outer. verify checks the same range.
            for (uint32_t n = 0; n < p->m_nDefaults; n++) c->m_defaults.push_back(R(r++));
            c->m_outers.reserve(p->m_outerNames.size());
            for (size_t n = 0; n < p->m_outerNames.size(); n++) c->m_outers.push_back(R(r++));
            R(i->a) = std::move(co);
            continue;
        }
        CASE(OP_CLASS) {
            SQObjectPtr base, attrs, out;
            // 255 stands for no base or no attributes; the value passed on is then null.
            if (i->b != 255) base = R(i->b);
            if (i->c != 255) attrs = R(i->c);
            ci->ip = ip;
            if (!createClass(base, attrs, out)) THROW();
            RESYNC();
            R(i->a) = out;
            continue;
        }
        CASE(OP_TYPEOF) {
            SQObjectPtr x = R(i->b), out;
            ci->ip = ip;
            if (!typeOf(x, out)) THROW();
            RESYNC();
            R(i->a) = out;
            continue;
        }
        CASE(OP_INSTANCEOF) {
            bool res = false;
            ci->ip = ip;
            if (!instanceOf(R(i->b), R(i->c), res)) THROW();
            R(i->a).setBool(res);
            continue;
        }
        CASE(OP_IN) {
            bool res = false;
            SQObjectPtr k = R(i->b), o = R(i->c);
            ci->ip = ip;
            if (!inOp(k, o, res)) THROW();
            RESYNC();
            R(i->a).setBool(res);
            continue;
        }
        CASE(OP_CLONE) {
            SQObjectPtr x = R(i->b), out;
            ci->ip = ip;
            if (!clone(x, out)) THROW();
            RESYNC();
            R(i->a) = out;
            continue;
        }
        CASE(OP_DELEGATE) {
            SQObjectPtr parentObj = R(i->b), obj = R(i->c);
            ci->ip = ip;
            if (obj._type != OT_TABLE) {
                raise("delegating a '%s'", sqTypeName(obj._type));
                THROW();
            }
            if (parentObj._type != OT_TABLE && parentObj._type != OT_NULL) {
                raise("using '%s' as delegate", sqTypeName(parentObj._type));
                THROW();
            }
            SQTable* t = sqTable(obj);
            // a table reachable from its own delegate would make every lookup loop for ever
            bool cycle = false;
            for (SQTable* d = parentObj._type == OT_TABLE ? sqTable(parentObj) : nullptr; d; d = d->m_delegate)
                if (d == t) cycle = true;
            if (cycle) {
                raise("delegate cycle detected");
                THROW();
            }
            SQTable* old = t->m_delegate;
            t->m_delegate = parentObj._type == OT_TABLE ? sqTable(parentObj) : nullptr;
            // The new delegate gains its reference before the old one loses its own. If both are
            // the same table, the other order could free it in between.
            if (t->m_delegate) t->m_delegate->m_refCount++;
            if (old) sqReleaseRef(OT_TABLE, SQObjectValue{.pTable = old});
            R(i->a) = obj;
            continue;
        }
        CASE(OP_FOREACH) {
            // The copy keeps the container alive during the step, even if the script overwrites
            // its variable. The position is kept in R[a+2], where anything but an integer counts
            // as the start.
            SQObjectPtr cont = R(i->b);
            switch (cont._type) {
            case OT_TABLE: {
                SQTable* t = sqTable(cont);
                SQInteger idx = R(i->a + 2)._type == OT_INTEGER ? sqInt(R(i->a + 2)) : 0;
                // The position is a place in the table's storage: next finds the next used entry
                // from there, or gives a negative number at the end. n + 1 is stored so that the
                // following step starts behind this entry.
                SQInteger n = t->next(idx);
                if (n < 0) {
                    ip += i->d;
                    continue;
                }
                {
                    SQObjectPtr k, val;
                    t->entry(n, k, val);
                    R(i->a) = k;
                    R(i->a + 1) = derefWeak(val);
                }
                R(i->a + 2).setInteger(n + 1);
                continue;
            }
            case OT_ARRAY: {
                SQInteger idx = R(i->a + 2)._type == OT_INTEGER ? sqInt(R(i->a + 2)) : 0;
                auto& vals = sqArray(cont)->m_values;
                // The length is read anew at each step, so elements appended inside the loop are
                // visited too. For 3 elements the index runs 0, 1, 2, and at 3 the loop is left.
                if (idx < 0 || (size_t)idx >= vals.size()) {
                    ip += i->d;
                    continue;
                }
                R(i->a).setInteger(idx);
                R(i->a + 1) = derefWeak(vals[idx]);
                R(i->a + 2).setInteger(idx + 1);
                continue;
            }
            case OT_STRING: {
                SQInteger idx = R(i->a + 2)._type == OT_INTEGER ? sqInt(R(i->a + 2)) : 0;
                SQString* s = sqStr(cont);
                if (idx < 0 || idx >= s->m_len) {
                    ip += i->d;
                    continue;
                }
                R(i->a).setInteger(idx);
                R(i->a + 1).setInteger((SQInteger)s->m_val[idx]);
                R(i->a + 2).setInteger(idx + 1);
                continue;
            }
            case OT_CLASS: {
                SQClass* c = sqClass(cont);
                SQInteger idx = R(i->a + 2)._type == OT_INTEGER ? sqInt(R(i->a + 2)) : 0;
                SQInteger n = c->m_members->next(idx);
                if (n < 0) {
                    ip += i->d;
                    continue;
                }
                {
                    // The members table maps a name to an index into m_defs, so the second value
                    // of the entry is that index and the member's value has to be looked up with
                    // it.
                    SQObjectPtr k, mi;
                    c->m_members->entry(n, k, mi);
                    R(i->a) = k;
                    R(i->a + 1) = c->m_defs[sqInt(mi)].val;
                }
                R(i->a + 2).setInteger(n + 1);
                continue;
            }
            case OT_INSTANCE:
            case OT_USERDATA: {
                SQObjectPtr mm;
                if (getDelegateMeta(cont, MT_NEXTI, mm)) {
                    // _nexti gets the previous key and returns the next one, or null to stop. The
                    // value is then read through get, so _get can supply it.
                    SQObjectPtr prev = R(i->a + 2), nextKey, val;
                    ci->ip = ip;
                    if (!callMeta(mm, cont, 1, &prev, nextKey, false)) {
                        raise("_nexti failed");
                        THROW();
                    }
                    RESYNC();
                    if (nextKey._type == OT_NULL) {
                        ip += i->d;
                        continue;
                    }
                    if (!get(cont, nextKey, val)) THROW();
                    RESYNC();
                    R(i->a) = nextKey;
                    R(i->a + 1) = val;
                    R(i->a + 2) = nextKey;
                    continue;
                }
                if (cont._type == OT_INSTANCE) {
                    SQInstance* in = sqInstance(cont);
                    SQClass* c = in->m_class;
                    SQInteger idx = R(i->a + 2)._type == OT_INTEGER ? sqInt(R(i->a + 2)) : 0;
                    SQInteger n = c->m_members->next(idx);
                    if (n < 0) {
                        ip += i->d;
                        continue;
                    }
                    SQObjectPtr mk, mv;
                    c->m_members->entry(n, mk, mv);
                    int32_t mi = sqInt(mv);
                    R(i->a) = mk;
                    // Like get, takes fields from the instance and methods or statics from the
                    // class.
                    R(i->a + 1) = c->m_defs[mi].field ? in->m_values[c->m_fieldIndex[mi]] : c->m_defs[mi].val;
                    R(i->a + 2).setInteger(n + 1);
                    continue;
                }
                ci->ip = ip;
                raise("cannot iterate a userdata without _nexti");
                THROW();
            }
            case OT_GENERATOR: {
                SQGenerator* g = sqGenerator(cont);
                // A generator that has already ended gives no further step; resuming it would
                // raise an error.
                if (g->m_state == SQGenerator::Dead) {
                    ip += i->d;
                    continue;
                }
                SQInteger idx = R(i->a + 2)._type == OT_INTEGER ? sqInt(R(i->a + 2)) : 0;
                SQObjectPtr val;
                ci->ip = ip;
                if (!resumeGenerator(g, val)) {
                    RELOAD();
                    THROW();
                }
                RELOAD();
                // It returned instead of yielding, so this is the end of the loop and the returned
                // value is not an element.
                if (g->m_state == SQGenerator::Dead) {
                    ip += i->d;
                    continue;
                }
                // A generator has no keys of its own, so the key counts the values yielded so far:
                // 0, 1, 2 and so on.
                R(i->a).setInteger(idx);
                R(i->a + 1) = val;
                R(i->a + 2).setInteger(idx + 1);
                continue;
            }
            default:
                ci->ip = ip;
                raise("cannot iterate %s", sqTypeName(cont._type));
                THROW();
            }
        }
        CASE(OP_THROW)
            ci->ip = ip;
            raiseValue(R(i->a));
            THROW();
        CASE(OP_PUSHTRAP) {
            SQExceptionTrap t;
            // Records the frame so that an error in a function called from the try block can be
            // unwound back to here.
            t.frameIndex = (uint32_t)m_frames.size() - 1;
            // Kept as an offset into the code: at index 7 with d = 5, ip is 8 and the handler
            // starts at 13. OP_YIELD can store it with the generator unchanged.
            t.catchIp = (uint32_t)((ip + i->d) - cl->proto()->m_code.data());
            t.exceptionReg = i->a;
            m_traps.push_back(t);
            continue;
        }
        CASE(OP_POPTRAP)
            for (int n = 0; n < i->b && m_traps.size() > ci->trapsBase; n++) m_traps.pop_back();
            continue;
        CASE(OP_YIELD) {
            if (!ci->generator) {
                ci->ip = ip;
                raise("yield outside a generator");
                THROW();
            }
            SQGenerator* g = ci->generator;
            SQObjectPtr res;
            // Copied before the registers are moved into the generator, which would leave nothing
            // to read here.
            if (i->b) res = R(i->a);
            SQFunctionProto* p = cl->proto();
            // Everything a later resume needs moves into the generator: registers, position, extra
            // arguments and open traps. The stack above base is then free for the code that
            // resumed it.
            g->m_stack.resize(p->m_stackSize);
            for (uint32_t n = 0; n < p->m_stackSize; n++) g->m_stack[n] = std::move(R(n));
            // ip is already past the yield, so the next resume goes on with the instruction after
            // it.
            g->m_ip = (uint32_t)(ip - p->m_code.data());
            g->m_vargs.clear();
            for (uint32_t n = 0; n < ci->vargsCount; n++) g->m_vargs.push_back(std::move(m_vargs[ci->vargsBase + n]));
            if (m_vargs.size() > ci->vargsBase) m_vargs.resize(ci->vargsBase);
            g->m_traps.clear();
            // Traps are taken from the innermost outwards and each is put in front, which keeps
            // the original order. resumeGenerator pushes them back front to back.
            while (m_traps.size() > ci->trapsBase) {
                g->m_traps.insert(g->m_traps.begin(), m_traps.back());
                m_traps.pop_back();
            }
            g->m_state = SQGenerator::Suspended;
            int32_t base = ci->base;
            // Leaves execute, and so returns to resumeGenerator, with the state Suspended. Nothing
            // needs clearing, since the registers have been moved out.
            m_frames.pop_back();
            m_top = base;
            result = std::move(res);
            return true;
        }
        CASE(OP_RESUME) {
            SQObjectPtr g = R(i->b), out;
            ci->ip = ip;
            if (g._type != OT_GENERATOR) {
                raise("trying to resume a '%s',only genenerator can be resumed", sqTypeName(g._type));
                THROW();
            }
            if (!resumeGenerator(sqGenerator(g), out)) {
                RELOAD();
                THROW();
            }
            // The generator ran in frames and stack space above this one, and both may have moved.
            RELOAD();
            R(i->a) = out;
            continue;
        }
        CASE(OP_LINE)
            if (sqType(m_shared->m_debugHook) != OT_NULL && !m_inDebugHook) {
                ci->ip = ip;
                callDebugHook('l', i->d);
                // The hook can run script code and so move the stack.
                RELOAD();
            }
            continue;
        CASE(OP_VARGC) R(i->a).setInteger((SQInteger)ci->vargsCount); NEXT();
        CASE(OP_GETVARGV) {
            const SQObject& k = R(i->b);
            if (ci->vargsCount == 0) {
                ci->ip = ip;
                raise("the function doesn't have var args");
                THROW();
            }
            if (!(k._type & SQOBJECT_NUMERIC)) {
                ci->ip = ip;
                raise("indexing 'vargv' with %s", sqTypeName(k._type));
                THROW();
            }
            SQInteger idx = sqToInt(k);
            // Valid indices run from 0 to vargsCount - 1. The negative test comes first because
            // the cast would turn -1 into a large number.
            if (idx < 0 || (uint32_t)idx >= ci->vargsCount) {
                ci->ip = ip;
                raise("vargv index out of range");
                THROW();
            }
            R(i->a) = m_vargs[ci->vargsBase + idx];
            NEXT();
        }
        default:
#if defined(__GNUC__) && !defined(__clang__)
        bad_op:
#endif
            ci->ip = ip;
            raise("invalid instruction");
            THROW();
        }

    next_plain:
        NEXT();
    on_error: {
        // Unwind to the innermost trap set by a frame of this invocation; without one, leave.
        SQObjectPtr err = m_lastError;
        // With this option set, even an error that a trap will catch is reported. The flag keeps
        // one error from being reported twice while it passes through several invocations.
        if (m_shared->m_notifyAllExceptions && !m_errorNotified) callErrorHandler(err);
        // Traps of frames below entryFrame belong to an outer run of execute and are left alone;
        // returning false lets that run find them. With entryFrame 4, a trap of frame 2 is not
        // used here.
        bool trapped = !m_traps.empty() && m_traps.back().frameIndex >= entryFrame;
        // Without any trap on this VM nothing can catch the error, so the handler is told now,
        // while the failing frames still exist and can be inspected.
        if (!trapped && raiseError && !m_errorNotified && m_traps.empty()) callErrorHandler(err);
        if (trapped) {
            // Copied and removed before the handler code runs, so an error raised there goes to
            // the next outer trap and not back to the same one.
            SQExceptionTrap t = m_traps.back();
            m_traps.pop_back();
            while (m_frames.size() - 1 > t.frameIndex) popFrame();
            RELOAD();
            // The unwinding set m_top to the base of the last frame dropped. The frame that goes
            // on needs its full register range again before the next nested call.
            m_top = ci->base + (int32_t)cl->proto()->m_stackSize;
            ip = cl->proto()->m_code.data() + t.catchIp;
            R(t.exceptionReg) = err;
            continue;
        }
        // no handler here: drop this invocation's frames
        dropFrames(entryFrame);
        // Reports the failure to the caller of execute, with the error still in m_lastError.
        return false;
    }
    }
#undef NEXT
#undef CASE
#undef i
#undef cl
#undef K
#undef R
#undef RELOAD
#undef RESYNC
#undef THROW
}
