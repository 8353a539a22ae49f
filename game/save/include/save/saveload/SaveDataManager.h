// The save-data manager: turns the game's state into the game archive (768,000 bytes) and the
// system archive (51,200 bytes) through two ordered lists of save sections, and back. A screen
// creates one for a single request, polls it once per frame until a final status arrives, and
// destroys it. Requests answer at once; their outcomes arrive through the process-wide completion
// flags (SaveRequestFlags.h), which poll turns into a status.
//
// Beyond the format's own rules: serialising fails (and nothing is written) when the sections do
// not fit the fixed size; a read archive is applied only when its header and its whole top-level
// record chain are sound, so a damaged file is rejected before any section changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/files/ByteBuffer.h"
#include "save/saveload/SaveFiles.h"
#include "save/archive/SaveSections.h"

class GameModeManager;
class UserDataBase;

// poll statuses.
inline constexpr int kSavePollGameLoaded = 1;
inline constexpr int kSavePollSaved = 2;
inline constexpr int kSavePollSystemApplied = 3;
inline constexpr int kSavePollLoadAbandoned = 4;
inline constexpr int kSavePollSaveAbandoned = 5; // also a save that failed
inline constexpr int kSavePollPending = 999;
inline constexpr int kSavePollSystemNotRestored = -1;
inline constexpr int kSavePollGameRejected = -3;

// Answers of serialize, deserialize and loadSection.
inline constexpr int kArchiveDone = 0;
inline constexpr int kArchiveEmpty = 100;
inline constexpr int kArchiveRejected = -3;
// The sections did not fit the archive's fixed size (or its storage could not be had); the
// buffer is left empty.
inline constexpr int kArchiveOverflow = -4;
// applyOptions when the system archive was not restored.
inline constexpr int kOptionsNotApplied = -1024;
// The chapter text id of a game in which no chapter holds.
inline constexpr int32_t kNoChapterTextId = 0x440012;

class SaveDataManager {
public:
    // Builds both section lists from the registered section creators. manager (may be null) is
    // where the file screen is requested.
    explicit SaveDataManager(GameModeManager* manager = nullptr);
    ~SaveDataManager();
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    // ---- archives ----
    int serialize(int list);
    int serializeGame() { return serialize(kSaveListGame); }
    int serializeSystem() { return serialize(kSaveListSystem); }
    int deserialize(int list);
    int deserializeGame() { return deserialize(kSaveListGame); }
    int deserializeSystem() { return deserialize(kSaveListSystem); }
    // Reads only the section of that record name (the slot list reads "Info" this way).
    int loadSection(int list, const char* recordName);

    // ---- requests (each answers 0; the outcome arrives through poll) ----
    int saveGame(bool withSystem);
    int saveGameSilent();
    int loadGame();
    int loadGameSilent();
    int loadSystemData();
    int saveSystemData();
    // Serialises the game list (which brings the play time up to date), fills the "Info" section
    // from the running game (buildSlotInfo, withSystem as its clear-data flag), serialises the
    // game list again so the archive holds it, and pads it to 768,000 bytes. With withSystem the
    // system data first take over what the game has unlocked (SystemData::mergeFromGame), then the
    // system list is serialised. Answers 0, or kArchiveOverflow when an archive could not be built.
    int prepareGameSave(bool withSystem);

    // ---- slot description ----
    // The "Info" section from the running game: chapter text and id, play time text, the clear
    // flag and the current local time.
    static void buildSlotInfo(bool clearData);
    // The text id of the first chapter row that holds, else kNoChapterTextId.
    static int32_t getChapterTextId();
    // The text of that id; an empty text when no row holds.
    static const char* getChapterText();

    // One status per call; clears the flags it reports.
    int poll();
    // Restores the system archive; kOptionsNotApplied when it was not restored. Otherwise applies
    // the option section's music, effect, ambience and voice volumes (SystemDataOption::
    // applyVolumes, also after an empty archive), which reach the sound players through the
    // applyVolumes service entry; nothing installs that entry yet, because the players lack the
    // channel 2 and channel 3 volume calls it needs.
    int applyOptions();
    // Restores the game archive; a negative answer of deserializeGame is passed on. Then the
    // platform achievement marks are cleared, the main menu forgets it was opened
    // (onGameLoadedMenu), the event character lists are refreshed (onGameLoadedCharas) and the
    // onGameLoaded service entry runs (the music list's unlock table). Resuming the loaded game
    // (startLoadedGame) is not done here; the title reaches it through its services hook.
    int finishGameLoad();

    ByteBuffer& gameBuffer() { return m_gameBuffer; }
    ByteBuffer& systemBuffer() { return m_systemBuffer; }
    SaveFileObject& fileObject() { return m_files; }
    GameModeManager* gameModeManager() const { return m_gameModeManager; }
    size_t sectionCount(int list) const;

private:
    ByteBuffer& bufferOf(int list) { return list == kSaveListGame ? m_gameBuffer : m_systemBuffer; }
    // kArchiveDone when the list's buffer holds a sound archive, else kArchiveEmpty or
    // kArchiveRejected.
    int checkArchive(int list);
    static void readSection(UserDataBase& section, ByteBuffer& buffer);

    GameModeManager* m_gameModeManager = nullptr;
    SaveFileObject m_files;
    ByteBuffer m_gameBuffer;
    ByteBuffer m_systemBuffer;
    std::vector<std::unique_ptr<UserDataBase>> m_lists[kSaveListCount];
};
