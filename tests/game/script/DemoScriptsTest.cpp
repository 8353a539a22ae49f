// The demo data set carries the project's scripts in its pack archive, and the script core's
// preload finds them there (the test's ROOT: holds nothing but the archives).
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "ScriptTestSupport.h"

namespace {

class DemoScriptsTest : public scripttest::ScriptHostTest {};

TEST_F(DemoScriptsTest, PreloadFindsTheProjectScriptsInTheArchive) {
    demodata::DemoDataSet set;
    demodata::writeProjectScripts(set);
    std::string error;
    ASSERT_TRUE(set.write(m_root.string(), &error)) << error;
    ASSERT_FALSE(std::filesystem::exists(m_root / "Script"));
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));

    m_core->preloadScripts();
    for (const char* name : {"utility", "macro_encount", "macro_useItem", "ai_wait", "ai_move"})
        EXPECT_TRUE(m_core->isCached(name)) << name;
    EXPECT_FALSE(m_core->isCached("ai_party")) << "a script the project does not have stays out";
}

} // namespace
