// Installs the field's application steps.
#include "field/mode/FieldAppSteps.h"

#include "camera/Camera.h"
#include "core/app/AppSteps.h"
#include "core/gamemode/CurrentModeShortcuts.h"
#include "core/title/ContinueGame.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/savescreen/SaveLoadMenuParts.h"
#include "core/smallmode/GameModeSchoolMap.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/GoalReward.h"
#include "core/rules/MonsterDataManager.h"
#include "core/title/TitleServices.h"
#include "event/Balloon.h"
#include "event/EventCheck.h"
#include "field/character/FMCharacterCore.h"
#include "field/battle/EncountTable.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataCollect.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataManager.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/GatherPointData.h"
#include "field/effect/FMEffectCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/sound/FMFieldMusic.h"
#include "field/sky/FMSkyManager.h"
#include "field/world/FMWorld.h"
#include "field/townmap/TownMapManager.h"
#include "field/facility/FMStateSaveLoad.h"
#include "field/camera/FMCameraHelper.h"
#include "field/camera/FMFieldCamera.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/schoolmap/SchoolMapMenuController.h"
#include "field/schoolmap/SchoolMapPlaceEvents.h"
#include "field/notices/FMMarqueeManager.h"
#include "field/item/FMGimmickTalkMatter.h"
#include "freespace/FreeTimeServices.h"
#include "freespace/talktopic/TalkMatterStatus.h"
#include "freespace/tables/StorySummary.h"
#include "menu/library/LibraryPageContents.h"
#include "menu/mainmenu/MainMenuStateEmbedded.h"
#include "menu/mainmenu/MainMenuTopQueries.h"
#include "data/sound/SoundUtil.h"
#include "save/achievement/AchievementServices.h"
#include "save/archive/SaveSectionServices.h"
#include "save/party/UserDataParty.h"
#include "save/saveload/GameSaveSections.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "data/story/SchoolMapData.h"

namespace {

int32_t areaOfFieldMapFromTable(int32_t map) {
    const FMDataInformation* table = FMDataInformation::getInstance();
    const FMAreaRecord* area = table != nullptr ? table->getAreaInfo(map) : nullptr;
    return area != nullptr ? area->area : -1;
}

bool createFieldData() {
    if (FMDataManager::getGlobal() != nullptr)
        return true;
    FMDataManager* manager = createGameObject<FMDataManager>();
    if (manager == nullptr)
        return false;
    manager->initialize();
    FMDataManager::setGlobal(manager);
    return true;
}

bool loadFieldData() {
    FMDataManager* manager = FMDataManager::getGlobal();
    return manager != nullptr && manager->loadGameData();
}

bool releaseFieldData() {
    FMDataManager* manager = FMDataManager::getGlobal();
    FMDataManager::setGlobal(nullptr);
    if (manager != nullptr) {
        manager->release();
        destroyGameObject(manager);
    }
    return true;
}

// A loaded game replaces the title by the field at the place the save data resumes at.
// What the event check asks of the field: whether it runs, its map and area, the player's place
// and its characters.
bool fieldModeExists() { return FMCore::getInstance() != nullptr; }
int32_t fieldMapForEvents() { return getCurrentFieldMapId(); }
int32_t fieldAreaForEvents() { return areaOfFieldMapFromTable(getCurrentFieldMapId()); }
bool fieldPlayerPosition(Vector3& out) {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    if (player == nullptr)
        return false;
    out = player->getPosition();
    return true;
}
bool fieldHasCharacter(int32_t character) {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    return characters != nullptr && characters->findByCharaId(character) != nullptr;
}
// The weather conditions read the sky preset of the field world's sky manager.
bool fieldSkyPreset(int32_t& preset) {
    const FMWorld* world = FMGlobal::getWorld();
    const FMSkyManager* sky = world != nullptr ? world->getSkyManager() : nullptr;
    if (sky == nullptr)
        return false;
    preset = sky->getSkyId();
    return true;
}

void setFieldEventCheckServices(bool install) {
    EventCheckServices services = eventCheckServices();
    services.hasFieldMode = install ? &fieldModeExists : nullptr;
    services.currentFieldMap = install ? &fieldMapForEvents : nullptr;
    services.currentFieldArea = install ? &fieldAreaForEvents : nullptr;
    services.playerPosition = install ? &fieldPlayerPosition : nullptr;
    services.hasFieldCharacter = install ? &fieldHasCharacter : nullptr;
    services.currentSkyPreset = install ? &fieldSkyPreset : nullptr;
    setEventCheckServices(services);
}

// What the goals ask of the field: the map and area the world shows, nothing without a world.
bool fieldMapForGoals(int32_t& map) {
    if (FMWorld::getInstance() == nullptr)
        return false;
    map = getCurrentFieldMapId();
    return true;
}
bool fieldAreaForGoals(int32_t& area) {
    if (FMWorld::getInstance() == nullptr)
        return false;
    area = areaOfFieldMapFromTable(getCurrentFieldMapId());
    return true;
}

void setFieldGoalServices(bool install) {
    AchievementServices& services = achievementServices();
    services.currentFieldMap = install ? &fieldMapForGoals : nullptr;
    services.currentFieldArea = install ? &fieldAreaForGoals : nullptr;
}

FMDataNpcMgr* npcDataForSchoolMap() {
    const FMDataManager* manager = FMDataManager::getGlobal();
    return manager != nullptr ? manager->getNpcData() : nullptr;
}

bool schoolMapLinkedFieldMap(int32_t index, int32_t* fieldMap) {
    const int32_t key[3] = {GameModeSchoolMap::kLinkKeyKind, index, 0};
    // A point's link answers with the point's own kind; the arrival names the field map.
    MapLinkEntry entry;
    if (!findLinkTableEntry(entry, key, false, nullptr) || entry.destination.mapNumber < 0)
        return false;
    *fieldMap = entry.destination.mapNumber;
    return true;
}

bool schoolMapHasPeople(int32_t fieldMap) {
    const FMDataNpcMgr* npcs = npcDataForSchoolMap();
    return npcs != nullptr && npcs->hasPeopleOnMap(fieldMap);
}

// A place's event mark: an event that starts on the way to it (its kind-3 link).
bool schoolMapHasLinkEvent(int32_t index) {
    return schoolmapevents::hasLinkEvent(GameModeSchoolMap::kLinkKeyKind, index);
}

// The school map screen's travel while the field runs: a map change from the current map.
bool changeFieldMapFromSchoolMap(const FieldMapDestination& destination) {
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr)
        return false;
    FMMapEntry entry;
    entry.mapNo = destination.mapNumber;
    entry.angle = destination.linkValue;
    entry.x = destination.position[0];
    entry.y = destination.position[1];
    entry.z = destination.position[2];
    entry.entry = destination.value;
    const int32_t origin = getCurrentFieldMapId();
    states->requestChangeFieldMap(&origin, entry, -1, false, true);
    return true;
}

void setSchoolMapServices(bool install) {
    SchoolMapData::Services services;
    if (install) {
        services.eventExecCount = &UserDataEvent::getExecCount;
        services.timeZone = &UserDataDate::getTimeZone;
        services.linkedFieldMap = &schoolMapLinkedFieldMap;
        services.mapHasPeople = &schoolMapHasPeople;
        services.placeHasLinkEvent = &schoolMapHasLinkEvent;
        services.mapHasNpcEvent = &schoolmapevents::hasNpcEvent;
        SchoolMapMenuController::registerFactory();
    } else {
        SchoolMapMenu::setFactory(nullptr);
    }
    SchoolMapData::setServices(services);
    GameModeSchoolMap::setFieldMapChanger(install ? &changeFieldMapFromSchoolMap : nullptr);
}

// The field's enemy placements and encounter leaders, as the monster map queries read them.
int32_t enemyPlacementCount() {
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    return table != nullptr ? int32_t(table->getPlacementCount()) : 0;
}
bool enemyPlacement(int32_t row, MonsterFieldPlacement& out) {
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    const FMEnemyPlacement* placement = table != nullptr ? table->getPlacement(row) : nullptr;
    if (placement == nullptr)
        return false;
    out.map = placement->map;
    out.appearEvent = placement->afterEvent;
    out.encounterGroup = placement->encountKey;
    return true;
}

// The library pages' area names and gathering places.
int32_t areaNameTextOfMap(int32_t map) {
    const FMDataInformation* table = FMDataInformation::getInstance();
    return table != nullptr ? table->getAreaNameTextId(map) : -1;
}
bool mapGathersItem(int32_t map, int32_t item) {
    const FMDataCollect* table = FMDataCollect::getInstance();
    if (table == nullptr)
        return false;
    std::vector<int32_t> points;
    table->listActivePoints(map, points);
    for (int32_t point : points)
        if (table->pointCanDrop(point, item))
            return true;
    return false;
}

void setFieldMenuQueries(bool install) {
    MonsterFieldServices monsters;
    LibraryFieldQueries library;
    if (install) {
        monsters = {&enemyPlacementCount, &enemyPlacement, &isEncountFirstEnemy};
        library = {&areaNameTextOfMap, &mapGathersItem};
    }
    MonsterDataManager::setFieldServices(monsters);
    setLibraryFieldQueries(library);
}

// The screen-position shortcuts that read the field directly: a character by its number (0 the
// player) among the field's characters, else the character of the gimmick whose character has
// that number.
bool fieldScreenWorldExists() { return FMWorld::getInstance() != nullptr; }

const FMICharacter* fieldCharaByNumber(int32_t chara) {
    if (FMCharacterCore* core = FMGlobal::getCharacterCore(); core != nullptr && chara >= 0)
        if (FMICharacter* found = chara == 0 ? core->getPlayer() : core->findByCharaId(chara))
            return found;
    const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
    const FMGimmickBase* gimmick = gimmicks != nullptr ? gimmicks->findGimmickByCharaId(chara) : nullptr;
    const FMIGimmickObject* object = gimmick != nullptr ? gimmick->getObject() : nullptr;
    return object != nullptr ? object->getCharacter() : nullptr;
}

bool projectFieldChara(int32_t chara, const Vector3& offset, int32_t joint, bool direct, Vector3& out) {
    if (!fieldScreenWorldExists())
        return false;
    const FMICharacter* character = fieldCharaByNumber(chara);
    const FMFieldCamera* holder = FMGlobal::getFieldCamera();
    Camera* camera = holder != nullptr ? holder->getCamera() : nullptr;
    if (character == nullptr || camera == nullptr)
        return false;
    const Vector3 point = character->getJointPosition(joint) + offset;
    if (!direct) {
        out = camera->projectToScreenDepth(point);
        return true;
    }
    float depth = 0.0f;
    out = camera->projectToScreen(point, &depth);
    // The camera hands its depth out negated; the plain projection keeps the clip depth's sign.
    out = Vector3(out.getX(), out.getY(), -depth);
    return true;
}

} // namespace

// A goal's reward resets the gimmicks of the field, when one runs: every type is rebuilt from its
// records. The states are stored first, as the event command's reset does, so a box opened since
// the last store is rebuilt opened.
void resetFieldGimmicks() {
    if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager()) {
        gimmicks->storeStates(-1);
        gimmicks->reloadGimmicks(-1, false);
    }
}

namespace {

// The free-time services' marquee messages and the talk-topic gimmick's questions.
bool addFieldMarqueeEntry(int32_t kind, int32_t value) {
    FMMarqueeManager* marquee = FMMarqueeManager::getInstance();
    return marquee != nullptr && marquee->addEntry(kind, value);
}
bool isTalkTopicFindable(int32_t topic) {
    return TalkMatterStatus::isGimmickTopic(topic) && TalkMatterStatus::isUnseen(topic) &&
           TalkMatterStatus::canAppearNow(topic);
}

void setFieldFreeTimeServices(bool install) {
    FreeTimeServices services = freeTimeServices();
    services.addMarqueeEntry = install ? &addFieldMarqueeEntry : nullptr;
    setFreeTimeServices(services);
    FMTalkTopicServices topics;
    if (install) {
        topics.isFindable = &isTalkTopicFindable;
        topics.onFound = &TalkMatterStatus::onGimmickUsed;
    }
    FMGimmickTalkMatter::setTopicServices(topics);
}

} // namespace

namespace {

// The headline of the main menu's top page: the story summary that applies now.
bool currentStorySummary(int32_t& titleText, int32_t& bodyText) {
    const StorySummary* summary = StorySummary::peekInstance();
    const StorySummary::Entry* entry = summary != nullptr ? summary->findCurrent() : nullptr;
    if (entry == nullptr)
        return false;
    titleText = entry->titleTextId;
    bodyText = entry->textTextId;
    return true;
}

// What the save/load select screen asks of the save data and the field around its actions: the
// new game's user data after a load rejected as new (with party slot 0 leading again), and on
// leaving the music put right.
class FieldSaveLoadMenuServices final : public SaveLoadMenuServices {
public:
    void resetUserDataForNewGame() override { resetGameSections(true); }
    void setDefaultLeader() override { UserDataParty::joinSquad(0); }
    // Paused music goes on; music that is silent or gone is stopped, and the field chooses and
    // starts its music for the current map again.
    void putMusicRight() override {
        constexpr int32_t kActive = SoundUtil::kActiveBgmChannel;
        if (SoundUtil::isBgmPaused(kActive)) {
            SoundUtil::pauseBgm(false, kActive);
            return;
        }
        if (SoundUtil::isBgmPlaying(kActive) && SoundUtil::getBgmVolume(kActive) != 0.0f)
            return;
        SoundUtil::stopBgm(kActive);
        FMWorld* world = FMWorld::getInstance();
        if (world == nullptr)
            return;
        const bool musicListPeriod = UserDataEvent::isExecuted(FMFieldMusic::kMusicListOpenA) &&
                                     UserDataEvent::isExecuted(FMFieldMusic::kMusicListOpenB) &&
                                     !UserDataEvent::isExecuted(FMFieldMusic::kMusicListClosed);
        world->selectMusic(musicListPeriod, -1);
        world->updateBgm();
    }
};

FieldSaveLoadMenuServices g_saveLoadMenuServices;

void setSaveLoadMenuServices(bool install) {
    SaveLoadMenuFactory factory = getSaveLoadMenuFactory();
    factory.services = install ? &g_saveLoadMenuServices : nullptr;
    setSaveLoadMenuFactory(factory);
}

// The kind of the field map the world shows now (its area number in the map information), -1
// outside the field: the main menu offers no save on the dungeon kinds.
int32_t currentFieldMapType() { return getFieldMapKind(getCurrentFieldMapId()); }

} // namespace

// What a speech balloon asks of the field: the screen place of a field character's joint and the
// player's place.
Vector3 balloonFieldCharaPosition(int32_t npc, int32_t joint, const Vector3& offset) {
    return getFieldCharaScreenPos(npc, offset, joint);
}

// Message windows of the field stand centred and sized to their text unless the conversation
// camera frames a shot of the talk.
bool balloonNoConversationShot() {
    const FMCameraHelper* helper = FMGlobal::getCameraHelper();
    return helper != nullptr && helper->getShotKind() == -1;
}

void setFieldScreenServices(bool install) {
    setFieldCharaScreenServices(install ? FieldCharaScreenServices{&fieldScreenWorldExists, &projectFieldChara}
                                        : FieldCharaScreenServices{});
    BalloonServices balloon = Balloon::getServices();
    balloon.fieldCharaScreenPosition = install ? &balloonFieldCharaPosition : nullptr;
    balloon.playerPosition = install ? &fieldPlayerPosition : nullptr;
    balloon.noConversationShot = install ? &balloonNoConversationShot : nullptr;
    Balloon::setServices(balloon);
}

void installFieldAppSteps() {
    setAppStep(APP_STEP_CREATE_FIELD_DATA, &createFieldData);
    setAppStep(APP_STEP_LOAD_FIELD_DATA, &loadFieldData);
    setAppStep(APP_STEP_RELEASE_FIELD_DATA, &releaseFieldData);
    GatherPointData::install(true);
    saveServices().areaOfFieldMap = &areaOfFieldMapFromTable;
    TownMapManager::registerCreator(true);
    FMCore::registerCreator();
    FMEffectCore::installCharaEffectHost(true);
    setFieldEventCheckServices(true);
    setFieldGoalServices(true);
    setSchoolMapServices(true);
    setSaveLoadMenuServices(true);
    setFieldMenuQueries(true);
    setFieldScreenServices(true);
    setGoalRewardServices({&resetFieldGimmicks});
    setFieldFreeTimeServices(true);
    setMainMenuFieldSaveHook(&FMStateSaveLoad::settleFieldForSave);
    setMainMenuTopQueries({&currentFieldMapType, &currentStorySummary});
    TitleServices title = getTitleServices();
    title.startLoadedGame = &startLoadedGame;
    setTitleServices(title);
}

void removeFieldAppSteps() {
    setAppStep(APP_STEP_CREATE_FIELD_DATA, nullptr);
    setAppStep(APP_STEP_LOAD_FIELD_DATA, nullptr);
    setAppStep(APP_STEP_RELEASE_FIELD_DATA, nullptr);
    GatherPointData::install(false);
    saveServices().areaOfFieldMap = nullptr;
    TownMapManager::registerCreator(false);
    registerGameModeCreator(GAME_MODE_TYPE_FIELDMAP, nullptr);
    FMEffectCore::installCharaEffectHost(false);
    setFieldEventCheckServices(false);
    setFieldGoalServices(false);
    setSchoolMapServices(false);
    setSaveLoadMenuServices(false);
    setFieldMenuQueries(false);
    setFieldScreenServices(false);
    setGoalRewardServices({});
    setFieldFreeTimeServices(false);
    setMainMenuFieldSaveHook(nullptr);
    setMainMenuTopQueries({});
    TitleServices title = getTitleServices();
    title.startLoadedGame = nullptr;
    setTitleServices(title);
}
