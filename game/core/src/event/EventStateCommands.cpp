// The event's own commands that change the game's state: sound effects, music and voices, event
// flags and executed marks, money, items and knowledge, the party, the calendar and time of day,
// the sky, the calendar HUD's visibility, the system-data save and the growth unlocks. Each
// finishes at once, except the wait for the system save. Ids out of range are the save sections'
// to ignore; the command still finishes. Two switch the deferred passes of the running battle's or
// the field's render manager; one names state the game holds nowhere yet and finishes without effect.
#include <algorithm>

#include "ambrix/render/RenderManager.h"
#include "core/event/Event.h"
#include "core/event/EventQueueHost.h"
#include "core/event/EventStateSeams.h"
#include "core/event/EventModeHost.h"
#include "core/rules/RewardTable.h"
#include "data/sound/SoundUtil.h"
#include "event/SystemSaveQueue.h"
#include "save/party/PartyMember.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/saveload/SaveDataManager.h"
#include "save/archive/SaveSectionServices.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"
#include "ui/overlays/CalendarHud.h"
#include "vxgl/math/Random.h"

namespace {

SavedPlayerPosition g_savedPlayer;

constexpr int32_t kEnvironmentSlot = 2;
constexpr float kFadeLongestSeconds = 5.0f;
constexpr float kFadeFallbackSeconds = 2.0f;
constexpr float kBgFadeHalfVolume = 0.7f;
constexpr float kEnvFadeHalfVolume = 0.4f;
constexpr int32_t kFullKnowledge = 10;
constexpr int32_t kFieldMapCount = 368;
// The contrast commands around the system save: dim (owner 1, mode 2, half a second), then clear.
constexpr uint32_t kContrastSet = 0x75200001u;
constexpr uint32_t kContrastClear = 0x75200002u;
constexpr int32_t kSaveDone = 2;
constexpr int32_t kSaveFailed = 5;
constexpr int32_t kSaveError = -1;
// Growth unlock goals: at least one entry, more than 24, 50 or more.
constexpr int32_t kGrowthGoalFirst = 30;
constexpr int32_t kGrowthGoalMany = 31;
constexpr int32_t kGrowthGoalMost = 32;

int32_t word(const EventCmdArgList& cmd, size_t i, int32_t fallback) {
    int32_t value = fallback;
    cmd.getInt(i, value);
    return value;
}

float hundredths(const EventCmdArgList& cmd, size_t i, float fallback) {
    float value = fallback;
    cmd.getFloat(i, value);
    return value;
}

bool flag(const EventCmdArgList& cmd, size_t i, bool fallback) { return word(cmd, i, fallback ? 1 : 0) != 0; }

// The fade rules of the music and environment fades: a volume strictly between 0 and 1 becomes the
// kind's fixed level, a time above five seconds becomes two.
void fadeMusic(float volume, float seconds, int32_t slot, float halfVolume) {
    if (volume > 0.0f && volume < 1.0f)
        volume = halfVolume;
    if (seconds > kFadeLongestSeconds)
        seconds = kFadeFallbackSeconds;
    SoundUtil::setBgmVolume(seconds, volume, slot);
}

void addDaysToDate(int32_t days) {
    if (days > 0)
        UserDataDate::advanceDays(days);
}

PartyMember* memberOfChara(int32_t character) {
    const int32_t slot = UserDataParty::findSlot(character);
    return slot >= 0 ? UserDataParty::getMember(slot) : nullptr;
}

PartyMember* memberOfLead() { return memberOfChara(UserDataEvent::getFlagValue(UserDataEvent::kFlagLead)); }

void setLevelFrom(PartyMember* member, int32_t level) {
    if (member != nullptr)
        member->setLevel(level);
}

// The sky commands: only with the field world's sky manager.
bool skyExists() { return eventSkyControl().exists != nullptr && eventSkyControl().exists(); }

int32_t currentSkyId() { return eventSkyControl().currentSkyId != nullptr ? eventSkyControl().currentSkyId() : -1; }

void setSkyImmediate(int32_t skyId) {
    if (eventSkyControl().setSkyImmediate != nullptr)
        eventSkyControl().setSkyImmediate(skyId);
}

void unlockGrowth(int32_t eventNumber, int32_t n) {
    if (eventGrowthUnlocks().unlockForEvent == nullptr || eventGrowthUnlocks().unlockedCount == nullptr)
        return;
    eventGrowthUnlocks().unlockForEvent(eventNumber, n);
    const int32_t unlocked = eventGrowthUnlocks().unlockedCount();
    if (unlocked >= 1)
        PlatformAchievement::unlock(kGrowthGoalFirst);
    if (unlocked > 24)
        PlatformAchievement::unlock(kGrowthGoalMany);
    if (unlocked >= 50)
        PlatformAchievement::unlock(kGrowthGoalMost);
}

// 0x75000087: the mark is set while a field mode exists; with the mark, the player's place is taken.
void savePlayerPosition() {
    const EventPlayerPlacement& p = eventPlayerPlacement();
    if (p.fieldModeExists != nullptr && p.fieldModeExists())
        g_savedPlayer.saved = true;
    if (!g_savedPlayer.saved || p.getPlayer == nullptr)
        return;
    int32_t map = -1;
    Vector3 position{0.0f};
    Vector3 rotation{0.0f};
    if (!p.getPlayer(map, position, rotation))
        return;
    g_savedPlayer.mapIndex = map;
    g_savedPlayer.position = position;
    g_savedPlayer.rotation = rotation;
}

// 0x75000088: back to the saved map (changed first when it differs), place and turn; the mark goes.
void restorePlayerPosition() {
    if (!g_savedPlayer.saved)
        return;
    const EventPlayerPlacement& p = eventPlayerPlacement();
    int32_t map = -1;
    Vector3 position{0.0f};
    Vector3 rotation{0.0f};
    const bool hasPlayer = p.getPlayer != nullptr && p.getPlayer(map, position, rotation);
    if (p.changeMap != nullptr && g_savedPlayer.mapIndex >= 0 && (!hasPlayer || map != g_savedPlayer.mapIndex))
        p.changeMap(g_savedPlayer.mapIndex);
    if (p.setPlayer != nullptr)
        p.setPlayer(g_savedPlayer.position, g_savedPlayer.rotation);
    g_savedPlayer.saved = false;
}

} // namespace

const SavedPlayerPosition& savedPlayerPosition() { return g_savedPlayer; }
void resetSavedPlayerPosition() { g_savedPlayer = SavedPlayerPosition{}; }

Event::~Event() { delete m_saveJob; }

void Event::playRingEffect(const EventCmdArgList& cmd) {
    SeRequest request;
    request.id = word(cmd, 1, 0);
    request.delay = hundredths(cmd, 2, 0.0f);
    request.volume = hundredths(cmd, 3, 1.0f);
    request.pan = hundredths(cmd, 4, 64.0f);
    request.pitch = float(word(cmd, 5, 0)) / 100.0f * 0.01f;
    const int32_t result = request.play();
    m_data.m_seHandles[m_data.m_seRingPos] = result;
    m_data.m_seIds[m_data.m_seRingPos] = request.id;
    m_data.m_seRingPos = (m_data.m_seRingPos + 1) % EventData::kSeRingSize;
}

void Event::stopRingEffect(int32_t id) {
    // The most recent play of the id first.
    for (int32_t back = 1; back <= EventData::kSeRingSize; ++back) {
        const int32_t slot = (m_data.m_seRingPos - back + EventData::kSeRingSize) % EventData::kSeRingSize;
        if (m_data.m_seHandles[slot] >= 0 && m_data.m_seIds[slot] == id) {
            SoundUtil::stopSe(m_data.m_seHandles[slot]);
            m_data.m_seHandles[slot] = -1;
            return;
        }
    }
}

void Event::startSystemSave() {
    if (SystemData::getFlagRecord0()) {
        SystemData::mergeFromGame();
    } else if (UserDataEvent::getFlagValue(UserDataEvent::kFlagClearData) != 0) {
        SystemData::setFlagRecord0(true);
        SystemData::mergeFromGame();
    }
    if (m_queue == nullptr)
        return;
    delete m_saveJob;
    m_saveJob = new SaveDataManager(modeManager());
    m_saveJob->saveSystemData();
    send(EventCmdArgList({kContrastSet, 1, 2, 50}));
}

bool Event::isSystemSaveOver() {
    if (m_saveJob == nullptr)
        return true;
    const int32_t state = m_saveJob->poll();
    if (state != kSaveDone && state != kSaveFailed && state != kSaveError)
        return false;
    delete m_saveJob;
    m_saveJob = nullptr;
    send(EventCmdArgList({kContrastClear, 1}));
    return true;
}

bool Event::execStateCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    const int32_t a = word(cmd, 1, -1);
    switch (code) {
    // ---- sound ----
    case 0x75100001:
    case 0x75100008:
    case 0x75100009:
    case 0x7510000a:
        playRingEffect(cmd);
        return true;
    case 0x75100002:
        stopRingEffect(word(cmd, 1, 0));
        return true;
    case 0x75100003: {
        BgmRequest request;
        request.id = word(cmd, 1, 0);
        request.volume = hundredths(cmd, 2, 0.0f);
        request.startSample = word(cmd, 3, 0);
        request.channel = word(cmd, 4, 0);
        request.loop = true;
        request.play();
        return true;
    }
    case 0x75100004:
        SoundUtil::stopBgm(word(cmd, 1, 0));
        return true;
    case 0x75100005:
        SoundUtil::fadeOutBgm(hundredths(cmd, 1, 0.0f), word(cmd, 2, 0));
        return true;
    case 0x75100006:
        SoundUtil::fadeInBgm(hundredths(cmd, 1, 0.0f), word(cmd, 3, 0));
        return true;
    case 0x75100007:
        fadeMusic(hundredths(cmd, 1, 0.0f), hundredths(cmd, 2, 0.0f), word(cmd, 3, 0), kBgFadeHalfVolume);
        return true;
    case 0x7510000b: {
        SeRequest request;
        request.id = word(cmd, 1, 0);
        request.volume = hundredths(cmd, 2, 0.0f);
        request.startSample = word(cmd, 3, 0);
        request.play();
        return true;
    }
    case 0x7510000c:
        SoundUtil::stopBgm(kEnvironmentSlot);
        return true;
    case 0x7510000d:
        SoundUtil::fadeOutBgm(hundredths(cmd, 1, 0.0f), kEnvironmentSlot);
        return true;
    case 0x7510000e:
        SoundUtil::fadeInBgm(hundredths(cmd, 1, 0.0f), kEnvironmentSlot);
        return true;
    case 0x7510000f:
        fadeMusic(hundredths(cmd, 1, 0.0f), hundredths(cmd, 2, 0.0f), kEnvironmentSlot, kEnvFadeHalfVolume);
        return true;
    case 0x7500001f:
        SoundUtil::playVoiceAuto(a);
        return true;
    case 0x75000020: {
        const int32_t range = std::max(word(cmd, 2, 1), 1);
        SoundUtil::playVoiceAuto(a + randRaw() % range);
        return true;
    }

    // ---- flags, executed marks, goals ----
    case 0x75000022:
    case 0x77130004:
        UserDataEvent::setFlagValue(a, word(cmd, 2, 0));
        return true;
    case 0x75000023:
    case 0x77130002:
        UserDataEvent::addFlagValue(a, word(cmd, 2, 0));
        return true;
    case 0x77130003:
        UserDataEvent::addFlagValue(a, -word(cmd, 2, 0));
        return true;
    case 0x77130001:
        for (int32_t f = 0; f < UserDataEvent::kFlagCount; ++f)
            UserDataEvent::setFlagValue(f, word(cmd, 1, 0));
        return true;
    case 0x75000024:
        UserDataEvent::setExecuted(a, flag(cmd, 2, false), -1);
        return true;
    case 0x77120001:
        UserDataEvent::setExecuted(a, flag(cmd, 2, true), -1);
        return true;
    case 0x75000026:
        PlatformAchievement::unlock(word(cmd, 1, 0));
        return true;

    // ---- money ----
    case 0x75000029:
    case 0x77100001:
        UserDataMoney::addMoney(word(cmd, 1, 0), false);
        return true;
    case 0x77100002:
        UserDataMoney::addMoney(-word(cmd, 1, 0), false);
        return true;
    case 0x77100003:
        UserDataMoney::setMoney(word(cmd, 1, UserDataMoney::getMoney()));
        return true;

    // ---- items and knowledge ----
    case 0x75000045:
    case 0x77100004: {
        const int32_t row = pickRewardRow(a);
        if (row < 0)
            return true;
        const int32_t item = getRewardRowItem(row);
        UserDataItem::addCount(item, getRewardRowCount(row));
        UserDataKnowledge::setItemLevel(item, kFullKnowledge, false);
        return true;
    }
    case 0x77100005:
        UserDataItem::addCount(a, word(cmd, 2, 0));
        return true;
    case 0x77140001:
        UserDataKnowledge::setItemLevel(a, word(cmd, 2, 0), false);
        return true;
    case 0x77140003:
        UserDataKnowledge::setFieldMapLevel(a, word(cmd, 2, 0), true);
        return true;
    case 0x77140004: {
        const SaveSectionServices& save = saveServices();
        if (save.areaOfFieldMap == nullptr)
            return true;
        for (int32_t map = 0; map < kFieldMapCount; ++map)
            if (save.areaOfFieldMap(map) == a)
                UserDataKnowledge::setFieldMapLevel(map, word(cmd, 2, 0), false);
        return true;
    }
    case 0x77140005:
        UserDataKnowledge::setRecipeLevel(a, word(cmd, 2, 0), false);
        return true;

    // ---- party ----
    case 0x75000041:
        UserDataParty::joinSquad(word(cmd, 1, 0));
        return true;
    case 0x75000042:
        UserDataParty::leaveSquad(word(cmd, 1, 0));
        return true;
    case 0x77110001:
        UserDataParty::joinSquadByChara(a);
        return true;
    case 0x77110002:
        UserDataParty::leaveSquadByChara(a);
        return true;
    case 0x77110003:
    case 0x7500004e:
        UserDataParty::leaveSquadExceptFirst();
        return true;
    case 0x77110004:
    case 0x77110005:
    case 0x77110006:
    case 0x77110007: {
        const bool whenRun = code == 0x77110004 || code == 0x77110005;
        if (UserDataEvent::isExecuted(a) != whenRun)
            return true;
        if (code == 0x77110004 || code == 0x77110006)
            UserDataParty::joinSquadByChara(word(cmd, 2, -1));
        else
            UserDataParty::leaveSquadByChara(word(cmd, 2, -1));
        return true;
    }
    case 0x7500004c:
        UserDataParty::rememberActiveMembers();
        return true;
    case 0x7500004d:
        UserDataParty::restoreActiveMembers();
        return true;
    case 0x7500002b:
        if (PartyMember* member = memberOfChara(a))
            member->setHp(word(cmd, 2, 999));
        return true;
    case 0x7500002d:
        if (PartyMember* member = memberOfChara(a))
            member->addHp(word(cmd, 2, 999));
        return true;
    case 0x7500002c: {
        const int32_t parameter = word(cmd, 2, 0);
        PartyMember* member = memberOfChara(a);
        if (member != nullptr && parameter >= PartyMember::kPermanentOffset && parameter <= 47) {
            member->addParam(parameter, word(cmd, 3, 0));
            member->recalcParams();
        }
        return true;
    }
    case 0x77110008: {
        PartyMember* member = memberOfChara(a);
        const int32_t n = word(cmd, 2, 0);
        if (member != nullptr && n > 0)
            setLevelFrom(member, member->getLevel() + n);
        return true;
    }
    case 0x77110009: {
        PartyMember* target = memberOfChara(a);
        const PartyMember* base = memberOfChara(word(cmd, 2, -1));
        const int32_t n = word(cmd, 3, 0);
        if (target != nullptr && base != nullptr && n > 0)
            setLevelFrom(target, base->getLevel() + n);
        return true;
    }
    case 0x7711000a: {
        PartyMember* target = memberOfChara(a);
        const PartyMember* lead = memberOfLead();
        if (target != nullptr && lead != nullptr)
            setLevelFrom(target, lead->getLevel() + word(cmd, 2, 0));
        return true;
    }
    case 0x77160001: {
        if (PartyMember* lead = memberOfLead())
            lead->refresh();
        std::vector<PartyMember*> members;
        UserDataParty::collectJoinedMembers(members);
        for (PartyMember* member : members)
            member->refresh();
        return true;
    }

    // ---- values the modes hold ----
    case 0x75000050:
    case 0x75000052:
    case 0x75000082: {
        const uint32_t query = code == 0x75000050 ? 0x76000019u : code == 0x75000052 ? 0x7600001au : 0x7600001bu;
        const size_t field = code == 0x75000050 ? 1 : code == 0x75000052 ? 0 : 2;
        EventCmdArgList asked({query});
        if (code == 0x75000082)
            asked.push(uint32_t(word(cmd, 2, 0)));
        EventQueryResult result;
        if (EventModeHost* host = modeHost())
            host->queryEventCommand(asked, result);
        m_data.setVariable(word(cmd, 1, code == 0x75000082 ? -1 : 10), result.words[field]);
        return true;
    }

    // ---- calendar and time ----
    case 0x75000058:
    case 0x77160004:
    case 0x7716000c:
        addDaysToDate(word(cmd, 1, 0));
        return true;
    case 0x75000059:
    case 0x77160003: {
        int32_t days = word(cmd, 1, 0) - UserDataDate::getDate().getDayOfMonth();
        if (days < 0)
            days += CalendarDate::kDaysPerMonth;
        addDaysToDate(days);
        return true;
    }
    case 0x77160005: {
        CalendarDate target;
        target.setDate(word(cmd, 1, 0), word(cmd, 2, 0), word(cmd, 3, 0), false);
        addDaysToDate(target.getDay() - UserDataDate::getDay());
        return true;
    }
    case 0x77160012:
    case 0x77160013:
    case 0x77160007:
    case 0x7716000d:
    case 0x7716000e:
    case 0x77160017:
        return true;
    case 0x77160019:
        // The time part, and with it the zone the part falls in.
        UserDataDate::setTimePart(word(cmd, 1, 0));
        return true;
    case 0x7716001a:
        UserDataDate::nextTimePart();
        return true;
    case 0x77160016:
        if (skyExists() && eventSkyControl().setSky != nullptr)
            eventSkyControl().setSky(skyIdFor(skyIdToTimePart(currentSkyId()), a), 1);
        return true;
    case 0x75000099:
    case 0x7500009e: {
        if (!skyExists())
            return true;
        const int32_t skyId = skyIdFor(skyIdToTimePart(currentSkyId()), word(cmd, 1, 0));
        setSkyImmediate(skyId);
        if (code == 0x7500009e) {
            if (eventSkyControl().setOverrideWeather != nullptr)
                eventSkyControl().setOverrideWeather(skyId);
            if (eventSkyControl().clearRequests != nullptr)
                eventSkyControl().clearRequests();
        }
        return true;
    }
    case 0x7500009a:
        if (skyExists())
            setSkyImmediate(skyIdFor(word(cmd, 1, 0), skyIdToWeather(currentSkyId())));
        return true;

    // ---- system save, switches, growth ----
    case 0x7500009c:
        startSystemSave();
        return true;
    case 0x7500009d:
        return true;
    case 0x75000069:
        setSystemSaveQueued(true);
        return true;
    case 0x75000053:
        // Only a calendar that exists is switched; the command never makes one.
        if (CalendarHud* calendar = CalendarHud::findInstance())
            calendar->setActive(flag(cmd, 1, true));
        return true;
    case 0x75000085:
        if (m_queue != nullptr)
            m_queue->setSkipAllowed(flag(cmd, 1, false) ? 1 : 0);
        return true;
    case 0x77160018:
        unlockGrowth(m_key.eventIndex, word(cmd, 1, 0));
        return true;
    // The semi-transparent-first flag and the refraction pre-pass placement of the running
    // battle's render manager, else the field's.
    case 0x7500009f:
        if (ambrix::RenderManager* render = ambrix::RenderManager::getEventTarget())
            render->setTransparentFirst(uint8_t(word(cmd, 1, 0)));
        return true;
    case 0x750000a1:
        if (ambrix::RenderManager* render = ambrix::RenderManager::getEventTarget())
            render->setRefractionPrePassEarly(uint8_t(word(cmd, 1, 0)));
        return true;
    // The save-point modes keep no state words of this kind and nothing would read them: the
    // command only finishes.
    case 0x75000084:
        return true;
    case 0x750000a0:
        if (eventStageEnvironment().setAperture != nullptr)
            eventStageEnvironment().setAperture(hundredths(cmd, 1, 0.0f));
        return true;
    case 0x75000087:
        savePlayerPosition();
        return true;
    case 0x75000088:
        restorePlayerPosition();
        return true;
    default:
        return false;
    }
}
