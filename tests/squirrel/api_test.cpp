// The C API as the game's script host uses it: values, containers, classes with user pointers and
// release hooks, native functions with parameter checks, calls, errors and compile errors.
#include "squirrel.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The callbacks below are plain C functions that cannot capture a test's locals, so they leave
// their results in globals, which the fixture's SetUp clears.
std::string g_printed;
std::string g_compileError;
// These mean something only after compileError has run; SetUp does not reset them.
SQInteger g_compileLine = 0, g_compileColumn = 0;
std::string g_runtimeError;
int g_hookCalls = 0;
SQUserPointer g_hookPointer = nullptr;

// Appends, so the output of several print calls runs together until a test clears g_printed. One
// call keeps at most 1023 characters; vsnprintf cuts the rest.
void capturePrint(HSQUIRRELVM, const SQChar* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    g_printed += buf;
}

void compileError(HSQUIRRELVM, const SQChar* desc, const SQChar*, SQInteger line, SQInteger column)
{
    g_compileError = desc;
    g_compileLine = line;
    g_compileColumn = column;
}

SQInteger runtimeErrorHandler(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    // Slot 1 is 'this' and slot 2 the thrown value. A value that is not a string leaves
    // g_runtimeError as it was.
    if (SQ_SUCCEEDED(sq_getstring(v, 2, &s))) g_runtimeError = s;
    return 0;
}

// Counts the releases and keeps the pointer of the latest one, so a test can tell both how often
// and for which object the hook ran.
SQInteger countingHook(SQUserPointer p, SQInteger)
{
    g_hookCalls++;
    g_hookPointer = p;
    return 1;
}

// Gives each test a VM of its own with an empty stack, so tests may use absolute stack indexes
// from 1.
class SquirrelApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_printed.clear();
        g_compileError.clear();
        g_runtimeError.clear();
        g_hookCalls = 0;
        g_hookPointer = nullptr;
        v = sq_open(1024);
        sq_setprintfunc(v, capturePrint);
        sq_setcompilererrorhandler(v, compileError);
        // The closure is pushed for sq_seterrorhandler, which takes it off the stack again.
        sq_newclosure(v, runtimeErrorHandler, 0);
        sq_seterrorhandler(v);
    }
    void TearDown() override
    {
        // A test that closes the VM itself must set v to null, or it would be closed twice.
        if (v) sq_close(v);
    }

    // Compiles and runs source with the root table as 'this'; true when it ran without error.
    bool run(const char* src)
    {
        // The stack is brought back to this height after the call, which drops the compiled
        // closure whether or not the script failed. A failed compile pushes nothing, so the early
        // return needs no cleanup.
        SQInteger top = sq_gettop(v);
        if (SQ_FAILED(sq_compilebuffer(v, src, (SQInteger)std::strlen(src), "test", SQTrue))) return false;
        sq_pushroottable(v);
        // The one argument is 'this'. Errors are raised, so an uncaught one also reaches
        // runtimeErrorHandler before run() returns false.
        bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
        sq_settop(v, top);
        return ok;
    }

    // With the table, name and closure pushed, the table sits at -3. sq_newslot takes the name and
    // closure off, and the final pop removes the root table, so the stack ends as it began.
    void registerGlobal(const char* name, SQFUNCTION f, SQInteger nparams = 0, const char* mask = nullptr)
    {
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        sq_newclosure(v, f, 0);
        // Without a count and a mask no check is set, and the function accepts any arguments.
        if (nparams != 0 || mask) sq_setparamscheck(v, nparams, mask);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
    }

    HSQUIRRELVM v = nullptr;
};

TEST_F(SquirrelApi, PushAndGetEveryScalarType)
{
    int marker = 0;
    sq_pushinteger(v, -42);
    sq_pushfloat(v, 2.5f);
    sq_pushbool(v, SQTrue);
    // The explicit length takes only the first 5 characters; elsewhere -1 lets the API measure the
    // string.
    sq_pushstring(v, "hello world", 5);
    sq_pushnull(v);
    sq_pushuserpointer(v, &marker);
    ASSERT_EQ(sq_gettop(v), 6);
    EXPECT_EQ(sq_gettype(v, 1), OT_INTEGER);
    EXPECT_EQ(sq_gettype(v, 2), OT_FLOAT);
    EXPECT_EQ(sq_gettype(v, 3), OT_BOOL);
    EXPECT_EQ(sq_gettype(v, 4), OT_STRING);
    // Negative indexes count from the top: with six values -1 is slot 6 and -2 is slot 5.
    EXPECT_EQ(sq_gettype(v, -2), OT_NULL);
    EXPECT_EQ(sq_gettype(v, -1), OT_USERPOINTER);
    SQInteger i = 0;
    SQFloat f = 0;
    SQBool b = SQFalse;
    const SQChar* s = nullptr;
    SQUserPointer p = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 1, &i)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, 2, &f)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getbool(v, 3, &b)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, 4, &s)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserpointer(v, 6, &p)));
    EXPECT_EQ(i, -42);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(b, SQTrue);
    EXPECT_STREQ(s, "hello");
    EXPECT_EQ(sq_getsize(v, 4), 5);
    EXPECT_EQ(p, &marker);
    // numbers convert both ways; wrong types fail
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 2, &i)));
    // The conversion cuts off the fraction: 2.5 becomes 2.
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, 1, &f)));
    EXPECT_EQ(f, -42.0f);
    EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 1, &s)));
    EXPECT_TRUE(SQ_FAILED(sq_getbool(v, 1, &b)));
    // the truth test
    sq_tobool(v, 5, &b);
    EXPECT_EQ(b, SQFalse);
    sq_pushinteger(v, 0);
    sq_tobool(v, -1, &b);
    EXPECT_EQ(b, SQFalse);
    sq_pushfloat(v, 0.0f);
    sq_tobool(v, -1, &b);
    EXPECT_EQ(b, SQFalse);
    sq_pushstring(v, "", 0);
    sq_tobool(v, -1, &b);
    // Unlike 0 and 0.0, an empty string counts as true.
    EXPECT_EQ(b, SQTrue);
    // stack manipulation
    sq_settop(v, 3);
    // From integer, float, bool this copies the integer to the top and then removes the bottom
    // one. The rest move down, leaving float, bool, integer.
    sq_push(v, 1);
    sq_remove(v, 1);
    EXPECT_EQ(sq_gettop(v), 3);
    EXPECT_EQ(sq_gettype(v, 1), OT_FLOAT);
    EXPECT_EQ(sq_gettype(v, -1), OT_INTEGER);
    // Raising the top fills the new slots with null, here slots 4 and 5.
    sq_settop(v, 5);
    EXPECT_EQ(sq_gettype(v, 5), OT_NULL);
    sq_poptop(v);
    EXPECT_EQ(sq_gettop(v), 4);
}

TEST_F(SquirrelApi, TablesAndArraysFromNativeCode)
{
    sq_newtable(v);
    sq_pushstring(v, "a", -1);
    sq_pushinteger(v, 1);
    // Creating a slot takes key and value off the stack, so the table is on top again.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
    sq_pushstring(v, "missing", -1);
    sq_pushinteger(v, 2);
    // The calls that follow find the table at -3 again only because the failed set also takes its
    // key and value off.
    EXPECT_TRUE(SQ_FAILED(sq_set(v, -3))) << "assignment to a missing slot is an error";
    sq_pushstring(v, "a", -1);
    sq_pushinteger(v, 5);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_set(v, -3)));
    sq_pushstring(v, "a", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQInteger i = 0;
    sq_getinteger(v, -1, &i);
    EXPECT_EQ(i, 5);
    sq_pop(v, 1);
    // Still one entry: the failed assignment created no slot for its key.
    EXPECT_EQ(sq_getsize(v, -1), 1);
    sq_pushstring(v, "nope", -1);
    SQInteger top = sq_gettop(v);
    EXPECT_TRUE(SQ_FAILED(sq_get(v, -2)));
    EXPECT_EQ(sq_gettop(v), top - 1) << "a failed get pops the key and pushes nothing";
    sq_pushstring(v, "a", -1);
    // The last argument asks for the deleted value to be pushed, which is the 5 read next.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_deleteslot(v, -2, SQTrue)));
    sq_getinteger(v, -1, &i);
    EXPECT_EQ(i, 5);
    sq_pop(v, 1);
    EXPECT_EQ(sq_getsize(v, -1), 0);
    sq_pop(v, 1);

    sq_newarray(v, 0);
    for (int n = 0; n < 4; n++) {
        sq_pushinteger(v, n * 10);
        sq_arrayappend(v, -2);
    }
    EXPECT_EQ(sq_getsize(v, -1), 4);
    // 0, 10, 20, 30 becomes 30, 20, 10, 0, so index 0 gives 30 and the pop from the end gives 0.
    sq_arrayreverse(v, -1);
    sq_pushinteger(v, 0);
    sq_get(v, -2);
    sq_getinteger(v, -1, &i);
    EXPECT_EQ(i, 30);
    sq_pop(v, 1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arraypop(v, -1, SQTrue)));
    sq_getinteger(v, -1, &i);
    EXPECT_EQ(i, 0);
    sq_pop(v, 1);
    // Three elements are left after the pop; growing to 6 adds three nulls.
    sq_arrayresize(v, -1, 6);
    EXPECT_EQ(sq_getsize(v, -1), 6);
    int count = 0, sum = 0;
    // The null starts the iteration and stays on the stack as the iterator. Each sq_next pushes a
    // key and a value above it; the loop must pop exactly those two, or -2 would no longer be the
    // array.
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2))) {
        SQInteger val = 0;
        // The added nulls count as entries but leave val at 0, so the loop sees 6 entries and a
        // sum of 60.
        if (sq_gettype(v, -1) == OT_INTEGER) sq_getinteger(v, -1, &val);
        sum += (int)val;
        count++;
        sq_pop(v, 2);
    }
    sq_pop(v, 1);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(sum, 30 + 20 + 10);
    sq_pushinteger(v, 10);
    EXPECT_TRUE(SQ_FAILED(sq_get(v, -2))) << "index out of range";
    sq_pop(v, 1);
}

// Slot 1 is the new instance. It owns the heap integer: the hook, set only here, deletes it when
// the instance is released. An instance made without the constructor has neither the integer nor
// the hook.
SQInteger vecConstructor(HSQUIRRELVM v)
{
    int* obj = new int(7);
    sq_setinstanceup(v, 1, obj);
    sq_setreleasehook(v, 1, [](SQUserPointer p, SQInteger) -> SQInteger {
        g_hookCalls++;
        delete (int*)p;
        return 1;
    });
    return 0;
}

SQInteger vecGet(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    // The address of vecGet serves as the type tag because it is unique in the program. The tag is
    // compared before the pointer is used, so an instance of another class never has its pointer
    // read as an int.
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, (SQUserPointer)&vecGet))) return sq_throwerror(v, "not a Vec");
    sq_pushinteger(v, *(int*)p);
    return 1;
}

TEST_F(SquirrelApi, ClassWithNativeMethodsAndUserPointers)
{
    sq_pushroottable(v);
    sq_pushstring(v, "Vec", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v, SQFalse)));
    // Must be the same address that vecGet passes to sq_getinstanceup.
    sq_settypetag(v, -1, (SQUserPointer)&vecGet);
    sq_pushstring(v, "constructor", -1);
    sq_newclosure(v, vecConstructor, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "get", -1);
    sq_newclosure(v, vecGet, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "kind", -1);
    sq_pushstring(v, "vector", -1);
    // SQTrue makes the slot static: it belongs to the class and is still readable through an
    // instance.
    sq_newslot(v, -3, SQTrue);
    // Only now does the finished class, on top of the root table and the name \"Vec\", become a
    // global that scripts can see.
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(run("local a = Vec(); print(a.get() + \" \" + a.kind + \" \" + (a instanceof Vec)); a = null;"
                    "print(\" \" + Vec().get());"));
    // The first 7 comes from the instance that 'a = null' releases, the second from a temporary
    // that goes after its call; that makes two hooks.
    EXPECT_EQ(g_printed, "7 vector true 7");
    EXPECT_EQ(g_hookCalls, 2) << "each instance's hook runs when its last reference goes";
    // calling the method on another class's instance fails the type-tag check
    ASSERT_TRUE(run("class Other { function get() {} } Other.get <- Vec.get; try { Other().get(); } catch (e) print(e);"));
    // The earlier output is still in g_printed, so the message is searched for instead of
    // compared.
    EXPECT_NE(g_printed.find("not a Vec"), std::string::npos);

    // instances created from native code: no constructor runs; sq_call on the class runs it
    sq_pushroottable(v);
    sq_pushstring(v, "Vec", -1);
    sq_get(v, -2);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(v, -1)));
    // Starts as a non-null value so that the null below proves the call wrote it. The null type
    // tag skips the tag check.
    SQUserPointer up = (SQUserPointer)1;
    sq_getinstanceup(v, -1, &up, nullptr);
    EXPECT_EQ(up, nullptr);
    sq_pop(v, 1);
    sq_pushroottable(v);
    // The class lies under the root table, which is passed as 'this'. The call creates an
    // instance, runs vecConstructor on it and leaves it above the class.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
    EXPECT_EQ(sq_gettype(v, -1), OT_INSTANCE);
    sq_pushstring(v, "Vec", -1);
    // The root table is at -4, below the class, the instance and the key. Afterwards the instance
    // is at -2 and the class at -1 for sq_instanceof.
    sq_get(v, -4);
    EXPECT_EQ(sq_instanceof(v), SQTrue);
    int before = g_hookCalls;
    sq_settop(v, 0);
    // Clearing the stack drops the last reference to the instance built by the call, the only one
    // here with a hook still to run.
    EXPECT_EQ(g_hookCalls, before + 1);
}

TEST_F(SquirrelApi, ReleaseHookRunsOnceThroughACycleAfterCollection)
{
    ASSERT_TRUE(run("class Holder { other = null; }"));
    sq_pushroottable(v);
    sq_pushstring(v, "Holder", -1);
    sq_get(v, -2);
    sq_createinstance(v, -1);
    static int payload = 0;
    sq_setinstanceup(v, -1, &payload);
    sq_setreleasehook(v, -1, countingHook);
    // the instance and a table reference each other
    sq_newtable(v);
    sq_pushstring(v, "inst", -1);
    // At this point -3 is the instance, below the table and the key.
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "other", -1);
    sq_push(v, -2);
    // The stack is instance, table, key, table, so -4 is the instance. sq_set is enough because
    // the class already declares 'other'.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_set(v, -4)));
    sq_settop(v, 0);
    EXPECT_EQ(g_hookCalls, 0) << "a cycle keeps the instance alive until the collector runs";
    // The count covers at least the instance and the table.
    EXPECT_GE(sq_collectgarbage(v), 2);
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(g_hookPointer, &payload);
    sq_collectgarbage(v);
    EXPECT_EQ(g_hookCalls, 1) << "never twice";

    // userdata and an instance still alive at sq_close are released then, once
    SQUserPointer data = sq_newuserdata(v, 16);
    ASSERT_NE(data, nullptr);
    sq_setreleasehook(v, -1, countingHook);
    sq_pushroottable(v);
    sq_pushstring(v, "ud", -1);
    // Puts the userdata into the root table, so it outlives the cleared stack and is released only
    // by sq_close.
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_settop(v, 0);
    sq_close(v);
    // Keeps TearDown from closing the VM again.
    v = nullptr;
    EXPECT_EQ(g_hookCalls, 2);
    // Userdata has no separate user pointer; its hook gets the block that sq_newuserdata returned.
    EXPECT_EQ(g_hookPointer, data);
}

TEST_F(SquirrelApi, HandlesKeepObjectsAliveUntilReleased)
{
    sq_newuserdata(v, 4);
    sq_setreleasehook(v, -1, countingHook);
    HSQOBJECT h;
    sq_resetobject(v, &h);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstackobj(v, -1, &h)));
    // Copying the object into the handle takes no reference, so the handle must be counted before
    // the stack slot is popped. Two references are taken so that the first release can be seen to
    // free nothing.
    sq_addref(v, &h);
    sq_addref(v, &h);
    sq_pop(v, 1);
    EXPECT_EQ(g_hookCalls, 0);
    EXPECT_EQ(sq_release(v, &h), SQFalse);
    sq_collectgarbage(v);
    EXPECT_EQ(g_hookCalls, 0);
    sq_pushobject(v, h);
    EXPECT_EQ(sq_gettype(v, -1), OT_USERDATA);
    sq_pop(v, 1);
    // The last release returns SQTrue, destroys the object, which runs the hook, and sets the
    // handle to null.
    EXPECT_EQ(sq_release(v, &h), SQTrue);
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(h._type, OT_NULL);
}

// The arguments start at slot 2, after 'this'. Failed reads are not reported and count as 0, so
// the parameter check is what keeps other types out.
SQInteger nativeAdd(HSQUIRRELVM v)
{
    SQInteger a = 0, b = 0;
    sq_getinteger(v, 2, &a);
    sq_getinteger(v, 3, &b);
    sq_pushinteger(v, a + b);
    return 1;
}

// The result of sq_throwerror must be returned, since it is what tells the VM that the call
// failed.
SQInteger nativeFails(HSQUIRRELVM v) { return sq_throwerror(v, "native failure"); }

SQInteger nativeArgCount(HSQUIRRELVM v)
{
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

TEST_F(SquirrelApi, NativeClosuresCheckTheirParameters)
{
    struct Case {
        const char* name;
        SQInteger nparams;
        const char* mask;
        const char* call;
        const char* expected;
    };
    // Counts include 'this', so 3 means two arguments and -2 means at least one.
    // SQ_MATCHTYPEMASKSTRING takes the count from the mask: \".ii\" gives 3. In a mask '|' joins
    // alternatives and '.' accepts any type. The bad string sits in slot 3, but the message calls
    // it parameter 2.
    const Case cases[] = {
        {"exact", 3, "tnn", "exact(1, 2)", "3"},
        {"exactFew", 3, "tnn", "exactFew(1)", "wrong number of parameters"},
        {"exactMany", 3, "tnn", "exactMany(1, 2, 3)", "wrong number of parameters"},
        {"badType", 3, "tnn", "badType(1, \"x\")", "parameter 2 has an invalid type 'string'"},
        {"orType", 3, "t n|s n", "orType(1, 2)", "3"},
        {"atLeast", -2, nullptr, "atLeast()", "wrong number of parameters"},
        {"fromMask", SQ_MATCHTYPEMASKSTRING, ".ii", "fromMask(4, 5)", "9"},
        {"fromMaskFew", SQ_MATCHTYPEMASKSTRING, ".ii", "fromMaskFew(4)", "wrong number of parameters"},
        {"anyType", 3, "...", "anyType(1, 2)", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registerGlobal(c.name, nativeAdd, c.nparams, c.mask);
        // The script catches the error and prints it, so run() succeeds for good and bad rows
        // alike and the printed text decides.
        std::string src = std::string("try { print(") + c.call + "); } catch (e) { print(e); }";
        g_printed.clear();
        ASSERT_TRUE(run(src.c_str()));
        EXPECT_NE(g_printed.find(c.expected), std::string::npos) << g_printed;
    }
    // free variables follow the arguments on the stack
    sq_pushroottable(v);
    sq_pushstring(v, "withFree", -1);
    sq_pushinteger(v, 1);
    sq_pushinteger(v, 2);
    // Takes the two values off the stack and binds them to the closure, which leaves the root
    // table at -3 for the new slot.
    sq_newclosure(v, nativeArgCount, 2);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    g_printed.clear();
    ASSERT_TRUE(run("print(withFree(9));"));
    // 'this', the argument 9 and two free variables make 4.
    EXPECT_EQ(g_printed, "4");
}

TEST_F(SquirrelApi, CallsReturnValuesAndErrors)
{
    ASSERT_TRUE(run("function twice(x) { return x * 2; } function boom() { throw \"script failure\"; }"));
    sq_pushroottable(v);
    sq_pushstring(v, "twice", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_pushroottable(v);
    sq_pushinteger(v, 21);
    // The 2 counts 'this' and the argument 21. Both are taken off, while the closure stays below
    // the result.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)));
    SQInteger r = 0;
    sq_getinteger(v, -1, &r);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(sq_gettop(v), 3) << "root table, closure and result stay";
    sq_settop(v, 0);

    // an error thrown by a script: sq_call fails, the handler sees it, sq_getlasterror returns it
    sq_pushroottable(v);
    sq_pushstring(v, "boom", -1);
    sq_get(v, -2);
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue)));
    EXPECT_EQ(g_runtimeError, "script failure");
    // A failed call takes off its arguments but pushes no result, so only the root table and the
    // closure are left.
    EXPECT_EQ(sq_gettop(v), 2);
    sq_getlasterror(v);
    const SQChar* s = nullptr;
    sq_getstring(v, -1, &s);
    EXPECT_STREQ(s, "script failure");
    sq_settop(v, 0);

    // without raising, the handler is not called
    g_runtimeError.clear();
    sq_pushroottable(v);
    sq_pushstring(v, "boom", -1);
    sq_get(v, -2);
    sq_pushroottable(v);
    // The last argument turns raising off: the caller still gets the failure, but the handler is
    // not told.
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
    EXPECT_TRUE(g_runtimeError.empty());
    sq_settop(v, 0);

    // an error raised by native code reaches a script catch, and the handler stays quiet
    registerGlobal("failing", nativeFails);
    g_printed.clear();
    ASSERT_TRUE(run("try { failing(); } catch (e) { print(\"caught \" + e); }"));
    EXPECT_EQ(g_printed, "caught native failure");
    EXPECT_TRUE(g_runtimeError.empty());
    // The same error without a catch: run() raises errors, so this time the handler records it.
    EXPECT_FALSE(run("failing();"));
    EXPECT_EQ(g_runtimeError, "native failure");
}

TEST_F(SquirrelApi, CompileErrorsReportLineAndColumn)
{
    const char* src = "local a = 1;\nlocal b = ;\n";
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src, (SQInteger)std::strlen(src), "bad.nut", SQTrue)));
    EXPECT_EQ(sq_gettop(v), 0) << "nothing pushed on failure";
    EXPECT_EQ(g_compileError, "expression expected");
    EXPECT_EQ(g_compileLine, 2);
    // Lines count from 1. The ';' is the 11th character of its line and the reported column is one
    // past it.
    EXPECT_EQ(g_compileColumn, 12);
    g_compileError.clear();
    // The 9 characters end inside the string literal, which makes the source invalid.
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, "x = \"open", 9, "bad.nut", SQFalse)));
    EXPECT_TRUE(g_compileError.empty()) << "no handler call without raiseerror";
    // a reader function feeds the compiler byte by byte; 0 ends the source
    struct Feed {
        const char* p;
    } feed{"print(\"from reader\")"};
    auto reader = [](SQUserPointer up) -> SQInteger {
        Feed* f = (Feed*)up;
        // The cast keeps bytes above 127 from turning negative. At the terminating zero the
        // pointer stays put, so further calls keep returning 0.
        return *f->p ? (SQInteger)(unsigned char)*f->p++ : 0;
    };
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compile(v, reader, &feed, "reader", SQTrue)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
    EXPECT_EQ(g_printed, "from reader");
}

TEST_F(SquirrelApi, ConstantTableEntriesAreCompiledIn)
{
    // The entries must exist before the script is compiled, because the compiler replaces the
    // names with their values. That is why the root slot ECT_END, set to 1 by the script, does not
    // change the second print: 0x7F000000 is 2130706432 both times.
    sq_pushconsttable(v);
    sq_pushstring(v, "ECT_END", -1);
    sq_pushinteger(v, 0x7F000000);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "ECT_CHARA_MOTION_SET", -1);
    sq_pushinteger(v, 0x73000005);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(run("print(ECT_END + \" \" + ECT_CHARA_MOTION_SET); ::ECT_END <- 1; print(\" \" + ECT_END);"));
    EXPECT_EQ(g_printed, "2130706432 1929379845 2130706432");
}

SQInteger stackInfoProbe(HSQUIRRELVM v)
{
    SQStackInfos si;
    // Level 0 would be this native function itself; level 1 is the script function that called it.
    if (SQ_FAILED(sq_stackinfos(v, 1, &si))) return sq_throwerror(v, "no caller");
    const SQChar* local = sq_getlocal(v, 1, 1);
    std::string text = std::string(si.funcname) + ":" + std::to_string(si.line) + ":" + (local ? local : "?");
    // sq_getlocal pushes the variable's value only when it returns a name, so the pop depends on
    // the same test.
    if (local) sq_pop(v, 1);
    sq_pushstring(v, text.c_str(), -1);
    return 1;
}

TEST_F(SquirrelApi, StackInfosAndLocalsOfTheCaller)
{
    registerGlobal("probe", stackInfoProbe);
    ASSERT_TRUE(run("function outer(arg) {\n  local x = 3;\n  return probe();\n}\nprint(outer(1));"));
    // probe() is called on the third line of the source text.
    EXPECT_EQ(g_printed, "outer:3:arg");
}

SQInteger nativeSuspend(HSQUIRRELVM v)
{
    sq_pushinteger(v, 99);
    // The result of sq_suspendvm must be returned directly, since it is the signal that makes the
    // VM suspend.
    return sq_suspendvm(v);
}

TEST_F(SquirrelApi, ThreadsSuspendAndWakeUp)
{
    registerGlobal("pause", nativeSuspend);
    ASSERT_TRUE(run("function body(a) { local r = pause(); print(\"woke with \" + r); return a * 2; }"));
    // The thread has its own stack but shares the root table, so body and pause are found through
    // t. The reference on v's stack keeps it alive until the last line of the test.
    HSQUIRRELVM t = sq_newthread(v, 256);
    ASSERT_EQ(sq_gettype(v, -1), OT_THREAD);
    sq_pushroottable(t);
    sq_pushstring(t, "body", -1);
    sq_get(t, -2);
    sq_pushroottable(t);
    sq_pushinteger(t, 21);
    // A suspended call also counts as success, so the state has to be asked for separately.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(t, 2, SQFalse, SQTrue)));
    EXPECT_EQ(sq_getvmstate(t), SQ_VMSTATE_SUSPENDED);
    sq_pushstring(t, "hello", -1);
    // The first SQTrue hands over the string on top of t's stack, which becomes the result of
    // pause(). The second asks for body's return value: its argument 21 survived the pause, so 42
    // comes back.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(t, SQTrue, SQTrue, SQTrue)));
    SQInteger r = 0;
    sq_getinteger(t, -1, &r);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(sq_getvmstate(t), SQ_VMSTATE_IDLE);
    EXPECT_EQ(g_printed, "woke with hello");
    sq_pop(v, 1);
}

TEST_F(SquirrelApi, BindEnvAndFreeVariablesFromNativeCode)
{
    ASSERT_TRUE(run("function who() { return name; } local n = 5; fv <- function() : (n) { return n; };"));
    sq_pushroottable(v);
    sq_pushstring(v, "who", -1);
    sq_get(v, -2);
    sq_newtable(v);
    sq_pushstring(v, "name", -1);
    sq_pushstring(v, "env", -1);
    sq_newslot(v, -3, SQFalse);
    sq_push(v, -1);  // keeps the environment alive: the bound closure holds it weakly
    // The stack is root table, closure, environment, environment, so -3 is the closure. The top
    // copy is taken off and a new bound closure is pushed in its place.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_bindenv(v, -3)));
    sq_pushnull(v);  // 'this' is replaced by the bound environment
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
    const SQChar* s = nullptr;
    sq_getstring(v, -1, &s);
    EXPECT_STREQ(s, "env");
    sq_pop(v, 1);
    sq_remove(v, -2);  // the last strong reference to the environment goes
    sq_pushnull(v);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) << "'this' is null once the environment died";
    sq_settop(v, 0);

    sq_pushroottable(v);
    sq_pushstring(v, "fv", -1);
    sq_get(v, -2);
    SQUnsignedInteger nparams = 0, nfree = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getclosureinfo(v, -1, &nparams, &nfree)));
    // The one parameter is 'this'.
    EXPECT_EQ(nparams, 1u);
    EXPECT_EQ(nfree, 1u);
    EXPECT_STREQ(sq_getfreevariable(v, -1, 0), "n");
    // Besides returning the name, sq_getfreevariable pushed the value, which has to go before the
    // new one is pushed.
    sq_pop(v, 1);
    sq_pushinteger(v, 8);
    // The closure holds its own value of n; 8 replaces the 5 it was created with.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setfreevariable(v, -2, 0)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
    SQInteger r = 0;
    sq_getinteger(v, -1, &r);
    EXPECT_EQ(r, 8);
}

}  // namespace

namespace {

size_t g_allocCalls = 0;
long long g_liveBytes = 0;

void* countingAlloc(SQUnsignedInteger size)
{
    g_allocCalls++;
    // The balance returns to 0 only if the VM passes the same size when it frees a block as when
    // it took it; the hooks store no sizes of their own.
    g_liveBytes += size;
    return std::malloc(size);
}
void* countingRealloc(void* p, SQUnsignedInteger oldSize, SQUnsignedInteger newSize)
{
    // Both sizes are made signed first, so that a shrinking block gives a negative difference
    // instead of wrapping round.
    g_liveBytes += (long long)newSize - (long long)oldSize;
    return std::realloc(p, newSize);
}
void countingFree(void* p, SQUnsignedInteger size)
{
    g_liveBytes -= size;
    std::free(p);
}

// Does without the fixture because the hooks must be in place before sq_open and stay until after
// sq_close; otherwise a block could be taken by one allocator and freed by another.
TEST(SquirrelAllocator, EveryObjectIsServedAndReturnedThroughTheHooks)
{
    g_allocCalls = 0;
    g_liveBytes = 0;
    sq_setallocator(countingAlloc, countingRealloc, countingFree);
    HSQUIRRELVM v = sq_open(256);
    const char* src =
        "local t = {}\nfor (local i = 0; i < 100; i++) t[i] <- { s = \"x\" + i, a = [i] }\n"
        "class C { v = null; } local c = C(); c.v = c; local cyc = {}\ncyc.me <- cyc;"
        "local g = (function() { yield 1; })(); resume g;";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)std::strlen(src), "alloc", SQTrue)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
    sq_settop(v, 0);
    // The script leaves an instance and a table that each refer to themselves. Reference counting
    // cannot free them, so the collector must find something.
    EXPECT_GT(sq_collectgarbage(v), 0);
    void* block = sq_malloc(64);
    // The live count goes up by 64, up by another 64 here, and down by 128 at the free, so the
    // block adds nothing to the final balance.
    block = sq_realloc(block, 64, 128);
    sq_free(block, 128);
    sq_close(v);
    // Null hooks bring back the default allocator for VMs opened later.
    sq_setallocator(nullptr, nullptr, nullptr);
    EXPECT_GT(g_allocCalls, 100u);
    EXPECT_EQ(g_liveBytes, 0) << "every byte the VM took through the hooks is given back";
}

}  // namespace
