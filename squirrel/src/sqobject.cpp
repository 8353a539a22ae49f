// Object model implementation: allocation hooks, string interning, tables, classes, instances, weak
// references and the cycle collector.
#include "sqcore.h"
#include "sqvm.h"

#include <cstdlib>
#include <new>

namespace {
SQALLOCFUNC g_alloc = nullptr;
SQREALLOCFUNC g_realloc = nullptr;
SQFREEFUNC g_free = nullptr;
}  // namespace

void sq_setallocator(SQALLOCFUNC alloc, SQREALLOCFUNC realloc, SQFREEFUNC free)
{
    g_alloc = alloc;
    g_realloc = realloc;
    g_free = free;
}

void* sqMalloc(size_t size)
{
    void* p = g_alloc ? g_alloc((SQUnsignedInteger)size) : std::malloc(size);
    if (!p) throw std::bad_alloc();  // reported to the script as "not enough memory"
    return p;
}

void* sqRealloc(void* p, size_t oldSize, size_t newSize)
{
    void* r = g_realloc ? g_realloc(p, (SQUnsignedInteger)oldSize, (SQUnsignedInteger)newSize) : std::realloc(p, newSize);
    if (!r && newSize) throw std::bad_alloc();
    return r;
}

void sqFree(void* p, size_t size)
{
    if (!p) return;
    if (g_free)
        g_free(p, (SQUnsignedInteger)size);
    else
        std::free(p);
}

void* sq_malloc(SQUnsignedInteger size) { return sqMalloc(size); }
void* sq_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize) { return sqRealloc(p, oldsize, newsize); }
void sq_free(void* p, SQUnsignedInteger size) { sqFree(p, size); }

void sqDestroy(SQRefCounted* p)
{
    static thread_local int depth = 0;
    static thread_local std::vector<SQRefCounted*> pending;
    if (depth >= 32) {
        pending.push_back(p);
        return;
    }
    depth++;
    p->destroy();
    if (depth == 1) {
        while (!pending.empty()) {
            SQRefCounted* q = pending.back();
            pending.pop_back();
            q->destroy();
        }
    }
    depth--;
}

SQRefCounted::~SQRefCounted()
{
    if (m_weakRef) {
        m_weakRef->m_obj._type = OT_NULL;
        m_weakRef->m_obj._unVal.raw = 0;
        m_weakRef = nullptr;
    }
}

SQWeakRef::~SQWeakRef()
{
    if (m_obj._type & SQOBJECT_REF_COUNTED) m_obj._unVal.pRefCounted->m_weakRef = nullptr;
}

SQObjectPtr sqWeakRefOf(const SQObject& o)
{
    if (!(o._type & SQOBJECT_REF_COUNTED)) return SQObjectPtr(o);
    SQRefCounted* r = o._unVal.pRefCounted;
    if (!r->m_weakRef) {
        SQWeakRef* w = new SQWeakRef();
        w->m_obj = o;
        r->m_weakRef = w;
    }
    return SQObjectPtr(r->m_weakRef);
}

const SQChar* sqTypeName(SQObjectType t)
{
    switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE: return "function";
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_FUNCPROTO: return "function";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
    }
    return "unknown";
}

// ---------------------------------------------------------------- strings

// Long strings hash a sample of their bytes so building text by repeated concatenation stays linear in
// the copying; equal hashes still compare the full text.
SQHash sqHashString(const SQChar* s, size_t len)
{
    SQHash h = 2166136261u ^ (SQHash)len;
    size_t step = len <= 64 ? 1 : len / 32;
    for (size_t i = 0; i < len; i += step) {
        h ^= (unsigned char)s[i];
        h *= 16777619u;
    }
    if (len > 64) {
        for (size_t i = len - 16; i < len; i++) {
            h ^= (unsigned char)s[i];
            h *= 16777619u;
        }
    }
    return h;
}

void SQString::destroy()
{
    SQSharedState* ss = m_ss;
    SQInteger len = m_len;
    ss->removeString(this);
    this->~SQString();
    sqFree(this, sizeof(SQString) + len);
}

SQString* SQSharedState::intern(const SQChar* s, SQInteger len)
{
    if (len < 0) len = (SQInteger)std::strlen(s);
    SQHash h = sqHashString(s, (size_t)len);
    uint32_t b = h & (m_stringCap - 1);
    for (SQString* p = m_strings[b]; p; p = p->m_next)
        if (p->m_hash == h && p->m_len == len && std::memcmp(p->m_val, s, (size_t)len) == 0) return p;
    if (m_stringCount >= m_stringCap) {
        uint32_t newCap = m_stringCap * 2;
        SQString** nb = (SQString**)sqMalloc(sizeof(SQString*) * newCap);
        std::memset(nb, 0, sizeof(SQString*) * newCap);
        for (uint32_t i = 0; i < m_stringCap; i++) {
            SQString* p = m_strings[i];
            while (p) {
                SQString* n = p->m_next;
                uint32_t nbk = p->m_hash & (newCap - 1);
                p->m_next = nb[nbk];
                nb[nbk] = p;
                p = n;
            }
        }
        sqFree(m_strings, sizeof(SQString*) * m_stringCap);
        m_strings = nb;
        m_stringCap = newCap;
        b = h & (m_stringCap - 1);
    }
    void* mem = sqMalloc(sizeof(SQString) + (size_t)len);
    SQString* str = new (mem) SQString();
    str->m_ss = this;
    str->m_len = len;
    str->m_hash = h;
    std::memcpy(str->m_val, s, (size_t)len);
    str->m_val[len] = 0;
    str->m_next = m_strings[b];
    m_strings[b] = str;
    m_stringCount++;
    return str;
}

void SQSharedState::removeString(SQString* s)
{
    uint32_t b = s->m_hash & (m_stringCap - 1);
    SQString** pp = &m_strings[b];
    while (*pp) {
        if (*pp == s) {
            *pp = s->m_next;
            m_stringCount--;
            return;
        }
        pp = &(*pp)->m_next;
    }
}

SQObjectPtr sqMakeString(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    return SQObjectPtr(ss->intern(s, len));
}

// ---------------------------------------------------------------- collectables

SQCollectable::SQCollectable(SQSharedState* ss) : m_ss(ss)
{
    if (ss) {
        SQCollectable* head = &ss->m_gcHead;
        m_gcNext = head->m_gcNext;
        m_gcPrev = head;
        head->m_gcNext->m_gcPrev = this;
        head->m_gcNext = this;
    }
}

SQCollectable::~SQCollectable()
{
    if (m_gcNext) {
        m_gcPrev->m_gcNext = m_gcNext;
        m_gcNext->m_gcPrev = m_gcPrev;
    }
}

// ---------------------------------------------------------------- table

SQTable::SQTable(SQSharedState* ss, uint32_t initial) : SQCollectable(ss)
{
    if (initial) {
        uint32_t cap = 4;
        while (cap * 3 < initial * 4) cap <<= 1;
        rehash(cap);
    }
}

SQTable::~SQTable()
{
    if (m_delegate) sqReleaseRef(OT_TABLE, SQObjectValue{.pTable = m_delegate});
    if (m_arr) {
        for (uint32_t j = 0; j < m_arrSize; j++) m_arr[j].~SQObjectPtr();
        sqFree(m_arr, sizeof(SQObjectPtr) * m_arrCap);
    }
    if (m_nodes) {
        for (uint32_t i = 0; i < m_cap; i++) m_nodes[i].~Node();
        sqFree(m_nodes, sizeof(Node) * m_cap);
    }
}

void SQTable::rehash(uint32_t newCap)
{
    Node* old = m_nodes;
    uint32_t oldCap = m_cap;
    m_nodes = (Node*)sqMalloc(sizeof(Node) * newCap);
    for (uint32_t i = 0; i < newCap; i++) new (&m_nodes[i]) Node();
    m_cap = newCap;
    m_count = 0;
    m_used = 0;
    uint32_t mask = newCap - 1;
    for (uint32_t i = 0; i < oldCap; i++) {
        Node& n = old[i];
        if (n.key._type != OT_NULL) {
            uint32_t j = hashKey(n.key) & mask;
            while (m_nodes[j].key._type != OT_NULL) j = (j + 1) & mask;
            m_nodes[j].key = std::move(n.key);
            m_nodes[j].val = std::move(n.val);
            m_count++;
            m_used++;
        }
        n.~Node();
    }
    if (old) sqFree(old, sizeof(Node) * oldCap);
}

void SQTable::arrayPush(const SQObject& val)
{
    if (m_arrSize == m_arrCap) {
        uint32_t cap = m_arrCap ? m_arrCap * 2 : 4;
        SQObjectPtr* na = (SQObjectPtr*)sqMalloc(sizeof(SQObjectPtr) * cap);
        for (uint32_t i = 0; i < m_arrSize; i++) {
            new (&na[i]) SQObjectPtr(std::move(m_arr[i]));
            m_arr[i].~SQObjectPtr();
        }
        if (m_arr) sqFree(m_arr, sizeof(SQObjectPtr) * m_arrCap);
        m_arr = na;
        m_arrCap = cap;
    }
    new (&m_arr[m_arrSize++]) SQObjectPtr(val);
}

void SQTable::hashInsert(const SQObject& key, const SQObject& val)
{
    if ((m_used + 1) * 4 > m_cap * 3) {
        uint32_t cap = 4;
        while (cap < (m_count + 1) * 2) cap <<= 1;
        rehash(cap);
    }
    uint32_t mask = m_cap - 1;
    uint32_t i = hashKey(key) & mask;
    while (m_nodes[i].key._type != OT_NULL) i = (i + 1) & mask;
    Node& n = m_nodes[i];
    if (!n.isTomb()) m_used++;
    n.key = key;
    n.val = val;
    m_count++;
}

void SQTable::newSlot(const SQObject& key, const SQObject& val)
{
    if (key._type == OT_INTEGER && (uint32_t)key._unVal.nInteger < m_arrSize) {
        m_arr[key._unVal.nInteger] = val;
        return;
    }
    if (key._type == OT_INTEGER && (uint32_t)key._unVal.nInteger == m_arrSize && m_arrSize < 0x7FFFFFFF) {
        if (Node* n = m_count ? findNode(key) : nullptr) {
            n->val = val;
            return;
        }
        arrayPush(val);
        // keys that now continue the run move over from the hash part
        for (;;) {
            SQObjectPtr k((SQInteger)m_arrSize);
            Node* n = m_count ? findNode(k) : nullptr;
            if (!n) break;
            SQObjectPtr v = n->val;
            n->key.setNull();
            n->val.setNull();
            n->setTomb(true);
            m_count--;
            arrayPush(v);
        }
        return;
    }
    // One probe finds the key or the place for it (the first tombstone on the way, else the empty slot
    // that ends the chain); only a growing table probes again after its rehash.
    if (m_cap) {
        uint32_t mask = m_cap - 1;
        uint32_t i = hashKey(key) & mask;
        Node* place = nullptr;
        for (;;) {
            Node& n = m_nodes[i];
            if (n.key._type == OT_NULL) {
                if (!n.isTomb()) {
                    if (!place) place = &n;
                    break;
                }
                if (!place) place = &n;
            } else if (keyEq(n.key, key)) {
                n.val = val;
                return;
            }
            i = (i + 1) & mask;
        }
        bool reusesTomb = place->isTomb();
        if (reusesTomb || (m_used + 1) * 4 <= m_cap * 3) {
            if (!reusesTomb) m_used++;
            place->key = key;
            place->val = val;
            m_count++;
            return;
        }
    }
    hashInsert(key, val);
}

bool SQTable::remove(const SQObject& key)
{
    if (key._type == OT_INTEGER && (uint32_t)key._unVal.nInteger < m_arrSize) {
        uint32_t k = (uint32_t)key._unVal.nInteger;
        uint32_t old = m_arrSize;
        std::vector<SQObjectPtr> tail;
        for (uint32_t j = k + 1; j < old; j++) tail.push_back(std::move(m_arr[j]));
        for (uint32_t j = k; j < old; j++) m_arr[j].~SQObjectPtr();
        m_arrSize = k;
        for (size_t j = 0; j < tail.size(); j++) hashInsert(SQObjectPtr((SQInteger)(k + 1 + j)), tail[j]);
        return true;
    }
    Node* n = findNode(key);
    if (!n) return false;
    n->key.setNull();
    n->val.setNull();
    n->setTomb(true);
    m_count--;
    return true;
}

void SQTable::clear()
{
    uint32_t old = m_arrSize;
    m_arrSize = 0;
    for (uint32_t j = 0; j < old; j++) m_arr[j].~SQObjectPtr();
    for (uint32_t i = 0; i < m_cap; i++) {
        if (m_nodes[i].key._type != OT_NULL) {
            m_nodes[i].key.setNull();
            m_nodes[i].val.setNull();
            m_nodes[i].setTomb(true);
        }
    }
    m_count = 0;
}

SQTable* SQTable::clone() const
{
    SQTable* t = new SQTable(m_ss, m_count);
    for (uint32_t j = 0; j < m_arrSize; j++) t->arrayPush(m_arr[j]);
    for (uint32_t i = 0; i < m_cap; i++)
        if (m_nodes[i].key._type != OT_NULL) t->hashInsert(m_nodes[i].key, m_nodes[i].val);
    if (m_delegate) {
        t->m_delegate = m_delegate;
        m_delegate->m_refCount++;
    }
    return t;
}

void SQTable::traverse(SQGCVisitor& v)
{
    for (uint32_t j = 0; j < m_arrSize; j++) v.visit(m_arr[j]);
    for (uint32_t i = 0; i < m_cap; i++) {
        if (m_nodes[i].key._type != OT_NULL) {
            v.visit(m_nodes[i].key);
            v.visit(m_nodes[i].val);
        }
    }
    if (m_delegate) v.visit(SQObjectPtr(m_delegate));
}

void SQTable::clearRefs()
{
    clear();
    if (m_delegate) {
        SQTable* d = m_delegate;
        m_delegate = nullptr;
        sqReleaseRef(OT_TABLE, SQObjectValue{.pTable = d});
    }
}

void SQArray::traverse(SQGCVisitor& v)
{
    for (auto& o : m_values) v.visit(o);
}

// ---------------------------------------------------------------- user data

SQUserData::SQUserData(SQSharedState* ss, SQInteger size) : SQCollectable(ss), m_size(size)
{
    m_data = size > 0 ? sqMalloc((size_t)size) : nullptr;
    if (m_data) std::memset(m_data, 0, (size_t)size);
}

SQUserData::~SQUserData()
{
    if (m_hook) m_hook(m_data, m_size);
    if (m_delegate) sqReleaseRef(OT_TABLE, SQObjectValue{.pTable = m_delegate});
    sqFree(m_data, (size_t)m_size);
}

void SQUserData::traverse(SQGCVisitor& v)
{
    if (m_delegate) v.visit(SQObjectPtr(m_delegate));
}

void SQUserData::clearRefs()
{
    if (m_delegate) {
        SQTable* d = m_delegate;
        m_delegate = nullptr;
        sqReleaseRef(OT_TABLE, SQObjectValue{.pTable = d});
    }
}

// ---------------------------------------------------------------- functions

SQInteger SQFunctionProto::lineAt(uint32_t op) const
{
    SQInteger line = 0;
    for (const SQLineInfo& li : m_lineInfos) {
        if (li.op > op) break;
        line = li.line;
    }
    return line;
}

void SQClosure::traverse(SQGCVisitor& v)
{
    for (auto& o : m_outers) v.visit(o);
    for (auto& o : m_defaults) v.visit(o);
}

void SQClosure::clearRefs()
{
    std::vector<SQObjectPtr> a, b;
    a.swap(m_outers);
    b.swap(m_defaults);
}

void SQNativeClosure::traverse(SQGCVisitor& v)
{
    for (auto& o : m_outers) v.visit(o);
}

void SQNativeClosure::clearRefs()
{
    std::vector<SQObjectPtr> a;
    a.swap(m_outers);
}

void SQGenerator::traverse(SQGCVisitor& v)
{
    v.visit(m_closure);
    for (auto& o : m_stack) v.visit(o);
    for (auto& o : m_vargs) v.visit(o);
}

void SQGenerator::clearRefs()
{
    std::vector<SQObjectPtr> a, b;
    a.swap(m_stack);
    b.swap(m_vargs);
    m_closure.setNull();
    m_state = Dead;
}

// ---------------------------------------------------------------- classes

SQClass::SQClass(SQSharedState* ss, SQClass* base) : SQCollectable(ss), m_base(base)
{
    m_members = SQTable::create(nullptr);  // owned privately, never visible to scripts
    if (base) {
        base->m_refCount++;
        SQObjectPtr k, val;
        for (SQInteger i = base->m_members->next(0); i >= 0; i = base->m_members->next(i + 1)) {
            base->m_members->entry(i, k, val);
            m_members->newSlot(k, val);
        }
        m_defs = base->m_defs;
        m_fieldIndex = base->m_fieldIndex;
        m_nFields = base->m_nFields;
        m_constructor = base->m_constructor;
        m_typeTag = nullptr;
        m_udSize = base->m_udSize;
    }
}

SQClass::~SQClass()
{
    delete m_members;
    if (m_base) sqReleaseRef(OT_CLASS, SQObjectValue{.pClass = m_base});
}

bool SQClass::getMember(const SQObject& key, SQObjectPtr& out) const
{
    int32_t i = memberIndex(key);
    if (i < 0) return false;
    out = m_defs[i].val;
    return true;
}

bool SQClass::newSlot(const SQObject& key, const SQObject& val, bool isStatic)
{
    // Once an instance exists the class neither gains nor changes members.
    if (m_locked) return false;
    int32_t i = memberIndex(key);
    bool isField = !isStatic && val._type != OT_CLOSURE && val._type != OT_NATIVECLOSURE;
    if (i >= 0) {
        SQClassMember& m = m_defs[i];
        if (m.field != isField) {
            // kind changed before any instance exists: renumber
            m.field = isField;
            if (isField) m_fieldIndex[i] = m_nFields++;
        }
        m.val = val;
        return true;
    }
    SQClassMember m;
    m.val = val;
    m.field = isField;
    m_defs.push_back(m);
    m_fieldIndex.push_back(isField ? m_nFields++ : 0);
    m_members->newSlot(key, SQObjectPtr((SQInteger)(m_defs.size() - 1)));
    if (key._type == OT_STRING && std::strcmp(key._unVal.pString->m_val, "constructor") == 0)
        m_constructor = (int32_t)(m_defs.size() - 1);
    return true;
}

void SQClass::traverse(SQGCVisitor& v)
{
    for (auto& m : m_defs) {
        v.visit(m.val);
        v.visit(m.attrs);
    }
    v.visit(m_attrs);
    if (m_base) v.visit(SQObjectPtr(m_base));
}

void SQClass::clearRefs()
{
    std::vector<SQClassMember> d;
    d.swap(m_defs);
    m_attrs.setNull();
    if (m_base) {
        SQClass* b = m_base;
        m_base = nullptr;
        sqReleaseRef(OT_CLASS, SQObjectValue{.pClass = b});
    }
}

SQInstance::SQInstance(SQSharedState* ss, SQClass* c) : SQCollectable(ss), m_class(c)
{
    c->m_refCount++;
    c->m_locked = true;
    for (SQClass* b = c->m_base; b; b = b->m_base) b->m_locked = true;
    m_values.resize(c->m_nFields);
    for (size_t i = 0; i < c->m_defs.size(); i++)
        if (c->m_defs[i].field) m_values[c->m_fieldIndex[i]] = c->m_defs[i].val;
    if (c->m_udSize > 0) {
        m_udSize = c->m_udSize;
        m_udMemory = sqMalloc((size_t)m_udSize);
        std::memset(m_udMemory, 0, (size_t)m_udSize);
        m_up = m_udMemory;
    }
}

SQInstance::~SQInstance()
{
    if (m_hook) m_hook(m_up, m_udSize);
    sqFree(m_udMemory, (size_t)m_udSize);
    if (m_class) sqReleaseRef(OT_CLASS, SQObjectValue{.pClass = m_class});
}

void SQInstance::traverse(SQGCVisitor& v)
{
    for (auto& o : m_values) v.visit(o);
    if (m_class) v.visit(SQObjectPtr(m_class));
}

void SQInstance::clearRefs()
{
    std::vector<SQObjectPtr> a;
    a.swap(m_values);
    // the class stays referenced until destruction so the release hook and type tag remain valid
}

// ---------------------------------------------------------------- shared state and collector

SQSharedState::SQSharedState()
{
    m_gcHead.m_gcNext = &m_gcHead;
    m_gcHead.m_gcPrev = &m_gcHead;
    m_stringCap = 256;
    m_strings = (SQString**)sqMalloc(sizeof(SQString*) * m_stringCap);
    std::memset(m_strings, 0, sizeof(SQString*) * m_stringCap);
    static const char* const kMeta[MT_COUNT] = {"_add", "_sub", "_mul", "_div", "_modulo", "_unm", "_set", "_get",
                                                "_typeof", "_nexti", "_cmp", "_call", "_cloned", "_newslot",
                                                "_delslot", "_tostring", "_newmember", "_inherited"};
    for (int i = 0; i < MT_COUNT; i++) m_metaNames[i] = sqMakeString(this, kMeta[i]);
    m_constructorName = sqMakeString(this, "constructor");
    m_outOfMemoryText = sqMakeString(this, "not enough memory");
    m_refs = SQObjectPtr(SQTable::create(nullptr));
    m_registry = SQObjectPtr(SQTable::create(this));
    m_consts = SQObjectPtr(SQTable::create(this));
}

SQSharedState::~SQSharedState()
{
    // Drop every reference this state holds, then break whatever cycles remain.
    m_refs.setNull();
    m_registry.setNull();
    m_consts.setNull();
    m_errorHandler.setNull();
    m_debugHook.setNull();
    for (SQObjectPtr* p : {&m_tableDelegate, &m_arrayDelegate, &m_stringDelegate, &m_numberDelegate,
                           &m_closureDelegate, &m_generatorDelegate, &m_threadDelegate, &m_classDelegate,
                           &m_instanceDelegate, &m_weakRefDelegate})
        p->setNull();
    // Everything left is unreachable: clear all, then the objects die as their counts drop.
    std::vector<SQCollectable*> all;
    for (SQCollectable* c = m_gcHead.m_gcNext; c != &m_gcHead; c = c->m_gcNext) {
        c->m_refCount++;
        all.push_back(c);
    }
    for (SQCollectable* c : all) c->clearRefs();
    for (SQCollectable* c : all) {
        if (--c->m_refCount == 0) sqDestroy(c);
    }
    // Objects still alive here are held from outside (leaked API handles); unlink them from this state.
    while (m_gcHead.m_gcNext != &m_gcHead) {
        SQCollectable* c = m_gcHead.m_gcNext;
        m_gcHead.m_gcNext = c->m_gcNext;
        c->m_gcNext = nullptr;
        c->m_gcPrev = nullptr;
    }
    m_gcHead.m_gcNext = nullptr;
    for (auto& m : m_metaNames) m.setNull();
    m_constructorName.setNull();
    m_outOfMemoryText.setNull();
    sqFree(m_strings, sizeof(SQString*) * m_stringCap);
    m_strings = nullptr;
}

namespace {
struct DecrementVisitor : SQGCVisitor {
    void visit(const SQObject& o) override
    {
        if (o._type & SQOBJECT_COLLECTABLE) static_cast<SQCollectable*>(o._unVal.pRefCounted)->m_gcRefs--;
    }
};
struct MarkVisitor : SQGCVisitor {
    std::vector<SQCollectable*> stack;
    void visit(const SQObject& o) override
    {
        if (o._type & SQOBJECT_COLLECTABLE) {
            SQCollectable* c = static_cast<SQCollectable*>(o._unVal.pRefCounted);
            if (!c->m_gcMark) {
                c->m_gcMark = true;
                stack.push_back(c);
            }
        }
    }
};
}  // namespace

// Trial deletion: references held from outside the object graph (the stacks of live VMs held by the
// host, API handles, the shared state's tables) keep an object's count above the references that other
// collectable objects hold to it. Everything reachable from such objects survives; the rest are cycles.
SQInteger SQSharedState::collectGarbage()
{
    if (m_collecting) return 0;
    m_collecting = true;
    for (SQCollectable* c = m_gcHead.m_gcNext; c != &m_gcHead; c = c->m_gcNext) {
        c->m_gcRefs = c->m_refCount;
        c->m_gcMark = false;
    }
    DecrementVisitor dec;
    for (SQCollectable* c = m_gcHead.m_gcNext; c != &m_gcHead; c = c->m_gcNext) c->traverse(dec);
    MarkVisitor mark;
    for (SQCollectable* c = m_gcHead.m_gcNext; c != &m_gcHead; c = c->m_gcNext) {
        if (c->m_gcRefs > 0 && !c->m_gcMark) {
            c->m_gcMark = true;
            mark.stack.push_back(c);
        }
    }
    while (!mark.stack.empty()) {
        SQCollectable* c = mark.stack.back();
        mark.stack.pop_back();
        c->traverse(mark);
    }
    std::vector<SQCollectable*> garbage;
    for (SQCollectable* c = m_gcHead.m_gcNext; c != &m_gcHead; c = c->m_gcNext) {
        if (!c->m_gcMark) {
            c->m_refCount++;
            garbage.push_back(c);
        }
    }
    for (SQCollectable* c : garbage) c->clearRefs();
    for (SQCollectable* c : garbage) {
        if (--c->m_refCount == 0) sqDestroy(c);
    }
    m_collecting = false;
    return (SQInteger)garbage.size();
}
