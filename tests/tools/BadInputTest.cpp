// Every tool, given a folder, an empty file, an endless device, a named pipe or a file larger than it
// takes where it reads a file (or anything but a folder where it writes a folder), says in one line what is
// wrong and fails without aborting or hanging; and the tools fail, one line each, when their
// output cannot be written or their input is of another format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "TempFolder.h"
#include "ToolRun.h"

namespace {

using tooltest::runTool;
using tooltest::ToolRun;

// Replaces every "@" of a command template with the path.
std::string fill(std::string command, const std::string& path) {
    // The search goes on behind the inserted path, so an "@" inside the path itself is not
    // replaced again and the loop ends. With "@ x" and "/tmp/a" it resumes at position 6, just
    // after the path.
    for (size_t at = command.find('@'); at != std::string::npos; at = command.find('@', at + path.size()))
        command.replace(at, 1, path);
    return command;
}

// Counts newline characters, so a last line without one is not counted: a message must end its
// line to count as 1.
size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// The tool failed with status 1 and one line that names the path and says what.
void expectOneLineFailure(const ToolRun& run, const std::string& path, const std::string& reason) {
    // The status must be exactly 1, not merely different from 0. The output is added to each
    // check, so a failed one shows what the tool really said.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(lineCount(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find(path), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
}

// These reasons are looked for as parts of the tools' messages, so they must match the wording
// there letter for letter.
constexpr const char* kFolder = "it is a folder, not a file";
constexpr const char* kEmpty = "the file is empty";
constexpr const char* kDevice = "it is not a regular file";
// Only the fixed words between the two sizes of the message, so the check does not depend on the
// numbers.
constexpr const char* kTooLarge = "bytes; at most";
constexpr const char* kNotAFolder = "it is not a folder";
// The font cases read this file from the machine that runs the tests; without it they fail.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// GoogleTest builds a new fixture for each test, so every test has its own folder with its own bad
// inputs, and files that one test writes or cuts do not reach another.
class ToolBadInputTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_temp.file("folder"));
        nerith_test::writeWholeFile(m_temp.file("empty"), "");
        // Sparse: one byte more than 4 GiB, without taking the disk space.
        nerith_test::writeWholeFile(m_temp.file("huge"), "");
        // The file must exist before it can be resized, hence the empty write above. The shift is
        // done in 64 bits because 1 << 32 does not fit a 32-bit int.
        std::filesystem::resize_file(m_temp.file("huge"), (uint64_t(1) << 32) + 1);
        // Nothing writes to it: a tool that opened it to read would wait for ever.
        ASSERT_EQ(mkfifo(m_temp.file("pipe").c_str(), 0600), 0);
    }
    // Only builds a path inside the temporary folder; nothing is created there.
    std::string out(const std::string& name) const { return m_temp.file(name); }
    nerith_test::TempFolder m_temp;
};

// Runs each command template once for each of the five inputs that is wrong for it. A new tool
// that reads a file needs only a new row in the table.
TEST_F(ToolBadInputTest, EveryToolRefusesWhatIsNoInputFile) {
    const std::string o = out("out");
    struct Case {
        std::string command; // "@" stands for the input
        // Expected reasons for a folder, an empty file, /dev/zero (and a named pipe) and a file
        // over 4 GiB; null: not a wrong input for this tool (checked elsewhere).
        const char* reasons[4];
    };
    // The four reasons of a row follow the order folder, empty file, device, huge file. A row may
    // have its own words where the tool gets further before it fails: the --list row accepts a
    // folder, but the one it is given is empty and so holds no headers.
    const std::vector<Case> cases = {
        {std::string(NERITH_ENCODE_TOOL) + " @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_DECODE_TOOL) + " @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_CONTAINER_TOOL) + " " + o + " a=@", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_GZBLOCK_TOOL) + " @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_GZBLOCK_TOOL) + " -d @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        // Longer save files are read as their first bytes, as the game does (SaveToolTest).
        {std::string(NERITH_SAVE_TOOL) + " dump @", {kFolder, kEmpty, kDevice, nullptr}},
        {std::string(NERITH_SAVE_TOOL) + " scramble @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_SAVE_TOOL) + " unscramble @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_SHADERFILE_TOOL) + " print @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_VPS_TOOL) + " print @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_TEXTURE_TOOL) + " print @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_TEXTURE_TOOL) + " png @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_FONTSET_TOOL) + " print @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_PARTICLE_TOOL) + " asm @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_PARTICLE_TOOL) + " dis @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_LAYOUT_TOOL) + " info @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_LAYOUT_TOOL) + " build @ " + o, {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_FONTSET_TOOL) + " font " + o + " @ 16", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_SOUNDBANK_TOOL) + " --list @",
         {"no wave bank headers (.wh2) in this folder", kEmpty, kDevice, kTooLarge}},
        // Sound files and streams are read as they play, so their size is not held against them.
        {std::string(NERITH_SOUNDBANK_TOOL) + " --write " + o + " @", {kFolder, kEmpty, kDevice, "not recognised"}},
        {std::string(NERITH_SOUNDSTREAM_TOOL) + " render @ " + out("out.wav") + " 1", {kFolder, kEmpty, kDevice, "no stream the readers play"}},
        {std::string(NERITH_SQRUN_TOOL) + " @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_SQRUN_TOOL) + " -s @", {kFolder, kEmpty, kDevice, kTooLarge}},
        {std::string(NERITH_SQRUN_TOOL) + " -c " + o + " @", {kFolder, kEmpty, kDevice, kTooLarge}},
        // Tools that take a folder.
        {std::string(NERITH_PACK_TOOL) + " " + o + " @", {nullptr, "cannot list", "cannot list", "cannot list"}},
        {std::string(NERITH_DEMODATA_TOOL) + " @", {nullptr, kNotAFolder, kNotAFolder, kNotAFolder}},
#ifdef NERITH_FUZZSEEDS_TOOL
        {std::string(NERITH_FUZZSEEDS_TOOL) + " @", {nullptr, kNotAFolder, kNotAFolder, kNotAFolder}},
#endif
    };
    // The order here is tied to reasonOf below: the same index picks the input and, through that
    // table, its reason.
    const std::string inputs[5] = {out("folder"), out("empty"), "/dev/zero", out("huge"), out("pipe")};
    // Five inputs share four reasons: the pipe, input 4, maps to reason 2, the one of /dev/zero,
    // since neither is a regular file. For the pack tool that reason is "cannot list".
    const int reasonOf[5] = {0, 1, 2, 3, 2};
    for (const Case& c : cases) {
        for (int kind = 0; kind < 5; ++kind) {
            const char* reason = c.reasons[reasonOf[kind]];
            // The input is a proper one for this tool, such as a folder for the pack tool, so no
            // failure can be expected of it.
            if (reason == nullptr)
                continue;
            const std::string command = fill(c.command, inputs[kind]);
            // The checks sit in a shared helper, so their line numbers alone would not tell which
            // command failed; the trace adds it.
            SCOPED_TRACE(command);
            expectOneLineFailure(runTool(command), inputs[kind], reason);
        }
    }
}

// In this test "@" stands for the output. The inputs are good ones, so that the only thing left to
// fail on is the place to write to. Each command runs twice: once with a folder as its output and
// once with a path whose parent folder does not exist.
TEST_F(ToolBadInputTest, OutputsThatCannotBeWrittenFail) {
    const std::string folder = out("folder");
    // The parent folder is never created, so opening this path for writing must fail.
    const std::string missing = out("no-such-folder/file");
    const std::string plain = out("plain.txt");
    nerith_test::writeWholeFile(plain, "plain text\n");
    const std::string tone = out("tone.wav");
    // The render command below needs a real sound file. If it cannot be made the test stops here,
    // since render would then fail for its input and not for its output.
    ASSERT_EQ(runTool(std::string(NERITH_SOUNDSTREAM_TOOL) + " write-wav " + tone + " 0.1 48000 1").status, 0);
    nerith_test::writeWholeFile(out("layout.xml"), "<layout><pane name=\"Root\"/></layout>\n");
    const std::string commands[] = {
        std::string(NERITH_ENCODE_TOOL) + " " + plain + " @",
        std::string(NERITH_GZBLOCK_TOOL) + " " + plain + " @",
        std::string(NERITH_CONTAINER_TOOL) + " @ a=" + plain,
        std::string(NERITH_TEXTURE_TOOL) + " solid @ 4 4 ff0000ff",
        std::string(NERITH_FONTSET_TOOL) + " font @ " + kDejaVuSans + " 16",
        std::string(NERITH_SHADERFILE_TOOL) + " example 1000 sample @",
        std::string(NERITH_VPS_TOOL) + " example base 4100 @",
        std::string(NERITH_LAYOUT_TOOL) + " build " + out("layout.xml") + " @",
        std::string(NERITH_SOUNDSTREAM_TOOL) + " write-wav @ 0.1 48000 1",
        std::string(NERITH_SOUNDSTREAM_TOOL) + " render " + tone + " @ 0.1",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        // The two targets have different reasons: a folder is recognised as such, while a missing
        // parent only shows as a file that cannot be written.
        expectOneLineFailure(runTool(fill(command, folder)), folder, "it is a folder; cannot write a file there");
        expectOneLineFailure(runTool(fill(command, missing)), missing, "cannot write it");
    }
}

TEST_F(ToolBadInputTest, PrintsFailOnFilesOfAnotherFormat) {
    const std::string plain = out("plain.txt");
    // The file is 357 bytes long, so the prints get as far as judging the format instead of
    // stopping at a file too short for a header.
    nerith_test::writeWholeFile(plain, "plain text, longer than any header the prints look for: "
                                       + std::string(300, 'x') + "\n");
    expectOneLineFailure(runTool(std::string(NERITH_TEXTURE_TOOL) + " print " + plain), plain, "not a texture file");
    // The message quotes the first eight bytes as two words of four: "plain te" gives the magic
    // "plai" and the version "n te".
    expectOneLineFailure(runTool(std::string(NERITH_SHADERFILE_TOOL) + " print " + plain), plain,
                         "not a shader file: magic plai version n te");
    expectOneLineFailure(runTool(std::string(NERITH_FONTSET_TOOL) + " print " + plain), plain, "no font set");
    expectOneLineFailure(runTool(std::string(NERITH_FONTSET_TOOL) + " font " + out("f.g1n") + " " + plain + " 16"),
                         plain, "not a font FreeType reads");

    // A texture file cut inside its header's attribute words.
    const std::string texture = out("solid.g1t");
    ASSERT_EQ(runTool(std::string(NERITH_TEXTURE_TOOL) + " solid " + texture + " 4 4 ff0000ff").status, 0);
    // The whole file must print first; only then does the failure after the cut show that the cut
    // is what caused it.
    const ToolRun good = runTool(std::string(NERITH_TEXTURE_TOOL) + " print " + texture);
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("texture 0: kind 0"), std::string::npos) << good.output;
    // Leaves 20 of the header's 28 bytes, so the print has to notice the end of the file before it
    // reads the last 8.
    std::filesystem::resize_file(texture, 20);
    const ToolRun cut = runTool(std::string(NERITH_TEXTURE_TOOL) + " print " + texture);
    // Here only the status and the message are checked, not that the output is a single line.
    EXPECT_EQ(cut.status, 1) << cut.output;
    EXPECT_NE(cut.output.find("cut short: the file holds 20 bytes, inside its 28-byte header"), std::string::npos)
        << cut.output;

    expectOneLineFailure(runTool(std::string(NERITH_VPS_TOOL) + " print " + plain), plain,
                         "not a post-effect package");

    // Both versions of a package print the same technique, pass, functor and bindings.
    for (const char* version : {"4100", "3100"}) {
        const std::string package = out(std::string("color") + version + ".vps");
        ASSERT_EQ(runTool(std::string(NERITH_VPS_TOOL) + " example color " + version + " " + package).status, 0);
        const ToolRun printed = runTool(std::string(NERITH_VPS_TOOL) + " print " + package);
        EXPECT_EQ(printed.status, 0) << printed.output;
        EXPECT_NE(printed.output.find(std::string("version ") + version + ", 5 parameters"), std::string::npos)
            << printed.output;
        // The expected text runs over three lines with their indents, so a change to the layout of
        // the print fails here as well as a change to the names.
        EXPECT_NE(printed.output.find("pass 0 BrightnessAndContrast: vs 0, ps 0, functor BrightnessAndContrast\n"
                                      "    parameters ccSc ccOff\n    samplers sScene"),
                  std::string::npos)
            << printed.output;
        // The first 120 bytes stay as they were, so the file is still taken for a package and the
        // complaint is about its body, unlike the plain text above.
        std::filesystem::resize_file(package, 120);
        expectOneLineFailure(runTool(std::string(NERITH_VPS_TOOL) + " print " + package), package, "short body");
    }

    const std::string shader = out("sample.g1s");
    ASSERT_EQ(runTool(std::string(NERITH_SHADERFILE_TOOL) + " example 1000 sample " + shader).status, 0);
    const ToolRun shown = runTool(std::string(NERITH_SHADERFILE_TOOL) + " print " + shader);
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("magic _S2G version 1000"), std::string::npos) << shown.output;
}

// Follows one font set from its making through printing to a cut file. The steps build on each
// other: the print needs the file made first, and the cut comes last because it spoils the file.
TEST_F(ToolBadInputTest, FontSetsAreWrittenFromAFontAndPrintedUntilCut) {
    const std::string file = out("two.g1n");
    const ToolRun made = runTool(std::string(NERITH_FONTSET_TOOL) + " font " + file + " " + kDejaVuSans + " 16 " +
                                 kDejaVuSans + " 24");
    ASSERT_EQ(made.status, 0) << made.output;
    // The units to look up are given in hexadecimal without a prefix: 41 is U+0041 and 3042 is
    // U+3042.
    const ToolRun shown = runTool(std::string(NERITH_FONTSET_TOOL) + " print " + file + " 41 3042");
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("2 fonts"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("palettes: 2"), std::string::npos) << shown.output;
    // The box, then 0x20-0x7E and 0xA0-0xFF: DejaVu Sans draws every one of them.
    EXPECT_NE(shown.output.find("192 glyphs, 191 units on their own glyphs"), std::string::npos) << shown.output;
    // Glyph 0 is the box and the glyph of 0x20 comes next, so U+0041 has glyph 0x41 - 0x20 + 1 =
    // 34.
    EXPECT_NE(shown.output.find("U+0041: glyph 34,"), std::string::npos) << shown.output;
    // U+3042 lies outside both ranges the set covers, so it falls back to glyph 0, the box.
    EXPECT_NE(shown.output.find("U+3042: glyph 0, 8x16"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("@"), std::string::npos) << "the glyphs are drawn: " << shown.output;
    // 1F600 is above FFFF and so does not fit a single 16-bit unit; the tool must refuse the
    // argument although the file is good.
    EXPECT_EQ(runTool(std::string(NERITH_FONTSET_TOOL) + " print " + file + " 1F600").status, 1) << "not one unit";

    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    const ToolRun cut = runTool(std::string(NERITH_FONTSET_TOOL) + " print " + file);
    EXPECT_EQ(cut.status, 1) << cut.output;
    // The size is read after the cut, so adding 1 gives the original length, which the file still
    // declares.
    EXPECT_NE(cut.output.find("declares " + std::to_string(std::filesystem::file_size(file) + 1) + " bytes but holds"),
              std::string::npos)
        << cut.output;
    // The fault is in an argument and not in a file, so the text the message must name is "97"
    // instead of a path.
    expectOneLineFailure(runTool(std::string(NERITH_FONTSET_TOOL) + " font " + file + " " + kDejaVuSans + " 97"),
                         "97", "not a pixel height");
}

// Asks for tones that are too long, too short or wrongly looped; each must be refused with one
// line and without leaving a file behind.
TEST_F(ToolBadInputTest, TonesNoStreamFileHoldsAreRefused) {
    const std::string file = out("tone");
    struct Case {
        const char* args;
        const char* reason;
    };
    // At 48000 frames a second, 44740 seconds of 2-byte mono samples take 4,295,040,000 bytes,
    // past the 4,294,967,296 of 4 GiB. In the loop case 0.1 seconds are 4800 frames, numbered 0 to
    // 4799, so a loop point at 4800 is already outside. In the last case 0.00001 seconds come to
    // 0.48 of a frame.
    const Case cases[] = {
        {"write-vovs @ 1e12 48000 2", "does not fit a stream file"},
        {"write-wav @ 44740 48000 1", "does not fit a stream file"}, // just over 4 GiB of samples
        {"write-ogg @ inf 48000 2", "does not fit a stream file"},
        {"write-wav @ 0.1 48000 1 4800", "the loop points must lie inside the tone's 4800 frames"},
        {"write-wav @ 0.00001 48000 1", "is shorter than one frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = runTool(std::string(NERITH_SOUNDSTREAM_TOOL) + " " + fill(c.args, file));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(lineCount(run.output), 1u) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        // A refused tone must not leave even an empty file. All cases share this path and nothing
        // removes it between them, so a file left by one case makes the later ones fail here too;
        // look at the first failure.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

} // namespace
