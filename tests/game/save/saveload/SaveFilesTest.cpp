// The save files: their names and folders, exact sizes, the scrambled system file, short files
// read with zeros after their end (and refused when that cuts a record), unreadable files,
// longer ones read up to their fixed size, reporting failed writes, and saves that survive a
// failure or a crash between writing and renaming with the old file intact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "../SaveFolderSupport.h"
#include "../SaveTestSupport.h"
#include "TempFolder.h"
#include "ambrix/file/PathAlias.h"
#include "platform/system/Debug.h"
#include "platform/files/ErrorCodes.h"
#include "files/FileFaultInjector.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFileIo.h"
#include "save/saveload/SaveFiles.h"
#include "save/saveload/SaveRequestFlags.h"
#include "data/codec/CodecRandom.h"
#include "data/codec/SystemDataScrambler.h"

using namespace savetest;
using nerith_test::readWholeFile;
using nerith_test::writeWholeFile;
namespace fs = std::filesystem;

namespace {

// Writes the slot from the file object's game buffer and raises save written, or save cancelled
// when there is no buffer or the write fails.
bool saveGameSlot(const SaveFileObject& files, int slot) {
    SaveRequestFlags& flags = saveRequestFlags();
    const bool written = files.game != nullptr && writeGameFile(slot, *files.game);
    (written ? flags.saveWritten : flags.saveCancelled) = 1;
    return written;
}

std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(char(c)); // the test paths are ASCII
    return out;
}

class SaveFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ambrix::createPathAliasTable());
        useUserFolder(m_temp.path() / "Documents" / "MarlQuint" / "NERITH");
    }
    void TearDown() override {
        platform::setFileFaultHook(nullptr);
        ambrix::destroyPathAliasTable();
    }
    void useUserFolder(const fs::path& folder) {
        m_userFolder = folder;
        useSaveDataFolder(folder);
    }
    fs::path saveFolder() const { return m_userFolder / "SAVEDATA"; }
    std::string slotFile(int slot) const {
        char name[32];
        std::snprintf(name, sizeof name, "GAMEDATA%02d.pcsave", slot);
        return (saveFolder() / name).string();
    }
    // A manager whose game buffer holds a prepared archive of the probes filled with seed.
    void prepare(SaveDataManager& manager, int seed) {
        fillProbeStates(seed);
        ASSERT_EQ(manager.prepareGameSave(false), kArchiveDone);
    }
    void putSlot(int slot, const std::string& bytes) {
        fs::create_directories(saveFolder());
        writeWholeFile(slotFile(slot), bytes);
    }

    ProbeSections m_probes;
    nerith_test::TempFolder m_temp;
    fs::path m_userFolder;
};

TEST_F(SaveFilesTest, NamesAndFoldersFollowTheUserFolder) {
    std::string user = "Z:" + m_userFolder.string();
    for (char& c : user)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(narrow(getUserDataFolder()), user);
    const std::string save = narrow(getSaveDataFolder());
    EXPECT_EQ(save.substr(save.size() - 10), "\\SAVEDATA\\");
    EXPECT_EQ(narrow(getGameDataPath(0)), save + "GAMEDATA00.pcsave");
    EXPECT_EQ(narrow(getGameDataPath(99)), save + "GAMEDATA99.pcsave");
    EXPECT_EQ(narrow(getSystemDataPath()), save + "SYSTEM.DAT");
    EXPECT_TRUE(getGameDataPath(100).empty());
    EXPECT_TRUE(getGameDataPath(-1).empty());

    // Only the file name is formatted: a folder with format characters stays as it is.
    useUserFolder(m_temp.path() / "100%d%s%n");
    EXPECT_NE(narrow(getGameDataPath(7)).find("100%d%s%n\\SAVEDATA\\GAMEDATA07.pcsave"), std::string::npos);
    // A folder too long for the path buffers gives no paths.
    useUserFolder(m_temp.path() / std::string(600, 'a'));
    EXPECT_TRUE(getSaveDataFolder().empty());
    EXPECT_TRUE(getGameDataPath(0).empty());
    SaveDataManager manager;
    prepare(manager, 1);
    EXPECT_FALSE(saveGameSlot(manager.fileObject(), 0));
    EXPECT_EQ(manager.poll(), kSavePollSaveAbandoned);
}

TEST_F(SaveFilesTest, GameFilesRoundTripAtTheirExactSize) {
    EXPECT_FALSE(hasAnySaveFile());
    SaveDataManager saver;
    prepare(saver, 1);
    // No folder yet: the first save creates the whole tree.
    ASSERT_TRUE(saveGameSlot(saver.fileObject(), 5));
    EXPECT_EQ(saver.poll(), kSavePollSaved);
    const std::string stored = readWholeFile(slotFile(5));
    ASSERT_EQ(stored.size(), kGameArchiveBytes);
    EXPECT_EQ(std::memcmp(stored.data(), saver.gameBuffer().data(), kGameArchiveBytes), 0);
    EXPECT_FALSE(fs::exists(slotFile(5) + ".tmp"));
    ASSERT_TRUE(saveGameSlot(saver.fileObject(), 7));
    EXPECT_EQ(saver.poll(), kSavePollSaved);
    EXPECT_TRUE(hasAnySaveFile());
    checkSaveFilesReady();
    EXPECT_TRUE(hasSaveFileRecorded());
    EXPECT_TRUE(isSaveReady());

    fillProbeStates(40);
    SaveDataManager loader;
    loader.loadGameSilent();
    ASSERT_TRUE(loadGameSlot(loader.fileObject(), 5));
    EXPECT_EQ(loader.poll(), kSavePollGameLoaded);
    EXPECT_EQ(probeStates()["money"].value, 1000 * 4 + 7);
}

TEST_F(SaveFilesTest, ShortFilesLoadWhenOnlyPaddingIsMissingAndAreRejectedWhenARecordIsCut) {
    SaveDataManager saver;
    prepare(saver, 1);
    const std::string good(reinterpret_cast<const char*>(saver.gameBuffer().data()), kGameArchiveBytes);
    const uint32_t firstEnd =
        kSaveArchiveHeaderBytes + readRecordLength(saver.gameBuffer().data() + kSaveArchiveHeaderBytes);
    ASSERT_GT(firstEnd, 40u);
    ASSERT_LT(firstEnd + 8, 4000u);

    // The rest of a short file is zero, as the padding of a whole file is: the archive loads.
    for (const uint32_t kept : {kGameArchiveBytes - 1, 4000u}) {
        SCOPED_TRACE(kept);
        putSlot(3, good.substr(0, kept));
        fillProbeStates(60);
        platform::DebugOutputCapture log;
        SaveDataManager loader;
        loader.loadGameSilent();
        EXPECT_TRUE(loadGameSlot(loader.fileObject(), 3));
        EXPECT_EQ(loader.poll(), kSavePollGameLoaded);
        EXPECT_EQ(probeStates()["money"].value, 1000 * 4 + 7);
        EXPECT_NE(log.text().find("fewer than 768000; the rest stays zero"), std::string::npos) << log.text();
    }

    struct Case {
        const char* what;
        std::string bytes;
        bool failRead;
        const char* reason; // in the line that says the file was refused
    };
    const std::string cutRecord = "(it holds 40 bytes, and its records run on to offset " + std::to_string(firstEnd) + ")";
    const std::string cutLength = "(it holds " + std::to_string(firstEnd + 2) +
                                  " bytes, and its records run on to offset " + std::to_string(firstEnd + 4) + ")";
    const Case cases[] = {
        {"cut inside its first record", good.substr(0, 40), false, cutRecord.c_str()},
        {"cut inside the second record's length", good.substr(0, firstEnd + 2), false, cutLength.c_str()},
        {"empty", std::string(), false, "(it is not a save of this game: version stamp 0)"},
        {"a read that fails", good, true, "(reading failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putSlot(3, c.bytes);
        platform::FileFaultInjector injector;
        injector.setPathFilter("GAMEDATA03");
        if (c.failRead)
            injector.failRead(1, platform::kErrorReadFault);
        platform::setFileFaultHook(&injector);
        fillProbeStates(60);
        SaveDataManager loader;
        loader.loadGameSilent();
        loadGameSlot(loader.fileObject(), 3);
        platform::setFileFaultHook(nullptr);
        EXPECT_EQ(loader.gameBuffer().size(), kGameArchiveBytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(loader.poll(), kSavePollGameRejected);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(std::string("nerith: the save file GAMEDATA03.pcsave was refused ") + c.reason, 0), 0u)
            << said;
        EXPECT_NE(said.find("; nothing was loaded\n"), std::string::npos) << said;
        EXPECT_EQ(probeStates()["money"].reads, 0);
        EXPECT_EQ(probeStates()["money"].value, 1000 * 63 + 7);
    }
    // A missing slot is rejected the same way; a file read whole whose archive fails its checks
    // is named with what is wrong with it.
    SaveDataManager loader;
    loader.loadGameSilent();
    EXPECT_FALSE(loadGameSlot(loader.fileObject(), 42));
    testing::internal::CaptureStderr();
    EXPECT_EQ(loader.poll(), kSavePollGameRejected);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the save file GAMEDATA42.pcsave was refused (opening failed: "),
              std::string::npos);
    std::string damaged = good;
    damaged.replace(kSaveArchiveHeaderBytes, 8, 8, '\xFF');
    for (const auto& [bytes, reason] : {std::pair{std::string(kGameArchiveBytes, '\0'), "(it is not a save of this game: "
                                                                                      "version stamp 0)"},
                                        std::pair{damaged, "(its records are damaged: the record at offset 32 is malformed "
                                                          "(length 4294967295 of 767968 bytes left))"}}) {
        putSlot(3, bytes);
        ASSERT_TRUE(loadGameSlot(loader.fileObject(), 3));
        testing::internal::CaptureStderr();
        EXPECT_EQ(loader.poll(), kSavePollGameRejected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("nerith: the save file GAMEDATA03.pcsave was refused ") + reason + "; nothing was loaded\n");
    }
}

// Trailing bytes after the fixed size (a later version, a copy tool) are ignored with one log line;
// the archive itself is read and applied.
TEST_F(SaveFilesTest, LongerFilesAreReadAsTheirFirstFixedBytes) {
    SaveDataManager saver;
    prepare(saver, 1);
    const std::string game(reinterpret_cast<const char*>(saver.gameBuffer().data()), kGameArchiveBytes);
    fillProbeStates(1);
    saver.saveSystemData();
    ASSERT_EQ(saver.poll(), kSavePollSaved);
    const std::string systemPath = (saveFolder() / "SYSTEM.DAT").string();
    const std::string system = readWholeFile(systemPath);
    ASSERT_EQ(system.size(), kSystemArchiveBytes);

    for (const std::string& tail : {std::string(1, '\0'), std::string(4096, '\xAB')}) {
        SCOPED_TRACE(tail.size());
        putSlot(3, game + tail);
        writeWholeFile(systemPath, system + tail);

        fillProbeStates(60);
        platform::DebugOutputCapture log;
        SaveDataManager loader;
        loader.loadGameSilent();
        EXPECT_TRUE(loadGameSlot(loader.fileObject(), 3));
        EXPECT_EQ(loader.poll(), kSavePollGameLoaded);
        EXPECT_EQ(probeStates()["money"].value, 1000 * 4 + 7);

        SaveDataManager reader;
        reader.loadSystemData();
        EXPECT_EQ(reader.poll(), kSavePollSystemApplied);

        const std::string text = log.text();
        EXPECT_NE(text.find("GAMEDATA03.pcsave holds " + std::to_string(kGameArchiveBytes + tail.size()) +
                            " bytes; its first 768000 are read"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("SYSTEM.DAT holds " + std::to_string(kSystemArchiveBytes + tail.size()) +
                            " bytes; its first 51200 are read"),
                  std::string::npos)
            << text;
    }
}

TEST_F(SaveFilesTest, FailedWritesAreReportedAndKeepTheOldSave) {
    SaveDataManager saver;
    prepare(saver, 1);
    ASSERT_TRUE(saveGameSlot(saver.fileObject(), 2));
    EXPECT_EQ(saver.poll(), kSavePollSaved);
    const std::string old = readWholeFile(slotFile(2));
    prepare(saver, 9);

    struct Case {
        const char* what;
        void (*arm)(platform::FileFaultInjector&);
        const char* step; // the step the line on standard error names
        uint32_t error;
    };
    const Case cases[] = {
        {"the disk fills during the write",
         [](platform::FileFaultInjector& f) { f.failWritesFrom(1, platform::kErrorDiskFull); }, "writing",
         platform::kErrorDiskFull},
        {"a short write then a failing one",
         [](platform::FileFaultInjector& f) {
             f.shortenWrite(1, 1000);
             f.failWritesFrom(2, platform::kErrorWriteFault);
         },
         "writing", platform::kErrorWriteFault},
        {"the flush to the disk fails",
         [](platform::FileFaultInjector& f) { f.failOperationsFrom(platform::FileOperation::Flush, 1, platform::kErrorWriteFault); },
         "flushing", platform::kErrorWriteFault},
        {"the rename fails",
         [](platform::FileFaultInjector& f) { f.failOperationsFrom(platform::FileOperation::Move, 1, platform::kErrorAccessDenied); },
         "replacing", platform::kErrorAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FileFaultInjector injector;
        injector.setPathFilter("GAMEDATA02");
        c.arm(injector);
        platform::setFileFaultHook(&injector);
        platform::DebugOutputCapture log; // the log's own line stays off standard error
        testing::internal::CaptureStderr();
        EXPECT_FALSE(saveGameSlot(saver.fileObject(), 2));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("nerith: the game could not be saved to GAMEDATA02.pcsave (") + c.step +
                      " failed: " + platform::describeError(c.error) + "); an earlier file of that name is kept as it was\n");
        platform::setFileFaultHook(nullptr);
        EXPECT_EQ(saver.poll(), kSavePollSaveAbandoned); // never reported as saved
        EXPECT_EQ(saver.poll(), kSavePollPending);
        EXPECT_EQ(readWholeFile(slotFile(2)), old);
        EXPECT_FALSE(fs::exists(slotFile(2) + ".tmp"));
    }
    // A short write alone is completed, not mistaken for a failure.
    platform::FileFaultInjector injector;
    injector.setPathFilter("GAMEDATA02");
    injector.shortenWrite(1, 1000);
    platform::setFileFaultHook(&injector);
    EXPECT_TRUE(saveGameSlot(saver.fileObject(), 2));
    platform::setFileFaultHook(nullptr);
    EXPECT_EQ(readWholeFile(slotFile(2)).size(), kGameArchiveBytes);
    EXPECT_NE(readWholeFile(slotFile(2)), old);
}

// Ends the process the moment the written file is about to replace the old one: what a crash or
// power cut between writing and renaming leaves behind.
class CrashBeforeRename final : public platform::IFileFaultHook {
public:
    uint32_t beforeTransfer(bool, const char*, uint64_t, uint32_t*) override { return 0; }
    uint32_t beforeOperation(platform::FileOperation operation, const char*) override {
        if (operation == platform::FileOperation::Move)
            std::_Exit(kExitCode);
        return 0;
    }
    static constexpr int kExitCode = 71;
};

TEST_F(SaveFilesTest, CrashBetweenWritingAndRenamingLeavesTheOldSlotIntact) {
    // The default death test style forks, so the child writes into this test's folder.
    SaveDataManager saver;
    prepare(saver, 1);
    ASSERT_TRUE(saveGameSlot(saver.fileObject(), 4));
    EXPECT_EQ(saver.poll(), kSavePollSaved);
    const std::string old = readWholeFile(slotFile(4));
    prepare(saver, 2);
    EXPECT_EXIT(
        {
            CrashBeforeRename crash;
            platform::setFileFaultHook(&crash);
            saveGameSlot(saver.fileObject(), 4);
            std::_Exit(0);
        },
        testing::ExitedWithCode(CrashBeforeRename::kExitCode), "");
    EXPECT_EQ(readWholeFile(slotFile(4)), old);
    // The interrupted write left its temporary sibling; the title's check sweeps it away.
    ASSERT_TRUE(fs::exists(slotFile(4) + ".tmp"));
    writeWholeFile((saveFolder() / "notes.tmp").string(), "not ours");
    checkSaveFilesReady();
    EXPECT_FALSE(fs::exists(slotFile(4) + ".tmp"));
    EXPECT_TRUE(fs::exists(saveFolder() / "notes.tmp"));

    SaveDataManager loader;
    loader.loadGameSilent();
    fillProbeStates(30);
    ASSERT_TRUE(loadGameSlot(loader.fileObject(), 4));
    EXPECT_EQ(loader.poll(), kSavePollGameLoaded);
    EXPECT_EQ(probeStates()["money"].value, 1000 * 4 + 7); // the first save's values
}

TEST_F(SaveFilesTest, SystemFileIsScrambledAndRestored) {
    // Without a system file the boot read reports the archive as not restored, says why in its
    // record and nothing on standard error (a first start has none).
    SaveDataManager boot;
    boot.loadSystemData();
    testing::internal::CaptureStderr();
    EXPECT_EQ(boot.poll(), kSavePollSystemNotRestored);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(isSaveReady());
    EXPECT_FALSE(lastSystemFileFound());
    EXPECT_STREQ(lastSystemFileProblem(), "none in the save folder");

    fillProbeStates(1);
    SaveDataManager saver;
    saver.saveSystemData();
    EXPECT_EQ(saver.poll(), kSavePollSaved);
    const std::string path = (saveFolder() / "SYSTEM.DAT").string();
    const std::string stored = readWholeFile(path);
    ASSERT_EQ(stored.size(), kSystemArchiveBytes);
    EXPECT_NE(stored.substr(0, 4), std::string("\x01\x33\x79\xC9", 4)); // scrambled
    EXPECT_EQ(std::memcmp(stored.data(), saver.systemBuffer().data(), kSystemArchiveBytes), 0);

    fillProbeStates(20);
    SaveDataManager reader;
    reader.loadSystemData();
    EXPECT_EQ(reader.poll(), kSavePollSystemApplied);
    EXPECT_EQ(probeStates()["option"].value, 1000 * (1 + kGameSectionCount + 1) + 7);
    EXPECT_TRUE(lastSystemFileFound());
    EXPECT_STREQ(lastSystemFileProblem(), "");

    // A file that ends where its scrambled data ends reads as the whole file: zeros follow.
    const size_t dataEnd = stored.find_last_not_of('\0') + 1;
    ASSERT_LT(dataEnd, kSystemArchiveBytes);
    writeWholeFile(path, stored.substr(0, dataEnd));
    fillProbeStates(30);
    SaveDataManager shortReader;
    shortReader.loadSystemData();
    EXPECT_EQ(shortReader.poll(), kSavePollSystemApplied);
    EXPECT_EQ(probeStates()["option"].value, 1000 * (1 + kGameSectionCount + 1) + 7);

    // Damaged and cut files are not restored; the options keep their values, and one line names
    // the check the file failed.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string flipped = stored;
    flipped[100] = char(flipped[100] ^ 0x40);
    // Sound scrambling around an archive whose stamp is not this game's.
    std::vector<uint8_t> foreign(kSystemArchiveBytes, 0);
    foreign[0] = 0x01;
    foreign[40] = 0x7F;
    DataCodecContext context;
    initDataCodec(context);
    ASSERT_TRUE(scrambleSystemData(context, foreign.data(), foreign.size(), nullptr, kScrambleDirectionScramble));
    const Case cases[] = {
        {"a flipped byte", flipped, "its check words do not match its contents"},
        {"cut inside its data", stored.substr(0, dataEnd - 1), "its check words do not match its contents"},
        {"only zeros", std::string(kSystemArchiveBytes, '\0'), "it holds only zero bytes"},
        {"another stamp", std::string(foreign.begin(), foreign.end()),
         "it is not system data of this game: version stamp 16777216"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeWholeFile(path, c.bytes);
        fillProbeStates(80);
        SaveDataManager damaged;
        damaged.loadSystemData();
        testing::internal::CaptureStderr();
        EXPECT_EQ(damaged.poll(), kSavePollSystemNotRestored);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("nerith: the system data file SYSTEM.DAT was refused (") + c.reason +
                      "); the default settings are kept\n");
        EXPECT_STREQ(lastSystemFileProblem(), c.reason);
        EXPECT_EQ(probeStates()["option"].reads, 0);
    }

    // A failed write keeps the old file and is reported.
    writeWholeFile(path, stored);
    platform::FileFaultInjector injector;
    injector.setPathFilter("SYSTEM.DAT");
    injector.failWritesFrom(1, platform::kErrorDiskFull);
    platform::setFileFaultHook(&injector);
    {
        platform::DebugOutputCapture log;
        testing::internal::CaptureStderr();
        saver.saveSystemData();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "nerith: the system data could not be saved to SYSTEM.DAT (writing failed: " +
                      platform::describeError(platform::kErrorDiskFull) + "); an earlier file of that name is kept as it was\n");
    }
    platform::setFileFaultHook(nullptr);
    EXPECT_EQ(saver.poll(), kSavePollSaveAbandoned);
    EXPECT_EQ(readWholeFile(path), stored);
}

} // namespace
