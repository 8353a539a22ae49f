// The virtual machine: value stack, call frames, the interpreter loop and the operations that scripts and
// the API share (get/set with delegation and metamethods, arithmetic, comparison, conversion to string).
#pragma once

#include "sqcore.h"
#include "sqopcodes.h"

struct SQCallInfo {
    const SQInstruction* ip = nullptr;
    SQObject func;  // the running closure (held by the stack slot below base)
    const SQObjectPtr* literals = nullptr;  // the closure's constants, read by the interpreter loop
    int32_t base = 0;
    int32_t top = 0;  // a script frame's first slot above its registers (base + the function's stack size)
    int32_t target = -1;  // absolute stack index receiving the result, -1 to drop it
    uint32_t vargsBase = 0;
    uint32_t vargsCount = 0;
    uint32_t trapsBase = 0;  // traps count when the frame started
    bool root = false;  // returning from it leaves the interpreter loop
    bool constructor = false;  // the result is 'this'
    SQGenerator* generator = nullptr;
};

// The call frames of a VM: a growable array of plain records. A call takes the next record in place
// (push()), with no zeroing or copying of a temporary.
struct SQFrameStack {
    SQCallInfo* m_data = nullptr;
    size_t m_size = 0;
    size_t m_cap = 0;
    SQFrameStack() = default;
    SQFrameStack(const SQFrameStack&) = delete;
    SQFrameStack& operator=(const SQFrameStack&) = delete;
    ~SQFrameStack() { sqFree(m_data, sizeof(SQCallInfo) * m_cap); }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_cap; }
    bool empty() const { return m_size == 0; }
    SQCallInfo& back() { return m_data[m_size - 1]; }
    SQCallInfo& operator[](size_t n) { return m_data[n]; }
    void reserve(size_t n)
    {
        if (n <= m_cap) return;
        m_data = (SQCallInfo*)sqRealloc(m_data, sizeof(SQCallInfo) * m_cap, sizeof(SQCallInfo) * n);
        m_cap = n;
    }
    // A new record at the top with unspecified contents; the caller fills every field.
    SQ_INLINE SQCallInfo& push()
    {
        if (m_size == m_cap) reserve(m_cap ? m_cap * 2 : 64);
        return m_data[m_size++];
    }
    void push_back(const SQCallInfo& ci) { push() = ci; }
    void pop_back() { m_size--; }
    void resize(size_t n) { m_size = n < m_size ? n : m_size; }  // only shrinks
    void clear() { m_size = 0; }
};

struct SQVM : SQCollectable {
    std::vector<SQObjectPtr> m_stack;
    int32_t m_top = 0;  // first free slot
    int32_t m_stackBase = 0;  // base of the frame the API sees
    SQFrameStack m_frames;
    std::vector<SQObjectPtr> m_vargs;
    std::vector<SQExceptionTrap> m_traps;
    SQObjectPtr m_roottable;
    SQObjectPtr m_lastError;
    SQObjectPtr m_errorHandler;  // per thread copy of the shared handler when set on a thread
    SQSharedState* m_shared;
    bool m_ownsShared = false;
    bool m_errorNotified = false;
    int m_nativeDepth = 0;
    int m_executeDepth = 0;
    // Set when an allocation failed inside the interpreter: its next entry unwinds that error first.
    bool m_errorOnEntry = false;
    // Extra frames and nesting allowed while the error handler runs.
    int m_limitHeadroom = 0;
    uint32_t m_suspendEntry = 0;
    SQInteger m_state = SQ_VMSTATE_IDLE;
    SQUserPointer m_foreignPtr = nullptr;
    // suspension of a coroutine: where the suspended native call's result goes
    int32_t m_suspendTarget = -1;
    bool m_suspendRequested = false;
    SQObjectPtr m_suspendValue;

    SQVM(SQSharedState* ss);
    ~SQVM() override;
    void traverse(SQGCVisitor& v) override;
    void clearRefs() override;

    // stack
    void growStack(int32_t needed);
    void ensure(int32_t n)
    {
        if (m_top + n > (int32_t)m_stack.size()) growStack(m_top + n);
    }
    void push(const SQObject& o)
    {
        if (m_top + 1 > (int32_t)m_stack.size()) {
            SQObjectPtr keep(o);  // o may live in the stack that is about to move
            growStack(m_top + 1);
            m_stack[m_top++] = std::move(keep);
            return;
        }
        m_stack[m_top++] = o;
    }
    void pushNull()
    {
        ensure(1);
        m_stack[m_top++].setNull();
    }
    void pop(int32_t n = 1)
    {
        while (n-- > 0 && m_top > m_stackBase) m_stack[--m_top].setNull();
    }
    SQObjectPtr& top() { return m_stack[m_top - 1]; }
    int32_t absIndex(SQInteger idx) const { return idx > 0 ? m_stackBase + idx - 1 : m_top + idx; }
    bool validIndex(SQInteger idx) const
    {
        int32_t a = absIndex(idx);
        return idx != 0 && a >= m_stackBase && a < m_top;
    }
    SQObjectPtr& at(SQInteger idx) { return m_stack[absIndex(idx)]; }

    // errors
    bool raise(const char* fmt, ...);
    // Raises "not enough memory" without allocating.
    void raiseOutOfMemory();
    // Sets the error like raise and returns SQ_ERROR, for API functions.
    SQRESULT raiseApi(const char* fmt, ...);
    bool raiseValue(const SQObject& o);
    void callErrorHandler(const SQObject& err);
    // Calls the debug hook with an event ('l' line, 'c' call, 'r' return) for the running closure.
    void callDebugHook(SQInteger type, SQInteger line);
    bool m_inDebugHook = false;

    // operations
    bool get(const SQObject& self, const SQObject& key, SQObjectPtr& out, bool raw = false, bool quiet = false);
    bool set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw = false);
    bool newSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool isStatic, bool raw = false);
    bool deleteSlot(const SQObject& self, const SQObject& key, SQObjectPtr& out, bool raw = false);
    bool getVar(const SQObject& self, const SQObject& key, SQObjectPtr& out);
    bool setVar(const SQObject& self, const SQObject& key, const SQObject& val);
    bool arith(SQOpcode op, const SQObject& a, const SQObject& b, SQObjectPtr& out);
    bool unaryMinus(const SQObject& a, SQObjectPtr& out);
    bool compare(const SQObject& a, const SQObject& b, SQInteger& res);
    bool cmpOp(int kind, const SQObject& a, const SQObject& b, bool& res);
    bool isEqual(const SQObject& a, const SQObject& b);
    bool toString(const SQObject& o, SQObjectPtr& out);
    bool typeOf(const SQObject& o, SQObjectPtr& out);
    bool clone(const SQObject& o, SQObjectPtr& out);
    bool concat(const SQObject& a, const SQObject& b, SQObjectPtr& out);
    bool getDelegateMeta(const SQObject& self, SQMetaMethod mm, SQObjectPtr& out);
    bool callMeta(const SQObject& closure, const SQObject& self, int nargs, const SQObject* args, SQObjectPtr& out,
                  bool raiseError = true);
    SQTable* defaultDelegate(const SQObject& o);
    bool createClass(const SQObject& base, const SQObject& attrs, SQObjectPtr& out);
    bool classNewMember(SQClass* c, const SQObject& key, const SQObject& val, const SQObject& attrs, bool isStatic);
    bool inOp(const SQObject& key, const SQObject& obj, bool& res);
    bool instanceOf(const SQObject& inst, const SQObject& cls, bool& res);

    // calls: the callee and its arguments ('this' first) are at stack[argsBase - 1 .. argsBase + nargs - 1]
    bool call(const SQObject& func, int32_t argsBase, int32_t nargs, SQObjectPtr& result, bool raiseError);
    bool callNative(SQNativeClosure* nc, int32_t argsBase, int32_t nargs, SQObjectPtr& result, bool& suspended);
    bool startClosureFrame(SQClosure* c, int32_t argsBase, int32_t nargs, int32_t target, bool root);
    bool execute(SQObjectPtr& result, bool raiseError, int32_t entry = -1);
    // Ends the frames of an invocation whose allocation failed with the error "not enough memory".
    bool outOfMemory(bool raiseError, uint32_t entryFrame);
    // The error of an ordering comparison between two values that have none.
    bool compareError(const SQObject& a, const SQObject& b);
    // Pops the frames above entryFrame (up to a root frame), clearing their stack slots and traps.
    void dropFrames(uint32_t entryFrame);
    // Pops the top frame: its generator ends, its variable arguments and stack slots are cleared.
    void popFrame();
    bool executeLoop(SQObjectPtr& result, bool raiseError, uint32_t entryFrame);
    bool resumeGenerator(SQGenerator* g, SQObjectPtr& result);
    bool wakeup(SQObjectPtr& result, bool raiseError);

    SQInteger collectGarbage() { return m_shared->collectGarbage(); }
};

inline SQObjectPtr::SQObjectPtr(SQVM* v) : SQObjectPtr(OT_THREAD, v) {}

// Native closures for the built-in global functions and default delegates.
void sqRegisterBaseLib(SQVM* v);
void sqInitDefaultDelegates(SQVM* v);

// Compiles source into a closure proto; on failure reports through the compiler error handler when asked.
bool sqCompile(SQVM* v, SQLEXREADFUNC read, SQUserPointer up, const SQChar* sourceName, bool raiseError,
               SQObjectPtr& out);

// Formats an integer or float the way scripts see it printed.
void sqFormatNumber(const SQObject& o, char* buf, size_t size);
