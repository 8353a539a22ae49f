// Skill effect files and battle macros.
#include "battle/model/BtlSkillEffect.h"

#include <string>

#include "ambrix/file/PathAlias.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "core/event/Event.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/MonsterDataManager.h"
#include "core/gamemode/RunningBattles.h"
#include "core/rules/SkillQueries.h"
#include "data/tags/TagTables.h"
#include "event/EventCmdArgList.h"
#include "event/EventFiles.h"
#include "save/party/PartyDataManager.h"
#include "save/sections/UserDataEvent.h"

namespace btlskill {

namespace {

// Works out which event file belongs to a skill, a common effect or a macro and queues it on the
// battle's event manager. skillEffectName turns a character and a skill number into a file name,
// and playSkillEffectFile checks the name, queues the file and updates the events at once. Small
// command scripts go through runCommandEvent, which playMacro uses to set the default character
// and to stand in for a macro that could not start. BtlSkillEffectFiles offers the same calls
// bound to its own battle.
EventManager* macroEventManager(BattleContext* battle) {
    GameModeManager* manager = battle != nullptr ? battle->getManager() : nullptr;
    return manager != nullptr ? manager->getEventManager() : nullptr;
}

} // namespace

std::string macroPath(int32_t macro) {
    return std::string("skill/") + getCommonSkillEventName(macro) + ".ebd";
}

bool effectFileExists(const std::string& path) {
    return isSafeEffectName(path) && ambrix::fileExists(eventFilePath(path.c_str()).c_str());
}

// Nonzero battle variable 7 puts new events before the last queued one; otherwise, and for a null
// battle, they go to the back.
int32_t queuedMode(const BattleContext* battle) {
    return battle != nullptr && battle->getBattleVar(7) != 0 ? EVENT_QUEUE_BEFORE_LAST : EVENT_QUEUE_BACK;
}

// Accepts a name of 1 to kMaxNameLength characters that has no leading slash of either kind, no
// colon anywhere and no path segment that is exactly two dots.
bool isSafeEffectName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    if (name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound includes size() because a name ending in a slash leaves start there; that last
    // segment is empty, and compare accepts a start equal to the size.
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const size_t length = (end == std::string::npos ? name.size() : end) - start;
        // The whole segment must match: "skill/../a" is refused at start 6, while "skill/..a" has
        // a segment of length 3 and passes.
        if (name.compare(start, length, "..") == 0 && length == 2)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

void playSkillEffectFile(BattleContext* battle, const std::string& path) {
    EventManager* events = macroEventManager(battle);
    // Names come from the data tables; one that would leave the event folder is not opened.
    if (events == nullptr || !isSafeEffectName(path))
        return;
    events->startEventFile(-1, path.c_str(), queuedMode(battle));
    // The manager is not null here, since the event manager was reached through it. The zero time
    // step updates the events right after queuing without advancing time.
    battle->getManager()->updateEvents(0.0f);
}

// Puts raw command words on page 0 of a new event and queues it. With front set the event goes to
// the front of the queue and battle variable 7 has no say; the word lists built in playMacro end
// with ECT_END.
bool runCommandEvent(BattleContext* battle, std::span<const uint32_t> words, bool front) {
    EventManager* events = macroEventManager(battle);
    if (events == nullptr)
        return false;
    // The event manager destroys its events when they end.
    Event* event = createGameObject<Event>(events);
    if (event == nullptr)
        return false;
    event->setPageSequence(0, words);
    event->selectPage(0);
    return events->startLoadedEvent(event, front ? EVENT_QUEUE_FRONT : queuedMode(battle));
}

namespace {

// A battle runs from its construction (it joins the running battles) until it is destroyed.
bool battleRuns(BattleContext* battle) {
    return battle != nullptr && battle->getManager() != nullptr && getCurrentBattle() != nullptr;
}

// An over-long tag makes a name that the safety check refuses, never a name cut short.
std::string standardName(const char* tag, int32_t number) {
    return std::string("skill/Skill_") + tag + "_" + std::to_string(number) + ".ebd";
}

// Files of the later story that replace a skill's own; the last two only replace a given file.
std::string storyOverride(int32_t skillId, bool explicitGiven) {
    // An empty result means no replacement, and the caller goes on with its usual choice. Skill 43
    // with a given path is replaced, while without one it returns empty and keeps its own file.
    switch (skillId) {
    case 4:
    case 55:
        return standardName(PartyDataManager::getPartyTagName(0), 34);
    case 37:
    case 84:
        return standardName(PartyDataManager::getPartyTagName(2), 33);
    case 42:
    case 89:
        return standardName(PartyDataManager::getPartyTagName(2), 38);
    case 43:
    case 90:
        return explicitGiven ? "skill/SKILL_COMMON_ATTACK_PC02_SKILL09_TIME02.ebd" : "";
    case 45:
    case 92:
        return explicitGiven ? "skill/SKILL_COMMON_HEAL_PC02_SKILL14_TIME02.ebd" : "";
    default:
        return "";
    }
}

} // namespace

// Picks the name in a fixed order: story replacement once 104 is executed, then the explicit path,
// then a random macro of the skill if useSkillTable is set, then the standard name built from tag
// and number. With tag "X" and skill number 12 the standard name is "skill/Skill_X_12.ebd". A pick
// that is refused or has no file becomes kFallbackFile.
std::string skillEffectName(BattleContext* battle, bool isMonster, int32_t charaIndex, int32_t skillNumber,
                            int32_t form, const char* explicitPath, bool useSkillTable) {
    const char* tag = nullptr;
    int32_t skillId = -1;
    if (isMonster) {
        tag = MonsterDataManager::getTagName(charaIndex);
        skillId = MonsterDataManager::getSkill(charaIndex, form, skillNumber);
    } else {
        tag = PartyDataManager::getPartyTagName(charaIndex);
        BtlCharaRoster* mgr = battle != nullptr ? battle->getCharaRoster() : nullptr;
        const BtlChara* chara = mgr != nullptr ? mgr->findByCharaId(PartyDataManager::getPartyCharaId(charaIndex)) : nullptr;
        // A party member who is not in the roster gets skill id -1, which matches no story
        // replacement.
        skillId = chara != nullptr ? chara->getSkillId(skillNumber) : -1;
    }
    const bool explicitGiven = explicitPath != nullptr && explicitPath[0] != '\0';
    std::string name;
    if (UserDataEvent::isExecuted(104))
        name = storyOverride(skillId, explicitGiven);
    if (name.empty()) {
        if (explicitGiven) {
            name = explicitPath;
        } else {
            const char* picked = useSkillTable ? getSkillRandomMacro(skillId) : nullptr;
            // A null tag becomes empty text here, because building a string from a null pointer is
            // undefined.
            name = picked != nullptr && picked[0] != '\0' ? std::string(picked)
                                                           : standardName(tag != nullptr ? tag : "", skillNumber);
        }
    }
    // The name check comes first, so a refused name never reaches the file system. The result is
    // counted before the fallback takes the name's place, so the statistics show how often the
    // wanted file was there.
    const bool found = isSafeEffectName(name) && ambrix::fileExists(eventFilePath(name.c_str()).c_str());
    BtlRunStats::countEffectFile(found);
    if (!found)
        name = kFallbackFile;
    return name;
}

void playSkillEffect(BattleContext* battle, bool isMonster, int32_t charaIndex, int32_t skillNumber, int32_t form,
                     const char* explicitPath, bool useSkillTable) {
    if (!battleRuns(battle))
        return;
    playSkillEffectFile(battle,
                        skillEffectName(battle, isMonster, charaIndex, skillNumber, form, explicitPath, useSkillTable));
}

// Covers two cases only: skill 0 of a monster, and kSpecialAttackSkill of the characters with ids
// 0 to 2. Both need an actor and a target; everything else returns false without playing anything.
bool playSpecialSkillEffect(BattleContext* battle, int32_t skillNumber) {
    if (!battleRuns(battle) || battle->getCharaRoster() == nullptr)
        return false;
    BtlChara* actor = battle->getCharaRoster()->getActor();
    if (actor == nullptr || battle->getCharaRoster()->getTarget() == nullptr)
        return false;
    if (actor->getSide() == BTL_SIDE_MONSTER) {
        if (skillNumber != 0)
            return false;
        // The monster's basic attack; its hits keep the rate they are given.
        playSkillEffect(battle, true, actor->getConstructionIndex(), 0, actor->getForm(), nullptr, true);
        actor->getHitRecord().setKeepRate(true);
        return true;
    }
    if (skillNumber != kSpecialAttackSkill)
        return false;
    const int32_t charaId = actor->getCharaId();
    if (charaId < 0 || charaId > 2)
        return false;
    // The macros of the characters lie two apart, so character id 2 plays kSpecialAttackMacro + 4.
    // The result of playMacro is not passed on: true means the case was handled here, not that the
    // event started.
    playMacro(battle, kSpecialAttackMacro + 2 * charaId, nullptr, true, false);
    return true;
}

void playCommonEffect(BattleContext* battle, BtlChara* chara, int32_t skillId) {
    if (chara == nullptr)
        return;
    if (chara->getSide() == BTL_SIDE_PARTY) {
        // Common effects share the numbered names of the skills, moved up by 10: common type 3
        // asks for number 13 under the member's tag.
        playSkillEffect(battle, false, chara->getConstructionIndex(), getSkillCommonType(skillId) + 10, chara->getForm(),
                        nullptr, false);
    } else if (chara->getSide() == BTL_SIDE_MONSTER) {
        // A monster's common file goes straight to playSkillEffectFile, so neither the story
        // replacement nor kFallbackFile applies to it.
        const char* common = MonsterDataManager::getCommon(chara->getConstructionIndex());
        if (common != nullptr)
            playSkillEffectFile(battle, common);
    }
}

// Queues the macro's file and, when chara is given, a command that makes it the default character,
// keeping the command ahead of the file in both queue modes. The result tells whether the file's
// own event started; it stays false when the empty event took its place.
bool playMacro(BattleContext* battle, int32_t macro, BtlChara* chara, bool front, bool runNow) {
    EventManager* events = macroEventManager(battle);
    if (events == nullptr)
        return false;
    const std::string path = macroPath(macro);
    // The id 0 for a null chara is only a filler: both places that send this command require a
    // chara.
    const uint32_t defaultChara[] = {kSetDefaultCharaCode, chara != nullptr ? uint32_t(chara->getBattleId()) : 0u,
                                     ECT_END};
    // Away from the front the command is queued before the file, the reverse of the front case
    // below.
    if (!front && chara != nullptr)
        runCommandEvent(battle, defaultChara, false);
    BtlRunStats::countMacro(macro, effectFileExists(path));
    const int32_t mode = front ? EVENT_QUEUE_FRONT : queuedMode(battle);
    const bool started = events->startEventFile(-1, path.c_str(), mode);
    // A macro whose event cannot even be made (no room) ends at once as an empty event, so that a
    // state waiting for the macro's end goes on; an unreadable file starts its event without pages.
    if (!started) {
        const uint32_t empty[] = {ECT_END};
        runCommandEvent(battle, empty, front);
    }
    // At the front the command goes in last, so that it runs before the file.
    if (front && chara != nullptr)
        runCommandEvent(battle, defaultChara, true);
    // The update waits until command and file are both queued, so neither is missing when the
    // events run.
    if (runNow)
        battle->getManager()->updateEvents(0.0f);
    return started;
}

} // namespace btlskill

// The members below pass m_battle on, and the null checks are made in the btlskill functions. The
// btlskill:: prefix is needed, because inside a member the plain name would find the member
// itself.
void BtlSkillEffectFiles::playSkillEffect(bool isMonster, int32_t charaIndex, int32_t skillNumber, int32_t form,
                                          const char* explicitPath, bool useSkillTable) {
    btlskill::playSkillEffect(m_battle, isMonster, charaIndex, skillNumber, form, explicitPath, useSkillTable);
}

bool BtlSkillEffectFiles::playSpecialSkillEffect(int32_t skillNumber) {
    return btlskill::playSpecialSkillEffect(m_battle, skillNumber);
}

void BtlSkillEffectFiles::playCommonEffect(BtlChara* chara, int32_t skillId) {
    btlskill::playCommonEffect(m_battle, chara, skillId);
}

void BtlSkillEffectFiles::playSkillEffectFile(const std::string& path) { btlskill::playSkillEffectFile(m_battle, path); }

bool BtlSkillEffectFiles::runCommandEvent(std::span<const uint32_t> words, bool front) {
    return btlskill::runCommandEvent(m_battle, words, front);
}

bool BtlSkillEffectFiles::playMacro(int32_t macro, BtlChara* chara, bool front, bool runNow) {
    return btlskill::playMacro(m_battle, macro, chara, front, runNow);
}
