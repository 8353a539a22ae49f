// Skill effect files and battle macros.
#include "battle/BtlSkillEffect.h"

#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "core/Event.h"
#include "core/EventManager.h"
#include "core/GameModeManager.h"
#include "core/GameModeType.h"
#include "data/TagTables.h"
#include "event/EventCmdArgList.h"

namespace btlskill {

namespace {

// Turns skill macros and effect paths into event files and queues them, along with small command
// events built in memory, on the event manager reached through the battle. Without a battle or a
// manager nothing is queued. Battle variable 7 picks the queue position unless the caller asks for
// the front.
EventManager* macroEventManager(GameModeBattle* battle) {
    GameModeManager* manager = battle != nullptr ? battle->getManager() : nullptr;
    return manager != nullptr ? manager->getEventManager() : nullptr;
}

} // namespace

// A macro outside 0 to kMacroCount - 1 gives an empty name, so the result is "skill/.ebd" and not
// an empty path.
std::string macroPath(int32_t macro) {
    const char* name = macro >= 0 && macro < kMacroCount ? getTagName(TagGroup::SkillCommon, macro, "") : "";
    return std::string("skill/") + (name != nullptr ? name : "") + ".ebd";
}

int32_t queuedMode(const GameModeBattle* battle) {
    return battle != nullptr && battle->getBattleVar(7) != 0 ? EVENT_QUEUE_BEFORE_LAST : EVENT_QUEUE_BACK;
}

void playSkillEffectFile(GameModeBattle* battle, const std::string& path) {
    EventManager* events = macroEventManager(battle);
    if (events == nullptr || path.empty())
        return;
    events->startEventFile(-1, path.c_str(), queuedMode(battle));
    // The zero time step runs the event update right after queueing, without waiting for the next
    // tick.
    battle->getManager()->updateEvents(0.0f);
}

bool runCommandEvent(GameModeBattle* battle, std::span<const uint32_t> words, bool front) {
    EventManager* events = macroEventManager(battle);
    if (events == nullptr)
        return false;
    // Global new serves the User heap; the event manager deletes its events.
    Event* event = new Event(events);
    // Page 0 gets its words before it is selected, and only then is the event handed to the
    // manager.
    event->setPageSequence(0, words);
    event->selectPage(0);
    return events->startLoadedEvent(event, front ? EVENT_QUEUE_FRONT : queuedMode(battle));
}

void playMacro(GameModeBattle* battle, int32_t macro, BtlChara* chara, bool front, bool runNow) {
    EventManager* events = macroEventManager(battle);
    if (events == nullptr)
        return;
    const std::string path = macroPath(macro);
    // The command names the character by battle id, not by character id, and ECT_END closes the
    // word list.
    const uint32_t defaultChara[] = {kSetDefaultCharaCode, chara != nullptr ? uint32_t(chara->getBattleId()) : 0u,
                                     ECT_END};
    // When the file goes to the back, the command is queued first so that it takes effect before
    // the file; without a character no default is set.
    if (!front && chara != nullptr)
        runCommandEvent(battle, defaultChara, false);
    events->startEventFile(-1, path.c_str(), front ? EVENT_QUEUE_FRONT : queuedMode(battle));
    // At the front the command goes in last, so that it runs before the file.
    if (front && chara != nullptr)
        runCommandEvent(battle, defaultChara, true);
    if (runNow)
        battle->getManager()->updateEvents(0.0f);
}

} // namespace btlskill
