// The main menu and the school map opened from the field.
#include "field/states/FMStateMenuOpen.h"

#include <algorithm>

#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeType.h"
#include "data/sound/SoundUtil.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "field/states/FMFieldModePush.h"
#include "save/party/UserDataParty.h"

// ---- main menu ----

FMStateMenuMain::FMStateMenuMain(int32_t page)
    : m_runner(std::make_unique<UtilMode<FMStateMenuMain>>(this)), m_page(page) {
    m_runner->setHooks(nullptr, nullptr, nullptr, nullptr);
    // This is the one mode, number 0. Its enter function pushes the menu and its update function
    // waits for the menu to go.
    m_runner->addMode(&FMStateMenuMain::enterMenu, &FMStateMenuMain::updateMenu, nullptr);
}

FMStateMenuMain::~FMStateMenuMain() { m_runner.reset(); }

FMStateMenuMain::Companions FMStateMenuMain::currentCompanions() {
    // The three ids are copied out, so the list kept in m_before does not follow changes the menu
    // makes to the squad.
    const int32_t* squad = UserDataParty::squad();
    return {squad[0], squad[1], squad[2]};
}

bool FMStateMenuMain::companionsDiffer(const Companions& before, const Companions& after) {
    // Only ids that are new count, not their order. From {1, 2, 3} to {3, 1, 2} nothing differs,
    // while {1, 2, 4} differs because of the 4. An id that merely appears twice afterwards is no
    // difference.
    return std::any_of(after.begin(), after.end(),
                       [&](int32_t id) { return std::find(before.begin(), before.end(), id) == before.end(); });
}

void FMStateMenuMain::initialize() {
    SoundUtil::playSe(kOpenSound);
    SoundUtil::stopVoice(1);
    setStateId(kStateId);
    // The squad is noted before the mode that pushes the menu starts, since repairAfterMenu()
    // compares against it.
    m_before = currentCompanions();
    m_runner->changeMode(0);
}

bool FMStateMenuMain::update(float dt) {
    // The runner goes before the world, so repairs made as the menu closes are in place when the
    // world animates in the same pass.
    m_runner->update(dt);
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    return true;
}

bool FMStateMenuMain::render() {
    fmstates::drawFieldWorld();
    return true;
}

void FMStateMenuMain::enterMenu() {
    GAMEMODE_CREATE_DATA data;
    data.m_type = GAME_MODE_TYPE_MENU;
    data.m_value64 = fmstates::callingFieldMode();
    data.m_menuArg = m_page;
    // The result is kept because a menu that could not be opened and one that has closed again
    // look the same to isFieldModeOpen().
    m_menuOpened = fmstates::pushFieldMode(data, "the main menu");
}

int32_t FMStateMenuMain::updateMenu(float) {
    if (m_menuOpened && fmstates::isFieldModeOpen(GAME_MODE_TYPE_MENU))
        return 0;
    // If the menu never opened, nothing can have changed, so the state ends without the repair.
    if (m_menuOpened)
        repairAfterMenu();
    setDone(true);
    return 0;
}

void FMStateMenuMain::repairAfterMenu() {
    // Costume changes made in the menu take effect.
    if (const FMICharacter* player = FMGlobal::getPlayer(); player != nullptr && player->getModel() != nullptr)
        player->getModel()->completeSetup();
    // The calendar comes back over the map the menu covered.
    if (FMWorld* world = FMWorld::getInstance())
        world->setCalendarVisibility(world->getMapNo());
    // The costume and the calendar are refreshed after any menu visit. The people of the map are
    // touched only when someone new has joined the squad.
    m_after = currentCompanions();
    if (!companionsDiffer(m_before, m_after))
        return;
    const int32_t map = getCurrentFieldMapId();
    // On a school-life map switching the character list on is enough, and the field's NPCs are not
    // rebuilt.
    if (isSchoolLifeMap(map)) {
        setCharaListActive(1, true, false, -1);
        return;
    }
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore()) {
        // The old NPCs go before the new ones are made, so nobody stands on the map twice.
        characters->removeAllNpcs();
        setCharaListActive(1, false, false, -1);
        // The flag is up just for the creation below. Nothing between the two calls returns early,
        // so it cannot stay set.
        FieldTransition::setNpcBatchFlag(true);
        characters->createNpcsForMap(map, 0);
        FieldTransition::setNpcBatchFlag(false);
    }
    // The person whose access icon may have shown is gone with the old NPCs.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideNearAccessIcon();
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (ambrix::AXNowLoading* icon = framework != nullptr ? framework->getNowLoading() : nullptr)
        icon->setVisible(true, true);
}

// ---- school map ----

FMStateSchoolMap::FMStateSchoolMap() : m_runner(std::make_unique<UtilMode<FMStateSchoolMap>>(this)) {
    // The school map also has a single mode, but no squad is noted beforehand because nothing is
    // repaired afterwards.
    m_runner->addMode(&FMStateSchoolMap::enterMap, &FMStateSchoolMap::updateMap, nullptr);
}

FMStateSchoolMap::~FMStateSchoolMap() { m_runner.reset(); }

void FMStateSchoolMap::initialize() {
    SoundUtil::playSe(kOpenSound);
    SoundUtil::stopVoice(1);
    m_runner->changeMode(0);
}

bool FMStateSchoolMap::update(float dt) {
    m_runner->update(dt);
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    return true;
}

bool FMStateSchoolMap::render() {
    fmstates::drawFieldWorld();
    return true;
}

void FMStateSchoolMap::enterMap() {
    GAMEMODE_CREATE_DATA data;
    data.m_type = GAME_MODE_TYPE_SCHOOL_MAP;
    // The caller travels in m_callerArg here, whereas the main menu takes it in m_value64.
    data.m_callerArg = fmstates::callingFieldMode();
    m_mapOpened = fmstates::pushFieldMode(data, "the school map");
}

int32_t FMStateSchoolMap::updateMap(float) {
    // A map that failed to open and a map that has closed both end the state at once, so one test
    // covers them.
    if (!m_mapOpened || !fmstates::isFieldModeOpen(GAME_MODE_TYPE_SCHOOL_MAP))
        setDone(true);
    return 0;
}
