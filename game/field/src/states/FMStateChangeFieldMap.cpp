// The field-map change state.
#include "field/states/FMStateChangeFieldMap.h"

#include <iterator>

#include "core/gamemode/FieldTransition.h"
#include "core/title/TitleServices.h"
#include "data/sound/BgmRequest.h"
#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "freespace/music/BgmListMgr.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldFacts.h"
#include "field/hud/FMTweet.h"
#include "core/event/EventManager.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataKnowledge.h"
#include "ui/overlays/NowLoadingIcon.h"

namespace {

// The music a loaded game resumes with: the first row whose started event has run and whose
// unfinished event has not. The first row is a placeholder; a row holding -1 is never used.
struct LoadedGameBgmRow {
    int32_t startedEvent;
    int32_t unfinishedEvent;
    int32_t bgm;
};
constexpr LoadedGameBgmRow kLoadedGameBgmRows[] = {
    {-1, -1, -1}, {33, 35, 30},   {69, 71, 33},   {81, 83, 36},   {91, 93, 39},
    {102, 105, 39}, {115, 117, 33}, {126, 128, 36}, {131, 133, 30}, {149, 150, 30},
};

// The music list is given with event 36 ("EVENT_CE03_120") and leaves the arrival alone again
// from event 1097 ("EVENT_XF03_040").
constexpr int32_t kMusicListGivenEvent = 36;
constexpr int32_t kMusicListEndEvent = 1097;
// Enemies of this kind on a map off the school make a party member comment on them.
constexpr int32_t kTweetEnemyKind = 1;
// The player stops and eases into its idle motion over this time when the change begins.
constexpr float kMapChangeStandBlend = 0.9f;

void requestRepeat() {
    if (FMCore* mode = FMCore::getInstance())
        mode->setRepeat(true);
}

void requestFoundEvent(FMIState& state, int32_t eventId, bool keep) {
    state.rememberEvent(eventId, keep);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(eventId, false, 0, true);
}

void startWorldContrast(int32_t mode, float seconds) {
    if (FMWorld* world = FMWorld::getInstance())
        world->startContrast(mode, seconds);
}

} // namespace

FMStateChangeFieldMap::FMStateChangeFieldMap()
    : m_runner(std::make_unique<UtilMode<FMStateChangeFieldMap>>(this)) {
    using S = FMStateChangeFieldMap;
    m_runner->addMode(&S::enterBeforeLeave, &S::updateBeforeLeave, nullptr);
    m_runner->addMode(nullptr, &S::updateLoadingIcon, nullptr);
    m_runner->addMode(&S::enterLoad, &S::updateLoad, nullptr);
    m_runner->addMode(&S::enterFadeIn, &S::updateFadeIn, nullptr);
    m_runner->addMode(&S::enterAfterArrival, &S::updateAfterArrival, nullptr);
    m_runner->addMode(&S::enterAnnihilationReturn, &S::updateAnnihilationReturn, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
}

FMStateChangeFieldMap::~FMStateChangeFieldMap() { finalize(); }

void FMStateChangeFieldMap::initialize() {
    if (FMElementHelper* helper = FMGlobal::getElementHelper())
        helper->clear();
    if (checkBeforeEvents)
        m_runner->changeMode(MODE_BEFORE_LEAVE);
    else
        m_runner->changeMode(resetLoadingIcon ? MODE_LOADING_ICON : MODE_LOAD);
    setStateId(FM_STATE_CHANGE_FIELD_MAP);
    if (FMICharacter* player = FMGlobal::getPlayer())
        player->stopAndSetMotion(0, -1, kMapChangeStandBlend, true, false);
}

bool FMStateChangeFieldMap::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateChangeFieldMap::render() {
    m_runner->draw();
    return true;
}

void FMStateChangeFieldMap::draw() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

int32_t FMStateChangeFieldMap::checkMapChangeEvent(int32_t group) const {
    int32_t kind = 0;
    int32_t map = -1;
    int32_t flag = 0;
    FieldTransition::getChangeRequest(kind, map, flag);
    return askEventCheck(EventCheckQuery(group, {kind, map, 0, destination.mapNo}), true).eventIndex;
}

void FMStateChangeFieldMap::enterBeforeLeave() {
    const int32_t eventId = checkMapChangeEvent(EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_BEFORE);
    if (eventId >= 0) {
        requestFoundEvent(*this, eventId, false);
        if (resetLoadingIcon)
            resetLoadingIcon = false;
        else
            startWorldContrast(CONTRAST_MODE_WHITE_IN, 0.0f);
    }
    requestRepeat();
}

int32_t FMStateChangeFieldMap::updateBeforeLeave(float) {
    m_runner->changeMode(resetLoadingIcon ? MODE_LOADING_ICON : MODE_LOAD);
    return 0;
}

int32_t FMStateChangeFieldMap::updateLoadingIcon(float) {
    NowLoadingIcon::setMode(0);
    m_runner->changeMode(MODE_LOAD);
    return 0;
}

void FMStateChangeFieldMap::enterLoad() {
    knowledgeLevel = UserDataKnowledge::getFieldMapLevel(destination.mapNo);
    // The save data keeps the entry value of the map being entered (the annihilation state's).
    UserDataGlobal::setAnnihilationValue(destination.entry);
    if (FMWorld* world = FMWorld::getInstance())
        world->loadMap(destination, keepCharacters);
    startWorldContrast(CONTRAST_MODE_BLACK_OUT, 0.0f);
    FMWorld::restartLoadingIcon();
}

int32_t FMStateChangeFieldMap::updateLoad(float) {
    m_runner->changeMode(MODE_FADE_IN);
    return 0;
}

void FMStateChangeFieldMap::enterFadeIn() { startWorldContrast(CONTRAST_MODE_BLACK_IN, kFadeInSeconds); }

int32_t FMStateChangeFieldMap::updateFadeIn(float) {
    if (checkAfterEvents)
        m_runner->changeMode(MODE_AFTER_ARRIVAL);
    else if (checkAnnihilationReturn)
        m_runner->changeMode(MODE_ANNIHILATION_RETURN);
    else
        finish(true);
    return 0;
}

void FMStateChangeFieldMap::enterAfterArrival() {
    const int32_t eventId = checkMapChangeEvent(EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_AFTER);
    if (eventId >= 0)
        requestFoundEvent(*this, eventId, true);
}

int32_t FMStateChangeFieldMap::updateAfterArrival(float) {
    if (checkAnnihilationReturn)
        m_runner->changeMode(MODE_ANNIHILATION_RETURN);
    else
        finish(true);
    return 0;
}

void FMStateChangeFieldMap::enterAnnihilationReturn() {
    int32_t eventId = -1;
    if (FieldTransition::isPendingAction(2))
        eventId = askEventCheck(EventCheckQuery(EVENT_CHECK_TRIGGER_GROUP_ANNIHILATION_RETURN, {}), true).eventIndex;
    FieldTransition::clearPendingAction();
    if (eventId >= 0)
        requestFoundEvent(*this, eventId, false);
}

int32_t FMStateChangeFieldMap::updateAnnihilationReturn(float) {
    finish(false);
    return 0;
}

void FMStateChangeFieldMap::finish(bool withTweets) {
    if (withTweets)
        commentOnArrival();
    requestRepeat();
    if (restoreMusic)
        restoreLoadedGameMusic();
    setDone(true);
}

// A party member may comment on the place: the map's comments first, then its area's (keyed by the
// map kind the world stored at the load, the number of the map's area record), then the arrival
// trigger and, off the school, a generic one.
void FMStateChangeFieldMap::commentOnArrival() {
    FMTweet* tweets = FMTweet::getInstance();
    const FMCore* mode = FMCore::getInstance();
    const EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    if (tweets == nullptr || (events != nullptr && events->isNumberedEventRunning()))
        return;
    const FMPartySpeakers party = FMTweet::currentPartySpeakers();
    const int32_t map = getCurrentFieldMapId();
    if (tweets->tweetMap(party, map))
        return;
    if (tweets->tweetArea(party, getCurrentFieldMapKind()))
        return;
    // The arrival trigger only until the map is fully known.
    bool shown = knowledgeLevel != UserDataKnowledge::kLibraryLevel && tweets->tweetByTrigger(2, party, map);
    if (!shown && !isSchoolLifeMap(map))
        tweets->tweetGeneric(party);  // its answer does not count as shown
    // Off the school, enemies of kind 1 on the map get their own comment.
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (shown || isSchoolLifeMap(map) || characters == nullptr)
        return;
    for (size_t i = 0; i < characters->getEnemyCount(); ++i) {
        const FMICharacter* enemy = characters->getEnemyAt(i);
        if (enemy != nullptr && enemy->getEnemyKind() == kTweetEnemyKind) {
            tweets->tweetEnemies(party);
            return;
        }
    }
}

int32_t FMStateChangeFieldMap::findLoadedGameBgm() {
    for (const LoadedGameBgmRow& row : kLoadedGameBgmRows) {
        if (row.startedEvent == -1 || row.unfinishedEvent == -1 || row.bgm == -1)
            continue;
        if (UserDataEvent::isExecuted(row.startedEvent) && !UserDataEvent::isExecuted(row.unfinishedEvent))
            return row.bgm;
    }
    return -1;
}

void FMStateChangeFieldMap::restoreLoadedGameMusic() {
    if (const int32_t bgm = findLoadedGameBgm(); bgm != -1) {
        BgmRequest request;
        request.id = bgm;
        request.channel = 0;
        request.play();
        return;
    }
    // Otherwise the music list's first unlock table; once the list has been given to the player
    // (event 36 ran) and until event 1097 runs, the list plays its first entry.
    if (const auto setMode = getTitleServices().setMusicListMode)
        setMode(0, false);
    if (UserDataEvent::isExecuted(kMusicListGivenEvent) && !UserDataEvent::isExecuted(kMusicListEndEvent) &&
        BgmListMgr::exists() && BgmListMgr::get()->countInPlaylist() > 0)
        BgmListMgr::get()->play(-1, false, BgmListMgr::kFadeSeconds);
}
