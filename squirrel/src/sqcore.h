// Internal object model of the script VM: reference-counted values, interned strings, tables, arrays,
// closures, classes, instances, user data, weak references and the state shared by a VM and its threads.
#pragma once

#include "squirrel.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

struct SQSharedState;
struct SQWeakRef;

void* sqMalloc(size_t size);
void* sqRealloc(void* p, size_t oldSize, size_t newSize);
void sqFree(void* p, size_t size);

// Base of every heap value. The count includes references from the stack, containers and API handles.
struct SQRefCounted {
    uint32_t m_refCount = 0;
    SQWeakRef* m_weakRef = nullptr;
    virtual ~SQRefCounted();
    // Called when the count drops to zero.
    virtual void destroy() { delete this; }
    static void* operator new(size_t size) { return sqMalloc(size); }
    static void operator delete(void* p, size_t size) { sqFree(p, size); }
};

#if defined(__GNUC__)
#define SQ_INLINE [[gnu::always_inline]] inline
#else
#define SQ_INLINE inline
#endif

SQ_INLINE void sqAddRef(const SQObject& o)
{
    if (o._type & SQOBJECT_REF_COUNTED) o._unVal.pRefCounted->m_refCount++;
}
// Destroys an object whose count reached zero; nested destructions beyond a small depth are queued and
// run by the outermost one, so dropping a long chain of objects cannot exhaust the native stack.
void sqDestroy(SQRefCounted* p);

SQ_INLINE void sqReleaseRef(SQObjectType t, SQObjectValue v)
{
    if ((t & SQOBJECT_REF_COUNTED) && --v.pRefCounted->m_refCount == 0) sqDestroy(v.pRefCounted);
}

// A value that owns a reference to what it holds.
struct SQObjectPtr : SQObject {
    SQObjectPtr() { _type = OT_NULL; _unVal.raw = 0; }
    SQ_INLINE SQObjectPtr(const SQObjectPtr& o) { _type = o._type; _unVal = o._unVal; sqAddRef(*this); }
    SQ_INLINE SQObjectPtr(const SQObject& o) { _type = o._type; _unVal = o._unVal; sqAddRef(*this); }
    SQObjectPtr(SQObjectPtr&& o) noexcept { _type = o._type; _unVal = o._unVal; o._type = OT_NULL; o._unVal.raw = 0; }
    explicit SQObjectPtr(SQInteger i) { _type = OT_INTEGER; _unVal.raw = 0; _unVal.nInteger = i; }
    explicit SQObjectPtr(SQFloat f) { _type = OT_FLOAT; _unVal.raw = 0; _unVal.fFloat = f; }
    static SQObjectPtr boolean(bool b) { SQObjectPtr o; o._type = OT_BOOL; o._unVal.nInteger = b ? 1 : 0; return o; }
    static SQObjectPtr userPointer(SQUserPointer p) { SQObjectPtr o; o._type = OT_USERPOINTER; o._unVal.pUserPointer = p; return o; }
    SQObjectPtr(SQObjectType t, SQRefCounted* p) { _type = t; _unVal.raw = 0; _unVal.pRefCounted = p; p->m_refCount++; }
    SQObjectPtr(SQString* s);
    SQObjectPtr(SQTable* t);
    SQObjectPtr(SQArray* a);
    SQObjectPtr(SQClosure* c);
    SQObjectPtr(SQNativeClosure* c);
    SQObjectPtr(SQGenerator* g);
    SQObjectPtr(SQUserData* u);
    SQObjectPtr(SQFunctionProto* f);
    SQObjectPtr(SQClass* c);
    SQObjectPtr(SQInstance* i);
    SQObjectPtr(SQWeakRef* w);
    SQObjectPtr(SQVM* v);
    SQ_INLINE ~SQObjectPtr() { sqReleaseRef(_type, _unVal); }
    SQ_INLINE SQObjectPtr& operator=(const SQObjectPtr& o) { return assign(o); }
    SQ_INLINE SQObjectPtr& operator=(const SQObject& o) { return assign(o); }
    SQ_INLINE SQObjectPtr& operator=(SQObjectPtr&& o) noexcept
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        o._type = OT_NULL;
        o._unVal.raw = 0;
        sqReleaseRef(t, v);
        return *this;
    }
    SQ_INLINE SQObjectPtr& assign(const SQObject& o)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        sqAddRef(*this);
        sqReleaseRef(t, v);
        return *this;
    }
    SQ_INLINE void setInteger(SQInteger i)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_INTEGER;
        _unVal.raw = (uint32_t)i;
        sqReleaseRef(t, v);
    }
    SQ_INLINE void setFloat(SQFloat f)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_FLOAT;
        _unVal.raw = 0;
        _unVal.fFloat = f;
        sqReleaseRef(t, v);
    }
    SQ_INLINE void setBool(bool b)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_BOOL;
        _unVal.raw = 0;
        _unVal.nInteger = b ? 1 : 0;
        sqReleaseRef(t, v);
    }
    SQ_INLINE void setNull()
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_NULL;
        _unVal.raw = 0;
        sqReleaseRef(t, v);
    }
};

#define sqType(o) ((o)._type)
#define sqInt(o) ((o)._unVal.nInteger)
#define sqFlt(o) ((o)._unVal.fFloat)
#define sqStr(o) ((o)._unVal.pString)
#define sqTable(o) ((o)._unVal.pTable)
#define sqArray(o) ((o)._unVal.pArray)
#define sqClosure(o) ((o)._unVal.pClosure)
#define sqNative(o) ((o)._unVal.pNativeClosure)
#define sqClass(o) ((o)._unVal.pClass)
#define sqInstance(o) ((o)._unVal.pInstance)
#define sqUserData(o) ((o)._unVal.pUserData)
#define sqGenerator(o) ((o)._unVal.pGenerator)
#define sqProto(o) ((o)._unVal.pFunctionProto)
#define sqWeak(o) ((o)._unVal.pWeakRef)
#define sqThread(o) ((o)._unVal.pThread)

inline SQFloat sqToFloat(const SQObject& o) { return o._type == OT_INTEGER ? (SQFloat)o._unVal.nInteger : o._unVal.fFloat; }
inline SQInteger sqToInt(const SQObject& o) { return o._type == OT_FLOAT ? (SQInteger)o._unVal.fFloat : o._unVal.nInteger; }

// The truth test: null, false, integer 0 and float 0.0 are false, everything else is true.
inline bool sqIsFalse(const SQObject& o)
{
    if (!(o._type & SQOBJECT_CANBEFALSE)) return false;
    if (o._type == OT_FLOAT) return o._unVal.fFloat == 0.0f;
    return o._unVal.nInteger == 0;
}

// Interned, immutable string; equal texts share one object, so string keys compare by pointer.
struct SQString : SQRefCounted {
    SQSharedState* m_ss;
    SQString* m_next;  // chain in the string table bucket
    SQInteger m_len;
    SQHash m_hash;
    SQChar m_val[1];
    void destroy() override;
    static void* operator new(size_t, void* p) { return p; }
    static void operator delete(void*, void*) {}
    static void operator delete(void*) {}
};

SQHash sqHashString(const SQChar* s, size_t len);

// Garbage-collected objects: everything that can hold references to other values and so form cycles.
struct SQGCVisitor {
    virtual void visit(const SQObject& o) = 0;
    virtual ~SQGCVisitor() = default;
};

struct SQCollectable : SQRefCounted {
    SQSharedState* m_ss;
    SQCollectable* m_gcNext = nullptr;
    SQCollectable* m_gcPrev = nullptr;
    int64_t m_gcRefs = 0;
    bool m_gcMark = false;
    explicit SQCollectable(SQSharedState* ss);
    ~SQCollectable() override;
    // Visits every counted reference this object holds.
    virtual void traverse(SQGCVisitor& v) = 0;
    // Drops every reference this object holds (cycle collection).
    virtual void clearRefs() = 0;
};

struct SQWeakRef : SQRefCounted {
    SQObject m_obj;  // not counted; nulled when the target dies
    ~SQWeakRef() override;
};

// Hash table with open addressing (linear probing); deleted slots keep a tombstone until rehash.
struct SQTable : SQCollectable {
    // An empty slot has a null key; a deleted one (tombstone) has a null key with payload 1.
    struct Node {
        SQObjectPtr key;
        SQObjectPtr val;
        bool isTomb() const { return key._unVal.raw == 1; }
        void setTomb(bool t) { key._unVal.raw = t ? 1 : 0; }
    };
    Node* m_nodes = nullptr;
    uint32_t m_cap = 0;  // power of two or zero
    uint32_t m_count = 0;
    uint32_t m_used = 0;  // count plus tombstones
    SQTable* m_delegate = nullptr;

    explicit SQTable(SQSharedState* ss, uint32_t initial = 0);
    ~SQTable() override;
    static SQTable* create(SQSharedState* ss, uint32_t initial = 0) { return new SQTable(ss, initial); }

    static SQHash hashKey(const SQObject& k)
    {
        switch (k._type) {
        case OT_STRING: return k._unVal.pString->m_hash;
        case OT_INTEGER: {
            // near-identity keeps runs of integer keys in neighbouring slots; the shifts spread strides
            SQHash h = (SQHash)k._unVal.nInteger;
            return h ^ (h >> 10) ^ (h >> 20);
        }
        default: {
            uint64_t r = k._unVal.raw;
            r ^= r >> 29;
            r *= 0xbf58476d1ce4e5b9ull;
            return (SQHash)(r ^ (r >> 32)) ^ (SQHash)k._type;
        }
        }
    }
    static bool keyEq(const SQObject& a, const SQObject& b) { return a._type == b._type && a._unVal.raw == b._unVal.raw; }
    // Integer keys 0..n-1 live in a dense array part; every other key in the hash part.
    SQObjectPtr* m_arr = nullptr;
    uint32_t m_arrSize = 0;
    uint32_t m_arrCap = 0;

    uint32_t size() const { return m_count + m_arrSize; }
    Node* findNode(const SQObject& key) const
    {
        if (!m_cap) return nullptr;
        uint32_t mask = m_cap - 1;
        uint32_t i = hashKey(key) & mask;
        for (;;) {
            Node& n = m_nodes[i];
            if (n.key._type == OT_NULL) {
                if (!n.isTomb()) return nullptr;
            } else if (keyEq(n.key, key)) {
                return &n;
            }
            i = (i + 1) & mask;
        }
    }
    // The value stored under key, or null when the key is absent.
    SQObjectPtr* find(const SQObject& key) const
    {
        if (key._type == OT_INTEGER && (uint32_t)key._unVal.nInteger < m_arrSize) return &m_arr[key._unVal.nInteger];
        Node* n = findNode(key);
        return n ? &n->val : nullptr;
    }
    bool get(const SQObject& key, SQObjectPtr& out) const
    {
        SQObjectPtr* v = find(key);
        if (!v) return false;
        out = *v;
        return true;
    }
    // Sets an existing slot; false when the key is missing.
    bool set(const SQObject& key, const SQObject& val)
    {
        SQObjectPtr* v = find(key);
        if (!v) return false;
        *v = val;
        return true;
    }
    void newSlot(const SQObject& key, const SQObject& val);
    bool remove(const SQObject& key);
    void clear();
    // Iteration: the array part first, then the hash part. Returns the next position at or after i
    // holding an entry, or -1; entry() reads it.
    SQInteger next(SQInteger i) const
    {
        if (i < 0) return -1;
        if ((uint32_t)i < m_arrSize) return i;
        for (uint32_t j = (uint32_t)i - m_arrSize; j < m_cap; j++)
            if (m_nodes[j].key._type != OT_NULL) return (SQInteger)(j + m_arrSize);
        return -1;
    }
    void entry(SQInteger i, SQObjectPtr& key, SQObjectPtr& val) const
    {
        if ((uint32_t)i < m_arrSize) {
            key = SQObjectPtr((SQInteger)i);
            val = m_arr[i];
        } else {
            const Node& n = m_nodes[(uint32_t)i - m_arrSize];
            key = n.key;
            val = n.val;
        }
    }
    SQTable* clone() const;
    void rehash(uint32_t newCap);
    void hashInsert(const SQObject& key, const SQObject& val);
    void arrayPush(const SQObject& val);
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;
};

struct SQArray : SQCollectable {
    std::vector<SQObjectPtr> m_values;
    explicit SQArray(SQSharedState* ss, SQInteger size) : SQCollectable(ss), m_values(size > 0 ? size : 0) {}
    static SQArray* create(SQSharedState* ss, SQInteger size) { return new SQArray(ss, size); }
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override { std::vector<SQObjectPtr> tmp; tmp.swap(m_values); }
};

struct SQUserData : SQCollectable {
    SQTable* m_delegate = nullptr;
    SQRELEASEHOOK m_hook = nullptr;
    SQUserPointer m_typeTag = nullptr;
    SQInteger m_size = 0;
    void* m_data = nullptr;
    SQUserData(SQSharedState* ss, SQInteger size);
    ~SQUserData() override;
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;
};

// One instruction: opcode, three byte operands and a 32-bit operand.
struct SQInstruction {
    uint8_t op;
    uint8_t a;
    uint8_t b;
    uint8_t c;
    int32_t d;
};

struct SQLocalVarInfo {
    SQObjectPtr name;
    uint32_t startOp;
    uint32_t endOp;
    uint32_t reg;
};

struct SQLineInfo {
    uint32_t op;
    int32_t line;
};

// Compiled function: code, literals, nested functions and debug information.
struct SQFunctionProto : SQRefCounted {
    std::vector<SQInstruction> m_code;
    std::vector<SQObjectPtr> m_literals;
    std::vector<SQObjectPtr> m_functions;  // nested SQFunctionProto
    std::vector<SQObjectPtr> m_outerNames;
    std::vector<SQObjectPtr> m_paramNames;  // includes "this"
    std::vector<SQLocalVarInfo> m_localInfos;
    std::vector<SQLineInfo> m_lineInfos;
    SQObjectPtr m_name;
    SQObjectPtr m_sourceName;
    uint32_t m_nParams = 0;  // including "this"
    uint32_t m_nDefaults = 0;
    uint32_t m_stackSize = 0;
    bool m_varParams = false;
    bool m_generator = false;
    SQInteger lineAt(uint32_t op) const;
};

struct SQClosure : SQCollectable {
    SQObjectPtr m_proto;
    std::vector<SQObjectPtr> m_outers;
    std::vector<SQObjectPtr> m_defaults;
    SQObjectPtr m_env;  // a weak reference when bound with bindenv, else null
    explicit SQClosure(SQSharedState* ss, SQFunctionProto* p) : SQCollectable(ss), m_proto(p) {}
    SQFunctionProto* proto() const { return m_proto._unVal.pFunctionProto; }
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;
};

struct SQNativeClosure : SQCollectable {
    SQFUNCTION m_function;
    std::vector<SQObjectPtr> m_outers;
    std::vector<uint32_t> m_typeCheck;
    SQInteger m_nParamsCheck = 0;
    SQObjectPtr m_name;
    SQObjectPtr m_env;
    SQNativeClosure(SQSharedState* ss, SQFUNCTION f) : SQCollectable(ss), m_function(f) {}
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;
};

struct SQClassMember {
    SQObjectPtr val;
    SQObjectPtr attrs;
    bool field = false;  // per-instance variable (else a method or static, shared by the class)
};

struct SQClass : SQCollectable {
    SQClass* m_base = nullptr;
    SQTable* m_members;  // key -> integer index into m_defs
    std::vector<SQClassMember> m_defs;
    std::vector<uint32_t> m_fieldIndex;  // per member: index into instance values (fields only)
    uint32_t m_nFields = 0;
    SQObjectPtr m_attrs;
    SQUserPointer m_typeTag = nullptr;
    SQInteger m_udSize = 0;
    bool m_locked = false;
    // cached metamethod member indices, -1 when absent
    int32_t m_constructor = -1;
    explicit SQClass(SQSharedState* ss, SQClass* base);
    ~SQClass() override;
    bool getMember(const SQObject& key, SQObjectPtr& out) const;
    int32_t memberIndex(const SQObject& key) const
    {
        SQObjectPtr* n = m_members->find(key);
        return n ? n->_unVal.nInteger : -1;
    }
    // Adds or replaces a member; fails when the class is locked and the member is new.
    bool newSlot(const SQObject& key, const SQObject& val, bool isStatic);
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;
};

struct SQInstance : SQCollectable {
    SQClass* m_class;
    SQUserPointer m_up = nullptr;
    SQRELEASEHOOK m_hook = nullptr;
    std::vector<SQObjectPtr> m_values;
    void* m_udMemory = nullptr;
    SQInteger m_udSize = 0;
    SQInstance(SQSharedState* ss, SQClass* c);
    ~SQInstance() override;
    bool instanceOf(const SQClass* c) const
    {
        for (const SQClass* k = m_class; k; k = k->m_base)
            if (k == c) return true;
        return false;
    }
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;
};

struct SQExceptionTrap {
    uint32_t frameIndex;  // index of the call frame that owns the trap
    uint32_t catchIp;
    uint32_t exceptionReg;  // frame-relative register receiving the exception
};

struct SQGenerator : SQCollectable {
    enum State { Suspended, Running, Dead };
    SQObjectPtr m_closure;
    std::vector<SQObjectPtr> m_stack;  // saved registers of the frame
    std::vector<SQObjectPtr> m_vargs;
    std::vector<SQExceptionTrap> m_traps;  // saved traps with frame-relative indices
    uint32_t m_ip = 0;
    State m_state = Suspended;
    SQGenerator(SQSharedState* ss, SQClosure* c) : SQCollectable(ss), m_closure(c) {}
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;
};

// Metamethod names, interned once per shared state.
enum SQMetaMethod {
    MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO, MT_UNM, MT_SET, MT_GET, MT_TYPEOF, MT_NEXTI, MT_CMP, MT_CALL,
    MT_CLONED, MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEWMEMBER, MT_INHERITED, MT_COUNT
};

// Head of the list of collectable objects.
struct SQGCSentinel : SQCollectable {
    SQGCSentinel() : SQCollectable(nullptr) {}
    void traverse(SQGCVisitor&) override {}
    void clearRefs() override {}
};

struct SQSharedState {
    SQString** m_strings = nullptr;
    uint32_t m_stringCap = 0;
    uint32_t m_stringCount = 0;
    SQGCSentinel m_gcHead;  // sentinel of the list of collectable objects
    SQObjectPtr m_refs;  // API handles: object -> number of sq_addref calls
    SQObjectPtr m_registry;
    SQObjectPtr m_consts;
    SQObjectPtr m_metaNames[MT_COUNT];
    SQObjectPtr m_constructorName;
    // Made up front: raising "not enough memory" must not need an allocation of its own.
    SQObjectPtr m_outOfMemoryText;
    SQObjectPtr m_tableDelegate, m_arrayDelegate, m_stringDelegate, m_numberDelegate, m_closureDelegate,
        m_generatorDelegate, m_threadDelegate, m_classDelegate, m_instanceDelegate, m_weakRefDelegate;
    SQObjectPtr m_errorHandler;
    SQObjectPtr m_debugHook;
    SQPRINTFUNCTION m_printFunc = nullptr;
    SQCOMPILERERROR m_compilerErrorHandler = nullptr;
    bool m_debugInfo = false;
    bool m_notifyAllExceptions = false;
    bool m_collecting = false;
    std::vector<SQChar> m_scratch;
    SQSharedState();
    ~SQSharedState();
    SQString* intern(const SQChar* s, SQInteger len);
    void removeString(SQString* s);
    SQInteger collectGarbage();
};

SQObjectPtr sqMakeString(SQSharedState* ss, const SQChar* s, SQInteger len = -1);

inline SQObjectPtr::SQObjectPtr(SQString* s) : SQObjectPtr(OT_STRING, s) {}
inline SQObjectPtr::SQObjectPtr(SQTable* t) : SQObjectPtr(OT_TABLE, t) {}
inline SQObjectPtr::SQObjectPtr(SQArray* a) : SQObjectPtr(OT_ARRAY, a) {}
inline SQObjectPtr::SQObjectPtr(SQClosure* c) : SQObjectPtr(OT_CLOSURE, c) {}
inline SQObjectPtr::SQObjectPtr(SQNativeClosure* c) : SQObjectPtr(OT_NATIVECLOSURE, c) {}
inline SQObjectPtr::SQObjectPtr(SQGenerator* g) : SQObjectPtr(OT_GENERATOR, g) {}
inline SQObjectPtr::SQObjectPtr(SQUserData* u) : SQObjectPtr(OT_USERDATA, u) {}
inline SQObjectPtr::SQObjectPtr(SQFunctionProto* f) : SQObjectPtr(OT_FUNCPROTO, f) {}
inline SQObjectPtr::SQObjectPtr(SQClass* c) : SQObjectPtr(OT_CLASS, c) {}
inline SQObjectPtr::SQObjectPtr(SQInstance* i) : SQObjectPtr(OT_INSTANCE, i) {}
inline SQObjectPtr::SQObjectPtr(SQWeakRef* w) : SQObjectPtr(OT_WEAKREF, w) {}

const SQChar* sqTypeName(SQObjectType t);
SQObjectPtr sqWeakRefOf(const SQObject& o);
