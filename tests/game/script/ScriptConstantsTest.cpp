// The constant table against a golden list of every name and value: each one compiles into a
// script with its value, and names the table lacks are not defined.
#include "ScriptTestSupport.h"

#include <fstream>
#include <set>
#include <sstream>

#include "script/ScriptConstants.h"

using scripttest::ScriptHostTest;

namespace {

using ScriptConstantsTest = ScriptHostTest;

// The golden file is read as pairs of a name and a number, and each pair adds one comparison to a
// single script. Wrong values are collected by name instead of ending the run, while a name the
// script cannot resolve makes the run itself fail.
TEST_F(ScriptConstantsTest, EveryConstantCompilesWithItsGoldenValue) {
    std::ifstream golden(NERITH_SCRIPT_TEST_DATA_DIR "/script_constants.golden");
    ASSERT_TRUE(golden.is_open());
    std::string name;
    int64_t value = 0;
    std::set<std::string> names;
    std::ostringstream script;
    script << "mismatches <- [];\n";
    while (golden >> name >> value) {
        names.insert(name);
        script << "if (" << name << " != " << value << ") mismatches.append(\"" << name << "\");\n";
    }
    // Reading stops quietly at the first pair that does not parse, so the count guards against a
    // cut-off file. Counting the set also exposes a name listed twice.
    ASSERT_EQ(names.size(), 582u);
    ASSERT_EQ(run(script.str()), 0);
    EXPECT_EQ(eval("mismatches.len()"), "0");

    std::set<std::string> table;
    for (const nspSQ::ScriptConstant& constant : nspSQ::getScriptConstants())
        table.insert(constant.name);
    // The script above can catch a missing or wrong constant but not a surplus one, which this
    // comparison of both sets does.
    EXPECT_EQ(table, names) << "the table holds exactly the golden names";
}

TEST_F(ScriptConstantsTest, ValuesThatAreEasyToGetWrong) {
    // The value is 0x7F000000, which still fits a signed 32-bit integer.
    EXPECT_EQ(eval("ECT_END"), "2130706432");
    EXPECT_EQ(eval("ECT_CHARA_MOTION_SET == 0x73000005"), "true");
    // The values keep the gap in the names: 41 gives 133 and 30 gives 122, both 92 above their
    // number, although 31 and 40 are not defined.
    EXPECT_EQ(eval("MOTION_EV_ACT_41"), "133");
    EXPECT_EQ(eval("MOTION_EV_ACT_30"), "122");
    EXPECT_EQ(eval("CHARA_EX_ID0"), "10005");
    EXPECT_EQ(eval("CONTRAST_MODE_EV_BI_100_50"), "17");
    EXPECT_EQ(eval("SE_JUMP01"), "306");
    EXPECT_EQ(eval("ECT_FIELDMAP_FOG_SCAT_ORG == 0x7100002A"), "true");
    for (const char* missing : {"MOTION_EV_ACT_31", "MOTION_EV_ACT_40", "BRAIN_MODE_4", "CHARA_EX_ID"})
        EXPECT_NE(run(std::string("local x = ") + missing + ";"), 0) << missing;
}

} // namespace
