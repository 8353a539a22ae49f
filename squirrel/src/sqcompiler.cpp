// Single-pass compiler from source to register bytecode. Locals live in the low registers of a frame
// (local i in register i); temporaries are allocated above them in stack order.
#include "sqlexer.h"
#include "sqvm.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Register operands are stored in 8 bits, and 255 is used as a marker: no base or no attributes in
// OP_CLASS, an immediate operand in arithmetic. With top held to 250, the highest register an
// accepted function uses is 249, so a real register is never mistaken for the marker.
constexpr int kMaxRegisters = 250;

// Says where a value is and which fields of Exp locate it. EK_FIELD uses an object register and a
// key register, EK_FIELDK an object register and a literal index. EK_VAR holds the literal index
// of a name, EK_OUTER an outer index, EK_VARGV the register of the index. EK_NONE holds nothing
// and loads as null.
enum ExpKind { EK_REG, EK_FIELD, EK_FIELDK, EK_VAR, EK_OUTER, EK_VARGV, EK_NONE };

// A parsed expression whose final read may still be pending. For a.b the object is already in a
// register but the field is not read, so the caller can still choose: discharge emits OP_GETK, an
// assignment OP_SETK, a call OP_PREPCALLK and a delete OP_DELETE.
struct Exp {
    ExpKind k = EK_NONE;
    int reg = 0;  // value register or object register
    int key = 0;  // key register or literal index or outer index
    bool freeVar = false;  // a free variable's register: readable, never assignable
    bool constant = false; // a constant loaded into a temporary: '=' refuses it, '++' and '+=' change the copy
};

// Jumps out of or back through a loop or switch whose destinations are unknown while its body is
// compiled. The lists hold the pcs of those jumps, and endLoop fills in the offsets.
struct LoopCtx {
    std::vector<int> breaks;
    std::vector<int> continues;
    // The number of open try blocks when the loop began. A break or continue inside a deeper try
    // emits OP_POPTRAP for the difference before it jumps, so no handler of an abandoned block
    // stays installed.
    int trapDepth = 0;
    // A switch takes part in break but is stepped over by continue, which looks for the nearest
    // entry where this is false.
    bool isSwitch = false;
};

// A named register. Its index in FuncState::locals is the register number, so locals must be added
// and removed in stack order. startOp is the first pc at which the name is in scope, and popLocal
// turns it into a debug range.
struct LocalVar {
    SQObjectPtr name;
    uint32_t startOp;
};

// Compile-time state of one function, linked to the enclosing function through parent. Instances
// live on the C++ stack of compile or functionExpr, while protoObj holds the reference that keeps
// the prototype alive; proto is just a shortcut to the same object.
struct FuncState {
    FuncState* parent = nullptr;
    SQObjectPtr protoObj;
    SQFunctionProto* proto = nullptr;
    std::vector<LocalVar> locals;
    // The next free register. Locals fill the registers below nLocals() and live temporaries the
    // ones from there up to top. maxTop is the highest value top has reached, from which
    // closeFunction sizes the frame.
    int top = 0;
    int maxTop = 0;
    SQObjectPtr literalMap;  // table: literal -> index
    std::vector<LoopCtx> loops;
    // Try blocks open at the point being compiled. Besides unwinding for break and continue, a
    // nonzero value keeps a return from becoming a tail call.
    int trapDepth = 0;
    // Starts at -1 so that the first instruction emitted records its line.
    SQInteger lastLine = -1;
    // Marks are not cleared when code is cut or popped. A leftover mark does no more than stop a
    // peephole rewrite at that pc, whereas a missing one would let a rewrite change a value that
    // another path also delivers.
    std::vector<uint8_t> targets;  // pcs that some jump lands on
    int dirtyHigh = 0;  // temporaries at or above the locals that may hold references, up to here
    int freeVarFirst = 0;  // registers of the free variables: [freeVarFirst, freeVarEnd)
    int freeVarEnd = 0;
};

// Recursive-descent parser that emits code as it reads. Statement methods drive the expression
// methods, which run from expression (loosest) down to primary (tightest) and return an Exp;
// discharge and its relatives turn that into registers. Code goes to the function m_fs points at,
// the innermost one being compiled. An error is kept in the lexer and does not unwind, so loops
// and follow-up steps test ok() and the methods return early.
class Compiler {
public:
    // A null source name is replaced because constructing a std::string from a null pointer is
    // undefined.
    Compiler(SQVM* v, SQLEXREADFUNC read, SQUserPointer up, const SQChar* source)
        : m_ss(v->m_shared), m_lex(read, up), m_source(source ? source : "")
    {
    }

    // Compiles the whole script as a function named main with 'this' in register 0. The lexer must
    // be advanced once before the first statement, as the parse methods expect the current token
    // to be loaded. On failure the method returns false and leaves out untouched.
    bool compile(SQObjectPtr& out)
    {
        FuncState fs;
        openFunction(fs, nullptr);
        fs.proto->m_name = sqMakeString(m_ss, "main");
        addLocal(sqMakeString(m_ss, "this"));
        fs.proto->m_paramNames.push_back(sqMakeString(m_ss, "this"));
        fs.proto->m_nParams = 1;
        fs.proto->m_varParams = true;  // the main chunk accepts any arguments
        m_lex.next();
        while (m_lex.token() != TK_EOF && ok()) {
            statement();
            if (ok() && m_lex.prevToken() != '}') optionalSemicolon();
        }
        if (!ok()) return false;
        // Gives the chunk an end when the script has no return of its own, and gives jumps patched
        // to the end of the code an instruction to land on. It has to be emitted before
        // closeFunction, whose jump threading looks at these targets.
        emit(OP_RETURN, 0, 0, 0, 0);
        closeFunction();
        out = fs.protoObj;
        return true;
    }

    const std::string& errorText() const { return m_lex.error(); }
    SQInteger errorLine() const { return m_lex.errorLine(); }
    SQInteger errorColumn() const { return m_lex.errorColumn(); }

private:
    SQSharedState* m_ss;
    SQLexer m_lex;
    std::string m_source;
    FuncState* m_fs = nullptr;

    bool ok() const { return !m_lex.hasError(); }

    // Bounds the parser's recursion so deeply nested source fails to compile instead of overflowing.
    int m_depth = 0;
    // Statement, expression and unary each hold one guard, and the count is shared with nested
    // functions because it belongs to the compiler. The statement (1) reaches depth 5: one for the
    // statement, two for the outer expression and two for the one in parentheses. The constructor
    // merely records the error, so users test ok() right after it; the destructor restores the
    // count on each return path.
    struct DepthGuard {
        Compiler& c;
        explicit DepthGuard(Compiler& comp) : c(comp)
        {
            if (++c.m_depth > 200) c.error("nesting too deep");
        }
        ~DepthGuard() { c.m_depth--; }
    };

    // Formats into a fixed buffer; vsnprintf cuts a longer message at 255 characters and still
    // terminates it. The caller keeps running afterwards and must return or test ok() itself.
    void error(const char* fmt, ...)
    {
        char buf[256];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof(buf), fmt, ap);
        va_end(ap);
        m_lex.errorHere(buf);
    }

    // Token values below 256 are character codes and print as such; larger ones need their name
    // looked up. On a mismatch the token is not consumed, and once an error is recorded further
    // calls do nothing and return false.
    bool expect(int tok)
    {
        if (!ok()) return false;
        if (m_lex.token() != tok) {
            if (tok < 256)
                error("expected '%c'", tok);
            else
                error("expected '%s'", SQLexer::tokenName(tok));
            return false;
        }
        m_lex.next();
        return true;
    }

    // Returns a null object on failure, so callers test ok() before using the result as a string.
    // The text is copied into the string object before next() moves the lexer to the following
    // token.
    SQObjectPtr expectIdentifier()
    {
        if (m_lex.token() != TK_IDENTIFIER) {
            error("expected 'IDENTIFIER'");
            return SQObjectPtr();
        }
        SQObjectPtr s = sqMakeString(m_ss, m_lex.text().c_str(), (SQInteger)m_lex.text().size());
        m_lex.next();
        return s;
    }

    // ------------------------------------------------------------ function state

    void openFunction(FuncState& fs, FuncState* parent)
    {
        fs.parent = parent;
        SQFunctionProto* p = new SQFunctionProto();
        fs.protoObj = SQObjectPtr(p);
        fs.proto = p;
        fs.proto->m_sourceName = sqMakeString(m_ss, m_source.c_str());
        fs.literalMap = SQObjectPtr(SQTable::create(nullptr));
        // From here on emit, literal and the register helpers act on the new function. Whatever
        // belongs to the enclosing function, such as default values and captured variables, has to
        // be compiled before this call.
        m_fs = &fs;
    }

    // Must run after the last instruction is emitted: jump threading needs the finished code, and
    // popLocal uses the code size as the end of each remaining scope. Finally m_fs goes back to
    // the enclosing function.
    void closeFunction()
    {
        FuncState& fs = *m_fs;
        threadJumps();
        while (!fs.locals.empty()) popLocal();
        fs.proto->m_stackSize = (uint32_t)fs.maxTop + 1;
        m_fs = fs.parent;
    }

    int code() const { return (int)m_fs->proto->m_code.size(); }

    // A jump to a return becomes that return (the branches of 'return c ? a : b' return directly); a jump
    // to a jump goes straight to the final target.
    void threadJumps()
    {
        auto& code = m_fs->proto->m_code;
        int n = (int)code.size();
        for (int pc = 0; pc < n; pc++) {
            if (code[pc].op != OP_JMP) continue;
            // Offsets count from the instruction after the jump: a jump at pc 4 with d = 3 lands
            // on 8.
            int target = pc + 1 + code[pc].d;
            // The hop limit ends the walk on a cycle of jumps. Stopping early does no harm, since
            // the jump then leads to another jump that continues the path.
            for (int hops = 0; hops < 8 && target >= 0 && target < n && code[target].op == OP_JMP && target != pc; hops++)
                target = target + 1 + code[target].d;
            if (target < 0 || target >= n) continue;
            // A return names its register absolutely and has no offset, so it can be copied to
            // another pc unchanged.
            if (code[target].op == OP_RETURN)
                code[pc] = code[target];
            else
                code[pc].d = target - (pc + 1);
        }
        // A value moved into the register a return reads is returned from where it was: the move becomes
        // the return (the old return stays for any jump that reaches it).
        for (int pc = 0; pc + 1 < n; pc++) {
            // A return with b = 0 carries no value and reads no register, so it is left out.
            // Example: MOVE r3, r1 followed by RETURN r3 becomes RETURN r1 followed by the old
            // RETURN r3. The instruction count stays the same, which keeps jump offsets and line
            // records valid.
            const SQInstruction& ret = code[pc + 1];
            if (code[pc].op == OP_MOVE && ret.op == OP_RETURN && ret.b != 0 && ret.a == code[pc].a)
                code[pc] = SQInstruction{OP_RETURN, code[pc].b, 1, 0, 0};
        }
    }

    // Appends one instruction and returns its pc, not the pc of an OP_LINE that may be put in
    // front of it. Callers must patch through the returned value rather than a code() taken
    // beforehand. Register operands are narrowed to 8 bits.
    int emit(uint8_t op, int a, int b, int c, int32_t d)
    {
        FuncState& fs = *m_fs;
        if (fs.lastLine != m_lex.line()) {
            fs.lastLine = m_lex.line();
            fs.proto->m_lineInfos.push_back({(uint32_t)fs.proto->m_code.size(), (int32_t)m_lex.line()});
            // The extra instruction can separate two that a peephole would otherwise combine. The
            // peepholes check the opcode they find, so with debug info the longer form simply
            // stays.
            if (m_ss->m_debugInfo) {  // line events for the debug hook
                SQInstruction li{OP_LINE, 0, 0, 0, (int32_t)m_lex.line()};
                fs.proto->m_code.push_back(li);
            }
        }
        markDirty(op, a);
        SQInstruction i;
        i.op = op;
        i.a = (uint8_t)a;
        i.b = (uint8_t)b;
        i.c = (uint8_t)c;
        i.d = d;
        fs.proto->m_code.push_back(i);
        return (int)fs.proto->m_code.size() - 1;
    }

    // The reference points into the code vector and is invalid after the next emit, so code that
    // emits or pops while still needing the old instruction takes a copy, as fuseCompare does.
    SQInstruction& instr(int pc) { return m_fs->proto->m_code[pc]; }

    // Records temporaries that may be left holding a reference, so the statement can clear them and
    // objects die when the script drops its last visible reference to them.
    void markDirty(uint8_t op, int a)
    {
        int high;
        // The listed operations may leave an object in their destination. Integer and boolean
        // loads, comparisons and the like fall to the default and need no clearing. OP_PREPCALL
        // and OP_PREPCALLK write two registers, the function and its 'this', hence a + 2.
        switch (op) {
        case OP_LOADK: case OP_LOADROOT: case OP_MOVE: case OP_GETVAR: case OP_GETK: case OP_GET: case OP_DELETE:
        case OP_GETOUTER: case OP_GETPARENT: case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD:
        case OP_NEG: case OP_INC: case OP_SUBI: case OP_CALL: case OP_NEWTABLE: case OP_NEWARRAY: case OP_CLOSURE: case OP_CLASS:
        case OP_TYPEOF: case OP_CLONE: case OP_DELEGATE: case OP_RESUME: case OP_GETVARGV: case OP_PUSHTRAP:
            high = a + 1;
            break;
        case OP_PREPCALL: case OP_PREPCALLK: high = a + 2; break;
        default: return;
        }
        // Registers below nLocals() belong to live variables and must keep their values. Example:
        // with 3 locals, an OP_GETK into register 3 raises dirtyHigh to 4, and the end of the
        // statement clears one register starting at 3.
        if (a >= nLocals() && high > m_fs->dirtyHigh) m_fs->dirtyHigh = high;
    }

    // Stores the offset relative to the following instruction: pc 10 to target 15 gives d = 4. The
    // target is marked so that no later rewrite assumes the instruction before it is the sole way
    // to get there.
    void patchTo(int pc, int target)
    {
        instr(pc).d = target - (pc + 1);
        markTarget(target);
    }
    // The pc may be one past the last instruction, as it is when patchHere marks the place where
    // the next one will go, so the mark vector grows on demand.
    void markTarget(int pc)
    {
        auto& t = m_fs->targets;
        if ((int)t.size() <= pc) t.resize(pc + 1, 0);
        t[pc] = 1;
    }
    void patchHere(int pc) { patchTo(pc, code()); }
    int emitJump(uint8_t op, int a = 0) { return emit(op, a, 0, 0, 0); }
    void emitJumpBack(int target) { emit(OP_JMP, 0, 0, 0, target - (code() + 1)); }

    // Returns the index of a value in the function's literal list, adding it on first use. The map
    // makes repeated names and strings share one entry; the number stored in it must equal the
    // position in the vector, so n is taken before the push.
    int literal(const SQObject& o)
    {
        SQTable* map = sqTable(m_fs->literalMap);
        SQObjectPtr idx;
        if (map->get(o, idx)) return sqInt(idx);
        int n = (int)m_fs->proto->m_literals.size();
        m_fs->proto->m_literals.push_back(SQObjectPtr(o));
        map->newSlot(o, SQObjectPtr((SQInteger)n));
        return n;
    }
    int stringLiteral(const std::string& s) { return literal(sqMakeString(m_ss, s.c_str(), (SQInteger)s.size())); }

    // Also the number of the first temporary register, because locals occupy 0 to nLocals() - 1.
    int nLocals() const { return (int)m_fs->locals.size(); }
    bool isTemp(int r) const { return r >= nLocals(); }

    // Reserves the next register and keeps maxTop up to date. Past the limit the number is still
    // returned so the caller can carry on; the recorded error makes the compilation fail.
    int pushTemp()
    {
        int r = m_fs->top++;
        if (m_fs->top > m_fs->maxTop) m_fs->maxTop = m_fs->top;
        if (m_fs->top > kMaxRegisters) error("too many local variables or temporaries");
        return r;
    }
    void popTemp() { m_fs->top--; }
    // Releases a register only if it is the topmost temporary; locals and deeper temporaries are
    // ignored. Operands must therefore be freed in reverse order of allocation. With the object in
    // 4 and the key in 5, freeing 5 then 4 releases both, while 4 then 5 leaves 4 reserved.
    void freeReg(int r)
    {
        if (isTemp(r) && r == m_fs->top - 1) popTemp();
    }
    void setTop(int t) { m_fs->top = t; }

    // Gives a name to the register just above the existing locals. If a temporary already holds
    // the initial value there, it becomes the variable without any move. No other live temporary
    // may be in that register when this is called.
    int addLocal(const SQObjectPtr& name)
    {
        FuncState& fs = *m_fs;
        int r = (int)fs.locals.size();
        fs.locals.push_back({name, (uint32_t)fs.proto->m_code.size()});
        if (fs.top < r + 1) {
            fs.top = r + 1;
            if (fs.top > fs.maxTop) fs.maxTop = fs.top;
        }
        if (fs.top > kMaxRegisters) error("too many local variables");
        return r;
    }
    // Ends the scope of the newest local and records its name, register and code range for
    // debugging. The register number is read before the entry is removed.
    void popLocal()
    {
        FuncState& fs = *m_fs;
        LocalVar& lv = fs.locals.back();
        SQLocalVarInfo info;
        info.name = lv.name;
        info.startOp = lv.startOp;
        info.endOp = (uint32_t)fs.proto->m_code.size();
        info.reg = (uint32_t)fs.locals.size() - 1;
        fs.proto->m_localInfos.push_back(info);
        fs.locals.pop_back();
    }
    void popLocalsTo(int n)
    {
        // The registers of the ending locals become temporaries that may still hold objects, so
        // they are added to the range the enclosing statement clears. This has to happen before
        // the count drops. Example: leaving a block with n = 1 and three locals sets dirtyHigh to
        // 3, and the statement then nulls registers 1 and 2.
        if (nLocals() > m_fs->dirtyHigh && nLocals() > n) m_fs->dirtyHigh = nLocals();
        while (nLocals() > n) popLocal();
        setTop(n);
    }

    int findLocal(const SQObject& name) const
    {
        // Searching from the newest entry makes an inner declaration hide an outer one with the
        // same name. Names are compared by pointer, which relies on equal strings sharing one
        // string object.
        for (int i = (int)m_fs->locals.size() - 1; i >= 0; i--)
            if (m_fs->locals[i].name._unVal.pString == name._unVal.pString) return i;
        return -1;
    }
    int findOuter(const SQObject& name) const
    {
        auto& o = m_fs->proto->m_outerNames;
        for (size_t i = 0; i < o.size(); i++)
            if (o[i]._unVal.pString == name._unVal.pString) return (int)i;
        return -1;
    }

    // ------------------------------------------------------------ expression helpers

    // Puts the expression's value in some register (a local or a temporary).
    void discharge(Exp& e)
    {
        switch (e.k) {
        case EK_REG: return;
        case EK_FIELD: {
            // The key lies above the object on the temporary stack, so it is freed first. The
            // result can then reuse the object's register: object 3 and key 4 give GET 3, 3, 4.
            // The freed registers still hold their values, since nothing is emitted between the
            // release and the read.
            freeReg(e.key);
            freeReg(e.reg);
            int t = pushTemp();
            emit(OP_GET, t, e.reg, e.key, 0);
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        case EK_FIELDK: {
            freeReg(e.reg);
            int t = pushTemp();
            emit(OP_GETK, t, e.reg, 0, e.key);
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        case EK_VAR: {
            int t = pushTemp();
            emit(OP_GETVAR, t, 0, 0, e.key);
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        case EK_OUTER: {
            int t = pushTemp();
            emit(OP_GETOUTER, t, 0, 0, e.key);
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        case EK_VARGV: {
            freeReg(e.key);
            int t = pushTemp();
            emit(OP_GETVARGV, t, e.key, 0, 0);
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        // An empty expression, such as the one returned after an error, becomes null so that
        // callers get a register number in any case.
        case EK_NONE: {
            int t = pushTemp();
            emit(OP_LOADNULL, t, 1, 0, 0);
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        }
    }

    // Puts the value in the register at the top of the temporaries (a new one).
    int toNextReg(Exp& e)
    {
        discharge(e);
        // A value already in the topmost temporary stays where it is. A local is copied, because
        // callers depend on the value being in a new register directly above the previous ones,
        // for instance as the next argument of a call.
        if (isTemp(e.reg) && e.reg == m_fs->top - 1) return e.reg;
        int t = pushTemp();
        emit(OP_MOVE, t, e.reg, 0, 0);
        e.reg = t;
        return t;
    }

    // Puts the value into register t (which is allocated below the expression's temporaries).
    void toReg(Exp& e, int t)
    {
        // Afterwards the expression's own temporary is released, and that can be t itself. The
        // callers follow up by resetting top and adding a local, which claims register t before
        // anything else can take it.
        discharge(e);
        if (e.reg != t) emit(OP_MOVE, t, e.reg, 0, 0);
        freeReg(e.reg);
        e.reg = t;
    }

    void freeExp(Exp& e)
    {
        if (e.k == EK_REG) freeReg(e.reg);
    }

    Exp regExp(int r)
    {
        Exp e;
        e.k = EK_REG;
        e.reg = r;
        return e;
    }

    // Loads a constant with the shortest form available. Integers, floats, booleans and null
    // travel inside the instruction, while other types, such as strings, go through the literal
    // list.
    Exp loadConstant(const SQObject& o)
    {
        int t = pushTemp();
        switch (o._type) {
        case OT_INTEGER: emit(OP_LOADINT, t, 0, 0, o._unVal.nInteger); break;
        case OT_FLOAT: {
            int32_t bits;
            // Copies the bit pattern rather than the number; a conversion would turn 1.5 into 1.
            std::memcpy(&bits, &o._unVal.fFloat, 4);
            emit(OP_LOADFLOAT, t, 0, 0, bits);
            break;
        }
        case OT_BOOL: emit(OP_LOADBOOL, t, o._unVal.nInteger ? 1 : 0, 0, 0); break;
        case OT_NULL: emit(OP_LOADNULL, t, 1, 0, 0); break;
        default: emit(OP_LOADK, t, 0, 0, literal(o)); break;
        }
        return regExp(t);
    }

    // ------------------------------------------------------------ expressions

    // Comma expression (used by statements, parentheses and for-increments).
    Exp commaExpr()
    {
        Exp e = expression();
        while (m_lex.token() == ',' && ok()) {
            m_lex.next();
            // An operand before the comma is still read, although its value is dropped, so that a
            // field or variable lookup takes place with whatever it triggers. Its register is then
            // free for the next operand.
            discharge(e);
            freeExp(e);
            e = expression();
        }
        return e;
    }

    // Parses a ternary and, if an assignment operator follows, the assignment. The right side is
    // parsed by a recursive call, which groups to the right: a = b = 1 is a = (b = 1). The Exp of
    // the left side decides which store is emitted, so it must not be discharged first.
    Exp expression()
    {
        DepthGuard guard(*this);
        if (!ok()) return Exp();
        Exp e = ternary();
        if (!ok()) return e;
        int tok = m_lex.token();
        switch (tok) {
        case '=':
        case TK_NEWSLOT:
        case TK_PLUSEQ:
        case TK_MINUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ: break;
        default: return e;
        }
        if (e.constant || e.freeVar) {
            if (tok == '=' || tok == TK_NEWSLOT) {
                error("free variables cannot be modified");
                return e;
            }
            m_lex.next();
            // The step works on a temporary. With a constant N of 5, the expression N += 2 yields
            // 7 and N remains 5.
            int t = readOnlyCopy(e);
            Exp v = expression();
            discharge(v);
            emit(compoundOp(tok), t, t, v.reg, 0);
            freeExp(v);
            return regExp(t);
        }
        // A value in a temporary is a computed result with no place to store to. The look at the
        // last instruction merely picks a more precise message when that value came from 'parent'.
        if (e.k == EK_REG && isTemp(e.reg)) {
            bool parent = code() > 0 && instr(code() - 1).op == OP_GETPARENT && instr(code() - 1).a == e.reg;
            error(parent ? "parent cannot be set" : "can't assign expression");
            return e;
        }
        if (e.k == EK_VARGV || e.k == EK_NONE) {
            error("can't assign expression");
            return e;
        }
        m_lex.next();
        if (tok == TK_NEWSLOT) {
            Exp v = expression();
            // refused once the value is read, so the error stands after it
            if (e.k != EK_FIELD && e.k != EK_FIELDK && e.k != EK_VAR) {
                error("can't 'create' a local slot");
                return e;
            }
            int vr = toNextReg(v);
            if (e.k == EK_FIELD) {
                emit(OP_NEWSLOT, e.reg, e.key, vr, 0);
            } else {
                // OP_NEWSLOT takes its key from a register, so a literal key is loaded first. For
                // a plain name the object is register 0. With one local, x <- 1 becomes LOADINT
                // r1, 1; LOADK r2, "x"; NEWSLOT r0, r2, r1.
                int k = pushTemp();
                emit(OP_LOADK, k, 0, 0, e.key);
                emit(OP_NEWSLOT, e.k == EK_VAR ? 0 : e.reg, k, vr, 0);
                popTemp();
            }
            return settleResult(e, vr);
        }
        if (tok == '=') {
            Exp v = expression();
            if (e.k == EK_REG) {  // a local: evaluate straight into it when the last instruction allows
                discharge(v);
                if (v.reg != e.reg) {
                    // Redirecting the last instruction saves a move: for x = a + b the addition
                    // writes to x directly. The call to retarget changes the code when it
                    // succeeds, so it stands last, after the other conditions hold.
                    if (isTemp(v.reg) && v.reg == m_fs->top - 1 && retarget(v.reg, e.reg)) {
                        popTemp();
                    } else {
                        emit(OP_MOVE, e.reg, v.reg, 0, 0);
                        freeReg(v.reg);
                    }
                }
                return e;
            }
            // Placing the value in a new top register keeps it above the object and key
            // temporaries, which settleResult needs in order to release them.
            int vr = toNextReg(v);
            store(e, vr);
            return settleResult(e, vr);
        }
        // compound assignment
        uint8_t op = compoundOp(tok);
        // On a local the right side is evaluated first and the variable is read by the operation
        // itself, so in x += f() a change that the right side makes to x is seen.
        if (e.k == EK_REG) {
            Exp v = expression();
            discharge(v);
            emit(op, e.reg, e.reg, v.reg, 0);
            freeExp(v);
            return e;
        }
        // For a field or variable the old value is read into t before the right side runs, and the
        // result is stored afterwards. In a.b += f(), a value that f gives to a.b is therefore
        // overwritten.
        Exp cur = e;
        // keep the object/key registers alive: read into a new temp
        int t = pushTemp();
        switch (e.k) {
        case EK_FIELD: emit(OP_GET, t, e.reg, e.key, 0); break;
        case EK_FIELDK: emit(OP_GETK, t, e.reg, 0, e.key); break;
        case EK_VAR: emit(OP_GETVAR, t, 0, 0, e.key); break;
        case EK_OUTER: emit(OP_GETOUTER, t, 0, 0, e.key); break;
        default: break;
        }
        Exp v = expression();
        discharge(v);
        emit(op, t, t, v.reg, 0);
        freeExp(v);
        store(cur, t);
        return settleResult(cur, t);
    }

    // The temporary that '++' or '+=' on a constant or a free variable changes in its place.
    int readOnlyCopy(const Exp& e)
    {
        // A constant was loaded into a temporary of its own and can be changed in place. A free
        // variable lives in a register that later code reads again, so it has to be copied.
        if (e.constant) return e.reg;
        int t = pushTemp();
        emit(OP_MOVE, t, e.reg, 0, 0);
        return t;
    }

    // An unlisted token yields OP_MOD, so callers must have ruled out '=' and the new-slot
    // operator beforehand.
    static uint8_t compoundOp(int tok)
    {
        return tok == TK_PLUSEQ ? OP_ADD : tok == TK_MINUSEQ ? OP_SUB : tok == TK_MULEQ ? OP_MUL
             : tok == TK_DIVEQ ? OP_DIV : OP_MOD;
    }

    // After a store the value register holds the result; release the object/key temporaries under it.
    Exp settleResult(Exp& target, int vr)
    {
        int base = m_fs->top;
        if (target.k == EK_FIELD || target.k == EK_FIELDK) {
            // Example: object in 3, key in 4 and value in 5 gives MOVE 3, 5, sets top to 4 and
            // returns register 3. If the lowest operand is a local or 'this', the value stays in
            // vr.
            int lowest = target.reg;
            if (target.k == EK_FIELD && target.key < lowest) lowest = target.key;
            if (isTemp(lowest) && lowest < vr) {
                emit(OP_MOVE, lowest, vr, 0, 0);
                setTop(lowest + 1);
                return regExp(lowest);
            }
        }
        (void)base;
        return regExp(vr);
    }

    // Tries to make the last instruction write to another register instead of from. It returns
    // false and changes nothing when that is not possible, and the caller then emits a move. On
    // success nothing is left in from, so the caller must not read it any more.
    bool retarget(int from, int to)
    {
        if (code() == 0) return false;
        SQInstruction& i = instr(code() - 1);
        // Only instructions whose 'a' operand is a plain destination register.
        switch (i.op) {
        case OP_LOADK: case OP_LOADINT: case OP_LOADFLOAT: case OP_LOADBOOL: case OP_LOADROOT: case OP_MOVE:
        case OP_GETVAR: case OP_GETK: case OP_GET: case OP_GETOUTER: case OP_GETPARENT: case OP_ADD: case OP_SUB:
        case OP_MUL: case OP_DIV: case OP_MOD: case OP_BAND: case OP_BOR: case OP_BXOR: case OP_SHL: case OP_SHR:
        case OP_USHR: case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_NEG:
        case OP_NOT: case OP_BNOT: case OP_NEWTABLE: case OP_NEWARRAY: case OP_TYPEOF: case OP_INSTANCEOF:
        case OP_IN: case OP_CLONE: case OP_GETVARGV: case OP_VARGC: case OP_INC: case OP_SUBI:
            if (i.a != from) return false;
            // If a jump lands right after this instruction, another path delivers the value too.
            // In x = c ? 1 : 2 both branches load the same temporary; redirecting the second load
            // alone would leave x unset when the first branch runs.
            if (isJumpTarget(code())) return false;
            i.a = (uint8_t)to;
            return true;
        case OP_LOADNULL:
            // OP_LOADNULL clears b registers starting at a, so it can be redirected only when it
            // covers a single one.
            if (i.a != from || i.b != 1) return false;
            if (isJumpTarget(code())) return false;
            i.a = (uint8_t)to;
            return true;
        // Calls and closures end up here: their registers are tied to the layout of function,
        // 'this' and arguments or of captured values. So do instructions whose 'a' is an operand,
        // such as OP_SET.
        default: return false;
        }
    }

    // Whether some jump lands at pc (then the instruction before it is not the only way there).
    bool isJumpTarget(int pc) const
    {
        auto& t = m_fs->targets;
        return pc < (int)t.size() && t[pc];
    }

    void store(Exp& e, int vr)
    {
        switch (e.k) {
        case EK_REG: emit(OP_MOVE, e.reg, vr, 0, 0); break;
        case EK_FIELD: emit(OP_SET, e.reg, e.key, vr, 0); break;
        case EK_FIELDK: emit(OP_SETK, e.reg, vr, 0, e.key); break;
        case EK_VAR: emit(OP_SETVAR, vr, 0, 0, e.key); break;
        case EK_OUTER: emit(OP_SETOUTER, vr, 0, 0, e.key); break;
        default: error("can't assign expression"); break;
        }
    }

    Exp ternary()
    {
        Exp e = logicalOr();
        if (m_lex.token() != '?' || !ok()) return e;
        m_lex.next();
        // The condition's register t becomes the result register of both branches. It is popped
        // before each branch so that the branch starts evaluating at t, which often makes a final
        // move unnecessary. With x in r1 and two locals, x > 0 ? 1 : 2 becomes a compare-and-jump,
        // LOADINT r2, 1, a jump, and LOADINT r2, 2.
        int t = toNextReg(e);
        int jf = fuseCompare(t);  // a comparison as the condition becomes one compare-and-jump
        if (jf < 0) jf = emitJump(OP_JZ, t);
        popTemp();
        Exp a = expression();
        toRegFresh(a, t);
        // Skips the other branch. It is emitted before patchHere(jf), so a false condition lands
        // after it.
        int jend = emitJump(OP_JMP);
        expect(':');
        patchHere(jf);
        Exp b = expression();
        toRegFresh(b, t);
        patchHere(jend);
        setTop(t + 1);
        return regExp(t);
    }

    // Evaluates e into register t, where t is the lowest free temporary.
    void toRegFresh(Exp& e, int t)
    {
        discharge(e);
        if (e.reg != t) emit(OP_MOVE, t, e.reg, 0, 0);
        // Reserves t and drops whatever temporaries the expression left above it in one step.
        setTop(t + 1);
    }

    Exp logicalOr()
    {
        Exp e = logicalAnd();
        while (m_lex.token() == TK_OR && ok()) {
            m_lex.next();
            int t = toNextReg(e);
            // When this jump is taken the left value stays in t as the result; otherwise the right
            // side overwrites it. The expression yields one of its operands and not a boolean made
            // from it.
            int j = emitJump(OP_OR, t);
            popTemp();
            Exp r = logicalAnd();
            toRegFresh(r, t);
            patchHere(j);
            e = regExp(t);
        }
        return e;
    }

    // '&&', 'in' and 'instanceof' share a level; the right side of '&&' takes the 'in' and 'instanceof'
    // that follow it: a && b in c is a && (b in c).
    Exp logicalAnd()
    {
        Exp e = membership();
        while (m_lex.token() == TK_AND && ok()) {
            m_lex.next();
            int t = toNextReg(e);
            int j = emitJump(OP_AND, t);
            popTemp();
            Exp r = membership();
            toRegFresh(r, t);
            patchHere(j);
            e = regExp(t);
        }
        return e;
    }
    Exp membership()
    {
        Exp e = bitOr();
        while ((m_lex.token() == TK_IN || m_lex.token() == TK_INSTANCEOF) && ok()) {
            uint8_t op = m_lex.token() == TK_IN ? OP_IN : OP_INSTANCEOF;
            m_lex.next();
            // The left operand is read before the right one is parsed, so lookups run from left to
            // right. A local emits nothing here and is read when the operator executes.
            discharge(e);
            Exp r = bitOr();
            discharge(r);
            e = binaryResult(op, e, r);
        }
        return e;
    }

    Exp binaryResult(uint8_t op, Exp& l, Exp& r)
    {
        // x + k and x - k with an integer literal k need no register for k
        if ((op == OP_ADD || op == OP_SUB) && r.k == EK_REG && isTemp(r.reg) && r.reg == m_fs->top - 1 &&
            code() > 0 && !isJumpTarget(code()) && instr(code() - 1).op == OP_LOADINT && instr(code() - 1).a == r.reg &&
            r.reg != l.reg) {
            // The value is taken out before the load is removed. With x in r1, x + 5 shrinks from
            // LOADINT r2, 5; ADD r2, r1, r2 to INC r2, r1 with 5 in d. The jump-target test
            // excludes x + (c ? 1 : 2), where the last load is just one of two possible values.
            int32_t k = instr(code() - 1).d;
            m_fs->proto->m_code.pop_back();
            freeExp(r);
            freeExp(l);
            int t = pushTemp();
            emit(op == OP_ADD ? OP_INC : OP_SUBI, t, l.reg, 0, k);
            return regExp(t);
        }
        // other arithmetic and bitwise ops take an integer literal as an immediate (c 255)
        if ((op == OP_MUL || op == OP_DIV || op == OP_MOD || (op >= OP_BAND && op <= OP_USHR)) && r.k == EK_REG &&
            isTemp(r.reg) && r.reg == m_fs->top - 1 && code() > 0 && !isJumpTarget(code()) &&
            instr(code() - 1).op == OP_LOADINT && instr(code() - 1).a == r.reg && r.reg != l.reg) {
            int32_t k = instr(code() - 1).d;
            m_fs->proto->m_code.pop_back();
            freeExp(r);
            freeExp(l);
            int t = pushTemp();
            // The 255 in c says that the right operand is in d. Registers stay below 250, so the
            // register form further down cannot produce this marker.
            emit(op, t, l.reg, 255, k);
            return regExp(t);
        }
        // The right operand lies above the left one and is freed first. The result then takes the
        // lowest register: operands in 3 and 4 give a result in 3.
        freeExp(r);
        freeExp(l);
        int t = pushTemp();
        emit(op, t, l.reg, r.reg, 0);
        return regExp(t);
    }

    // Binds tighter than 'in' and 'instanceof' but looser than '^': a | b in c is (a | b) in c.
    Exp bitOr()
    {
        Exp e = bitXor();
        while (m_lex.token() == '|' && ok()) {
            m_lex.next();
            discharge(e);
            Exp r = bitXor();
            discharge(r);
            e = binaryResult(OP_BOR, e, r);
        }
        return e;
    }
    Exp bitXor()
    {
        Exp e = bitAnd();
        while (m_lex.token() == '^' && ok()) {
            m_lex.next();
            discharge(e);
            Exp r = bitAnd();
            discharge(r);
            e = binaryResult(OP_BXOR, e, r);
        }
        return e;
    }
    // Comparisons bind tighter than '&', as in C: a & b == c is a & (b == c).
    Exp bitAnd()
    {
        Exp e = comparison();
        while (m_lex.token() == '&' && ok()) {
            m_lex.next();
            discharge(e);
            Exp r = comparison();
            discharge(r);
            e = binaryResult(OP_BAND, e, r);
        }
        return e;
    }
    // Equality and ordering share one level and associate to the left: 1 == 2 < 3 is (1 == 2) < 3.
    Exp comparison()
    {
        Exp e = shift();
        for (;;) {
            int tok = m_lex.token();
            uint8_t op;
            switch (tok) {
            case TK_EQ: op = OP_EQ; break;
            case TK_NE: op = OP_NE; break;
            case '<': op = OP_LT; break;
            case TK_LE: op = OP_LE; break;
            case '>': op = OP_GT; break;
            case TK_GE: op = OP_GE; break;
            default: return e;
            }
            if (!ok()) return e;
            m_lex.next();
            discharge(e);
            Exp r = shift();
            discharge(r);
            e = binaryResult(op, e, r);
        }
    }
    // Shifts bind looser than addition: 1 << 2 + 3 is 1 << 5, which is 32.
    Exp shift()
    {
        Exp e = additive();
        for (;;) {
            int tok = m_lex.token();
            uint8_t op;
            switch (tok) {
            case TK_SHIFTL: op = OP_SHL; break;
            case TK_SHIFTR: op = OP_SHR; break;
            case TK_USHIFTR: op = OP_USHR; break;
            default: return e;
            }
            if (!ok()) return e;
            m_lex.next();
            discharge(e);
            Exp r = additive();
            discharge(r);
            e = binaryResult(op, e, r);
        }
    }
    // The loop groups to the left: 10 - 4 - 3 is (10 - 4) - 3, which is 3. After the first round
    // the left operand is a temporary, and binaryResult reuses its register for the next result.
    Exp additive()
    {
        Exp e = multiplicative();
        for (;;) {
            int tok = m_lex.token();
            if ((tok != '+' && tok != '-') || !ok()) return e;
            m_lex.next();
            discharge(e);
            Exp r = multiplicative();
            discharge(r);
            e = binaryResult(tok == '+' ? OP_ADD : OP_SUB, e, r);
        }
    }
    Exp multiplicative()
    {
        Exp e = unary();
        for (;;) {
            int tok = m_lex.token();
            if ((tok != '*' && tok != '/' && tok != '%') || !ok()) return e;
            m_lex.next();
            discharge(e);
            Exp r = unary();
            discharge(r);
            e = binaryResult(tok == '*' ? OP_MUL : tok == '/' ? OP_DIV : OP_MOD, e, r);
        }
    }

    // The operand is itself a unary expression, so a prefix operator covers the postfix parts
    // after it (typeof a.b is typeof (a.b)) but not a binary operator: !a == b is (!a) == b. A
    // temporary operand is freed before the result is allocated and gets overwritten in place.
    Exp unaryOp(uint8_t op)
    {
        m_lex.next();
        Exp e = unary();
        discharge(e);
        freeExp(e);
        int t = pushTemp();
        emit(op, t, e.reg, 0, 0);
        return regExp(t);
    }

    Exp unary()
    {
        DepthGuard guard(*this);
        if (!ok()) return Exp();
        switch (m_lex.token()) {
        case '-':
            m_lex.next();
            if (m_lex.token() == TK_INTEGER) {
                // The subtraction is done unsigned because negating the smallest 32-bit integer as
                // a signed value would overflow. For 5 the wrapped result reads back as -5. The
                // sign becomes part of the literal, so a following postfix operator applies to the
                // negative number.
                SQInteger v = (SQInteger)(0u - (uint32_t)m_lex.intValue());
                m_lex.next();
                return postfix(loadConstant(SQObjectPtr(v)));
            }
            if (m_lex.token() == TK_FLOAT) {
                SQFloat f = -m_lex.floatValue();
                m_lex.next();
                return postfix(loadConstant(SQObjectPtr(f)));
            }
            {
                Exp e = unary();
                discharge(e);
                freeExp(e);
                int t = pushTemp();
                emit(OP_NEG, t, e.reg, 0, 0);
                return regExp(t);
            }
        case '!': return unaryOp(OP_NOT);
        case '~': return unaryOp(OP_BNOT);
        case TK_TYPEOF: return unaryOp(OP_TYPEOF);
        case TK_CLONE: return unaryOp(OP_CLONE);
        case TK_RESUME: return unaryOp(OP_RESUME);
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
            int delta = m_lex.token() == TK_PLUSPLUS ? 1 : -1;
            m_lex.next();
            Exp e = unary();
            return increment(e, delta, true);
        }
        case TK_DELETE: {
            m_lex.next();
            Exp e = unary();
            if (e.k != EK_FIELD && e.k != EK_FIELDK && e.k != EK_VAR) {
                error(e.k == EK_REG && e.reg < nLocals() ? "cannot delete a local" : "can't delete an expression");
                return e;
            }
            if (e.k == EK_FIELD) {
                // The removed value is the result of the expression. It takes over the object's
                // register once key and object have been released, in that order.
                freeReg(e.key);
                freeReg(e.reg);
                int t = pushTemp();
                emit(OP_DELETE, t, e.reg, e.key, 0);
                return regExp(t);
            }
            // A literal key needs a register above the object. With the object in temporary 3,
            // this gives LOADK 4; DELETE 4, 3, 4; MOVE 3, 4, and the result ends in 3. If the
            // object is a local or 'this', the result stays in the key's register.
            int obj = e.k == EK_VAR ? 0 : e.reg;
            int k = pushTemp();
            emit(OP_LOADK, k, 0, 0, e.key);
            emit(OP_DELETE, k, obj, k, 0);
            if (e.k == EK_FIELDK && isTemp(obj) && obj == k - 1) {
                emit(OP_MOVE, obj, k, 0, 0);
                popTemp();
                return regExp(obj);
            }
            return regExp(k);
        }
        default: return postfix(primary());
        }
    }

    // ++x / x++ on any assignable expression; pre selects the value before or after.
    Exp increment(Exp& e, int delta, bool pre)
    {
        if (e.constant || e.freeVar) {
            // the constant or free variable keeps its value: the step applies to a copy, and before or
            // after, the expression gives the stepped value
            int t = readOnlyCopy(e);
            emit(OP_INC, t, t, 0, delta);
            return regExp(t);
        }
        if (e.k == EK_REG) {
            if (isTemp(e.reg)) {
                // a prefix step on a plain value steps the value
                emit(OP_INC, e.reg, e.reg, 0, delta);
                return e;
            }
            if (pre) {
                emit(OP_INC, e.reg, e.reg, 0, delta);
                return e;
            }
            // The old value is saved before the variable is stepped and becomes the result.
            // dropPostIncrementCopy recognises exactly this pair of instructions, so their order
            // and operands must stay in step with it.
            int t = pushTemp();
            emit(OP_MOVE, t, e.reg, 0, 0);
            emit(OP_INC, e.reg, e.reg, 0, delta);
            return regExp(t);
        }
        if (e.k == EK_VARGV || e.k == EK_NONE) {
            error("can't '++' or '--' an expression");
            return e;
        }
        Exp cur = e;
        int t = pushTemp();
        switch (e.k) {
        case EK_FIELD: emit(OP_GET, t, e.reg, e.key, 0); break;
        case EK_FIELDK: emit(OP_GETK, t, e.reg, 0, e.key); break;
        case EK_VAR: emit(OP_GETVAR, t, 0, 0, e.key); break;
        case EK_OUTER: emit(OP_GETOUTER, t, 0, 0, e.key); break;
        default: break;
        }
        if (pre) {
            emit(OP_INC, t, t, 0, delta);
            store(cur, t);
            return settleResult(cur, t);
        }
        // The stepped value goes to a register of its own so that t keeps the old one. If a.b is
        // 4, then a.b++ stores 5 from n and yields 4 from t.
        int n = pushTemp();
        emit(OP_INC, n, t, 0, delta);
        store(cur, n);
        popTemp();
        return settleResult(cur, t);
    }

    // Applies field accesses, indexing, calls and a postfix step one after another. Each round
    // reads the previous result and leaves the new field unread: in a.b.c the reads of a and b are
    // emitted here, while c is left to the caller.
    Exp postfix(Exp e)
    {
        for (;;) {
            if (!ok()) return e;
            switch (m_lex.token()) {
            case '.': {
                m_lex.next();
                discharge(e);
                if (m_lex.token() == TK_PARENT) {
                    m_lex.next();
                    freeReg(e.reg);
                    int t = pushTemp();
                    emit(OP_GETPARENT, t, e.reg, 0, 0);
                    e = regExp(t);
                    break;
                }
                std::string name;
                if (m_lex.token() == TK_IDENTIFIER) {
                    name = m_lex.text();
                } else if (m_lex.token() == TK_CONSTRUCTOR) {
                    name = "constructor";
                } else {
                    error("expected 'IDENTIFIER'");
                    return e;
                }
                m_lex.next();
                Exp f;
                f.k = EK_FIELDK;
                f.reg = e.reg;
                f.key = stringLiteral(name);
                e = f;
                break;
            }
            case '[': {
                if (m_lex.newlineBefore()) {
                    // a '[' opening a line would be read as an index of the line before
                    error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
                    return e;
                }
                m_lex.next();
                // The object is read before the index expression is compiled. That fixes the
                // evaluation order and puts a temporary object below a temporary key, the order
                // discharge and callExpr rely on when freeing them.
                discharge(e);
                Exp k = expression();
                discharge(k);
                expect(']');
                Exp f;
                f.k = EK_FIELD;
                f.reg = e.reg;
                f.key = k.reg;
                if (!isTemp(k.reg) && isTemp(e.reg)) {
                    // keep the stack order: object temp below the key
                }
                e = f;
                break;
            }
            case '(': {
                // A '(' at the start of a line ends the expression, so a parenthesised statement
                // on the next line is not taken for arguments.
                if (m_lex.newlineBefore()) return e;
                e = callExpr(e);
                break;
            }
            case TK_PLUSPLUS:
            case TK_MINUSMINUS: {
                // a value that cannot be assigned ends the expression before a postfix step
                if (m_lex.newlineBefore() || (e.k == EK_REG && isTemp(e.reg) && !e.constant && !e.freeVar) || e.k == EK_VARGV || e.k == EK_NONE)
                    return e;
                int delta = m_lex.token() == TK_PLUSPLUS ? 1 : -1;
                m_lex.next();
                return increment(e, delta, false);
            }
            default: return e;
            }
        }
    }

    // Builds the call layout in consecutive temporaries: the function in t, its 'this' in t + 1
    // and the arguments from t + 2. The result replaces the function in t, and the registers above
    // it are released.
    Exp callExpr(Exp& e)
    {
        int t;
        if (e.k == EK_FIELD || e.k == EK_FIELDK) {
            if (e.k == EK_FIELD) freeReg(e.key);
            freeReg(e.reg);
            // For a field access the prepare instruction fills both registers, so the object the
            // function was looked up on becomes 'this'. The second pushTemp reserves the register
            // for it.
            t = pushTemp();
            pushTemp();
            if (e.k == EK_FIELD)
                emit(OP_PREPCALL, t, e.reg, e.key, 0);
            else
                emit(OP_PREPCALLK, t, e.reg, 0, e.key);
        } else {
            discharge(e);
            freeReg(e.reg);
            t = pushTemp();
            if (e.reg != t) emit(OP_MOVE, t, e.reg, 0, 0);
            int th = pushTemp();
            // A function reached without an object gets the caller's own 'this' from register 0.
            emit(OP_MOVE, th, 0, 0, 0);
        }
        expect('(');
        // Starts at 1 because 'this' counts as an argument. With top at 3, f(7) on a variable f
        // puts the function in 3, 'this' in 4 and 7 in 5, and ends with CALL 3, 3, 2.
        int nargs = 1;
        while (m_lex.token() != ')' && ok()) {
            Exp a = expression();
            toNextReg(a);
            nargs++;
            if (m_lex.token() == ',') {
                m_lex.next();
                // A comma must be followed by another argument, unlike in array and table
                // constructors, where a trailing comma is accepted.
                if (m_lex.token() == ')') {
                    error("expression expected, found ')'");
                    break;
                }
            }
        }
        expect(')');
        emit(OP_CALL, t, t, nargs, 0);
        setTop(t + 1);
        return regExp(t);
    }

    bool constantLookup(const SQObject& name, SQObjectPtr& out)
    {
        SQTable* consts = sqType(m_ss->m_consts) == OT_TABLE ? sqTable(m_ss->m_consts) : nullptr;
        return consts && consts->get(name, out);
    }

    // The value of the constant named name; an enumeration is followed by '.' and a member.
    Exp constantValue(const SQObjectPtr& name, const SQObjectPtr& v)
    {
        // An enumeration has no value at run time. Its member is looked up now and the value is
        // compiled in, so a later change to the constants table does not reach code compiled
        // earlier.
        if (sqType(v) == OT_TABLE) {  // enumeration: Name.member
            if (!expect('.')) return Exp();
            SQObjectPtr member = expectIdentifier();
            if (!ok()) return Exp();
            SQObjectPtr val;
            if (!sqTable(v)->get(member, val)) {
                error("invalid constant [%s.%s]", sqStr(name)->m_val, sqStr(member)->m_val);
                return Exp();
            }
            return constantValue(member, val);
        }
        switch (sqType(v)) {
        case OT_INTEGER: case OT_FLOAT: case OT_STRING: case OT_BOOL: case OT_NULL: {
            Exp e = loadConstant(v);
            // Lets expression and increment tell this temporary from an ordinary computed value:
            // they report a plain assignment as a modification and apply a step to the copy.
            e.constant = true;
            return e;
        }
        default: error("invalid constant"); return Exp();
        }
    }

    Exp primary()
    {
        if (!ok()) return Exp();
        switch (m_lex.token()) {
        case TK_STRING_LITERAL: {
            Exp e = loadConstant(sqMakeString(m_ss, m_lex.text().c_str(), (SQInteger)m_lex.text().size()));
            m_lex.next();
            return e;
        }
        case TK_INTEGER: {
            Exp e = loadConstant(SQObjectPtr(m_lex.intValue()));
            m_lex.next();
            return e;
        }
        case TK_FLOAT: {
            Exp e = loadConstant(SQObjectPtr(m_lex.floatValue()));
            m_lex.next();
            return e;
        }
        case TK_NULL: m_lex.next(); return loadConstant(SQObjectPtr());
        case TK_TRUE: m_lex.next(); return loadConstant(SQObjectPtr::boolean(true));
        case TK_FALSE: m_lex.next(); return loadConstant(SQObjectPtr::boolean(false));
        case TK_THIS: m_lex.next(); return regExp(0);
        case TK_IDENTIFIER: {
            SQObjectPtr name = sqMakeString(m_ss, m_lex.text().c_str(), (SQInteger)m_lex.text().size());
            m_lex.next();
            // Names resolve in the order local, outer name, compile-time constant, and finally a
            // lookup by name at run time. A local therefore hides a constant of the same name, and
            // an undefined name is not an error at this stage.
            int l = findLocal(name);
            if (l >= 0) {
                Exp e = regExp(l);
                e.freeVar = l >= m_fs->freeVarFirst && l < m_fs->freeVarEnd;
                return e;
            }
            int o = findOuter(name);
            if (o >= 0) {
                Exp e;
                e.k = EK_OUTER;
                e.key = o;
                return e;
            }
            SQObjectPtr cv;
            if (constantLookup(name, cv)) return constantValue(name, cv);
            Exp e;
            e.k = EK_VAR;
            e.key = literal(name);
            return e;
        }
        case TK_CONSTRUCTOR: {
            m_lex.next();
            Exp e;
            e.k = EK_VAR;
            e.key = stringLiteral("constructor");
            return e;
        }
        case TK_DOUBLE_COLON: {
            m_lex.next();
            int t = pushTemp();
            emit(OP_LOADROOT, t, 0, 0, 0);
            std::string name;
            if (m_lex.token() == TK_IDENTIFIER) {
                name = m_lex.text();
            } else if (m_lex.token() == TK_CONSTRUCTOR) {
                name = "constructor";
            } else {
                error("expected 'IDENTIFIER'");
                return Exp();
            }
            m_lex.next();
            Exp e;
            e.k = EK_FIELDK;
            e.reg = t;
            e.key = stringLiteral(name);
            return e;
        }
        case TK_PARENT: {
            m_lex.next();
            int t = pushTemp();
            emit(OP_GETPARENT, t, 0, 0, 0);
            return regExp(t);
        }
        case '(': {
            m_lex.next();
            Exp e = commaExpr();
            // Reading the value here removes its link to where it came from. As a result (a.b) = 1
            // is refused, and (a.b)() passes the caller's 'this' instead of a. A parenthesised
            // local keeps its own register and stays assignable.
            discharge(e);
            expect(')');
            return e;
        }
        case '[': {
            m_lex.next();
            int t = pushTemp();
            // The element count is unknown at this point, so the pc is remembered and the count
            // written into d after the closing bracket. Elements are appended one at a time, which
            // keeps a long list from using up registers.
            int at = emit(OP_NEWARRAY, t, 0, 0, 0);
            int n = 0;
            while (m_lex.token() != ']' && ok()) {
                Exp v = expression();
                discharge(v);
                emit(OP_APPEND, t, v.reg, 0, 0);
                freeExp(v);
                n++;
                if (m_lex.token() == ',') m_lex.next();
            }
            expect(']');
            instr(at).d = n;
            return regExp(t);
        }
        case '{': {
            m_lex.next();
            int t = pushTemp();
            emit(OP_NEWTABLE, t, 0, 0, 0);
            tableBody(t, '}', false);
            return regExp(t);
        }
        case TK_FUNCTION: {
            m_lex.next();
            return functionExpr(SQObjectPtr()); // anonymous: no name
        }
        case TK_CLASS: {
            m_lex.next();
            return classExpr();
        }
        case TK_DELEGATE: {
            m_lex.next();
            Exp p = commaExpr();
            discharge(p);
            expect(':');
            Exp o = commaExpr();
            discharge(o);
            // Freed in reverse order of allocation, so that the result can reuse the lowest
            // temporary.
            freeExp(o);
            freeExp(p);
            int t = pushTemp();
            emit(OP_DELEGATE, t, p.reg, o.reg, 0);
            return regExp(t);
        }
        case TK_VARGC: {
            m_lex.next();
            int t = pushTemp();
            emit(OP_VARGC, t, 0, 0, 0);
            return regExp(t);
        }
        // 'vargv' is accepted just with an index. The read stays pending as EK_VARGV, a kind that
        // assignment, step and delete refuse.
        case TK_VARGV: {
            m_lex.next();
            expect('[');
            Exp i = expression();
            discharge(i);
            expect(']');
            Exp e;
            e.k = EK_VARGV;
            e.key = i.reg;
            return e;
        }
        default: error("expression expected"); return Exp();
        }
    }

    // Slots of a table constructor or class body into the object in register t.
    void tableBody(int t, int terminator, bool isClass)
    {
        // Handles one member per round. The key is put in a register before the value is compiled,
        // so k lies below v. The body of an attribute list is a table too and is handled by a
        // recursive call with its own terminator.
        while (m_lex.token() != terminator && ok()) {
            int attrs = -1;
            bool isStatic = false;
            if (isClass && m_lex.token() == TK_ATTR_OPEN) {
                m_lex.next();
                attrs = pushTemp();
                emit(OP_NEWTABLE, attrs, 0, 0, 0);
                tableBody(attrs, TK_ATTR_CLOSE, false);
                expect(TK_ATTR_CLOSE);
            }
            if (isClass && m_lex.token() == TK_STATIC) {
                isStatic = true;
                m_lex.next();
            }
            int k, v;
            if (m_lex.token() == TK_FUNCTION) {
                m_lex.next();
                SQObjectPtr name = expectIdentifier();
                if (!ok()) return;
                Exp ke = loadConstant(name);
                k = ke.reg;
                Exp fe = functionExpr(name);
                v = toNextReg(fe);
            } else if (m_lex.token() == TK_CONSTRUCTOR && isClass) {
                m_lex.next();
                SQObjectPtr name = sqMakeString(m_ss, "constructor");
                Exp ke = loadConstant(name);
                k = ke.reg;
                Exp fe = functionExpr(name);
                v = toNextReg(fe);
            } else if (m_lex.token() == '[') {
                m_lex.next();
                Exp ke = expression();
                k = toNextReg(ke);
                expect(']');
                expect('=');
                Exp ve = expression();
                v = toNextReg(ve);
            } else {
                SQObjectPtr name = expectIdentifier();
                if (!ok()) return;
                Exp ke = loadConstant(name);
                k = ke.reg;
                expect('=');
                Exp ve = expression();
                v = toNextReg(ve);
            }
            // The flags are 1 for static and 2 for attributes, so a static member with attributes
            // has 3. The attribute register is not among the operands: it was allocated directly
            // before the key and is therefore k - 1.
            if (isClass)
                emit(OP_NEWSLOTA, t, k, v, (isStatic ? 1 : 0) | (attrs >= 0 ? 2 : 0));
            else
                emit(OP_NEWSLOT, t, k, v, 0);
            // Drops back to the member's lowest temporary so that the next member uses the same
            // registers. With the object in 3, a member with attributes uses 4, 5 and 6, and top
            // returns to 4.
            setTop(attrs >= 0 ? attrs : k);
            // members of a table are parted by ',' and of a class by ';' (either may also be a line break)
            if (m_lex.token() == (isClass ? ';' : ',')) m_lex.next();
        }
        // The closing brace is read here, whereas the end of an attribute list is left to the
        // caller.
        if (terminator == '}') expect('}');
    }

    Exp classExpr()
    {
        // 255 stands for an absent base or attribute table.
        int base = 255, attrs = 255;
        int first = m_fs->top;
        if (m_lex.token() == TK_EXTENDS) {
            m_lex.next();
            Exp b = expression();
            base = toNextReg(b);
        }
        if (m_lex.token() == TK_ATTR_OPEN) {
            m_lex.next();
            attrs = pushTemp();
            emit(OP_NEWTABLE, attrs, 0, 0, 0);
            tableBody(attrs, TK_ATTR_CLOSE, false);
            expect(TK_ATTR_CLOSE);
        }
        // The class takes over the lowest of the registers that held the base and the attributes:
        // with first = 3, the base is in 3, the attributes in 4 and the class goes to 3. Their
        // values are intact when OP_CLASS reads them because nothing is emitted in between.
        setTop(first);
        int t = pushTemp();
        emit(OP_CLASS, t, base, attrs, 0);
        expect('{');
        tableBody(t, '}', true);
        return regExp(t);
    }

    // Parses '(params) [: (outers)] body' and leaves the closure in a new temporary.
    Exp functionExpr(const SQObjectPtr& name)
    {
        // Default values and then captured variables are evaluated in the enclosing function into
        // consecutive registers from here. OP_CLOSURE receives just this first register; the
        // counts come from the prototype. For (a, b = 1):(x) with first = 4, the default is in 4,
        // x in 5, and the closure replaces them in 4.
        int first = m_fs->top;
        expect('(');
        FuncState* outer = m_fs;
        std::vector<SQObjectPtr> params;
        bool varParams = false;
        int nDefaults = 0;
        while (m_lex.token() != ')' && ok()) {
            if (m_lex.token() == TK_VARPARAMS) {
                if (nDefaults > 0) {
                    error("function with default parameters cannot have variable number of parameters");
                    break;
                }
                varParams = true;
                m_lex.next();
                if (m_lex.token() != ')') error("expected ')'");
                break;
            }
            SQObjectPtr p = expectIdentifier();
            if (!ok()) break;
            params.push_back(p);
            if (m_lex.token() == '=') {
                m_lex.next();
                Exp d = expression();
                toNextReg(d);
                nDefaults++;
            } else if (nDefaults > 0) {
                // Once one parameter has a default, the ones after it need one too, so a count is
                // enough to tell which parameters have them.
                error("expected '='");
                break;
            }
            if (m_lex.token() == ',')
                m_lex.next();
            else if (m_lex.token() != ')')
                error("expected ')' or ','");
        }
        expect(')');
        std::vector<SQObjectPtr> outerNames;
        if (m_lex.token() == ':') {
            m_lex.next();
            expect('(');
            while (m_lex.token() != ')' && ok()) {
                if (m_lex.token() != TK_IDENTIFIER) {
                    error("expected 'IDENTIFIER'");
                    break;
                }
                outerNames.push_back(sqMakeString(m_ss, m_lex.text().c_str(), (SQInteger)m_lex.text().size()));
                // The same identifier token serves twice: its text names the variable inside the
                // new function, and primary compiles the read of its current value in the
                // enclosing one.
                Exp o = primary();
                toNextReg(o);
                if (m_lex.token() == ',') m_lex.next();
            }
            expect(')');
        }
        if (!ok()) return Exp();
        FuncState fs;
        openFunction(fs, outer);
        SQFunctionProto* p = fs.proto;
        p->m_name = name;
        p->m_varParams = varParams;
        p->m_nDefaults = (uint32_t)nDefaults;
        p->m_outerNames = outerNames;
        SQObjectPtr thisName = sqMakeString(m_ss, "this");
        addLocal(thisName);
        p->m_paramNames.push_back(thisName);
        for (auto& pn : params) {
            addLocal(pn);
            p->m_paramNames.push_back(pn);
        }
        // 'this' is passed in register 0 and counted as a parameter.
        p->m_nParams = (uint32_t)params.size() + 1;
        // Free variables arrive as locals after the parameters: a fresh copy of the values captured at
        // creation on every call.
        fs.freeVarFirst = nLocals();
        for (auto& on : outerNames) addLocal(on);
        fs.freeVarEnd = nLocals();
        statement();
        // Covers a body that runs to its end without returning, and gives jumps to the end of the
        // body a target.
        if (ok()) emit(OP_RETURN, 0, 0, 0, 0);
        // Runs after an error as well, because it sets m_fs back to the enclosing function before
        // fs goes out of scope.
        closeFunction();
        if (!ok()) return Exp();
        // From here on emit writes to the enclosing function again. The closure instruction refers
        // to the prototype by its index in that function's list.
        int fidx = (int)outer->proto->m_functions.size();
        outer->proto->m_functions.push_back(fs.protoObj);
        setTop(first);
        int t = pushTemp();
        emit(OP_CLOSURE, t, first, 0, fidx);
        return regExp(t);
    }

    // ------------------------------------------------------------ statements

    // A statement ends at a ';' (which is read), a line break, a '}' or the end of the script.
    void optionalSemicolon()
    {
        if (m_lex.token() == ';') {
            m_lex.next();
            return;
        }
        if (m_lex.token() == '}' || m_lex.token() == TK_EOF || m_lex.newlineBefore()) return;
        error("end of statement expected (; or lf)");
    }

    // Statements of a block or a case: most statements leave their ending ';' to the list, which reads
    // it unless the statement ended with '}' or ';'. At the top level of a script only a closing '}'
    // spares the check, so there an empty statement or a 'const' (which reads its own ';') must be the
    // last on its line.
    void blockStatement()
    {
        statement();
        int prev = m_lex.prevToken();
        if (ok() && prev != '}' && prev != ';') optionalSemicolon();
    }

    void statement()
    {
        DepthGuard guard(*this);
        if (!ok()) return;
        // Each statement tracks and clears its own temporaries, so the range found by a nested
        // statement is not carried over to the outer one. Example: with one local, print(x) on two
        // variables uses registers 1 to 3, dirtyHigh becomes 4, and OP_LOADNULL clears three
        // registers starting at 1.
        int savedDirty = m_fs->dirtyHigh;
        m_fs->dirtyHigh = 0;
        statementBody();
        if (ok() && m_fs->dirtyHigh > nLocals()) emit(OP_LOADNULL, nLocals(), m_fs->dirtyHigh - nLocals(), 0, 0);
        m_fs->dirtyHigh = savedDirty;
    }

    void statementBody()
    {
        int top = m_fs->top;
        switch (m_lex.token()) {
        case ';': m_lex.next(); break;
        case '{': {
            m_lex.next();
            int n = nLocals();
            while (m_lex.token() != '}' && ok()) {
                blockStatement();
            }
            expect('}');
            popLocalsTo(n);
            break;
        }
        case TK_IF: ifStatement(); break;
        case TK_WHILE: whileStatement(); break;
        case TK_DO: doWhileStatement(); break;
        case TK_FOR: forStatement(); break;
        case TK_FOREACH: foreachStatement(); break;
        case TK_SWITCH: switchStatement(); break;
        case TK_LOCAL: localStatement(); break;
        case TK_RETURN:
        case TK_YIELD: {
            bool isYield = m_lex.token() == TK_YIELD;
            m_lex.next();
            if (isYield) m_fs->proto->m_generator = true;
            // A value must start on the same line as the keyword; after a line break the statement
            // returns or yields without one.
            if (m_lex.token() != ';' && m_lex.token() != '}' && !m_lex.newlineBefore() && m_lex.token() != TK_EOF) {
                Exp e = commaExpr();
                discharge(e);
                // A tail call gives up the current frame. It is excluded while a try is open,
                // since the handler belongs to this frame, and once a yield has been seen. The
                // call must also be the last instruction and produce the returned value on each
                // path, hence the jump-target test. The return after it is still emitted.
                if (!isYield && m_fs->trapDepth == 0 && !m_fs->proto->m_generator && code() > 0 &&
                    instr(code() - 1).op == OP_CALL && instr(code() - 1).a == e.reg &&
                    instr(code() - 1).b == e.reg && !isJumpTarget(code())) {
                    instr(code() - 1).op = OP_TAILCALL;
                }
                emit(isYield ? OP_YIELD : OP_RETURN, e.reg, 1, 0, 0);
            } else {
                emit(isYield ? OP_YIELD : OP_RETURN, 0, 0, 0, 0);
            }
            break;
        }
        case TK_BREAK: {
            if (m_fs->loops.empty()) {
                error("'break' has to be in a loop block");
                return;
            }
            m_lex.next();
            LoopCtx& l = m_fs->loops.back();
            // Example: a break inside one try within a loop finds depth 1 against 0 and removes
            // one trap before jumping.
            if (m_fs->trapDepth > l.trapDepth) emit(OP_POPTRAP, 0, m_fs->trapDepth - l.trapDepth, 0, 0);
            l.breaks.push_back(emitJump(OP_JMP));
            break;
        }
        case TK_CONTINUE: {
            LoopCtx* l = nullptr;
            for (int i = (int)m_fs->loops.size() - 1; i >= 0; i--)
                if (!m_fs->loops[i].isSwitch) {
                    l = &m_fs->loops[i];
                    break;
                }
            if (!l) {
                error("'continue' has to be in a loop block");
                return;
            }
            m_lex.next();
            if (m_fs->trapDepth > l->trapDepth) emit(OP_POPTRAP, 0, m_fs->trapDepth - l->trapDepth, 0, 0);
            l->continues.push_back(emitJump(OP_JMP));
            break;
        }
        case TK_FUNCTION: functionStatement(); break;
        case TK_CLASS: classStatement(); break;
        case TK_TRY: tryStatement(); break;
        case TK_THROW: {
            m_lex.next();
            Exp e = commaExpr();
            discharge(e);
            emit(OP_THROW, e.reg, 0, 0, 0);
            break;
        }
        case TK_CONST: constStatement(); break;
        case TK_ENUM: enumStatement(); break;
        default: {
            // The value is discharged although nobody uses it, so that a bare a.b still performs
            // its lookup.
            Exp e = commaExpr();
            discharge(e);
            dropPostIncrementCopy(top);
            break;
        }
        }
        (void)top;
        setTop(nLocals());
    }

    // 'x++' as a statement needs no copy of the old value.
    void dropPostIncrementCopy(int top)
    {
        int n = code();
        if (n < 2) return;
        SQInstruction& mv = instr(n - 2);
        SQInstruction& inc = instr(n - 1);
        // Turns MOVE t, x; INC x, x, 1 into INC x, x, 1. The copy must go to a register at or
        // above top, where no variable lives, and no jump may land between or after the two
        // instructions.
        if (mv.op == OP_MOVE && inc.op == OP_INC && inc.a == inc.b && mv.b == inc.a && mv.a >= top &&
            !isJumpTarget(n - 1) && !isJumpTarget(n)) {
            mv = inc;
            m_fs->proto->m_code.pop_back();
        }
    }

    // Replaces a just-emitted comparison into register r by a compare-and-jump (taken when false);
    // a constant right operand is read from the literals. Returns the jump or -1.
    int fuseCompare(int r)
    {
        int n = code();
        // A local must keep the result of the comparison, so just a temporary may be fused. A jump
        // landing here would bring a value computed elsewhere.
        if (n == 0 || !isTemp(r) || isJumpTarget(n)) return -1;
        SQInstruction last = instr(n - 1);
        if (!(last.op >= OP_EQ && last.op <= OP_GE && last.a == r)) return -1;
        // The kind is the distance from OP_EQ, which requires the six comparison opcodes to be
        // numbered consecutively. jumpBackWhenTrue and forStatement use the low three bits for it.
        int kind = last.op - OP_EQ;
        m_fs->proto->m_code.pop_back();
        n--;
        if (n > 0 && !isJumpTarget(n) && last.c != last.b) {
            SQInstruction prev = instr(n - 1);
            if ((prev.op == OP_LOADINT || prev.op == OP_LOADK) && prev.a == last.c && isTemp(last.c)) {
                SQObjectPtr k = prev.op == OP_LOADINT ? SQObjectPtr((SQInteger)prev.d) : m_fs->proto->m_literals[prev.d];
                int li = literal(k);
                // The literal index is stored in the 8-bit operand b. If it does not fit, the load
                // stays and the register form below is used. Example: i < 10 with i in r1 turns
                // from a load, a comparison and a jump into one OP_JCMPK on r1 and the index of
                // 10.
                if (li < 256) {
                    m_fs->proto->m_code.pop_back();
                    return emit(OP_JCMPK, last.b, li, kind, 0);
                }
            }
        }
        return emit(OP_JCMP, last.b, last.c, kind, 0);
    }

    // Emits a jump taken when the condition is false; fuses a comparison into it.
    int conditionJump()
    {
        // Returns the pc of the jump, whose offset the caller must fill in. The condition's
        // register is freed before OP_JZ is emitted, but it still holds the value because nothing
        // is written in between.
        Exp e = commaExpr();
        discharge(e);
        int j = fuseCompare(e.reg);
        if (j >= 0) {
            freeReg(e.reg);
            return j;
        }
        freeReg(e.reg);
        return emit(OP_JZ, e.reg, 0, 0, 0);
    }

    void ifStatement()
    {
        m_lex.next();
        expect('(');
        int jf = conditionJump();
        expect(')');
        // Each branch reads the end of its statement itself, even after a '}'.
        statement();
        if (ok() && m_lex.token() != TK_ELSE) optionalSemicolon();
        if (m_lex.token() == TK_ELSE) {
            m_lex.next();
            // The jump over the else part is emitted before jf is patched, so a false condition
            // lands behind it, at the first instruction of the else part.
            int je = emitJump(OP_JMP);
            patchHere(jf);
            statement();
            if (ok()) optionalSemicolon();
            patchHere(je);
        } else {
            patchHere(jf);
        }
    }

    void beginLoop(bool isSwitch = false)
    {
        LoopCtx l;
        l.trapDepth = m_fs->trapDepth;
        l.isSwitch = isSwitch;
        m_fs->loops.push_back(l);
    }
    // Fills in the jumps collected since beginLoop. The context is copied and removed first, so it
    // is no longer the innermost one. For a switch the continue target is not used, which is why
    // switchStatement can pass -1.
    void endLoop(int continueTarget, int breakTarget)
    {
        LoopCtx l = m_fs->loops.back();
        m_fs->loops.pop_back();
        for (int j : l.breaks) patchTo(j, breakTarget);
        if (l.isSwitch) {
            // continue inside a switch belongs to the enclosing loop
            if (!l.continues.empty()) {
                for (int i = (int)m_fs->loops.size() - 1; i >= 0; i--)
                    if (!m_fs->loops[i].isSwitch) {
                        for (int j : l.continues) m_fs->loops[i].continues.push_back(j);
                        break;
                    }
            }
            return;
        }
        for (int j : l.continues) patchTo(j, continueTarget);
    }

    // Loops test their condition at the bottom: the code of the condition is cut out where it was parsed
    // and placed after the body, its jump turned into "jump back to the body when true".
    std::vector<SQInstruction> cutFrom(int start)
    {
        // Offsets are relative, so jumps within the block stay correct wherever it is placed. An
        // offset that leaves the block has to be set after pasting.
        std::vector<SQInstruction> block(m_fs->proto->m_code.begin() + start, m_fs->proto->m_code.end());
        m_fs->proto->m_code.resize(start);
        return block;
    }
    int pasteBlock(const std::vector<SQInstruction>& block)
    {
        int at = code();
        for (const SQInstruction& i : block) {
            // The targets inside the block were marked at its old position. Marking each pc of the
            // pasted copy, and the one after it, covers them wherever they now are and keeps later
            // rewrites away from the block.
            markTarget(code());
            m_fs->proto->m_code.push_back(i);
        }
        markTarget(code());
        return at;
    }
    void jumpBackWhenTrue(int pc, int target)
    {
        SQInstruction& j = instr(pc);
        if (j.op == OP_JZ)
            j.op = OP_JNZ;
        else
            j.c |= 8;  // JCMP/JCMPK: jump when the comparison holds
        patchTo(pc, target);
    }

    void whileStatement()
    {
        m_lex.next();
        expect('(');
        int condStart = code();
        int jf = conditionJump();
        // The pc of the jump changes with the move, but its distance from the start of the block
        // does not. With condStart = 5 and jf = 7 it is 2, so in a block pasted at 20 the jump is
        // at 22.
        int jfInBlock = jf - condStart;
        std::vector<SQInstruction> cond = cutFrom(condStart);
        expect(')');
        // The first pass jumps down to the condition, so the body is skipped when it is false from
        // the start. After that, a round needs just the one conditional jump at the bottom.
        int toCond = emitJump(OP_JMP);
        int bodyStart = code();
        markTarget(bodyStart);
        beginLoop();
        statement();
        int at = pasteBlock(cond);
        patchTo(toCond, at);
        jumpBackWhenTrue(at + jfInBlock, bodyStart);
        // A continue goes to the pasted condition, and a break to the first instruction after it.
        endLoop(at, code());
    }

    void doWhileStatement()
    {
        m_lex.next();
        int start = code();
        beginLoop();
        statement();
        if (!ok()) return;
        if (m_lex.token() != TK_WHILE) {
            error("expected 'while'");
            return;
        }
        m_lex.next();
        int condStart = code();
        expect('(');
        int jf = conditionJump();
        expect(')');
        // The condition already follows the body, so nothing is moved: a false condition jumps
        // past this jump, and a true one falls into it.
        emitJumpBack(start);
        patchHere(jf);
        endLoop(condStart, code());
    }

    void forStatement()
    {
        m_lex.next();
        int n = nLocals();
        expect('(');
        if (m_lex.token() == TK_LOCAL) {
            localStatement();
        } else if (m_lex.token() != ';') {
            Exp e = commaExpr();
            discharge(e);
            setTop(nLocals());
        }
        expect(';');
        // An empty block means the loop has no condition. Then there is no initial jump and the
        // body is closed by an unconditional jump back.
        std::vector<SQInstruction> cond;
        int jfInBlock = -1;
        if (m_lex.token() != ';') {
            int condStart = code();
            int jf = conditionJump();
            jfInBlock = jf - condStart;
            cond = cutFrom(condStart);
        }
        expect(';');
        // The increment is compiled now but placed after the body.
        int incStart = code();
        if (m_lex.token() != ')') {
            Exp e = commaExpr();
            discharge(e);
            // Reduces i++ to a single instruction, which the loop-step fusion below requires.
            dropPostIncrementCopy(nLocals());
            setTop(nLocals());
        }
        expect(')');
        std::vector<SQInstruction> inc = cutFrom(incStart);
        int toCond = cond.empty() ? -1 : emitJump(OP_JMP);
        int bodyStart = code();
        markTarget(bodyStart);
        beginLoop();
        statement();
        // The start of the increment, so that continue still steps the loop variable before the
        // condition is tested.
        int contTarget = code();
        // 'i++' (or 'i--') on a local with a comparison of it against a constant becomes one loop-step
        // instruction that increments and jumps back; the pasted condition after it still serves the
        // first test and the exit.
        if (inc.size() == 1 && cond.size() == 1 && inc[0].op == OP_INC && inc[0].a == inc[0].b &&
            (inc[0].d == 1 || inc[0].d == -1) && cond[0].op == OP_JCMPK && cond[0].a == inc[0].a) {
            // The operands are the local, the literal index of the limit, and the comparison kind
            // with 16 added for a decrement. For i < 10 with i++, the step jumps back while the
            // stepped value is below 10; otherwise it falls into the pasted condition, which fails
            // as well and leaves the loop.
            int step = emit(OP_FORINC, inc[0].a, cond[0].b, (cond[0].c & 7) | (inc[0].d < 0 ? 16 : 0), 0);
            patchTo(step, bodyStart);
            // The increment is now part of the step instruction; pasting it as well would step the
            // variable twice.
            inc.clear();
        }
        pasteBlock(inc);
        if (cond.empty()) {
            emitJumpBack(bodyStart);
        } else {
            int at = pasteBlock(cond);
            patchTo(toCond, at);
            jumpBackWhenTrue(at + jfInBlock, bodyStart);
        }
        endLoop(contTarget, code());
        popLocalsTo(n);
    }

    void foreachStatement()
    {
        m_lex.next();
        int n = nLocals();
        expect('(');
        SQObjectPtr keyName, valName = expectIdentifier();
        // A single name is the value; with two names the first is the key.
        if (m_lex.token() == ',') {
            m_lex.next();
            keyName = valName;
            valName = expectIdentifier();
        }
        expect(TK_IN);
        Exp c = expression();
        expect(')');
        if (!ok()) return;
        // Container, key, value and iterator must occupy four consecutive registers, because
        // OP_FOREACH names just the container and the key register. The value is put into the next
        // local's register first, and addLocal then claims it.
        toReg(c, nLocals());
        setTop(nLocals());
        int container = addLocal(sqMakeString(m_ss, ""));
        // The hidden key and iterator locals carry names, so a locals dump shows them.
        int key = addLocal(sqType(keyName) == OT_STRING ? keyName : sqMakeString(m_ss, "@INDEX@"));
        addLocal(valName);
        addLocal(sqMakeString(m_ss, "@ITERATOR@"));
        // Clears key, value and iterator. The registers may hold leftovers, and the iteration has
        // to begin with a null iterator.
        emit(OP_LOADNULL, key, 3, 0, 0);
        int loop = emit(OP_FOREACH, key, container, 0, 0);
        beginLoop();
        statement();
        emitJumpBack(loop);
        // The exit jump is OP_FOREACH itself: its offset leads past the jump back. A continue
        // returns to the same instruction to fetch the next element.
        patchHere(loop);
        endLoop(loop, code());
        popLocalsTo(n);
    }

    void switchStatement()
    {
        m_lex.next();
        int n = nLocals();
        expect('(');
        Exp v = commaExpr();
        expect(')');
        if (!ok()) return;
        // The value is kept in a hidden local, so it is evaluated once and outlives the
        // temporaries and locals of the case bodies.
        toReg(v, nLocals());
        setTop(nLocals());
        int val = addLocal(sqMakeString(m_ss, ""));
        expect('{');
        beginLoop(true);
        int pendingTest = -1;
        int fallthrough = -1;
        bool hadDefault = false;
        while (m_lex.token() == TK_CASE && ok()) {
            m_lex.next();
            if (pendingTest >= 0) {
                // A body that runs to its end must enter the next body without making that case's
                // test. For case 1: A, case 2: B, the code is test 1, A, jump to B, test 2, B; a
                // failed test 1 goes to test 2.
                fallthrough = emitJump(OP_JMP);
                patchHere(pendingTest);
            }
            Exp c = expression();
            discharge(c);
            freeExp(c);
            // Kind 0 is equality, and the jump is taken when it does not hold. The target is the
            // next test, the default part or the end of the switch.
            pendingTest = emit(OP_JCMP, val, c.reg, 0, 0);
            expect(':');
            if (fallthrough >= 0) {
                patchHere(fallthrough);
                fallthrough = -1;
            }
            // Locals declared under a case end with that case, and the next one reuses their
            // registers.
            int ln = nLocals();
            while (m_lex.token() != TK_CASE && m_lex.token() != TK_DEFAULT && m_lex.token() != '}' && ok())
                blockStatement();
            popLocalsTo(ln);
        }
        if (m_lex.token() == TK_DEFAULT) {
            hadDefault = true;
            m_lex.next();
            expect(':');
            if (pendingTest >= 0) {
                fallthrough = emitJump(OP_JMP);
                patchHere(pendingTest);
                pendingTest = -1;
                patchHere(fallthrough);
            }
            // The default body runs up to the closing brace, so a case placed after it is a syntax
            // error.
            int ln = nLocals();
            while (m_lex.token() != '}' && ok()) blockStatement();
            popLocalsTo(ln);
        }
        (void)hadDefault;
        expect('}');
        // Without a default, a failed last test leaves the switch.
        if (pendingTest >= 0) patchHere(pendingTest);
        endLoop(-1, code());
        popLocalsTo(n);
    }

    void localStatement()
    {
        m_lex.next();
        for (;;) {
            SQObjectPtr name = expectIdentifier();
            if (!ok()) return;
            // The register the new variable will have. The initial value is compiled before the
            // name is added, so in local x = x the right side refers to an earlier x. A temporary
            // result usually lands in r already and then needs no instruction.
            int r = nLocals();
            if (m_lex.token() == '=') {
                m_lex.next();
                Exp e = expression();
                discharge(e);
                if (e.reg != r) {
                    if (!(isTemp(e.reg) && e.reg == m_fs->top - 1 && retarget(e.reg, r))) emit(OP_MOVE, r, e.reg, 0, 0);
                }
            } else {
                // The register may hold a value from earlier code or from the previous round of a
                // loop, so it is cleared explicitly.
                emit(OP_LOADNULL, r, 1, 0, 0);
            }
            // Drops the temporaries of the initial value, including r itself, which addLocal then
            // reserves again as a variable.
            setTop(r);
            addLocal(name);
            if (m_lex.token() != ',') break;
            m_lex.next();
        }
    }

    // Resolves 'a', 'a::b::c' or 'a.b.c' (class statements): leaves the object register and the last key.
    void declarationTarget(int separator, int& objReg, int& keyLit, SQObjectPtr& lastName)
    {
        SQObjectPtr name = expectIdentifier();
        if (!ok()) return;
        // Register 0 is 'this', the object that receives a plain name. For a::b::c the loop reads
        // a, then b from it, and leaves c as the key of the new slot.
        objReg = 0;
        bool first = true;
        while (m_lex.token() == separator && ok()) {
            m_lex.next();
            Exp e;
            // The first name is looked up as a local and otherwise as a variable, without a search
            // of the constants. The names after it are fields of the object found so far.
            if (first) {
                int l = findLocal(name);
                if (l >= 0) {
                    e = regExp(l);
                } else {
                    e.k = EK_VAR;
                    e.key = literal(name);
                }
                first = false;
            } else {
                e.k = EK_FIELDK;
                e.reg = objReg;
                e.key = literal(name);
            }
            discharge(e);
            objReg = e.reg;
            name = expectIdentifier();
            if (!ok()) return;
        }
        keyLit = literal(name);
        lastName = name;
    }

    void functionStatement()
    {
        m_lex.next();
        int obj = 0, key = 0;
        SQObjectPtr name;
        declarationTarget(TK_DOUBLE_COLON, obj, key, name);
        if (!ok()) return;
        // The key is loaded first, so it lies below the temporaries of the closure. The function
        // becomes a slot of the target object, or of 'this' for a plain name, and no local is
        // declared.
        int k = pushTemp();
        emit(OP_LOADK, k, 0, 0, key);
        Exp f = functionExpr(name);
        int v = toNextReg(f);
        emit(OP_NEWSLOT, obj, k, v, 0);
    }

    void classStatement()
    {
        m_lex.next();
        int obj = 0, key = 0;
        SQObjectPtr name;
        declarationTarget('.', obj, key, name);
        if (!ok()) return;
        // A plain name declares a slot of 'this'; a local of that name would hide it.
        if (obj == 0 && findLocal(name) >= 0) {
            error("cannot create a class in a local with the syntax(class <local>)");
            return;
        }
        int k = pushTemp();
        emit(OP_LOADK, k, 0, 0, key);
        Exp c = classExpr();
        int v = toNextReg(c);
        emit(OP_NEWSLOT, obj, k, v, 0);
    }

    void tryStatement()
    {
        m_lex.next();
        // The register above the current locals receives the exception. The locals of the try body
        // are gone by the time the catch variable is added, so the variable gets this same
        // register and needs no move.
        int excReg = nLocals();
        int trap = emit(OP_PUSHTRAP, excReg, 0, 0, 0);
        m_fs->trapDepth++;
        statement();
        m_fs->trapDepth--;
        // Belongs to the path without an exception: remove the trap, then jump over the handler.
        // The handler's address, taken after that jump, is stored in the OP_PUSHTRAP instruction.
        emit(OP_POPTRAP, 0, 1, 0, 0);
        int jend = emitJump(OP_JMP);
        patchHere(trap);
        if (!expect(TK_CATCH)) return;
        expect('(');
        SQObjectPtr name = expectIdentifier();
        expect(')');
        if (!ok()) return;
        int n = nLocals();
        addLocal(name);
        statement();
        popLocalsTo(n);
        patchHere(jend);
    }

    // The value of a constant or of an enumeration member: one integer, float or string literal (a
    // sign makes it an expression, which is refused).
    bool constLiteral(SQObjectPtr& out)
    {
        switch (m_lex.token()) {
        case TK_INTEGER: out = SQObjectPtr(m_lex.intValue()); break;
        case TK_FLOAT: out = SQObjectPtr(m_lex.floatValue()); break;
        case TK_STRING_LITERAL: out = sqMakeString(m_ss, m_lex.text().c_str(), (SQInteger)m_lex.text().size()); break;
        default: error("scalar expected : integer,float or string"); return false;
        }
        m_lex.next();
        return true;
    }

    void constStatement()
    {
        m_lex.next();
        SQObjectPtr name = expectIdentifier();
        expect('=');
        SQObjectPtr val;
        if (!ok() || !constLiteral(val)) return;
        // Takes effect while compiling and emits no code. The name is visible to the source text
        // that follows, regardless of blocks and functions, and to scripts compiled later with the
        // same shared state. It stays defined even if this compilation fails further on.
        if (sqType(m_ss->m_consts) == OT_TABLE) sqTable(m_ss->m_consts)->newSlot(name, val);
        optionalSemicolon();
    }

    void enumStatement()
    {
        m_lex.next();
        SQObjectPtr name = expectIdentifier();
        expect('{');
        if (!ok()) return;
        SQObjectPtr table(SQTable::create(m_ss));
        SQInteger next = 0;
        while (m_lex.token() != '}' && ok()) {
            SQObjectPtr key = expectIdentifier();
            if (!ok()) return;
            SQObjectPtr val;
            if (m_lex.token() == '=') {
                m_lex.next();
                if (!constLiteral(val)) return;
            } else {
                // The counter moves on just for members without a value of their own: in { A, B =
                // 10, C } the values are 0, 10 and 1.
                val = SQObjectPtr(next++);
            }
            sqTable(table)->newSlot(key, val);
            if (m_lex.token() == ',') m_lex.next();
        }
        expect('}');
        // The table is registered after its closing brace, so members cannot refer to the
        // enumeration itself and a broken declaration leaves no entry behind.
        if (ok() && sqType(m_ss->m_consts) == OT_TABLE) sqTable(m_ss->m_consts)->newSlot(name, table);
    }
};

}  // namespace

// Compiles a script into out and returns whether it succeeded. On failure out is left unchanged
// and the message is stored as the VM's last error whether or not raiseError is set; that flag
// controls just the call of the error handler, which is made if one is installed.
bool sqCompile(SQVM* v, SQLEXREADFUNC read, SQUserPointer up, const SQChar* sourceName, bool raiseError,
               SQObjectPtr& out)
{
    Compiler c(v, read, up, sourceName);
    if (c.compile(out)) return true;
    v->m_lastError = sqMakeString(v->m_shared, c.errorText().c_str());
    if (raiseError && v->m_shared->m_compilerErrorHandler)
        v->m_shared->m_compilerErrorHandler(v, c.errorText().c_str(), sourceName ? sourceName : "", c.errorLine(),
                                            c.errorColumn());
    return false;
}
