// Serialized closures: the writer and the verifying loader of compiled scripts.
//
// Layout (all integers little-endian):
//   u16 0xFAFA tag, 4 bytes "NSQ1", u8 char size (1), u8 integer size (4), u8 float size (4)
//   function:
//     u32 'FUNC', string source, string name,
//     u32 params (with 'this'), u32 defaults, u32 stack size, u8 flags (1 varargs, 2 generator)
//     u32 literal count, literals (u8 kind: 0 null, 1 integer i32, 2 float f32, 3 string, 4 bool u8)
//     u32 parameter-name count, strings; u32 outer-name count, strings
//     u32 local-info count, (string name, u32 start, u32 end, u32 register) each
//     u32 line-info count, (u32 instruction, i32 line) each
//     u32 instruction count, (u8 op, u8 a, u8 b, u8 c, i32 d) each
//     u32 nested function count, functions
//   u32 'TAIL'
//   string: u32 length, bytes
// The loader reads the whole stream first, bounds every count by the bytes left, and verifies every
// instruction's registers, literals, jump targets, outers and function indices before anything runs.
#include "sqvm.h"

#include <string>

namespace {

// Turns a closure into a flat byte stream and back. sq_writeclosure fills a Writer's buffer by
// walking the function and its nested functions, and hands the bytes to the callback only when the
// whole walk has succeeded. sq_readclosure collects the stream in memory, then runs header,
// function and tail of one Reader in that order, and the first failure stops it. Writer::function
// and Reader::function must list the same fields in the same order, so a change to one needs the
// same change in the other. Each function is verified after its nested functions have been read.
constexpr uint32_t kFuncMark = 0x434E5546;  // "FUNC"
// Takes the place of a string length, so a null name can be told apart from a name that has no
// characters.
constexpr uint32_t kNoName = 0xFFFFFFFF;     // an anonymous function's name
constexpr uint32_t kTailMark = 0x4C494154;  // "TAIL"
constexpr char kFormatId[4] = {'N', 'S', 'Q', '1'};
// Register operands are single bytes, so an instruction can name registers 0 to 255 and a larger
// frame could not be addressed.
constexpr uint32_t kMaxStack = 256;
// Bounds the recursion of Reader::function. The top-level function has depth 0, so depth 64 is
// still accepted and 65 is refused.
constexpr int kMaxNesting = 64;

// Appends to out and reports problems through error. A failed walk leaves a partial buffer behind,
// which the caller must drop.
class Writer {
public:
    std::vector<uint8_t> out;
    std::string error;

    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v)
    {
        u8((uint8_t)v);
        u8((uint8_t)(v >> 8));
    }
    // Lowest byte first, whatever the machine's own order: kFuncMark goes out as 46 55 4E 43,
    // which reads FUNC in a dump.
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; i++) u8((uint8_t)(v >> (8 * i)));
    }
    // Anything that is not a string is written as length 0, so a null source name comes back from
    // the loader as a string and not as null. Names that may be null need the kNoName form used in
    // function.
    void str(const SQObject& o)
    {
        if (o._type != OT_STRING) {
            u32(0);
            return;
        }
        SQString* s = o._unVal.pString;
        u32((uint32_t)s->m_len);
        out.insert(out.end(), s->m_val, s->m_val + s->m_len);
    }
    // Writes one function and then, by recursion, the functions nested in it. Returns false with
    // error set as soon as one literal has a type without a stream form.
    bool function(const SQFunctionProto* p)
    {
        u32(kFuncMark);
        str(p->m_sourceName);
        if (p->m_name._type == OT_STRING) {
            str(p->m_name);
        } else {
            u32(kNoName);
        }
        u32(p->m_nParams);
        u32(p->m_nDefaults);
        u32(p->m_stackSize);
        u8((p->m_varParams ? 1 : 0) | (p->m_generator ? 2 : 0));
        u32((uint32_t)p->m_literals.size());
        for (const SQObjectPtr& l : p->m_literals) {
            switch (l._type) {
            case OT_NULL: u8(0); break;
            case OT_INTEGER: u8(1); u32((uint32_t)l._unVal.nInteger); break;
            case OT_FLOAT: {
                // The bits are copied rather than the value converted, so the loader gets back
                // exactly the same float.
                u8(2);
                uint32_t bits;
                std::memcpy(&bits, &l._unVal.fFloat, 4);
                u32(bits);
                break;
            }
            case OT_STRING: u8(3); str(l); break;
            case OT_BOOL: u8(4); u8(l._unVal.nInteger ? 1 : 0); break;
            default: error = "cannot serialize a literal of this type"; return false;
            }
        }
        u32((uint32_t)p->m_paramNames.size());
        for (auto& n : p->m_paramNames) str(n);
        u32((uint32_t)p->m_outerNames.size());
        for (auto& n : p->m_outerNames) str(n);
        u32((uint32_t)p->m_localInfos.size());
        for (auto& l : p->m_localInfos) {
            str(l.name);
            u32(l.startOp);
            u32(l.endOp);
            u32(l.reg);
        }
        u32((uint32_t)p->m_lineInfos.size());
        for (auto& l : p->m_lineInfos) {
            u32(l.op);
            u32((uint32_t)l.line);
        }
        u32((uint32_t)p->m_code.size());
        for (auto& i : p->m_code) {
            u8(i.op);
            u8(i.a);
            u8(i.b);
            u8(i.c);
            u32((uint32_t)i.d);
        }
        u32((uint32_t)p->m_functions.size());
        for (auto& f : p->m_functions)
            if (!function(sqProto(f))) return false;
        return true;
    }
};

// Reads forward through m_data and never past its end. Each method returns false on the first
// problem, and the callers pass that straight up, so nothing is read after a failure.
class Reader {
public:
    Reader(SQSharedState* ss, const std::vector<uint8_t>& data) : m_ss(ss), m_data(data) {}
    std::string error;

    bool header()
    {
        uint16_t tag;
        if (!u16(tag) || tag != SQ_BYTECODE_STREAM_TAG) return fail("not a compiled script (bad tag)");
        uint8_t id[4];
        for (auto& b : id)
            if (!u8(b)) return false;
        if (std::memcmp(id, kFormatId, 4) != 0) return fail("unknown compiled script format");
        uint8_t cs, is, fs;
        if (!u8(cs) || !u8(is) || !u8(fs)) return false;
        // Literals are read with fixed widths of four bytes, so a stream made for other type sizes
        // is refused here instead of being misread later.
        if (cs != sizeof(SQChar) || is != sizeof(SQInteger) || fs != sizeof(SQFloat))
            return fail("compiled script built for other type sizes");
        return true;
    }

    // Must run last: it proves that the function records ended exactly where the stream does.
    bool tail()
    {
        uint32_t m;
        if (!u32(m) || m != kTailMark) return fail("missing end marker");
        if (m_pos != m_data.size()) return fail("trailing bytes after the compiled script");
        return true;
    }

    // Reads one function record, its nested functions included, into out. depth is 0 for the
    // top-level function and grows by one for each level of nesting.
    bool function(SQObjectPtr& out, int depth)
    {
        if (depth > kMaxNesting) return fail("functions nested too deeply");
        uint32_t mark;
        if (!u32(mark) || mark != kFuncMark) return fail("missing function marker");
        SQFunctionProto* p = new SQFunctionProto();
        // out owns the prototype from here on, so each early return below releases a half-filled
        // one through it.
        out = SQObjectPtr(p);
        uint8_t flags;
        if (!str(p->m_sourceName) || !name(p->m_name) || !u32(p->m_nParams) || !u32(p->m_nDefaults) ||
            !u32(p->m_stackSize) || !u8(flags))
            return false;
        p->m_varParams = (flags & 1) != 0;
        p->m_generator = (flags & 2) != 0;
        if (flags & ~3u) return fail("invalid function flags");
        // There is at least one parameter, since 'this' is counted, and the parameters live in the
        // first registers, so they must fit in the frame.
        if (p->m_stackSize > kMaxStack || p->m_nParams < 1 || p->m_nParams > p->m_stackSize)
            return fail("invalid stack size or parameter count");
        // 'this' cannot have a default: with 3 parameters at most 2 defaults are accepted.
        if (p->m_nDefaults >= p->m_nParams) return fail("invalid default parameter count");
        uint32_t n;
        // The second argument is the least number of bytes one element takes: 1 here, since a null
        // literal is only its kind byte. Strings and nested functions need at least 4, line
        // records and instructions 8, local records 16.
        if (!count(n, 1)) return false;
        p->m_literals.resize(n);
        for (auto& l : p->m_literals) {
            uint8_t kind;
            if (!u8(kind)) return false;
            switch (kind) {
            case 0: break;
            case 1: {
                uint32_t v;
                if (!u32(v)) return false;
                l = SQObjectPtr((SQInteger)v);
                break;
            }
            case 2: {
                uint32_t v;
                if (!u32(v)) return false;
                SQFloat f;
                std::memcpy(&f, &v, 4);
                l = SQObjectPtr(f);
                break;
            }
            case 3:
                if (!str(l)) return false;
                break;
            case 4: {
                uint8_t b;
                if (!u8(b) || b > 1) return fail("invalid bool literal");
                l = SQObjectPtr::boolean(b != 0);
                break;
            }
            default: return fail("invalid literal kind");
            }
        }
        if (!count(n, 4)) return false;
        if (n != p->m_nParams) return fail("parameter names do not match the parameter count");
        p->m_paramNames.resize(n);
        for (auto& s : p->m_paramNames)
            if (!str(s)) return false;
        if (!count(n, 4)) return false;
        // sq_readclosure builds its closure without outers, so an outer index in the top-level
        // function would have nothing to refer to.
        if (depth == 0 && n != 0) return fail("the top-level function cannot have free variables");
        p->m_outerNames.resize(n);
        for (auto& s : p->m_outerNames)
            if (!str(s)) return false;
        if (!count(n, 16)) return false;
        p->m_localInfos.resize(n);
        for (auto& l : p->m_localInfos)
            if (!str(l.name) || !u32(l.startOp) || !u32(l.endOp) || !u32(l.reg)) return false;
        if (!count(n, 8)) return false;
        p->m_lineInfos.resize(n);
        for (auto& l : p->m_lineInfos) {
            uint32_t line;
            if (!u32(l.op) || !u32(line)) return false;
            l.line = (int32_t)line;
        }
        if (!count(n, 8)) return false;
        p->m_code.resize(n);
        for (auto& i : p->m_code) {
            uint32_t d;
            if (!u8(i.op) || !u8(i.a) || !u8(i.b) || !u8(i.c) || !u32(d)) return false;
            i.d = (int32_t)d;
        }
        if (!count(n, 4)) return false;
        p->m_functions.resize(n);
        for (auto& f : p->m_functions)
            if (!function(f, depth + 1)) return false;
        // Comes after the nested functions because the check of OP_CLOSURE reads their default and
        // outer counts.
        return verify(p);
    }

private:
    SQSharedState* m_ss;
    // A reference, not a copy: the vector must outlive the reader and stay unchanged while it is
    // in use.
    const std::vector<uint8_t>& m_data;
    size_t m_pos = 0;

    // Keeps the first message. A caller such as header adds a general text after a read has
    // failed, and the more exact "unexpected end" then stays.
    bool fail(const char* msg)
    {
        if (error.empty()) error = msg;
        return false;
    }
    // Cannot wrap below zero, because m_pos moves only after the bytes it skips have been checked.
    size_t left() const { return m_data.size() - m_pos; }
    bool u8(uint8_t& v)
    {
        if (left() < 1) return fail("unexpected end of compiled script");
        v = m_data[m_pos++];
        return true;
    }
    bool u16(uint16_t& v)
    {
        if (left() < 2) return fail("unexpected end of compiled script");
        v = (uint16_t)(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (left() < 4) return fail("unexpected end of compiled script");
        v = 0;
        for (int i = 0; i < 4; i++) v |= (uint32_t)m_data[m_pos + i] << (8 * i);
        m_pos += 4;
        return true;
    }
    // A count of elements that each take at least minBytes must fit in what is left.
    bool count(uint32_t& n, size_t minBytes)
    {
        if (!u32(n)) return false;
        // The product is taken in 64 bits. In 32 bits, 0x10000000 elements of 16 bytes would wrap
        // to 0 and pass, and the resize that follows would ask for a huge block.
        if ((uint64_t)n * minBytes > left()) return fail("count larger than the data left");
        return true;
    }
    bool name(SQObjectPtr& out)
    {
        size_t start = m_pos;
        uint32_t n;
        if (!u32(n)) return false;
        if (n == kNoName) {
            out.setNull();
            return true;
        }
        // The four bytes were an ordinary length, so step back and let str read them again with
        // its own bounds check.
        m_pos = start;
        return str(out);
    }
    bool str(SQObjectPtr& out)
    {
        uint32_t n;
        if (!count(n, 1)) return false;
        out = sqMakeString(m_ss, (const SQChar*)m_data.data() + m_pos, (SQInteger)n);
        m_pos += n;
        return true;
    }

    // Checks each instruction in two steps: every operand against its kind in g_sqOpInfo, then in
    // the second switch the rules that involve several operands or registers an opcode touches
    // without naming them. The interpreter itself does not repeat these range checks.
    bool verify(const SQFunctionProto* p)
    {
        const uint32_t ss = p->m_stackSize;
        const int32_t ncode = (int32_t)p->m_code.size();
        // With a return at the end and jump targets kept inside the code, execution cannot run off
        // the end of the instruction array.
        if (ncode == 0 || p->m_code.back().op != OP_RETURN) return fail("function does not end with a return");
        // startClosureFrame copies the free variables into the registers right after the
        // parameters, so both together must fit.
        if ((uint64_t)p->m_nParams + p->m_outerNames.size() > ss) return fail("free variables exceed the stack size");
        for (int32_t pc = 0; pc < ncode; pc++) {
            const SQInstruction& i = p->m_code[pc];
            if (i.op >= OP_COUNT) return fail("invalid opcode");
            const SQOpInfo& info = g_sqOpInfo[i.op];
            const SQOperandKind kinds[3] = {info.a, info.b, info.c};
            const uint8_t vals[3] = {i.a, i.b, i.c};
            for (int k = 0; k < 3; k++) {
                if (kinds[k] == OPK_REG && vals[k] >= ss) return fail("register out of range");
                if (kinds[k] == OPK_REG_OPT && vals[k] != 255 && vals[k] >= ss) return fail("register out of range");
            }
            // The range ends at a + b - 1: with 5 registers, a = 3 and b = 2 touch 3 and 4 and
            // pass, while b = 3 is refused.
            if (info.b == OPK_COUNT_B && (uint32_t)i.a + i.b > ss) return fail("register range out of range");
            switch (info.d) {
            case OPK_LIT:
                if (i.d < 0 || (size_t)i.d >= p->m_literals.size()) return fail("literal index out of range");
                break;
            case OPK_JUMP: {
                // Relative to the following instruction: at pc 10, d = -11 gives target 0, the
                // lowest allowed. The sum is made in 64 bits so that an extreme d cannot overflow.
                int64_t target = (int64_t)pc + 1 + i.d;
                if (target < 0 || target >= ncode) return fail("jump target out of range");
                break;
            }
            case OPK_FUNC:
                if (i.d < 0 || (size_t)i.d >= p->m_functions.size()) return fail("function index out of range");
                break;
            case OPK_OUTER:
                if (i.d < 0 || (size_t)i.d >= p->m_outerNames.size()) return fail("outer index out of range");
                break;
            default: break;
            }
            switch (i.op) {
            case OP_PREPCALL:
            case OP_PREPCALLK:
                if ((uint32_t)i.a + 1 >= ss) return fail("register out of range");
                break;
            case OP_CALL:
            case OP_TAILCALL:
                // c counts 'this', so it is at least 1, and the last argument is register b + c: b
                // = 2 with c = 3 uses registers 2 to 5 and needs a frame of at least 6.
                if (i.c < 1 || (uint32_t)i.b + i.c >= ss) return fail("call arguments out of range");
                break;
            case OP_FOREACH:
                if ((uint32_t)i.a + 2 >= ss) return fail("register out of range");
                break;
            case OP_NEWSLOTA:
                // Attributes are read from register b - 1, which does not exist when b is 0.
                if ((i.d & 2) && i.b == 0) return fail("attribute register out of range");
                if (i.d & ~3) return fail("invalid member flags");
                break;
            case OP_JCMP:
                // The low three bits select one of six comparisons and bit 3 inverts the jump;
                // higher bits must be clear. OP_FORINC allows bit 4 too, for its direction.
                if ((i.c & 7) > 5 || (i.c & ~15)) return fail("invalid comparison");
                break;
            case OP_JCMPK:
                if ((i.c & 7) > 5 || (i.c & ~15)) return fail("invalid comparison");
                if (i.b >= p->m_literals.size()) return fail("literal index out of range");
                break;
            case OP_FORINC:
                if ((i.c & 7) > 5 || (i.c & ~31)) return fail("invalid comparison");
                if (i.b >= p->m_literals.size()) return fail("literal index out of range");
                break;
            case OP_CLOSURE: {
                const SQFunctionProto* f = sqProto(p->m_functions[i.d]);
                // The closure's defaults and then its outers are read from consecutive registers
                // starting at b.
                if ((uint64_t)i.b + f->m_nDefaults + f->m_outerNames.size() > ss) return fail("closure operands out of range");
                break;
            }
            default: break;
            }
        }
        // endOp may equal the instruction count, which marks a variable that lives until the end
        // of the function.
        for (const SQLocalVarInfo& l : p->m_localInfos)
            if (l.reg >= ss || l.startOp > l.endOp || l.endOp > (uint32_t)ncode || l.name._type != OT_STRING)
                return fail("invalid local variable information");
        for (const SQLineInfo& l : p->m_lineInfos)
            if (l.op > (uint32_t)ncode) return fail("invalid line information");
        return true;
    }
};

}  // namespace

// Serializes the closure on top of the stack and leaves the stack as it was. The callback sees no
// bytes until the whole closure has been encoded, but an io error can still leave its target
// partly written.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up)
{
    if (sq_gettop(v) < 1) return v->raiseApi("no closure on the stack");
    SQObjectPtr& o = v->at(-1);
    if (sqType(o) != OT_CLOSURE) return v->raiseApi("the object is not a closure");
    SQClosure* c = sqClosure(o);
    // The stream has no place for the values of free variables; only their names are written.
    if (!c->m_outers.empty()) return v->raiseApi("a closure with free variables cannot be serialized");
    Writer w;
    w.u16(SQ_BYTECODE_STREAM_TAG);
    for (char ch : kFormatId) w.u8((uint8_t)ch);
    w.u8(sizeof(SQChar));
    w.u8(sizeof(SQInteger));
    w.u8(sizeof(SQFloat));
    if (!w.function(c->proto())) return v->raiseApi("%s", w.error.c_str());
    w.u32(kTailMark);
    size_t off = 0;
    // Hands the buffer over in pieces of at most 1 MiB: 2.5 MiB makes calls of 1, 1 and 0.5 MiB. A
    // callback that takes fewer bytes than offered counts as failed.
    while (off < w.out.size()) {
        SQInteger chunk = (SQInteger)std::min<size_t>(w.out.size() - off, 1u << 20);
        if (writef(up, w.out.data() + off, chunk) != chunk) return v->raiseApi("io error while writing the closure");
        off += (size_t)chunk;
    }
    return SQ_OK;
}

// Reads until the callback has nothing left, so the closure must be the last thing in the stream.
// On success one closure is pushed; on failure nothing is.
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up)
{
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    // Readers may serve a request all or nothing: on a refusal, ask for less until single bytes run out.
    SQInteger request = (SQInteger)sizeof(buf);
    // With 10 bytes left and a callback that serves all or nothing, the request shrinks from 4096
    // to 8, takes 8 bytes, shrinks to 2, takes the last 2, and ends when a request for 1 is
    // refused.
    for (;;) {
        SQInteger n = readf(up, buf, request);
        if (n <= 0) {
            if (request == 1) break;
            request /= 2;
            continue;
        }
        if (n > request) return v->raiseApi("io error while reading the closure");
        data.insert(data.end(), buf, buf + n);
        if (data.size() > (size_t)256 * 1024 * 1024) return v->raiseApi("compiled script too large");
    }
    Reader r(v->m_shared, data);
    SQObjectPtr proto;
    // The order is the layout of the stream, and the short circuit keeps a later step from running
    // on a failed earlier one.
    if (!r.header() || !r.function(proto, 0) || !r.tail()) return v->raiseApi("invalid compiled script: %s", r.error.c_str());
    v->push(SQObjectPtr(new SQClosure(v->m_shared, sqProto(proto))));
    return SQ_OK;
}
