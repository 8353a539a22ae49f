// Serialising and restoring the section lists, the requests and the poll.
#include "save/saveload/SaveDataManager.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

#include "data/text/TextTable.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/saveload/SaveScreenRequest.h"
#include "save/archive/SaveSectionServices.h"
#include "save/archive/SaveSections.h"
#include "save/systemdata/SystemData.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/archive/UserDataBase.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataInfo.h"
#include "save/sections/UserDataTime.h"
#include "vxgl/system/Log.h"

// Turns the two section lists into fixed-size archives and back, and runs the save and load
// requests around them. A save serialises in the calling method and then hands the buffer to the
// file layer. A load only prepares the buffer; its contents reach the sections later, when poll()
// sees the flag that the file was read. The shared request flags carry each outcome to poll(),
// which gives one result per call. The list constants index m_lists directly, hence the check on
// their values.
static_assert(kSaveListGame == 0 && kSaveListSystem == 1);

namespace {

constexpr const char* kLogTag = "save";

bool isList(int list) { return list == kSaveListGame || list == kSaveListSystem; }

uint32_t archiveBytes(int list) { return list == kSaveListGame ? kGameArchiveBytes : kSystemArchiveBytes; }

// One story chapter: it holds while eventA has run and eventB has not.
struct SaveChapterRow {
    int32_t eventA;
    int32_t eventB;
    int32_t textId;
};

// The story chapters in order; the first row that holds names the chapter.
const SaveChapterRow kChapterRows[] = {
    {1, 7, 0x440012},      {1062, 21, 0x440014},  {21, 37, 0x440016},   {37, 155, 0x440017},
    {155, 164, 0x440018},  {164, 40, 0x440019},   {40, 54, 0x44001A},   {54, 165, 0x44001B},
    {165, 173, 0x44001C},  {173, 57, 0x44001D},   {57, 73, 0x44001E},   {73, 174, 0x44001F},
    {174, 183, 0x440020},  {183, 184, 0x440021},  {184, 194, 0x440022}, {194, 74, 0x440023},
    {74, 83, 0x440024},    {83, 86, 0x440025},    {86, 93, 0x440026},   {93, 195, 0x440027},
    {195, 202, 0x440028},  {202, 95, 0x440029},   {95, 105, 0x44002A},  {105, 110, 0x44002B},
    {110, 117, 0x44002C},  {117, 118, 0x44002D},  {118, 128, 0x44002E}, {128, 131, 0x44002F},
    {131, 149, 0x440030},  {149, 150, 0x440031},  {150, 154, 0x440032},
};

// The result points into the static table. With event 1 run and 7 not, the first row holds; before
// event 1 has run, with no later event run either, no row does and the result is null.
const SaveChapterRow* currentChapterRow() {
    for (const SaveChapterRow& row : kChapterRows)
        if (UserDataEvent::isBetween(row.eventA, row.eventB, true))
            return &row;
    return nullptr;
}

// The local date and time of now, with the same instant in seconds since 1970.
SaveLocalTime localTimeNow(int64_t& epochSeconds) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is negative for a clock set before 1970, which is why it is raised to 0 when
    // stored below.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local = {};
    localtime_r(&seconds, &local);
    SaveLocalTime t;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The
    // weekday needs no shift and starts with 0 for Sunday.
    t.year = uint16_t(local.tm_year + 1900);
    t.month = uint16_t(local.tm_mon + 1);
    t.dayOfWeek = uint16_t(local.tm_wday);
    t.day = uint16_t(local.tm_mday);
    t.hour = uint16_t(local.tm_hour);
    t.minute = uint16_t(local.tm_min);
    t.second = uint16_t(local.tm_sec);
    t.millisecond = uint16_t(millis < 0 ? 0 : millis);
    epochSeconds = int64_t(seconds);
    return t;
}

} // namespace

// The section objects live as long as the manager and are reused for each pass, so a pass has to
// reset their cursors.
SaveDataManager::SaveDataManager(GameModeManager* manager) : m_gameModeManager(manager) {
    m_lists[kSaveListGame] = buildSaveSections(kSaveListGame);
    m_lists[kSaveListSystem] = buildSaveSections(kSaveListSystem);
}

SaveDataManager::~SaveDataManager() = default;

size_t SaveDataManager::sectionCount(int list) const { return isList(list) ? m_lists[list].size() : 0; }

// Leaves either a complete archive or, when a section fails, an empty buffer. The archive is not
// padded here; callers that write a file extend it to the fixed size.
int SaveDataManager::serialize(int list) {
    if (!isList(list))
        return kArchiveOverflow;
    ByteBuffer& buffer = bufferOf(list);
    const uint32_t fixedSize = archiveBytes(list);
    // Storage is reserved once at the fixed size and never grown while the sections fill it.
    if ((buffer.data() == nullptr || buffer.capacity() != fixedSize) && !buffer.reserve(fixedSize))
        return kArchiveOverflow;
    buffer.clear();

    // A bare section object serves as the writer for the header, which holds the version stamp
    // followed by zeros up to kSaveArchiveHeaderBytes.
    UserDataBase header;
    header.attachAppend(&buffer);
    const uint32_t stamp = kSaveArchiveVersion;
    header.writeBytes(&stamp, sizeof stamp, sizeof stamp);
    static constexpr uint8_t kHeaderRest[kSaveArchiveHeaderBytes - sizeof stamp] = {};
    header.writeBytes(kHeaderRest, sizeof kHeaderRest, 1);

    for (const std::unique_ptr<UserDataBase>& section : m_lists[list]) {
        section->resetCursor();
        section->attachAppend(&buffer);
        // Each section gets a record under its own name, by which readSection finds it again.
        // Loading therefore does not depend on the order of the sections.
        section->beginRecord(section->getRecordName());
        section->write();
        section->endRecord();
        // A section that did not fit, or left a record of its own open, leaves no sound archive.
        if (section->writeFailed() || section->openRecordCount() != 0) {
            vxgl::logPrint(vxgl::kLogLevelError1F, false, __FILE__, __LINE__, kLogTag,
                           "section \"%s\" is unnamed or does not fit the %u-byte archive; nothing is saved\n",
                           section->getRecordName() != nullptr ? section->getRecordName() : "", fixedSize);
            // Dropping the partial bytes makes checkArchive report an empty buffer instead of a
            // broken archive.
            buffer.clear();
            return kArchiveOverflow;
        }
    }
    return kArchiveDone;
}

// Keeps an empty buffer apart from a malformed one, so that callers can treat a missing archive
// differently from a damaged one.
int SaveDataManager::checkArchive(int list) {
    if (!isList(list))
        return kArchiveRejected;
    const ByteBuffer& buffer = bufferOf(list);
    if (buffer.isEmpty())
        return kArchiveEmpty;
    return isWellFormedArchive(buffer) ? kArchiveDone : kArchiveRejected;
}

void SaveDataManager::readSection(UserDataBase& section, ByteBuffer& buffer) {
    section.resetCursor();
    // Reading starts behind the header, whose bytes belong to no section record.
    section.attach(&buffer, kSaveArchiveHeaderBytes);
    if (!section.findRecord(section.getRecordName()))
        return; // a missing section keeps its data
    section.read();
    // Closes the section's own record opened by findRecord above, and also any inner record that
    // read() left open.
    while (section.openRecordCount() != 0)
        section.closeRecord();
}

int SaveDataManager::deserialize(int list) {
    // The whole archive is checked before the first section is touched, so a rejected one leaves
    // the running data as it was.
    const int check = checkArchive(list);
    if (check != kArchiveDone)
        return check;
    for (const std::unique_ptr<UserDataBase>& section : m_lists[list])
        readSection(*section, bufferOf(list));
    return kArchiveDone;
}

// Restores a single section and leaves the others alone. A name that matches no section still
// gives kArchiveDone, and a null name gives the result of the check.
int SaveDataManager::loadSection(int list, const char* recordName) {
    const int check = checkArchive(list);
    if (check != kArchiveDone || recordName == nullptr)
        return check;
    for (const std::unique_ptr<UserDataBase>& section : m_lists[list]) {
        const char* name = section->getRecordName();
        if (name != nullptr && std::strcmp(name, recordName) == 0) {
            readSection(*section, bufferOf(list));
            break;
        }
    }
    return kArchiveDone;
}

int32_t SaveDataManager::getChapterTextId() {
    const SaveChapterRow* row = currentChapterRow();
    return row != nullptr ? row->textId : kNoChapterTextId;
}

const char* SaveDataManager::getChapterText() {
    const SaveChapterRow* row = currentChapterRow();
    return row != nullptr ? TextTable::getText(row->textId) : "";
}

// Copies the state at the time of the call, so the play time has to be brought up to date first.
// Title and chapter text id come from the same chapter table and fall back to "" and
// kNoChapterTextId together.
void SaveDataManager::buildSlotInfo(bool clearData) {
    UserDataInfo::setTitle(getChapterText());
    UserDataInfo::setPlayTimeSeconds(UserDataTime::getPlaySeconds());
    UserDataInfo::setClearData(clearData);
    UserDataInfo::setChapterTextId(getChapterTextId());
    int64_t epochSeconds = 0;
    const SaveLocalTime now = localTimeNow(epochSeconds);
    UserDataInfo::stampSaveTime(now, epochSeconds);
}

// On failure the method returns before m_files.game is set, and saveGame then starts no file
// request.
int SaveDataManager::prepareGameSave(bool withSystem) {
    // The first pass brings the play time up to date (the "time" section accounts it as it is
    // written); the slot description is built from it and the running game, replacing whatever
    // the slot list last read into the one "Info" block, and the second pass stores it.
    if (serialize(kSaveListGame) != kArchiveDone)
        return kArchiveOverflow;
    // A save that includes the system data is also the one marked as clear data in the slot
    // description.
    buildSlotInfo(withSystem);
    if (serialize(kSaveListGame) != kArchiveDone)
        return kArchiveOverflow;
    // Zeros fill the rest, so the game file has the same size however much the sections wrote.
    m_gameBuffer.resize(kGameArchiveBytes, 0); // within the reserved size
    if (withSystem) {
        // A clear save hands what this play-through unlocked to the installation.
        SystemData::mergeFromGame();
        // Comes after the merge, so the system archive already contains the newly unlocked
        // entries.
        if (serialize(kSaveListSystem) != kArchiveDone)
            return kArchiveOverflow;
        m_systemBuffer.resize(kSystemArchiveBytes, 0);
    }
    m_files.game = &m_gameBuffer;
    return kArchiveDone;
}

int SaveDataManager::saveGame(bool withSystem) {
    if (prepareGameSave(withSystem) != kArchiveDone) {
        // No request was started that could report back, so the flags are set here and the next
        // poll() returns kSavePollSaveAbandoned.
        SaveRequestFlags& flags = saveRequestFlags();
        flags.saveWritten = 0;
        flags.saveCancelled = 1;
        return 0;
    }
    return startGameSave(m_files, withSystem, m_gameModeManager);
}

// Leaves the archive in m_gameBuffer and starts no file request.
int SaveDataManager::saveGameSilent() {
    prepareGameSave(false);
    return 0;
}

int SaveDataManager::loadGameSilent() {
    // Clears a leftover flag, so poll() cannot take an earlier read for this one.
    saveRequestFlags().gameFileRead = 0;
    m_files.game = &m_gameBuffer;
    m_gameBuffer.reserve(kGameArchiveBytes);
    return 0;
}

// Only starts the request. The sections change when poll() finds gameFileRead set and calls
// finishGameLoad.
int SaveDataManager::loadGame() {
    loadGameSilent();
    return startGameLoad(m_files, m_gameModeManager);
}

int SaveDataManager::loadSystemData() {
    m_files.system = &m_systemBuffer;
    m_systemBuffer.reserve(kSystemArchiveBytes);
    // The options are not applied here; poll() does that once systemFileRead is set.
    readSystemFile(m_files);
    return 0;
}

int SaveDataManager::saveSystemData() {
    SaveRequestFlags& flags = saveRequestFlags();
    // Cleared before serialising, so an earlier success cannot be reported for this save.
    flags.saveWritten = 0;
    if (serialize(kSaveListSystem) != kArchiveDone) {
        flags.saveCancelled = 1; // the old file stays; the caller hears of a failed save
        return 0;
    }
    m_systemBuffer.resize(kSystemArchiveBytes, 0);
    m_files.system = &m_systemBuffer;
    writeSystemFile(m_files);
    return 0;
}

// Returns the first pending outcome and consumes its flags, so a game file and a system file read
// together take two calls. Saves come before loads, and a cancellation before a success of the
// same kind.
int SaveDataManager::poll() {
    SaveRequestFlags& flags = saveRequestFlags();
    if (flags.saveCancelled) {
        // Cleared as well, or the next call would report the abandoned save as written.
        flags.saveWritten = 0;
        flags.saveCancelled = 0;
        return kSavePollSaveAbandoned;
    }
    if (flags.saveWritten) {
        flags.saveWritten = 0;
        return kSavePollSaved;
    }
    if (flags.loadCancelled) {
        // Both read flags go with the cancellation, so no buffer from an abandoned load is
        // deserialised later.
        flags.gameFileRead = 0;
        flags.systemFileRead = 0;
        flags.loadCancelled = 0;
        return kSavePollLoadAbandoned;
    }
    if (flags.gameFileRead) {
        // Consumed before the load is finished, so a refused file is reported once and not on each
        // poll.
        flags.gameFileRead = 0;
        if (finishGameLoad() != kArchiveRejected)
            return kSavePollGameLoaded;
        const uint32_t version = readArchiveVersion(m_gameBuffer);
        // An accepted stamp means the fault lies in the records; any other stamp means the file is
        // foreign. The temporary string lives until the call ends, so its c_str() stays valid for
        // that time.
        noticeRefusedGameLoad(isAcceptedArchiveVersion(version)
                                  ? ("its records are damaged: " + describeArchiveFault(m_gameBuffer)).c_str()
                                  : ("it is not a save of this game: version stamp " + std::to_string(version)).c_str());
        return kSavePollGameRejected;
    }
    if (flags.systemFileRead) {
        flags.systemFileRead = 0;
        if (applyOptions() == 0)
            return kSavePollSystemApplied;
        const uint32_t version = readArchiveVersion(m_systemBuffer);
        noteSystemArchiveRefused(isAcceptedArchiveVersion(version)
                                     ? "its records are damaged"
                                     : ("it is not system data of this game: version stamp " + std::to_string(version))
                                           .c_str());
        // The refusal is noted in either case, but the notice is raised only if a system file was
        // found.
        if (lastSystemFileFound())
            noticeRefusedSystemFile();
        return kSavePollSystemNotRestored;
    }
    return kSavePollPending;
}

int SaveDataManager::applyOptions() {
    if (deserializeSystem() < 0)
        return kOptionsNotApplied;
    // Also when the archive was empty and the option section kept its values.
    SystemDataOption::applyVolumes();
    return 0;
}

int SaveDataManager::finishGameLoad() {
    const int result = deserializeGame();
    // A refused game returns here, so neither the achievement reset nor the hooks run for it.
    if (result < 0)
        return result;
    // A loaded game may unlock every store achievement position once more.
    PlatformAchievement::reset();
    // Each hook is optional, and they run in a fixed order: menu, characters, then the general
    // one. By then the sections have been read, so the hooks can use the loaded state.
    if (saveServices().onGameLoadedMenu != nullptr)
        saveServices().onGameLoadedMenu();
    if (saveServices().onGameLoadedCharas != nullptr)
        saveServices().onGameLoadedCharas();
    if (saveServices().onGameLoaded != nullptr)
        saveServices().onGameLoaded();
    return 0;
}
