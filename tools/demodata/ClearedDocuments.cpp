// A documents folder of a player who has finished the game once: its system data file has the
// clear flag set, so the title offers the extras. Written by the game's own save code (the
// system sections, serialised and scrambled as the game writes SYSTEM.DAT), loose under
// "scenario/cleared-docs/"; a run copies it and points NERITH_DOCUMENTS_DIR at the copy. A second
// folder, "scenario/cleared-seen-opener-docs/", is the same player with the new game's opener seen
// and the options letting seen events be skipped.
#include <initializer_list>
#include <vector>

#include "DemoTables.h"
#include "data/codec/CodecRandom.h"
#include "data/codec/SystemDataScrambler.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/archive/SaveSections.h"
#include "save/sections/UserDataEvent.h"
#include "save/systemdata/SystemData.h"
#include "save/systemdata/SystemDataOption.h"

namespace demodata {

namespace {

// The system file of a player who has finished the game, with the events of seenEvents marked as
// seen (the game's events are marked executed and taken over into the system data, as a save of
// the system file after a play-through does) and the options' event skip mode as given (0: seen
// events may be skipped and fast-forwarded; 1, the default: never); empty when it could not be
// built.
std::vector<uint8_t> clearedSystemFile(std::initializer_list<int32_t> seenEvents, int32_t eventSkipMode) {
    // A program that has its save sections registered already keeps them as they were.
    const bool registered = getSaveSectionCreator(kSaveListSystem, "system_data") != nullptr;
    if (!registered)
        registerGameSaveSections();
    std::vector<uint8_t> bytes;
    {
        // The sections first: the first system section made starts the system data afresh.
        SaveDataManager manager;
        SystemData::clearAll();
        SystemData::setFlagRecord0(true);
        if (seenEvents.size() != 0) {
            UserDataEvent::reset();
            for (const int32_t event : seenEvents)
                UserDataEvent::setExecuted(event, true, 0);
            SystemData::mergeFromGame();
            UserDataEvent::reset();
        }
        SystemDataOption::setEventSkipMode(eventSkipMode);
        if (manager.serializeSystem() == kArchiveDone && manager.systemBuffer().resize(kSystemArchiveBytes, 0)) {
            ByteBuffer& buffer = manager.systemBuffer();
            DataCodecContext context;
            initDataCodec(context);
            if (scrambleSystemData(context, buffer.data(), kSystemArchiveBytes, nullptr, kScrambleDirectionScramble))
                bytes.assign(buffer.data(), buffer.data() + kSystemArchiveBytes);
        }
    }
    SystemData::clearAll();
    SystemDataOption::resetToDefaults();
    if (!registered)
        unregisterGameSaveSections();
    return bytes;
}

// The new game's opener (event 1).
constexpr int32_t kOpenerEvent = 1;
constexpr int32_t kSkipNever = 1;
constexpr int32_t kSkipSeenEvents = 0;

} // namespace

void writeClearedDocuments(DemoDataSet& set) {
    const std::vector<uint8_t> cleared = clearedSystemFile({}, kSkipNever);
    // The same player, who has seen the opener in the finished play-through and lets seen events
    // be skipped: a new game's opener then offers its skip and fast-forward.
    const std::vector<uint8_t> seenOpener = clearedSystemFile({kOpenerEvent}, kSkipSeenEvents);
    if (cleared.empty() || seenOpener.empty()) {
        set.fail("the cleared player's system data could not be built");
        return;
    }
    set.addLooseFile("scenario/cleared-docs/MarlQuint/NERITH/SAVEDATA/SYSTEM.DAT", cleared);
    set.addLooseFile("scenario/cleared-seen-opener-docs/MarlQuint/NERITH/SAVEDATA/SYSTEM.DAT", seenOpener);
}

} // namespace demodata
