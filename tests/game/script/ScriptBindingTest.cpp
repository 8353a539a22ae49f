// The binding layer and the math classes: how script values reach bound parameters, what results
// look like, and which calls are refused with a script error.
#include "ScriptTestSupport.h"

#include <string>

#include "script/ScriptBinding.h"

using scripttest::ScriptHostTest;

namespace {

// The bound functions below return nothing, so each leaves what it received in one of these
// globals for the test to read after the script call. They outlive a single test, so a test makes
// its own call before it reads one.
int32_t g_int = 0;
float g_float = 0.0f;
bool g_bool = false;
std::string g_text;

void takeInt(int32_t value) { g_int = value; }
void takeFloat(float value) { g_float = value; }
void takeBool(bool value) { g_bool = value; }
void takeText(const std::string& value) { g_text = value; }
int32_t addTwo(int32_t a, int32_t b) { return a + b; }

// The test functions live in a table "T" of the root table.
class ScriptBindingTest : public ScriptHostTest {
protected:
    // A fatal failure in the base SetUp returns from the base alone, so it is tested for here
    // before vm() is used.
    void SetUp() override {
        ScriptHostTest::SetUp();
        if (HasFatalFailure())
            return;
        sq_pushroottable(vm());
        // The key goes on the stack first and the table above it, which leaves the new table on
        // top for the bind calls that follow.
        sq_pushstring(vm(), "T", -1);
        sq_newtable(vm());
        nspSQ::bindFunction<&takeInt>(vm(), "takeInt");
        nspSQ::bindFunction<&takeFloat>(vm(), "takeFloat");
        nspSQ::bindFunction<&takeBool>(vm(), "takeBool");
        nspSQ::bindFunction<&takeText>(vm(), "takeText");
        nspSQ::bindFunction<&addTwo>(vm(), "addTwo");
        // At this point the stack holds root table, "T" and the function table, so the root table
        // is at -3. The call takes the key and the table off, and the pop after it removes the
        // root table, leaving the stack as it was found.
        sq_newslot(vm(), -3, SQFalse);
        sq_poptop(vm());
    }
};

// Each argument is pasted into the script as written, so 2.9 reaches the binding as a script float
// and 3 as a script integer. Both kinds go through both functions, which covers the conversions in
// each direction.
TEST_F(ScriptBindingTest, IntAndFloatParametersConvertNumbers) {
    struct Case {
        const char* argument;
        int32_t asInt;
        float asFloat;
    };
    // The negative fraction tells truncation from rounding down: -2.9 must give -2, where rounding
    // down would give -3.
    for (const Case& c : {Case{"2.9", 2, 2.9f}, Case{"-2.9", -2, -2.9f}, Case{"3", 3, 3.0f}, Case{"-7", -7, -7.0f},
                          Case{"0.0", 0, 0.0f}}) {
        ASSERT_EQ(run(std::string("T.takeInt(") + c.argument + "); T.takeFloat(" + c.argument + ");"), 0)
            << c.argument;
        EXPECT_EQ(g_int, c.asInt) << c.argument;
        EXPECT_FLOAT_EQ(g_float, c.asFloat) << c.argument;
    }
    // 3.0e10 is larger than 2147483647, and casting such a float to int32_t is undefined in C++,
    // so the call has to be refused rather than converted. The two calls after it show that a
    // numeric string is not parsed and that null does not count as zero.
    EXPECT_EQ(eval("T.takeInt(3.0e10)"), "ERROR: wrong argument type") << "a float beyond the 32-bit range";
    EXPECT_EQ(eval("T.takeInt(\"3\")"), "ERROR: wrong argument type");
    EXPECT_EQ(eval("T.takeFloat(null)"), "ERROR: wrong argument type");
}

TEST_F(ScriptBindingTest, BoolTakesTheTruthTestAndStringTakesAnyValue) {
    // Script truth decides here, so the empty string and the empty array count as true, while 0
    // and 0.0 count as false.
    for (auto [argument, expected] : {std::pair{"null", false}, std::pair{"false", false}, std::pair{"0", false},
                                      std::pair{"0.0", false}, std::pair{"1", true}, std::pair{"\"\"", true},
                                      std::pair{"[]", true}, std::pair{"-0.5", true}}) {
        // Starting from the opposite value makes the check fail if the call returns without
        // writing g_bool.
        g_bool = !expected;
        ASSERT_EQ(run(std::string("T.takeBool(") + argument + ");"), 0) << argument;
        EXPECT_EQ(g_bool, expected) << argument;
    }
    // Values that are not strings arrive in their printed form, so 12 becomes "12" and null
    // becomes the four letters "null", not an empty text.
    for (auto [argument, expected] : {std::pair{"\"abc\"", "abc"}, std::pair{"12", "12"}, std::pair{"true", "true"},
                                      std::pair{"null", "null"}}) {
        ASSERT_EQ(run(std::string("T.takeText(") + argument + ");"), 0) << argument;
        EXPECT_EQ(g_text, expected) << argument;
    }
}

TEST_F(ScriptBindingTest, ArgumentCountsAndResults) {
    EXPECT_EQ(eval("T.addTwo(2, 3)"), "5");
    // The sum stays 2 + 3 = 5, so the 4 and the 5 reach nothing. Too few arguments, in contrast,
    // stop the call.
    EXPECT_EQ(eval("T.addTwo(2, 3, 4, 5)"), "5") << "extra arguments are ignored";
    EXPECT_EQ(eval("T.addTwo(2)"), "ERROR: wrong number of parameters");
    EXPECT_EQ(eval("typeof T.takeInt(1)"), "null");
    EXPECT_EQ(eval("typeof SQ.randPercent(100)"), "bool");
    EXPECT_EQ(eval("typeof SQ.getXByVector3(SQ.Vector3())"), "float");
}

TEST_F(ScriptBindingTest, MathClassesCopyValuesAndHaveNoMembers) {
    EXPECT_EQ(eval("SQ.Vector3().getX()"), "0");
    EXPECT_EQ(eval("SQ.Vector3(5, 6, 7).getZ()"), "0") << "constructor arguments are ignored";
    // The first equal call writes b's values into a and hands back a separate instance. The second
    // then sets a to (9, 9, 9), which must reach neither copy nor b, so the y values end as 9 for
    // a and 2.5 for the other two.
    ASSERT_EQ(run("a <- SQ.Vector3(); b <- SQ.getVector3(1, 2.5, 3);"
                  "copy <- a.equal(b);"
                  "a.equal(SQ.getVector3(9, 9, 9));"),
              0);
    EXPECT_EQ(eval("copy.getY()"), "2.5") << "equal returned a copy that later changes of a leave alone";
    EXPECT_EQ(eval("a.getY()"), "9");
    EXPECT_EQ(eval("b.getY()"), "2.5");
    EXPECT_EQ(eval("SQ.Vector4().equal(SQ.Vector4()).getZ()"), "0");
    EXPECT_EQ(eval("typeof SQ.Matrix4().equal(SQ.Matrix4())"), "instance");
    // the binding's _get and _set refuse the name; the interpreter reports it as a missing index
    EXPECT_EQ(eval("SQ.Vector3().x"), "ERROR: the index 'x' does not exist");
    EXPECT_EQ(eval("SQ.Vector3().x = 1"), "ERROR: the index 'x' does not exist");
    // The local keeps the instance alive during the comparison, since a weak reference does not
    // hold its object by itself.
    EXPECT_EQ(eval("(function() { local v = SQ.Vector3(); return v.weakref() == v; })()"), "true");
    EXPECT_EQ(eval("\"getW\" in SQ.Vector4"), "false");
}

TEST_F(ScriptBindingTest, InstancesOfTheWrongClassAreRefused) {
    // A Vector4 where a Vector3 is read gives its first components; anything that holds fewer
    // bytes, or is no math instance at all, is refused.
    EXPECT_EQ(eval("(function() { local v = SQ.Vector4(); return SQ.getXByVector3(v); })()"), "0");
    // An FMChara is an instance too, but not of a math class, so being an instance is not enough
    // to pass as a vector.
    EXPECT_EQ(eval("SQ.getXByVector3(SQ.FMChara())"), "ERROR: wrong argument type");
    EXPECT_EQ(eval("SQ.getXByVector3(12)"), "ERROR: wrong argument type");
    // A Matrix4 parameter needs more bytes than a Vector4 holds, so the size rule that lets a
    // Vector4 stand in for a Vector3 refuses this call.
    EXPECT_EQ(eval("SQ.Matrix4().equal(SQ.Vector4())"), "ERROR: wrong argument type");
    // The object a method is called on is checked more strictly than an argument: a Vector4 may be
    // read as a Vector3 parameter, yet it is refused as the receiver of a Vector3 method.
    EXPECT_EQ(eval("SQ.Vector3.getX.call(SQ.Vector4())"), "ERROR: the method was called on an instance of another class");
    EXPECT_EQ(eval("SQ.Vector3.getX.call({})"), "ERROR: the method was called on an instance of another class");
    EXPECT_EQ(eval("SQ.FMChara.getState.call(SQ.Vector3())"), "ERROR: the method was called on an instance of another class");
}

TEST_F(ScriptBindingTest, InstancesAreGameObjectsReleasedWithTheVm) {
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    const uint64_t before = user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT);
    ASSERT_EQ(run("kept <- []; for (local i = 0; i < 50; ++i) kept.append(SQ.getVector3(i, i, i));"), 0);
    // The check is a lower bound because an instance may take more room than the bare Vector3
    // inside it.
    EXPECT_GE(user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), before + 50 * sizeof(Vector3));
    // Dropping the array drops the last reference to all 50 instances. The exact comparison that
    // follows holds without a garbage collection, so the memory must come back as soon as the
    // references go.
    ASSERT_EQ(run("kept = null;"), 0);
    EXPECT_EQ(user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), before);
}

} // namespace
