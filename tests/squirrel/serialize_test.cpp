// Serialized closures: a round trip runs like the source, and the loader rejects every kind of damage.
#include "squirrel.h"
#include "sqvm.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gathers what scripts print. It sits at file scope because the print callback gets the VM and a
// format but no pointer to the test. capture appends, so the text has to be cleared before a run
// is compared.
std::string g_out;

void capture(HSQUIRRELVM, const SQChar* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    g_out += buf;
}

// An in-memory file for both directions: writeStream appends to data and leaves pos alone, while
// readStream copies from pos and advances it. load fills a new one per call, so reading starts at
// byte 0.
struct Stream {
    std::vector<uint8_t> data;
    size_t pos = 0;
    // Decides what a request beyond the end gives. With 3 bytes left and 8 asked for, false copies
    // 3 and returns 3, while true returns 0 and leaves pos where it was.
    bool allOrNothing = false;
};

SQInteger writeStream(SQUserPointer up, SQUserPointer p, SQInteger size)
{
    Stream* s = (Stream*)up;
    s->data.insert(s->data.end(), (uint8_t*)p, (uint8_t*)p + size);
    return size;
}

SQInteger readStream(SQUserPointer up, SQUserPointer p, SQInteger size)
{
    Stream* s = (Stream*)up;
    size_t left = s->data.size() - s->pos;
    if (s->allOrNothing && (size_t)size > left) return 0;
    size_t n = std::min(left, (size_t)size);
    if (n) std::memcpy(p, s->data.data() + s->pos, n);
    s->pos += n;
    return (SQInteger)n;
}

// The loop adds inner(0), inner(1) and inner(2), that is 2 + 3 + 4, so the script prints "9 two".
// The verifier cases also search its top-level function for OP_MOVE, OP_LOADK, OP_JMP, OP_CLOSURE,
// OP_CALL and OP_JCMPK, so an edit that loses one of these fails its case before anything is
// loaded.
const char* kScript =
    "local t = [1, \"two\", 3.5];\n"
    "function inner(a, b = 2) { return a + b; }\n"
    "local s = 0;\n"
    "for (local i = 0; i < 3; i++) s += inner(i);\n"
    "print(s + \" \" + t[1]);\n";

class SquirrelSerialize : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_out.clear();
        v = sq_open(1024);
        sq_setprintfunc(v, capture);
    }
    void TearDown() override { sq_close(v); }

    // Leaves the compiled closure on the stack and returns its own prototype, not a copy, so a
    // change made through the pointer is part of what writeTop writes next. EXPECT is used because
    // the fatal ASSERT macros need a void function.
    SQFunctionProto* compileMain()
    {
        EXPECT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, kScript, (SQInteger)std::strlen(kScript), "ser", SQTrue)));
        return sqClosure(v->at(-1))->proto();
    }
    std::vector<uint8_t> writeTop()
    {
        Stream s;
        EXPECT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, writeStream, &s)));
        return s.data;
    }
    // Loads bytes; returns the loader's error text, empty on success (the closure is then on the stack).
    std::string load(const std::vector<uint8_t>& bytes, bool allOrNothing = false)
    {
        Stream s;
        s.data = bytes;
        s.allOrNothing = allOrNothing;
        SQInteger top = sq_gettop(v);
        if (SQ_SUCCEEDED(sq_readclosure(v, readStream, &s))) {
            EXPECT_EQ(sq_gettop(v), top + 1);
            return "";
        }
        EXPECT_EQ(sq_gettop(v), top) << "nothing is pushed for a rejected file";
        sq_getlasterror(v);
        const SQChar* msg = "(no message)";
        sq_getstring(v, -1, &msg);
        // Copied before the pop, because the characters belong to the string on the VM stack.
        std::string text = msg;
        sq_pop(v, 1);
        // An empty result means success to the callers, so an error without text has to become
        // something else.
        return text.empty() ? "(empty message)" : text;
    }

    HSQUIRRELVM v;
};

TEST_F(SquirrelSerialize, RoundTripRunsLikeTheSource)
{
    compileMain();
    std::vector<uint8_t> bytes = writeTop();
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFA);
    EXPECT_EQ(bytes[1], 0xFA);
    sq_pop(v, 1);
    // The second pass fails if the loader asks for more than is left and counts on getting a short
    // read.
    for (bool allOrNothing : {false, true}) {
        SCOPED_TRACE(allOrNothing ? "all-or-nothing reader" : "partial reader");
        ASSERT_EQ(load(bytes, allOrNothing), "");
        sq_pushroottable(v);
        g_out.clear();
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
        EXPECT_EQ(g_out, "9 two");
        // The call takes its argument, the root table, off the stack but leaves the closure, which
        // is removed here.
        sq_pop(v, 1);
    }
}

TEST_F(SquirrelSerialize, ClosuresWithFreeVariablesAreNotWritten)
{
    const char* src = "local x = 1; return function() : (x) { return x; };";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)std::strlen(src), "fv", SQTrue)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
    Stream s;
    EXPECT_TRUE(SQ_FAILED(sq_writeclosure(v, writeStream, &s)));
    sq_pushinteger(v, 1);
    EXPECT_TRUE(SQ_FAILED(sq_writeclosure(v, writeStream, &s))) << "not a closure";
}

TEST_F(SquirrelSerialize, EveryTruncationIsRejected)
{
    compileMain();
    std::vector<uint8_t> bytes = writeTop();
    for (size_t len = 0; len < bytes.size(); len++) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)len);
        EXPECT_NE(load(cut), "") << "accepted a file cut to " << len << " bytes";
    }
}

TEST_F(SquirrelSerialize, DamagedBytesAreRejected)
{
    compileMain();
    const std::vector<uint8_t> good = writeTop();
    // the literal count follows the header (9), the marker (4), two strings, three counts and the flags
    const size_t literalCountAt = 9 + 4 + (4 + 3) + (4 + 4) + 12 + 1;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* expected;
    };
    // The huge count changes the byte three past the start of the count, its high byte in
    // little-endian order, so the value is at least 0x7F000000 yet stays positive as a signed
    // number.
    const Case cases[] = {
        {"bad tag", [](auto& b) { b[0] = 0xFB; }, "bad tag"},
        {"unknown format", [](auto& b) { b[2] = 'X'; }, "unknown compiled script format"},
        {"other integer size", [](auto& b) { b[7] = 8; }, "other type sizes"},
        {"trailing bytes", [](auto& b) { b.push_back(0); }, "trailing bytes"},
        {"missing end marker", [](auto& b) { b[b.size() - 1] ^= 0xFF; }, "end marker"},
        {"huge literal count", [&](auto& b) { b[literalCountAt + 3] = 0x7F; }, "count larger than the data left"},
        {"bad function marker", [](auto& b) { b[9] = 'X'; }, "missing function marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = good;
        c.damage(b);
        std::string err = load(b);
        // The search also fails when a damaged file loads, because err is then empty.
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
    // single-byte corruption anywhere never crashes the loader
    for (size_t i = 0; i < good.size(); i++) {
        std::vector<uint8_t> b = good;
        b[i] ^= 0xFF;
        // Either outcome is accepted, as a flipped byte may leave a loadable file. A closure that
        // loads is popped without being run, which keeps the stack from growing over the loop.
        if (load(b).empty()) sq_pop(v, 1);
    }
}

TEST_F(SquirrelSerialize, InvalidCodeIsRejectedByTheVerifier)
{
    // Returns the first match as a pointer into m_code, so a case can edit it in place, or null
    // when the function has no such instruction.
    auto find = [](SQFunctionProto* p, uint8_t op) -> SQInstruction* {
        for (auto& i : p->m_code)
            if (i.op == op) return &i;
        return nullptr;
    };
    struct Case {
        const char* name;
        std::function<bool(SQFunctionProto*)> damage;  // false when the function lacks what it damages
        const char* expected;
    };
    // The prototype is damaged before it is written, so the file's own counts and markers stay
    // consistent and the rejection has to come from checks on the contents. Several values sit
    // just past a limit, such as register m_stackSize or literal index m_literals.size(). In the
    // closure case two defaults start at the last register: with a stack of 10 they would take
    // registers 9 and 10, and 10 is outside.
    const Case cases[] = {
        {"register", [&](SQFunctionProto* p) { auto i = find(p, OP_MOVE); if (!i) return false; i->a = (uint8_t)p->m_stackSize; return true; }, "register out of range"},
        {"literal", [&](SQFunctionProto* p) { auto i = find(p, OP_LOADK); if (!i) return false; i->d = (int32_t)p->m_literals.size(); return true; }, "literal index out of range"},
        {"jump past the end", [&](SQFunctionProto* p) { auto i = find(p, OP_JMP); if (!i) return false; i->d = 1000; return true; }, "jump target out of range"},
        {"jump before the start", [&](SQFunctionProto* p) { auto i = find(p, OP_JMP); if (!i) return false; i->d = -1000; return true; }, "jump target out of range"},
        {"function index", [&](SQFunctionProto* p) { auto i = find(p, OP_CLOSURE); if (!i) return false; i->d = (int32_t)p->m_functions.size(); return true; }, "function index out of range"},
        {"outer index", [&](SQFunctionProto* p) { auto i = find(p, OP_MOVE); if (!i) return false; i->op = OP_GETOUTER; i->d = 0; return true; }, "outer index out of range"},
        {"opcode", [&](SQFunctionProto* p) { p->m_code[0].op = OP_COUNT; return true; }, "invalid opcode"},
        {"call arguments", [&](SQFunctionProto* p) { auto i = find(p, OP_CALL); if (!i) return false; i->c = 200; return true; }, "call arguments out of range"},
        {"no final return", [&](SQFunctionProto* p) { p->m_code.back().op = OP_LOADNULL; p->m_code.back().b = 1; return true; }, "does not end with a return"},
        {"stack size", [&](SQFunctionProto* p) { p->m_stackSize = 1000; return true; }, "invalid stack size"},
        {"parameters beyond the stack", [&](SQFunctionProto* p) { p->m_nParams = p->m_stackSize + 1; while (p->m_paramNames.size() < p->m_nParams) p->m_paramNames.push_back(p->m_paramNames[0]); return true; }, "invalid stack size"},
        {"defaults", [&](SQFunctionProto* p) { p->m_nDefaults = p->m_nParams; return true; }, "invalid default parameter count"},
        {"top-level free variable", [&](SQFunctionProto* p) { p->m_outerNames.push_back(p->m_paramNames[0]); return true; }, "top-level function cannot have free variables"},
        {"local register", [&](SQFunctionProto* p) { if (p->m_localInfos.empty()) return false; p->m_localInfos[0].reg = 255; return true; }, "invalid local variable"},
        {"closure operands", [&](SQFunctionProto* p) { auto i = find(p, OP_CLOSURE); if (!i) return false; sqProto(p->m_functions[i->d])->m_nDefaults = 2; i->b = (uint8_t)(p->m_stackSize - 1); return true; }, "closure operands out of range"},
        {"nested function", [&](SQFunctionProto* p) { if (p->m_functions.empty()) return false; sqProto(p->m_functions[0])->m_code[0].a = 250; return true; }, "register out of range"},
        {"comparison kind", [&](SQFunctionProto* p) { auto i = find(p, OP_JCMPK); if (!i) return false; i->c = 6; return true; }, "invalid comparison"},
        {"compared literal", [&](SQFunctionProto* p) { auto i = find(p, OP_JCMPK); if (!i) return false; i->b = (uint8_t)p->m_literals.size(); return true; }, "literal index out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compiled again for each case, because the damage stays in the prototype and would mix
        // with the next one.
        SQFunctionProto* p = compileMain();
        ASSERT_TRUE(c.damage(p)) << "the test script lacks the instruction this case damages";
        std::vector<uint8_t> bytes = writeTop();
        sq_pop(v, 1);
        std::string err = load(bytes);
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
}

}  // namespace
