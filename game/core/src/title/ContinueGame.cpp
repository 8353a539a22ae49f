// Resuming a restored game: the saved place, or a new play-through from the clear data.
#include "core/title/ContinueGame.h"

#include <array>
#include <cstring>
#include <string>

#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "event/EventCheck.h"
#include "platform/system/Debug.h"
#include "save/saveload/GameSaveSections.h"
#include "save/saveload/SaveDataManager.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataEventCheck.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"

namespace {

// Event flag 1: 2 once the game was saved after the ending, 1 once the new play-through began.
constexpr int32_t kClearDataSaved = 2;
constexpr int32_t kNewPlayThrough = 1;
// The resume kind of a game saved with its place on the field.
constexpr int32_t kResumeAtStoredPlace = 0;
// The event whose start on continuing keeps the field's characters where the event put them.
constexpr int32_t kKeepCharactersEvent = 1073;

// What a new play-through from the clear data keeps of the finished one.
struct KeptKnowledge {
    std::array<int32_t, UserDataKnowledge::kMonsterCount> monsters{};
    std::array<int32_t, UserDataKnowledge::kItemCount> items{};
    std::array<int32_t, UserDataKnowledge::kFieldMapCount> fieldMaps{};
    UserDataLibrary::EpisodeBits episodes;
    UserDataLibrary::FragmentEffBits fragmentEffects;
    UserDataLibrary::WordBits words;
    UserDataLibrary::HelpBits help;

    void take() {
        for (int32_t i = 0; i < UserDataKnowledge::kMonsterCount; ++i)
            monsters[size_t(i)] = UserDataKnowledge::getMonsterLevel(i);
        for (int32_t i = 0; i < UserDataKnowledge::kItemCount; ++i)
            items[size_t(i)] = UserDataKnowledge::getItemLevel(i);
        for (int32_t i = 0; i < UserDataKnowledge::kFieldMapCount; ++i)
            fieldMaps[size_t(i)] = UserDataKnowledge::getFieldMapLevel(i);
        episodes = UserDataLibrary::episodeNotice();
        fragmentEffects = UserDataLibrary::fragmentEffNotice();
        words = UserDataLibrary::wordNotice();
        help = UserDataLibrary::helpNotice();
    }

    // Knowledge is put back without force, so it only rises above the new start's levels; a mark
    // is put back through its setter, which marks the entry new as well.
    void putBack() const {
        for (int32_t i = 0; i < UserDataKnowledge::kMonsterCount; ++i)
            UserDataKnowledge::setMonsterLevel(i, monsters[size_t(i)], false);
        for (int32_t i = 0; i < UserDataKnowledge::kItemCount; ++i)
            UserDataKnowledge::setItemLevel(i, items[size_t(i)], false);
        for (int32_t i = 0; i < UserDataKnowledge::kFieldMapCount; ++i)
            UserDataKnowledge::setFieldMapLevel(i, fieldMaps[size_t(i)], false);
        for (int32_t i = 0; i < int32_t(UserDataLibrary::EpisodeBits::kBits); ++i)
            if (episodes.test(i))
                UserDataLibrary::setEpisodeNotice(i, true);
        for (int32_t i = 0; i < int32_t(UserDataLibrary::FragmentEffBits::kBits); ++i)
            if (fragmentEffects.test(i))
                UserDataLibrary::setFragmentEffNotice(i, true);
        for (int32_t i = 0; i < int32_t(UserDataLibrary::WordBits::kBits); ++i)
            if (words.test(i))
                UserDataLibrary::setWordNotice(i, true);
        for (int32_t i = 0; i < int32_t(UserDataLibrary::HelpBits::kBits); ++i)
            if (help.test(i))
                UserDataLibrary::setHelpNotice(i, true);
    }
};

void showLoadingScreen() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (ambrix::AXNowLoading* icon = framework != nullptr ? framework->getNowLoading() : nullptr)
        icon->setVisible(true, false);
}

} // namespace

void continueGame(GameModeManager& manager) {
    showLoadingScreen();

    int32_t words[UserDataGlobal::kResumeWords] = {};
    UserDataGlobal::getResumeBlock(words);
    const int32_t resumeKind = words[0];
    FieldMapDestination saved;
    saved.mapNumber = words[1] == -1 ? 0 : words[1];
    std::memcpy(&saved.linkValue, &words[2], sizeof saved.linkValue);
    std::memcpy(saved.position, &words[3], sizeof saved.position);
    saved.value = words[7];

    const bool afterEnding = UserDataEvent::getFlagValue(UserDataEvent::kFlagClearData) == kClearDataSaved;
    if (afterEnding) {
        KeptKnowledge kept;
        kept.take();
        resetGameSections(false);
        startNewGame();
        kept.putBack();
        UserDataEvent::setFlagValue(UserDataEvent::kFlagClearData, kNewPlayThrough);
        FieldTransition::setStartKind(FIELD_START_LOADED_CLEAR_DATA);
    } else {
        FieldTransition::setStartKind(FIELD_START_LOADED);
    }

    const EventStartRecord onLoad = askEventCheck(EventCheckQuery(EVENT_CHECK_TRIGGER_GROUP_SAVEDATA_LOAD, {}), true);

    // Where the resumed game cannot put the player (a saved place outside the field maps, a kind
    // of resume that names no place, a new play-through with no event to bring its field in), a
    // field would idle on no map for ever: the title comes back instead, with a line saying why.
    std::string unplaceable;
    GAMEMODE_CREATE_DATA request;
    if (afterEnding) {
        if (onLoad.eventIndex >= 0)
            request.setFieldMap(-1);
        else
            unplaceable = "the clear data's new play-through has no event to begin it";
    } else if (resumeKind != kResumeAtStoredPlace) {
        unplaceable = "the save names no place to resume at (resume kind " + std::to_string(resumeKind) + ")";
    } else if (saved.mapNumber < 0 || saved.mapNumber >= UserDataKnowledge::kFieldMapCount) {
        unplaceable = "the saved place is on field map " + std::to_string(saved.mapNumber) + ", which does not exist";
    } else {
        request.setFieldMapDestination(saved, onLoad.eventIndex == kKeepCharactersEvent);
        UserDataEventCheck::clear();
    }
    if (!unplaceable.empty()) {
        platform::noticeUser("the loaded game cannot be continued: " + unplaceable + "; back to the title");
        request = GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE);
    }
    manager.requestClear(0);
    manager.requestAdd(0, request);
}

void startLoadedGame(SaveDataManager& saveData) {
    GameModeManager* manager = saveData.gameModeManager();
    if (manager == nullptr)
        manager = getGameModeManager();
    if (manager != nullptr)
        continueGame(*manager);
}
