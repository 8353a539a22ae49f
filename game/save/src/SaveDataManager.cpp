// Serialising and restoring the section lists, the requests and the poll.
#include "save/SaveDataManager.h"

#include <cstring>

#include "save/PlatformAchievement.h"
#include "save/SaveArchive.h"
#include "save/SaveRequestFlags.h"
#include "save/SaveScreenRequest.h"
#include "save/SaveSections.h"
#include "save/UserDataBase.h"
#include "vxgl/Log.h"

// The list ids are used directly as indices into m_lists, so their values have to stay 0 and 1.
static_assert(kSaveListGame == 0 && kSaveListSystem == 1);

namespace {

constexpr const char* kLogTag = "save";

bool isList(int list) { return list == kSaveListGame || list == kSaveListSystem; }

// The same size serves as the reservation in serialize and as the length the finished archive is
// padded to before it is written.
uint32_t archiveBytes(int list) { return list == kSaveListGame ? kGameArchiveBytes : kSystemArchiveBytes; }

} // namespace

SaveDataManager::SaveDataManager(GameModeManager* manager) : m_gameModeManager(manager) {
    m_lists[kSaveListGame] = buildSaveSections(kSaveListGame);
    m_lists[kSaveListSystem] = buildSaveSections(kSaveListSystem);
}

SaveDataManager::~SaveDataManager() = default;

size_t SaveDataManager::sectionCount(int list) const { return isList(list) ? m_lists[list].size() : 0; }

// Fills the list's buffer with the header and then one named record per section, in list order. On
// success the buffer holds just the bytes written, and the callers that save pad it to the fixed
// size afterwards.
int SaveDataManager::serialize(int list) {
    if (!isList(list))
        return kArchiveOverflow;
    ByteBuffer& buffer = bufferOf(list);
    const uint32_t fixedSize = archiveBytes(list);
    // Storage is reserved once at the fixed size and never grown while the sections fill it.
    if ((buffer.data() == nullptr || buffer.capacity() != fixedSize) && !buffer.reserve(fixedSize))
        return kArchiveOverflow;
    buffer.clear();

    UserDataBase header;
    header.attachAppend(&buffer);
    const uint32_t stamp = kSaveArchiveVersion;
    header.writeBytes(&stamp, sizeof stamp, sizeof stamp);
    // Zeros fill the header up to kSaveArchiveHeaderBytes, the offset at which readSection starts
    // looking for records.
    static constexpr uint8_t kHeaderRest[kSaveArchiveHeaderBytes - sizeof stamp] = {};
    header.writeBytes(kHeaderRest, sizeof kHeaderRest, 1);

    for (const std::unique_ptr<UserDataBase>& section : m_lists[list]) {
        section->resetCursor();
        section->attachAppend(&buffer);
        section->beginRecord(section->getRecordName());
        section->write();
        section->endRecord();
        // A section that did not fit, or left a record of its own open, leaves no sound archive.
        if (section->writeFailed() || section->openRecordCount() != 0) {
            vxgl::logPrint(vxgl::kLogLevelError1F, false, __FILE__, __LINE__, kLogTag,
                           "section \"%s\" is unnamed or does not fit the %u-byte archive; nothing is saved\n",
                           section->getRecordName() != nullptr ? section->getRecordName() : "", fixedSize);
            // Dropping the partial archive keeps a later deserialize from restoring half of the
            // sections.
            buffer.clear();
            return kArchiveOverflow;
        }
    }
    return kArchiveDone;
}

int SaveDataManager::checkArchive(int list) {
    if (!isList(list))
        return kArchiveRejected;
    const ByteBuffer& buffer = bufferOf(list);
    if (buffer.isEmpty())
        return kArchiveEmpty;
    return isWellFormedArchive(buffer) ? kArchiveDone : kArchiveRejected;
}

// The cursor is reset and attached past the header for each section, so the lookup is by record
// name and does not depend on the order in which sections were written.
void SaveDataManager::readSection(UserDataBase& section, ByteBuffer& buffer) {
    section.resetCursor();
    section.attach(&buffer, kSaveArchiveHeaderBytes);
    if (!section.findRecord(section.getRecordName()))
        return; // a missing section keeps its data
    section.read();
    // Whatever read() leaves open is closed here, so a section does not have to balance its own
    // records.
    while (section.openRecordCount() != 0)
        section.closeRecord();
}

// The check comes before any section is touched, so an empty or rejected archive leaves the
// current data of the whole list as it was.
int SaveDataManager::deserialize(int list) {
    const int check = checkArchive(list);
    if (check != kArchiveDone)
        return check;
    for (const std::unique_ptr<UserDataBase>& section : m_lists[list])
        readSection(*section, bufferOf(list));
    return kArchiveDone;
}

// Restores the first section with the given name. A null or unknown name changes nothing and still
// returns kArchiveDone if the archive itself passes the check.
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

int SaveDataManager::prepareGameSave(bool withSystem) {
    if (serialize(kSaveListGame) != kArchiveDone)
        return kArchiveOverflow;
    m_gameBuffer.resize(kGameArchiveBytes, 0); // within the reserved size
    if (withSystem) {
        if (serialize(kSaveListSystem) != kArchiveDone)
            return kArchiveOverflow;
        m_systemBuffer.resize(kSystemArchiveBytes, 0);
    }
    m_files.game = &m_gameBuffer;
    return kArchiveDone;
}

// A failed preparation starts no request and still returns 0. The failure travels through the
// flags instead, and the next poll() returns kSavePollSaveAbandoned.
int SaveDataManager::saveGame(bool withSystem) {
    if (prepareGameSave(withSystem) != kArchiveDone) {
        SaveRequestFlags& flags = saveRequestFlags();
        flags.saveWritten = 0;
        flags.saveCancelled = 1;
        return 0;
    }
    return startGameSave(m_files, withSystem, m_gameModeManager);
}

// Builds the game archive in memory and points m_files.game at it, without starting a file
// request.
int SaveDataManager::saveGameSilent() {
    prepareGameSave(false);
    return 0;
}

int SaveDataManager::loadGameSilent() {
    // Cleared before a new load begins, so that poll() cannot take the completion of an earlier
    // read for this one.
    saveRequestFlags().gameFileRead = 0;
    m_files.game = &m_gameBuffer;
    m_gameBuffer.reserve(kGameArchiveBytes);
    return 0;
}

int SaveDataManager::loadGame() {
    loadGameSilent();
    return startGameLoad(m_files, m_gameModeManager);
}

int SaveDataManager::loadSystemData() {
    m_files.system = &m_systemBuffer;
    m_systemBuffer.reserve(kSystemArchiveBytes);
    readSystemFile(m_files);
    return 0;
}

int SaveDataManager::saveSystemData() {
    SaveRequestFlags& flags = saveRequestFlags();
    // Cleared first, so an earlier finished save is not reported as the result of this one.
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

// Reports one outcome per call and clears the flags behind it, so each is seen once. The order of
// the tests is the priority: with gameFileRead and systemFileRead both set, the first call
// restores the game and the next one the system data.
int SaveDataManager::poll() {
    SaveRequestFlags& flags = saveRequestFlags();
    if (flags.saveCancelled) {
        flags.saveWritten = 0;
        flags.saveCancelled = 0;
        return kSavePollSaveAbandoned;
    }
    if (flags.saveWritten) {
        flags.saveWritten = 0;
        return kSavePollSaved;
    }
    if (flags.loadCancelled) {
        // Both read flags go with the cancellation, otherwise the next poll would restore sections
        // from a load that was given up.
        flags.gameFileRead = 0;
        flags.systemFileRead = 0;
        flags.loadCancelled = 0;
        return kSavePollLoadAbandoned;
    }
    if (flags.gameFileRead) {
        flags.gameFileRead = 0;
        return finishGameLoad() == kArchiveRejected ? kSavePollGameRejected : kSavePollGameLoaded;
    }
    if (flags.systemFileRead) {
        flags.systemFileRead = 0;
        return applyOptions() != 0 ? kSavePollSystemNotRestored : kSavePollSystemApplied;
    }
    return kSavePollPending;
}

// Folds each negative archive result into kOptionsNotApplied, which poll() turns into
// kSavePollSystemNotRestored.
int SaveDataManager::applyOptions() {
    if (deserializeSystem() < 0)
        return kOptionsNotApplied;
    return 0;
}

int SaveDataManager::finishGameLoad() {
    const int result = deserializeGame();
    // Returning here keeps the achievement positions as they are when no game was restored.
    if (result < 0)
        return result;
    // A loaded game may unlock every store achievement position once more.
    PlatformAchievement::reset();
    return 0;
}
