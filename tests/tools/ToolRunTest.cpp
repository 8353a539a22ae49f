// nerith-gzblock -d, nerith-save dump and nerith-soundbank --list, run as programs: each accepts what the
// game reads and refuses, with a message and a non-zero status, what the game refuses.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GzBlockWriter.h"
#include "TempFolder.h"
#include "ToolRun.h"
#include "WaveBankWriter.h"
#include "ambrix/file/PathAlias.h"
#include "data/story/FriendData.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tooltest::runTool;
using tooltest::ToolRun;

void writeBytes(const std::string& path, const Bytes& bytes) {
    // Building the string from iterators keeps zero bytes, which the length prefixes and empty
    // archives written here are full of.
    nerith_test::writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A generator with a fixed start value, so a failing run can be repeated. The start does not
// depend on size, so a shorter pattern equals the beginning of a longer one.
Bytes pattern(size_t size) {
    Bytes data(size);
    uint32_t x = 12345;
    for (uint8_t& byte : data) {
        x = x * 1103515245u + 12345u;
        byte = uint8_t((x >> 16) % 7); // compressible, not trivially
    }
    return data;
}

// One zlib stream of data whose compressed form is padded out to at least `padTo` bytes by a
// flush after each of its first bytes: valid, and larger than the data itself.
Bytes paddedZlibStream(const Bytes& data, size_t padTo) {
    z_stream stream{};
    deflateInit(&stream, 1);
    // Room for the padding and for the rest of the data after it: 32,000 bytes of padding for
    // 20,480 bytes of data give 73,984. The calls to deflate below rely on this and do not check
    // for a full buffer.
    Bytes out(padTo + 2 * data.size() + 1024);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    stream.next_in = const_cast<uint8_t*>(data.data());
    size_t fed = 0;
    // Each full flush ends the current deflate block and aligns the output to a byte, so a single
    // input byte costs several output bytes. The loop stops at padTo, or earlier if the data runs
    // out.
    while (stream.total_out < padTo && fed < data.size()) {
        stream.avail_in = 1;
        ++fed;
        deflate(&stream, Z_FULL_FLUSH);
    }
    // deflate has already moved next_in past the bytes fed one at a time, so only the remaining
    // count has to be set before finishing.
    stream.avail_in = uInt(data.size() - fed);
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(GzBlockToolTest, InflatesWhatTheGameReadsAndFailsOnWhatItDoesNot) {
    nerith_test::TempFolder folder;
    const Bytes data = pattern(50000);
    Bytes good;
    // 50,000 bytes are more than two blocks of 20,480, so the good case also covers the step from
    // one block to the next.
    ASSERT_TRUE(gzblock::writeBlockStream(good, data.data(), data.size(), gzblock::kDefaultBlockSize));

    // One 20,480-byte block whose zlib stream is about 32 KB: the game's reader (made for blocks of
    // up to 32,768 bytes) takes it, a reader made for 20,480-byte blocks would not.
    const Bytes blockData = pattern(gzblock::kDefaultBlockSize);
    const Bytes padded = paddedZlibStream(blockData, 32000);
    Bytes large;
    gzblock::appendRawBlock(large, padded.data(), padded.size());
    gzblock::appendTerminator(large);
    // Guards the test itself: if the padding came out small, the large case would pass without
    // going beyond a 20,480-byte reader.
    ASSERT_GT(large.size(), 30000u);

    // The terminator is the last four bytes, so all the data blocks stay whole and just the end
    // mark is gone.
    Bytes noTerminator(good.begin(), good.end() - 4);
    Bytes badBlock = good;
    // Skips the four-byte length and flips a byte inside the zlib stream. The length stays right,
    // so the block is read in full and fails in inflation.
    badBlock[4 + 10] ^= 0xFF;
    // Leaves the length and 96 bytes of the first block, fewer than that length announces.
    Bytes cutBlock(good.begin(), good.begin() + 100);
    // The length is little-endian: 00 00 10 00 is 0x100000, or 1,048,576 bytes, far above 32,768.
    // It has to be refused before the three bytes behind it matter.
    Bytes hugeLength = {0x00, 0x00, 0x10, 0x00, 1, 2, 3};

    struct Case {
        const char* name;
        const Bytes* input;
        const Bytes* expected; // null: must fail
        const char* message;
    };
    const Case cases[] = {
        {"a whole stream", &good, &data, ""},
        {"a block of about 32 KB", &large, &blockData, ""},
        {"no terminator", &noTerminator, nullptr, "without its terminator"},
        {"a block that does not inflate", &badBlock, nullptr, "block 0 at byte 0 does not inflate"},
        {"a block cut short", &cutBlock, nullptr, "block 0 is cut short"},
        {"a length past the reader's buffer", &hugeLength, nullptr, "more than a reader for blocks of 32768 takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = folder.file("in.gz");
        const std::string out = folder.file("out.bin");
        // The cases share one output path. A file left by an earlier successful case would make
        // the check for no partial output fail.
        std::remove(out.c_str());
        writeBytes(in, *c.input);
        const ToolRun run = runTool(std::string(NERITH_GZBLOCK_TOOL) + " -d " + in + " " + out);
        if (c.expected != nullptr) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(nerith_test::readWholeFile(out), std::string(c.expected->begin(), c.expected->end()));
        } else {
            // Exactly 1 is asked for, not just non-zero: runTool gives 124 for a hung tool and 127
            // when the program is not found, and neither counts as a refusal.
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
            EXPECT_FALSE(std::filesystem::exists(out)) << "no partial output is written";
        }
    }
}

// An archive with no records: zeros behind a big-endian version stamp. 20150729 is 0x013379C9,
// stored as 01 33 79 C9. The zero length where the first record would start ends the records. The
// size must be at least 4.
Bytes gameArchive(size_t size) {
    Bytes bytes(size, 0);
    const uint32_t stamp = kSaveArchiveVersion;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = uint8_t(stamp >> (24 - 8 * i));
    return bytes;
}

// A longer file is read up to the fixed size and a shorter one is filled up with zeros, so a wrong
// size alone is no reason to refuse a file.
TEST(SaveToolTest, DumpTakesFilesByTheGamesSizeRule) {
    nerith_test::TempFolder folder;
    struct Case {
        const char* name;
        size_t size;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"exactly the fixed size", kGameArchiveBytes, 0, "version stamp 20150729 (accepted)"},
        {"longer", kGameArchiveBytes + 100, 0, "768100 bytes: read as its first 768000"},
        {"one byte short", kGameArchiveBytes - 1, 0, "fewer than the 768000 of a game save file: read with zeros"},
        {"only a header", kSaveArchiveHeaderBytes, 0, "32 bytes, fewer than the 768000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("GAMEDATA00.pcsave");
        writeBytes(path, gameArchive(c.size));
        const ToolRun run = runTool(std::string(NERITH_SAVE_TOOL) + " dump " + path);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The word must appear exactly when the case expects status 0, so the printed verdict and
        // the exit status cannot drift apart.
        EXPECT_EQ(run.output.find("(accepted)") != std::string::npos, c.status == 0) << run.output;
    }
    // A short game file whose end cuts a record is refused.
    const std::string cut = folder.file("GAMEDATA01.pcsave");
    Bytes record = gameArchive(kSaveArchiveHeaderBytes + 20);
    // The file is 32 + 20 = 52 bytes long, but the record at 32 claims 64. The length counts from
    // the record's own start, which gives the end offset 32 + 64 = 96 in the message.
    writeRecordLength(record.data() + kSaveArchiveHeaderBytes, 64);
    // Six bytes take in the closing zero of the name, which follows the four-byte length.
    std::memcpy(record.data() + kSaveArchiveHeaderBytes + 4, "money", 6);
    writeBytes(cut, record);
    const ToolRun cutRun = runTool(std::string(NERITH_SAVE_TOOL) + " dump " + cut);
    EXPECT_EQ(cutRun.status, 1);
    EXPECT_NE(cutRun.output.find("its records run on to offset 96: rejected"), std::string::npos) << cutRun.output;
    // A system file is named by its name and sized by the system size.
    const std::string system = folder.file("SYSTEM.DAT");
    writeBytes(system, gameArchive(kSystemArchiveBytes - 1));
    const ToolRun run = runTool(std::string(NERITH_SAVE_TOOL) + " dump " + system);
    EXPECT_NE(run.output.find("fewer than the 51200 of a system file: read with zeros"), std::string::npos) << run.output;
}

// The save files of a new game, written by the game's own save-data manager and file writers
// into a save folder of its own.
class GameSaveFilesTest : public testing::Test {
protected:
    // Points the game's save alias at the temporary folder before anything is written, then
    // registers the sections and resets them to a new game. A failed assertion here skips the test
    // body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(ambrix::createPathAliasTable());
        // Turns the host path into the drive form the alias takes: /tmp/a becomes Z:\tmp\a.
        std::string drive = "Z:" + m_folder.path().string();
        std::replace(drive.begin(), drive.end(), '/', '\\');
        ambrix::reregisterPathAlias(drive.c_str(), ambrix::kAliasSaveData);
        registerGameSaveSections();
        setGameDataLoaded(true);
        resetGameSections(true);
    }
    void TearDown() override {
        unregisterGameSaveSections();
        FriendData::releaseInstance(); // the new-game reset asked it for the friends' limits
        ambrix::destroyPathAliasTable();
    }
    // The path of the file of that name the game wrote somewhere below the folder.
    std::string written(const std::string& name) const {
        // Searches subfolders too, so the tests need not know where below the alias the game puts
        // its files.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path()))
            if (entry.path().filename() == name)
                return entry.path().string();
        // An empty result means the file was not found; callers assert on it before using the
        // path.
        return {};
    }
    // Each test gets a new fixture object and so a new folder. As a member it outlives TearDown,
    // so the alias does not point at a removed folder.
    nerith_test::TempFolder m_folder;
};

TEST_F(GameSaveFilesTest, DumpReadsEveryFileTheGameWrites) {
    {
        SaveDataManager manager;
        // The buffer has to be prepared before it is written, so a failure stops the test here
        // instead of leaving a file to be misread later.
        ASSERT_EQ(manager.prepareGameSave(true), kArchiveDone);
        // Slot 0 becomes GAMEDATA00.pcsave, the name looked up below.
        ASSERT_TRUE(writeGameFile(0, manager.gameBuffer()));
        ASSERT_TRUE(writeSystemFile(SaveFileObject{nullptr, &manager.systemBuffer()}));
    }
    const std::string game = written("GAMEDATA00.pcsave");
    const std::string system = written("SYSTEM.DAT");
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(system.empty());
    for (const std::string& path : {game, system}) {
        SCOPED_TRACE(path);
        const ToolRun run = runTool(std::string(NERITH_SAVE_TOOL) + " dump " + path);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("(accepted)"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("malformed"), std::string::npos) << run.output;
    }
    // Sections that write their values directly ("time", "Info") are shown as such, not as
    // broken records.
    const ToolRun gameRun = runTool(std::string(NERITH_SAVE_TOOL) + " dump " + game);
    EXPECT_NE(gameRun.output.find("bytes of values"), std::string::npos) << gameRun.output;
    EXPECT_NE(gameRun.output.find("Info"), std::string::npos) << gameRun.output;
    EXPECT_NE(runTool(std::string(NERITH_SAVE_TOOL) + " dump " + system).output.find("scrambled system file"),
              std::string::npos);

    // A top-level record whose length runs past the archive is what the game refuses.
    std::string damaged = nerith_test::readWholeFile(game);
    // Sets the top byte of the first record's four-byte length, making it at least 0x7F000000, far
    // beyond the 768,000 bytes of the archive. 0x7F rather than 0xFF keeps the value positive even
    // when read as signed.
    damaged[kSaveArchiveHeaderBytes + 3] = char(0x7F);
    const std::string copy = m_folder.file("GAMEDATA01.pcsave");
    nerith_test::writeWholeFile(copy, damaged);
    const ToolRun bad = runTool(std::string(NERITH_SAVE_TOOL) + " dump " + copy);
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("malformed record at 32"), std::string::npos) << bad.output;

    // A zero first length ends the records at once with the sections still behind it: refused too.
    damaged = nerith_test::readWholeFile(game);
    // The archives from gameArchive also start with a zero length and are accepted, because only
    // zeros follow it. Here the sections behind it make the difference.
    std::fill_n(damaged.begin() + kSaveArchiveHeaderBytes, 4, '\0');
    nerith_test::writeWholeFile(copy, damaged);
    const ToolRun cut = runTool(std::string(NERITH_SAVE_TOOL) + " dump " + copy);
    EXPECT_EQ(cut.status, 1) << cut.output;
    EXPECT_NE(cut.output.find("refused: the records end at offset 32 but data follows"), std::string::npos)
        << cut.output;
}

TEST(SqRunToolTest, OnlyTheSystemFlagOffersGetenvRemoveAndRename) {
    nerith_test::TempFolder folder;
    const std::string from = folder.file("from.txt");
    const std::string to = folder.file("to.txt");
    nerith_test::writeWholeFile(from, "x");
    const std::string script = folder.file("host.nut");
    // getenv comes first on purpose: without the flag the script must stop there, which leaves
    // from.txt in place as proof that rename was not reached.
    nerith_test::writeWholeFile(script, "print(getenv(\"SQRUN_PROBE\"));\n"
                                        "rename(\"" + from + "\", \"" + to + "\");\n"
                                        "remove(\"" + to + "\");\n"
                                        "print(\" done\");\n");
    // runTool puts "timeout 60" in front of the command, and timeout would take a bare
    // SQRUN_PROBE=seen for the program to run. env sets the variable and then starts the tool.
    const std::string tool = std::string("env SQRUN_PROBE=seen ") + NERITH_SQRUN_TOOL;

    // This run has to come before the one with -s, which moves from.txt away and deletes it.
    const ToolRun plain = runTool(tool + " " + script);
    EXPECT_EQ(plain.status, 1) << plain.output;
    EXPECT_NE(plain.output.find("'getenv'"), std::string::npos) << plain.output;
    EXPECT_TRUE(std::filesystem::exists(from)) << "nothing ran past the missing function";

    const ToolRun allowed = runTool(tool + " -s " + script);
    EXPECT_EQ(allowed.status, 0) << allowed.output;
    // An exact match on both output streams together, so a stray warning fails it as well.
    EXPECT_EQ(allowed.output, "seen done");
    // The missing from.txt shows that rename worked, and the missing to.txt that remove did.
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_FALSE(std::filesystem::exists(to));
}

TEST(SoundBankToolTest, ListsBanksAndRefusesBrokenOnes) {
    nerith_test::TempFolder folder;
    soundbank::BankSpec spec;
    spec.names = true;
    soundbank::SoundSpec sound;
    sound.name = "chime";
    soundbank::WaveSpec wave;
    // 4,800 samples at the 48,000 Hz listed below last 100 ms, the length expected for the sound.
    wave.samples.assign(4800, 100);
    wave.adpcm = true;
    // push_back copies, so the wave must be complete before it joins the sound, and the sound
    // before it joins the spec.
    sound.waves.push_back(wave);
    spec.sounds.push_back(sound);
    soundbank::BuiltBank bank;
    std::string error;
    ASSERT_TRUE(soundbank::buildWaveBank(spec, &bank, &error)) << error;
    ASSERT_TRUE(soundbank::writeWaveBankFiles(bank, folder.file("good"), &error)) << error;
    Bytes header = soundbank::wrapHeaderFile(bank.header);
    header.resize(header.size() - 8); // shorter than its head announces
    writeBytes(folder.file("short.wh2"), header);
    // The data file is left whole, so the refusal can only come from the shortened header.
    writeBytes(folder.file("short.wb2"), soundbank::wrapDataFile(bank.data));

    const ToolRun good = runTool(std::string(NERITH_SOUNDBANK_TOOL) + " --list " + folder.file("good.wh2"));
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("sound 0 \"chime\": 1 waves, 100 ms"), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("adpcm 1 ch 48000 Hz, 4800 frames"), std::string::npos) << good.output;

    // Given a folder, the tool lists every bank in it: the broken one turns the status to 1 but
    // must not keep the good one from being listed.
    const ToolRun all = runTool(std::string(NERITH_SOUNDBANK_TOOL) + " --list " + folder.path().string());
    EXPECT_EQ(all.status, 1) << all.output;
    EXPECT_NE(all.output.find("short.wh2: refused: file shorter than announced"), std::string::npos)
        << all.output;
    EXPECT_NE(all.output.find("good.wh2: bank: 1 sounds"), std::string::npos) << all.output;
    // A call without arguments has its own status, 2, apart from the 1 of a refused bank.
    EXPECT_EQ(runTool(std::string(NERITH_SOUNDBANK_TOOL)).status, 2);
}

} // namespace
