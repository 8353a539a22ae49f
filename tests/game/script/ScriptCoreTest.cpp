// The script core: loading by name with its result codes, the cache and its release rules, the
// name rule, archives before the disk, compiled and source scripts, runs and function calls.
#include "ScriptTestSupport.h"

#include "PackWriter.h"
#include "platform/system/Debug.h"
#include "script/ScriptCore.h"

using nspSQ::kScriptLoadFailed;
using nspSQ::kScriptNotFound;
using nspSQ::kScriptOk;
using nspSQ::kScriptRunFailed;
using scripttest::ScriptHostTest;

namespace {

using ScriptCoreTest = ScriptHostTest;

// Loading, running and caching are separate steps here, and the counter script makes each run
// visible by adding one to a root table slot.
TEST_F(ScriptCoreTest, LoadsOnceRunsByNameAndReportsEachFailure) {
    // An empty name has its own result, apart from the load failure that a proper name without a
    // file gives.
    EXPECT_EQ(m_core->loadScript("", true, true), kScriptNotFound);
    EXPECT_EQ(m_core->loadScript("counter", false, true), kScriptLoadFailed) << "no file yet";
    // A failed load must leave no entry behind, or the next load would be answered from the cache
    // and miss the file written below.
    EXPECT_FALSE(m_core->isCached("counter"));

    writeScript("counter", "if (!(\"runs\" in this)) runs <- 0;\n++runs;");
    EXPECT_EQ(m_core->loadScript("counter", false, true), kScriptOk) << "a later load finds the new file";
    EXPECT_EQ(eval("\"runs\" in this"), "false") << "loading does not run";
    EXPECT_EQ(m_core->runScript("counter"), kScriptOk);
    EXPECT_EQ(m_core->runScript("counter"), kScriptOk);
    EXPECT_EQ(eval("runs"), "2");

    // A cached name is not read again: the file's new text has no effect.
    writeScript("counter", "runs = 100;");
    // The count goes from 2 to 3, where the new text would have made it 100. The two imports then
    // bring it to 5.
    EXPECT_EQ(m_core->loadScript("counter", true, false), kScriptOk);
    EXPECT_EQ(m_core->runScript("counter"), kScriptOk);
    EXPECT_EQ(eval("runs"), "3");
    EXPECT_EQ(run("SQ.import(\"counter\"); SQ.import(\"counter\");"), kScriptOk);
    EXPECT_EQ(eval("runs"), "5") << "import runs the script on every call, cached or not";

    // Running by name does not load: a name absent from the cache is reported as not found.
    EXPECT_EQ(m_core->runScript("never_loaded"), kScriptNotFound);
    // A script that does not compile is said with its file, line and message.
    writeScript("broken", "a <- 1;\nfunction (");
    // The capture has to exist before the load, because the message is written while the script is
    // being compiled.
    platform::DebugOutputCapture log;
    EXPECT_EQ(m_core->loadScript("broken", false, true), kScriptLoadFailed);
    EXPECT_FALSE(m_core->isCached("broken"));
    const std::string text = log.text();
    EXPECT_NE(text.find("script: "), std::string::npos) << text;
    // Named as a person names it, not by the file device's drive form of the folder.
    EXPECT_NE(text.find("script: ROOT:/Script/broken.nut:2:"), std::string::npos) << text;
    EXPECT_NE(text.find("(the script was not loaded)"), std::string::npos) << text;
}

// A failed run is not rolled back. The slot written before the throw stays, the statement after it
// is not reached, and the compiled script remains cached.
TEST_F(ScriptCoreTest, ARuntimeErrorFailsTheRunButKeepsTheEntryAndEarlierChanges) {
    writeScript("half", "before <- 1; throw \"stop\"; after <- 1;");
    ASSERT_EQ(m_core->loadScript("half", false, true), kScriptOk);
    EXPECT_EQ(m_core->runScript("half"), kScriptRunFailed);
    EXPECT_TRUE(m_core->isCached("half"));
    EXPECT_EQ(eval("before"), "1");
    EXPECT_EQ(eval("\"after\" in this"), "false");
}

TEST_F(ScriptCoreTest, ScriptNamesMustBeRelativePathsInsideTheScriptFolder) {
    // This file really exists one level above the script folder, so a refusal below comes from the
    // name rule and not from a missing file.
    writeFile("secret.nut", "leaked <- true;");
    writeScript("npc/PATROL_00", "patrol <- true;");
    writeScript("ok-name_1", "fine <- true;");
    EXPECT_EQ(m_core->loadAndRunScript("npc/PATROL_00", false, true), kScriptOk);
    EXPECT_EQ(eval("patrol"), "true");
    EXPECT_EQ(m_core->loadScript("ok-name_1", false, true), kScriptOk);

    // The names cover climbing out with either slash, absolute paths, alias prefixes, empty path
    // parts, a dot and a space. "npc//PATROL_00" is refused although a file of that name without
    // the doubled slash was loaded just before.
    for (const char* name : {"../secret", "npc/../../secret", "/secret", "ROOT:secret", "SAVEDATA:secret",
                             "..\\secret", "npc//PATROL_00", "npc/", "se.cret", "a b"}) {
        EXPECT_EQ(m_core->loadScript(name, false, true), kScriptLoadFailed) << name;
        EXPECT_FALSE(m_core->isCached(name)) << name;
    }
    // import takes the same rule.
    EXPECT_EQ(run("SQ.import(\"../secret\");"), kScriptOk);
    // The import of a refused name raised no script error, so the missing slot is what shows that
    // the file did not run.
    EXPECT_EQ(eval("\"leaked\" in this"), "false");
    // The two entries are the two accepted names; none of the refused ones left a trace.
    EXPECT_EQ(m_core->getCachedCount(), 2u);
}

// Scripts can open files by path without going through loadScript and its name rule, so the save
// folder has to be closed to dofile, loadfile and the file class as well.
TEST_F(ScriptCoreTest, NoScriptFileComesFromTheSaveFolder) {
    // The folder lies beside the test root, not in it, so climbing out of ROOT: can reach it. Its
    // name is built from the root's own name.
    const std::filesystem::path saves = m_root.parent_path() / (m_root.filename().string() + "_saves");
    std::filesystem::create_directories(saves);
    std::ofstream(saves / "evil.nut") << "leaked <- true;";
    ambrix::registerPathAlias(scripttest::drivePath(saves).c_str(), ambrix::kAliasSaveData);
    writeScript("fine", "fine <- true;");
    const std::string folderName = saves.filename().string();
    // The same file is named by its alias, by the alias in lower case without a slash, by its
    // drive path, and by climbing out of ROOT: from two depths.
    for (const std::string& path : {std::string("SAVEDATA:/evil.nut"), std::string("savedata:evil.nut"),
                                    scripttest::drivePath(saves) + "\\evil.nut", "ROOT:/../" + folderName + "/evil.nut",
                                    "ROOT:/Script/../../" + folderName + "/evil.nut"}) {
        std::string literal; // the path as a script string literal
        // A single backslash would begin an escape sequence in the script literal, so each one is
        // doubled.
        for (char c : path)
            literal += c == '\\' ? std::string("\\\\") : std::string(1, c);
        EXPECT_EQ(run("dofile(\"" + literal + "\");"), kScriptRunFailed) << path;
        EXPECT_EQ(run("loadfile(\"" + literal + "\");"), kScriptRunFailed) << path;
        EXPECT_EQ(run("file(\"" + literal + "\", \"rb\");"), kScriptRunFailed) << path;
    }
    EXPECT_EQ(eval("\"leaked\" in this"), "false");
    // An ordinary script file still opens, which shows that the refusals above do not come from
    // dofile failing on every path.
    EXPECT_EQ(run("dofile(\"ROOT:/Script/fine.nut\");"), kScriptOk) << "the install's files stay open to scripts";
    EXPECT_EQ(eval("fine"), "true");
    // The folder is outside the test root, so the test removes it itself; the error code overload
    // keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(saves, ignored);
}

// "kept" is loaded twice with opposite flags and the first pair counts: the later load finds the
// cached entry and does not turn it into one that releaseTransient drops.
TEST_F(ScriptCoreTest, ReleaseRulesKeepWhatTheFirstLoadAskedFor) {
    writeScript("kept", "");
    writeScript("brain", "");
    writeScript("other", "");
    ASSERT_EQ(m_core->loadScript("kept", true, false), kScriptOk);
    ASSERT_EQ(m_core->loadScript("kept", false, true), kScriptOk) << "a brain's later load";
    ASSERT_EQ(m_core->loadScript("brain", false, true), kScriptOk);
    ASSERT_EQ(m_core->loadScript("other", false, true), kScriptOk);

    EXPECT_EQ(m_core->releaseScript("other"), kScriptOk);
    EXPECT_EQ(m_core->releaseScript("other"), kScriptNotFound);
    EXPECT_EQ(m_core->releaseTransient(), 0);
    EXPECT_TRUE(m_core->isCached("kept"));
    EXPECT_FALSE(m_core->isCached("brain"));
    // A released script is gone for runs too, since runScript does not fetch it again.
    EXPECT_EQ(m_core->runScript("brain"), kScriptNotFound);
    EXPECT_EQ(m_core->reloadAll(), 0);
    // The reload renews what is cached and does not bring back released names, so "kept" is still
    // the single entry.
    EXPECT_EQ(m_core->getCachedCount(), 1u);
    EXPECT_EQ(m_core->releaseAll(), 0);
    EXPECT_EQ(m_core->getCachedCount(), 0u);
}

TEST_F(ScriptCoreTest, CompiledAndSourceScriptsLoadAlikeAndBadMarksFail) {
    writeScript("source", "function twice(x) { return x * 2; } compiled <- twice(21);");
    // The source is loaded but not run, so the slot "compiled" does not exist yet. When it reads
    // 42 further down, the bytecode file must have set it.
    ASSERT_EQ(m_core->loadScript("source", false, true), kScriptOk);
    ASSERT_EQ(m_core->writeCompiledScript("source", "ROOT:/Script/bytecode.nut"), kScriptOk);
    EXPECT_EQ(m_core->writeCompiledScript("absent", "ROOT:/Script/x.nut"), kScriptNotFound);
    std::ifstream written(m_root / "Script" / "bytecode.nut", std::ios::binary);
    char mark[2] = {};
    written.read(mark, 2);
    // Compiled scripts begin with these two bytes. The written file also ends in .nut, so the
    // content and not the extension tells the loader which kind it has.
    EXPECT_EQ(uint8_t(mark[0]), 0xFA);
    EXPECT_EQ(uint8_t(mark[1]), 0xFA);

    EXPECT_EQ(m_core->loadAndRunScript("bytecode", false, true), kScriptOk);
    EXPECT_EQ(eval("compiled"), "42");

    // The literal is split because the b of "bom" is a hex digit and would otherwise be read as
    // part of the \xBF escape.
    writeScript("bom", "\xEF\xBB\xBF" "bom <- 7;");
    EXPECT_EQ(m_core->loadAndRunScript("bom", false, true), kScriptOk);
    EXPECT_EQ(eval("bom"), "7");
    writeScript("badmark", std::string("\xEF\xBB\x00 x <- 1;", 9));
    EXPECT_EQ(m_core->loadScript("badmark", false, true), kScriptLoadFailed);
}

// Both places hold a script of the same name that stores a different word, so the value of "where"
// tells which one was loaded.
TEST_F(ScriptCoreTest, ArchivesAreAskedBeforeTheDisk) {
    writeScript("packed", "where <- \"disk\";");
    const std::string packedText = "where <- \"pack\";";
    const std::vector<uint8_t> packedSource(packedText.begin(), packedText.end());
    std::string error;
    const std::vector<uint8_t> image = nerithpack::buildPackArchive(
        {{"\\script\\packed.nut", packedSource, nerithpack::makeEntryKey("\\script\\packed.nut", 3)}},
        false, &error);
    ASSERT_FALSE(image.empty()) << error;
    writeFile("Data/PACK01.PAK", std::string(image.begin(), image.end()));
    // The archive is mounted before the first load of the name, because a cached script would not
    // be looked up again.
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));
    EXPECT_EQ(m_core->loadAndRunScript("packed", false, true), kScriptOk);
    EXPECT_EQ(eval("where"), "pack");
}

TEST_F(ScriptCoreTest, CallFunctionReportsAndLeavesTheStackBalanced) {
    ASSERT_EQ(run("function add5(a, b, c, d, e) { sum <- a + b + c + d + e; }"
                  "function record(...) { seen <- vargc; }"
                  "function fails(x) { throw \"no\"; }"),
              kScriptOk);
    // The stack height is compared after the two failures and again at the end, so failed calls as
    // well as good ones must remove what they pushed.
    const SQInteger top = sq_gettop(vm());
    EXPECT_EQ(m_core->callFunction("missing", 1), kScriptNotFound);
    EXPECT_EQ(m_core->callFunction("fails", 1), kScriptRunFailed);
    EXPECT_EQ(sq_gettop(vm()), top);
    EXPECT_EQ(m_core->callFunction("add5", 1, 2, 3, 4, 5), kScriptOk);
    EXPECT_EQ(eval("sum"), "15");
    // Unlike a bound C++ function, which drops surplus arguments, a script function with fixed
    // parameters is checked by the VM; two arguments for five parameters fail as a run error.
    EXPECT_EQ(m_core->callFunction("add5", 1, 2), kScriptRunFailed) << "the VM checks a script function's arity";
    EXPECT_EQ(m_core->callFunction("record", 1, 2, 3, 4, 5, 6, 7, 8), kScriptOk);
    EXPECT_EQ(eval("seen"), "8");
    EXPECT_EQ(m_core->callFunction("record"), kScriptOk);
    EXPECT_EQ(eval("seen"), "0");
    EXPECT_EQ(sq_gettop(vm()), top);
}

// Text that does not compile is a load failure, while text that compiles and then throws is a run
// failure.
TEST_F(ScriptCoreTest, SourceRunsAndPrintGoesNowhere) {
    EXPECT_EQ(run("x <- 1"), kScriptOk);
    EXPECT_EQ(run("x <- "), kScriptLoadFailed);
    EXPECT_EQ(run("throw \"boom\";"), kScriptRunFailed);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Both ways of naming print are tried, and the uncaught throw covers the VM's error report,
    // which must not reach the console streams either.
    EXPECT_EQ(run("print(\"hello\"); ::print(\"again\"); throw \"reported\";"), kScriptRunFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ScriptCoreTest, OpenBindsTheLibrariesTheTableSqAndTheConstants) {
    EXPECT_EQ(eval("typeof SQ"), "table");
    // The type names are joined into one string, so a single missing class changes the whole
    // result.
    EXPECT_EQ(eval("typeof SQ.Vector3 + typeof SQ.Vector4 + typeof SQ.Matrix4 + typeof SQ.FMChara"),
              "classclassclassclass");
    EXPECT_EQ(eval("typeof blob + typeof sqrt + typeof clock + typeof format + typeof file"),
              "classfunctionfunctionfunctionclass");
    EXPECT_EQ(eval("\"getenv\" in this || \"system\" in this || \"remove\" in this || \"rename\" in this"), "false")
        << "the game never gives scripts the host functions of the system library";
    EXPECT_EQ(eval("ECT_END"), "2130706432");
    EXPECT_EQ(m_core->collectGarbage(), 0);
    EXPECT_EQ(*nspSQ::getDefaultVmSlot(), m_core->getVm()) << "the open core's VM is the default one";
    // Closing clears the default VM as well, so code that asks for it gets null instead of a
    // pointer to a closed VM. Running source on the closed core returns a failure code.
    m_core->close();
    EXPECT_FALSE(m_core->isOpen());
    EXPECT_EQ(nspSQ::ScriptCore::getDefaultVm(), nullptr);
    EXPECT_EQ(m_core->runScriptSource("x <- 1"), kScriptLoadFailed);
    m_core->open();
    EXPECT_EQ(eval("SQ.getVector3(1, 2, 3).getY()"), "2") << "the classes bind again after a reopen";
    EXPECT_EQ(nspSQ::ScriptCore::getDefaultVm(), m_core->getVm());
}

} // namespace
