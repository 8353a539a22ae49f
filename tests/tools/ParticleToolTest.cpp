// nerith-particle: a record assembled from text disassembles to the same statements; bad text and
// cut records fail with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "ToolRun.h"

namespace {

using tooltest::runTool;

TEST(ParticleToolTest, AssemblesAndDisassemblesRecords) {
    nerith_test::TempFolder folder;
    const std::string text = "fade 2 1.5\n"
                             "warmup 3 0.25\n"
                             "emitter 0\n"
                             "emitter 1\n"
                             "emitter 17 60 0 0\n"
                             "generator 0\n"
                             "node 0 0\n"
                             "node 10 200\n"
                             "fieldset 0\n";
    nerith_test::writeWholeFile(folder.file("system.txt"), "# a sphere emitter and two idle ones, a GPU node\n" + text);
    const std::string tool = NERITH_PARTICLE_TOOL;
    const auto assembled = runTool(tool + " asm " + folder.file("system.txt") + " " + folder.file("system.prec"));
    ASSERT_EQ(assembled.status, 0) << assembled.output;
    const auto listed = runTool(tool + " dis " + folder.file("system.prec"));
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.output, text);

    nerith_test::writeWholeFile(folder.file("bad.txt"), "emitter 0\nnode x\n");
    const auto bad = runTool(tool + " asm " + folder.file("bad.txt") + " " + folder.file("bad.prec"));
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.output.find("line 2"), std::string::npos) << bad.output;

    // The demo record: a sphere emitter of 60 a second feeding the first generator and its CPU node;
    // the second generator feeds the ribbon node.
    ASSERT_EQ(runTool(tool + " demo " + folder.file("demo.prec")).status, 0);
    const auto demo = runTool(tool + " dis " + folder.file("demo.prec"));
    EXPECT_NE(demo.output.find("emitter 17 60 0 0\ngenerator 0 0 1\ngenerator 0 1 1\nnode 0 20\nnode 4 20\n"),
              std::string::npos)
        << demo.output;

    nerith_test::writeWholeFile(folder.file("cut.prec"), std::string(90, '\1'));
    const auto cut = runTool(tool + " dis " + folder.file("cut.prec"));
    EXPECT_NE(cut.status, 0);
    EXPECT_EQ(runTool(tool).status, 2);

    // Expression words: a sum of a field and a constant vector's length, the constant behind them.
    nerith_test::writeWholeFile(folder.file("expr.txt"), "SCALAR_ADD SCALAR_FIELD 4 SCALAR_LENGTH VECTOR_CONST { 3 0 4 0 }\n");
    const auto words = runTool(tool + " expr " + folder.file("expr.txt") + " " + folder.file("expr.words"));
    ASSERT_EQ(words.status, 0) << words.output;
    EXPECT_EQ(std::filesystem::file_size(folder.file("expr.words")), 4u * (6 + 4));
    nerith_test::writeWholeFile(folder.file("typo.txt"), "SCALAR_ADD\nSCALAR_FEILD 4\n");
    const auto typo = runTool(tool + " expr " + folder.file("typo.txt") + " " + folder.file("typo.words"));
    EXPECT_NE(typo.status, 0);
    EXPECT_NE(typo.output.find("line 2: unknown operation \"SCALAR_FEILD\""), std::string::npos) << typo.output;
}

} // namespace
