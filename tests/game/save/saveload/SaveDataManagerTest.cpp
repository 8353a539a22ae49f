// The save-data manager: the fixed-size archives and their byte layout, restoring sections by
// name, the header's accepted stamps, rejecting damaged archives before any section changes,
// archives that would not fit, the poll's statuses and the file screen requests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../SaveTestSupport.h"
#include "data/codec/ByteOrder.h"
#include "save/saveload/SaveDataManager.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/saveload/SaveScreenRequest.h"

using namespace savetest;
using Bytes = std::vector<uint8_t>;

namespace {

// Exercises the manager in memory, with no files. One manager serializes probe sections, the bytes
// are copied into a second manager's buffer, sometimes after an edit, and the probe states then
// tell which sections were read and with what values. Those states and the request flags are
// shared by the managers of a test, so tests clear or refill the states between saving and loading
// to tell restored values from leftovers. The poll tests set the flags by hand as finished file
// work would, and poll turns them into one status and clears what it has reported.
class SaveDataManagerTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this is constructed again before
    // each test body runs.
    ProbeSections m_probes;
};

// The offsets of the top-level records of an archive, with their names.
std::vector<std::pair<uint32_t, std::string>> topLevelRecords(const ByteBuffer& buffer) {
    std::vector<std::pair<uint32_t, std::string>> records;
    // The walk starts behind the 32-byte header and ends at the first position that does not scan
    // as a record, which in a padded archive is the zero padding. The size check comes first so
    // that a length is not looked for in fewer bytes than it takes.
    uint32_t at = kSaveArchiveHeaderBytes;
    RecordHeader record;
    while (at + kRecordLengthBytes <= buffer.size() &&
           scanRecord(buffer.data(), at, buffer.size(), record) == RecordScan::Record) {
        records.emplace_back(at, record.name);
        // A record's length counts its own length bytes and name too, so adding it to the record's
        // offset lands on the next record.
        at += record.length;
    }
    return records;
}

TEST_F(SaveDataManagerTest, GameArchiveHasTheFixedSizeLayoutAndRestoresEverySection) {
    // Each probe's value is 1000 * (seed + section index) + 7. With seed 1 the first section holds
    // 1007 and "money", at index 3, holds 4007.
    fillProbeStates(1);
    // This has to be a copy, because the shared states are cleared before the load and the
    // comparison needs the old values.
    const auto written = probeStates();
    SaveDataManager saver;
    EXPECT_EQ(saver.sectionCount(kSaveListGame), kGameSectionCount);
    EXPECT_EQ(saver.sectionCount(kSaveListSystem), kSystemSectionCount);
    ASSERT_EQ(saver.prepareGameSave(false), kArchiveDone);
    const ByteBuffer& archive = saver.gameBuffer();
    ASSERT_EQ(archive.size(), kGameArchiveBytes);
    EXPECT_EQ(archive.capacity(), kGameArchiveBytes);
    // The stamp is stored most significant byte first: 0x013379C9 is 20150729.
    EXPECT_EQ(Bytes(archive.data(), archive.data() + 4), (Bytes{0x01, 0x33, 0x79, 0xC9}));
    EXPECT_EQ(readArchiveVersion(archive), 20150729u);
    // The other 28 of the 32 header bytes stay zero.
    EXPECT_EQ(Bytes(archive.data() + 4, archive.data() + 32), Bytes(28, 0));
    const auto records = topLevelRecords(archive);
    ASSERT_EQ(records.size(), kGameSectionCount);
    for (size_t i = 0; i < kGameSectionCount; ++i)
        EXPECT_EQ(records[i].second, kGameSectionNames[i]);
    EXPECT_EQ(records[0].first, 32u);
    // The first section's first field: "value" holding 1007 most significant byte first.
    const uint8_t* field = archive.data() + 32 + 4 + sizeof "StagedInstall";
    // The field starts at 32 + 4 + 14 = 50. Its length of 14 covers 4 length bytes, the 6 bytes of
    // "value" with its terminator and 4 data bytes. Lengths are stored least significant byte
    // first, unlike the data.
    EXPECT_EQ(Bytes(field, field + 4), (Bytes{4 + 6 + 4, 0, 0, 0}));
    EXPECT_EQ(readBigEndian32(field + 4 + 6), 1007u);
    EXPECT_TRUE(isWellFormedArchive(archive));

    // A second manager restores every section by name from a copy of the bytes.
    probeStates().clear();
    SaveDataManager loader;
    copyInto(loader.gameBuffer(), bytesOf(archive));
    EXPECT_EQ(loader.deserializeGame(), kArchiveDone);
    for (const char* name : kGameSectionNames) {
        SCOPED_TRACE(name);
        const ProbeState& before = written.at(name);
        const ProbeState& after = probeStates()[name];
        // The states were cleared, so a count of exactly 1 shows that the section was found and
        // was not read twice.
        EXPECT_EQ(after.reads, 1);
        EXPECT_EQ(after.value, before.value);
        EXPECT_EQ(after.half, before.half);
        EXPECT_EQ(after.blobCount, before.blobCount);
        EXPECT_EQ(std::memcmp(after.blob, before.blob, sizeof after.blob), 0);
        EXPECT_EQ(after.inner, before.inner);
    }
    EXPECT_EQ(probeStates()["option"].reads, 0); // the system list is read only from its own buffer
}

TEST_F(SaveDataManagerTest, MissingSectionsKeepTheirDataAndOthersLoadInAnyOrder) {
    fillProbeStates(1);
    // A null registration takes the section off the list, so the archive written next has no
    // "fieldmap" record.
    registerSaveSection(kSaveListGame, "fieldmap", nullptr);
    SaveDataManager saver;
    ASSERT_EQ(saver.serializeGame(), kArchiveDone);
    // The section is registered again before loading, so "fieldmap" goes unread because the
    // archive lacks it and not because nobody would read it.
    registerProbes<kSaveListGame>(true, std::make_index_sequence<kGameSectionCount>());

    // A different seed separates the two sources: "money" would be 53007 if the load left it
    // alone, and 4007 if it came from the archive.
    fillProbeStates(50);
    SaveDataManager loader;
    copyInto(loader.gameBuffer(), bytesOf(saver.gameBuffer()));
    EXPECT_EQ(loader.deserializeGame(), kArchiveDone);
    EXPECT_EQ(probeStates()["fieldmap"].reads, 0);
    EXPECT_EQ(probeStates()["fieldmap"].value, 1000 * 55 + 7); // from the second fill
    EXPECT_EQ(probeStates()["money"].value, 1000 * 4 + 7);     // from the archive

    // Only the named section is read by loadSection.
    probeStates().clear();
    // The buffer still holds the archive after deserializeGame, so a single section can be read
    // from it again.
    EXPECT_EQ(loader.loadSection(kSaveListGame, "Info"), kArchiveDone);
    EXPECT_EQ(probeStates()["Info"].reads, 1);
    EXPECT_EQ(probeStates()["money"].reads, 0);
}

TEST_F(SaveDataManagerTest, HeaderStampsOutsideTheRangeRejectTheArchive) {
    fillProbeStates(1);
    SaveDataManager saver;
    ASSERT_EQ(saver.serializeGame(), kArchiveDone);
    const Bytes good = bytesOf(saver.gameBuffer());
    // Both ends of the accepted range are inclusive: 20130722 and 21000000 load, while one below
    // and one above are refused.
    const struct {
        uint32_t stamp;
        int expected;
    } cases[] = {
        {20130722, kArchiveDone},  {21000000, kArchiveDone},     {20150729, kArchiveDone},
        {20130721, kArchiveRejected}, {21000001, kArchiveRejected}, {0, kArchiveRejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        probeStates().clear();
        SaveDataManager loader;
        copyInto(loader.gameBuffer(), good);
        // Only the first four bytes change, so the stamp alone decides the result.
        writeBigEndian32(loader.gameBuffer().data(), c.stamp);
        EXPECT_EQ(loader.deserializeGame(), c.expected);
        EXPECT_EQ(probeStates()["money"].reads, c.expected == kArchiveDone ? 1 : 0);
    }
    // A buffer that was never filled gets its own answer, distinct from a rejected archive.
    SaveDataManager empty;
    EXPECT_EQ(empty.deserializeGame(), kArchiveEmpty);
    // A full-size buffer of zeros is not empty: its stamp reads as 0, which is below the range.
    SaveDataManager zero;
    copyInto(zero.gameBuffer(), Bytes(kGameArchiveBytes, 0));
    EXPECT_EQ(zero.deserializeGame(), kArchiveRejected);
}

TEST_F(SaveDataManagerTest, DamagedArchivesAreRejectedBeforeAnySectionChanges) {
    fillProbeStates(1);
    SaveDataManager saver;
    ASSERT_EQ(saver.prepareGameSave(false), kArchiveDone); // padded as stored
    const Bytes good = bytesOf(saver.gameBuffer());
    const auto records = topLevelRecords(saver.gameBuffer());
    const uint32_t last = records.back().first;      // "Info"
    const uint32_t third = records[2].first;         // "knowledge"
    const uint32_t end = uint32_t(good.size());
    struct Case {
        const char* what;
        // The edits are lambdas without captures, as a plain function pointer requires, so the
        // offsets arrive as arguments.
        void (*edit)(Bytes& image, uint32_t third, uint32_t last, uint32_t end);
    };
    const Case cases[] = {
        {"cut inside the last record",
         [](Bytes& b, uint32_t, uint32_t last, uint32_t) { b.resize(last + 8); }},
        {"cut inside the header", [](Bytes& b, uint32_t, uint32_t, uint32_t) { b.resize(20); }},
        {"a length below its header",
         [](Bytes& b, uint32_t third, uint32_t, uint32_t) { b[third] = 5, b[third + 1] = b[third + 2] = b[third + 3] = 0; }},
        {"a length past the buffer",
         [](Bytes& b, uint32_t, uint32_t last, uint32_t end) { writeRecordLength(&b[last], end - last + 1); }},
        {"a name without terminator",
         [](Bytes& b, uint32_t, uint32_t last, uint32_t end) {
             // A length of 9 leaves 5 bytes after the length itself, all 'x'. The fill runs on to
             // the end of the image, so no zero byte further along can pass for the terminator.
             writeRecordLength(&b[last], 9);
             std::memset(&b[last + 4], 'x', end - last - 4);
         }},
        {"an empty name", [](Bytes& b, uint32_t third, uint32_t, uint32_t) { b[third + 4] = 0; }},
        {"the first record's length zeroed",
         [](Bytes& b, uint32_t, uint32_t, uint32_t) { writeRecordLength(&b[kSaveArchiveHeaderBytes], 0); }},
        {"a length that jumps onto zero bytes inside a later record",
         [](Bytes& b, uint32_t third, uint32_t, uint32_t) {
             // The first record is stretched over the second and lands on the third, whose length
             // now reads as 0 and looks like the end of the records. The rest of the third record
             // still follows, and that gives the damage away.
             std::memset(&b[third], 0, 8);
             writeRecordLength(&b[kSaveArchiveHeaderBytes], third - kSaveArchiveHeaderBytes);
         }},
        {"a broken chain inside the records",
         [](Bytes& b, uint32_t third, uint32_t, uint32_t) { writeRecordLength(&b[third], readRecordLength(&b[third]) + 3); }},
        {"stray bytes too short for a length",
         [](Bytes& b, uint32_t, uint32_t, uint32_t) {
             // Two bytes are added, the last of them nonzero, so they cannot pass for padding and
             // are too few to hold a 4-byte length.
             b.resize(b.size() + 2, 0);
             b.back() = 1;
             // Make the records run right up to the stray bytes.
             const uint32_t size = uint32_t(b.size());
             uint32_t at = kSaveArchiveHeaderBytes;
             // Stops at the first zero length, which is where the padding begins.
             while (at + kRecordLengthBytes <= size && readRecordLength(&b[at]) != 0)
                 at += readRecordLength(&b[at]);
             // Turns the whole padding into one record that ends exactly two bytes before the end.
             // The name written next, with its terminator, keeps that record well formed, so the
             // stray bytes are the only damage.
             writeRecordLength(&b[at], size - 2 - at);
             std::memcpy(&b[at + 4], "pad", 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = good;
        c.edit(image, third, last, end);
        fillProbeStates(70);
        SaveDataManager loader;
        copyInto(loader.gameBuffer(), image);
        EXPECT_EQ(loader.deserializeGame(), kArchiveRejected);
        // Loading one section checks the whole archive too, so "Info" is refused even where the
        // damage lies in another record.
        EXPECT_EQ(loader.loadSection(kSaveListGame, "Info"), kArchiveRejected);
        for (const char* name : kGameSectionNames)
            EXPECT_EQ(probeStates()[name].reads, 0) << name;
        // This is the first section, and it comes before the damage in several cases. A loader
        // that restored sections while still checking would already have overwritten its 70007.
        EXPECT_EQ(probeStates()["StagedInstall"].value, 1000 * 70 + 7);
        EXPECT_FALSE(describeArchiveFault(loader.gameBuffer()).empty());
    }
    // The reason names where the chain went wrong.
    Bytes image = good;
    writeRecordLength(&image[kSaveArchiveHeaderBytes], 0);
    ByteBuffer zeroed;
    copyInto(zeroed, image);
    // The zero length at 32 ends the records, and the first nonzero byte after it is the start of
    // the name at 36.
    EXPECT_EQ(describeArchiveFault(zeroed), "the records end at offset 32 but data follows at offset 36");
    image = good;
    writeRecordLength(&image[third], 5);
    copyInto(zeroed, image);
    // A length of 5 leaves one byte after the length, too little for a character and its
    // terminator. The bytes left are counted from the start of the record.
    EXPECT_EQ(describeArchiveFault(zeroed), "the record at offset " + std::to_string(third) + " is malformed (length 5 of " +
                                                std::to_string(end - third) + " bytes left)");
    copyInto(zeroed, good);
    EXPECT_EQ(describeArchiveFault(zeroed), "");
}

TEST_F(SaveDataManagerTest, ArchivesThatWouldNotFitFailTheSave) {
    fillProbeStates(1);
    // Leaves only 1000 bytes for everything else in the archive, which is not enough.
    probeStates()["townmap"].padding = kGameArchiveBytes - 1000;
    SaveDataManager saver;
    EXPECT_EQ(saver.serializeGame(), kArchiveOverflow);
    // An overflow empties the buffer, so no half-written archive stays behind.
    EXPECT_TRUE(saver.gameBuffer().isEmpty());
    EXPECT_EQ(saver.gameBuffer().capacity(), kGameArchiveBytes); // never grown past the fixed size
    EXPECT_EQ(saver.prepareGameSave(false), kArchiveOverflow);
    // A save that fails while preparing its archive still ends through the poll, as abandoned, and
    // is reported once.
    EXPECT_EQ(saver.saveGame(false), 0);
    EXPECT_EQ(saver.poll(), kSavePollSaveAbandoned);
    EXPECT_EQ(saver.poll(), kSavePollPending);

    // Exactly full still fits.
    probeStates()["townmap"].padding = 0;
    ASSERT_EQ(saver.serializeGame(), kArchiveDone);
    // The unpadded size was measured just above. A padding of 0 writes no such field, so the
    // field's own 4 length bytes and 8 name bytes must be subtracted as well to end exactly on the
    // limit.
    probeStates()["townmap"].padding = kGameArchiveBytes - saver.gameBuffer().size() - (4 + sizeof "padding");
    EXPECT_EQ(saver.serializeGame(), kArchiveDone);
    EXPECT_EQ(saver.gameBuffer().size(), kGameArchiveBytes);

    probeStates()["option"].padding = kSystemArchiveBytes;
    EXPECT_EQ(saver.serializeSystem(), kArchiveOverflow);
    EXPECT_EQ(saver.saveSystemData(), 0);
    EXPECT_EQ(saver.poll(), kSavePollSaveAbandoned);
}

TEST_F(SaveDataManagerTest, PollAnswersOneStatusPerOutcome) {
    SaveDataManager manager;
    SaveRequestFlags& flags = saveRequestFlags();
    EXPECT_EQ(manager.poll(), kSavePollPending);
    // With both flags up the cancel wins, and the same poll clears the written flag, so the next
    // one is pending and does not report a save.
    flags.saveWritten = flags.saveCancelled = 1;
    EXPECT_EQ(manager.poll(), kSavePollSaveAbandoned);
    EXPECT_EQ(manager.poll(), kSavePollPending);
    flags.saveWritten = 1;
    EXPECT_EQ(manager.poll(), kSavePollSaved);
    // An abandoned load also drops the two read flags. Left standing, they would make the next
    // poll restore from the buffers.
    flags.loadCancelled = flags.gameFileRead = flags.systemFileRead = 1;
    EXPECT_EQ(manager.poll(), kSavePollLoadAbandoned);
    EXPECT_EQ(manager.poll(), kSavePollPending);

    // A read game archive is restored by the poll: sound, zero (a failed read) or empty.
    fillProbeStates(1);
    ASSERT_EQ(manager.serializeGame(), kArchiveDone);
    // The archive stays in the manager's own buffer as if just read from a file. Clearing the
    // states makes sure the value checked below comes from it.
    probeStates().clear();
    flags.gameFileRead = 1;
    PlatformAchievement::bindServiceForTest(nullptr);
    PlatformAchievement::unlock(30);
    EXPECT_EQ(manager.poll(), kSavePollGameLoaded);
    EXPECT_EQ(probeStates()["money"].value, 1000 * 4 + 7);
    // The store achievement marks are cleared by a game load, not by a rejected one.
    EXPECT_FALSE(PlatformAchievement::isMarked(30));
    // Marked again, so that the rejected load below has something it could wrongly clear.
    PlatformAchievement::unlock(30);
    std::memset(manager.gameBuffer().data(), 0, manager.gameBuffer().size());
    flags.gameFileRead = 1;
    EXPECT_EQ(manager.poll(), kSavePollGameRejected);
    EXPECT_TRUE(PlatformAchievement::isMarked(30));
    // The marks are static and would otherwise carry over into later tests.
    PlatformAchievement::reset();
    // An empty buffer has nothing to restore, yet the poll reports it as loaded, whereas a zeroed
    // one is rejected.
    manager.gameBuffer().clear();
    flags.gameFileRead = 1;
    EXPECT_EQ(manager.poll(), kSavePollGameLoaded);

    // A read system archive: applied when sound, not restored when zero.
    ASSERT_EQ(manager.serializeSystem(), kArchiveDone);
    flags.systemFileRead = 1;
    EXPECT_EQ(manager.poll(), kSavePollSystemApplied);
    copyInto(manager.systemBuffer(), Bytes(kSystemArchiveBytes, 0));
    flags.systemFileRead = 1;
    EXPECT_EQ(manager.poll(), kSavePollSystemNotRestored);
    EXPECT_EQ(manager.applyOptions(), kOptionsNotApplied);
}

TEST_F(SaveDataManagerTest, PollReportsEachRequestOutcomeOnceAndClearsItsFlags) {
    struct Case {
        const char* name;
        SaveRequestFlags before;
        int expected;
        SaveRequestFlags after;
    };
    SaveRequestFlags none;
    SaveRequestFlags cancelledSave;
    cancelledSave.saveCancelled = 1;
    SaveRequestFlags cancelledWritten = cancelledSave;
    cancelledWritten.saveWritten = 1;
    SaveRequestFlags written;
    written.saveWritten = 1;
    SaveRequestFlags loadWithoutFile;
    loadWithoutFile.loadCancelled = 1;
    loadWithoutFile.gameFileRead = 1;
    loadWithoutFile.systemFileRead = 1;
    // Only the save outcome is reported and cleared by the first poll. The load flag stays up,
    // which is the state expected afterwards.
    SaveRequestFlags writtenAndLoad = written;
    writtenAndLoad.loadCancelled = 1;
    SaveRequestFlags loadLeft;
    loadLeft.loadCancelled = 1;
    const Case cases[] = {
        {"cancelled save", cancelledSave, kSavePollSaveAbandoned, none},
        {"cancel wins over a write", cancelledWritten, kSavePollSaveAbandoned, none},
        {"written save", written, kSavePollSaved, none},
        {"load without a file", loadWithoutFile, kSavePollLoadAbandoned, none},
        {"save first, load on the next poll", writtenAndLoad, kSavePollSaved, loadLeft},
    };
    SaveDataManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the whole structure keeps flags of an earlier case from leaking into this one.
        saveRequestFlags() = c.before;
        EXPECT_EQ(manager.poll(), c.expected);
        const SaveRequestFlags& flags = saveRequestFlags();
        EXPECT_EQ(flags.saveWritten, c.after.saveWritten);
        EXPECT_EQ(flags.saveCancelled, c.after.saveCancelled);
        EXPECT_EQ(flags.loadCancelled, c.after.loadCancelled);
        EXPECT_EQ(flags.gameFileRead, c.after.gameFileRead);
        EXPECT_EQ(flags.systemFileRead, c.after.systemFileRead);
    }
    // The flags are global, so they are put back to zero for the tests that follow.
    saveRequestFlags() = SaveRequestFlags{};
}

// Stands in for the file screen. The requester is a plain function pointer without a context
// argument, so the requests are collected in a static list, which the test clears before use.
// Returning true accepts the request.
struct RecordedRequests {
    static inline std::vector<SaveScreenRequest> requests;
    static bool record(GameModeManager&, const SaveScreenRequest& request) {
        requests.push_back(request);
        return true;
    }
};

TEST_F(SaveDataManagerTest, RequestsStartTheFileScreenOrAreAbandoned) {
    fillProbeStates(1);
    // No screen can be requested yet: the requests end at once as abandoned.
    SaveDataManager alone;
    // This manager was built without a game mode manager and no requester is set, so the request
    // raises its own cancelled outcome for the next poll.
    alone.loadGame();
    EXPECT_EQ(alone.poll(), kSavePollLoadAbandoned);
    alone.saveGame(false);
    EXPECT_EQ(alone.poll(), kSavePollSaveAbandoned);

    RecordedRequests::requests.clear();
    setSaveScreenRequester(&RecordedRequests::record);
    auto* fakeManager = reinterpret_cast<GameModeManager*>(&RecordedRequests::requests); // only passed through
    SaveDataManager manager(fakeManager);
    manager.saveGame(true);
    manager.loadGame();
    // Removed before the first ASSERT, which would leave the test early and keep the recorder
    // installed for later tests.
    setSaveScreenRequester(nullptr);
    ASSERT_EQ(RecordedRequests::requests.size(), 2u);
    EXPECT_TRUE(RecordedRequests::requests[0].save);
    EXPECT_TRUE(RecordedRequests::requests[0].topLayerWithLoadingIcon);
    // The request points at the manager's own buffer, so the manager has to outlive the screen
    // that uses it.
    EXPECT_EQ(RecordedRequests::requests[0].gameBuffer, &manager.gameBuffer());
    EXPECT_FALSE(RecordedRequests::requests[1].save);
    EXPECT_FALSE(RecordedRequests::requests[1].topLayerWithLoadingIcon);
    EXPECT_EQ(manager.poll(), kSavePollPending); // the screen has not finished
    // The clear-save path prepared both archives.
    EXPECT_EQ(manager.systemBuffer().size(), kSystemArchiveBytes);
    EXPECT_EQ(manager.gameBuffer().capacity(), kGameArchiveBytes);
}

} // namespace
