// The in-game goals: loading the 1,241 goal definitions through the game's loader (parse, bind,
// convert every tag) against the bare peer, a tinyxml2 parse of the same text reading each
// attribute; and one notification through the goal manager, which reaches only the goals watching
// its kind, against a plain scan of all 1,241 conditions for the watchers of that kind.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "data/tags/TagTables.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataAchievement.h"

namespace {

// 1,241 goals cycling through a spread of work conditions, each with gates and tag parameters.
const std::string& goalText() {
    // The lambda runs once, so the loader, the bare parse and the manager all work on the same
    // text, and building it is not timed when callers fetch it before their loops.
    static const std::string text = [] {
        const char* conds[] = {
            "BATTLE_MONSTER_KILL_COUNT", "BATTLE_WIN_COUNT",   "ITEM_GET_ITEM_COUNT",
            "FIELD_JUMP_COUNT",          "EVENT_EXEC_KIND",    "MONEY_PLUS",
            "ACHIEVEMENT_CLEAR",         "FIELD_GATHER_COUNT", "BATTLE_DAMAGE_TOTAL_COUNT"};
        std::string out = "<AchievementList>\n";
        // Goal 10 gets name 1010, icon 10, goal 11 as its end gate and the second condition,
        // BATTLE_WIN_COUNT. The modulo on the end gate makes the last goal point back to goal 0,
        // and the other modulos keep each tag index below the count given for its group.
        for (int i = 0; i < kAchievementCount; ++i) {
            out += "<Achievement NameStrID=\"" + std::to_string(1000 + i) + "\" IconNo=\"" +
                   std::to_string(i % 40) + "\" StartEvent=\"" + getTagName(TagGroup::Event, i % 1758, "") +
                   "\" EndAchievement=\"" +
                   getTagName(TagGroup::Achievement, (i + 1) % kAchievementCount, "") + "\" Bonus=\"" +
                   getTagName(TagGroup::Bonus, i % 244, "") + "\" WorkCond=\"ACHIEVEMENT_WORK_COND_" +
                   conds[i % 9] + "\" Prm0=\"" + getTagName(TagGroup::Monster, i % 146, "") +
                   "\" Prm1=\"5\" Prm2=\"-1\"/>\n";
        }
        return out + "</AchievementList>\n";
    }();
    return text;
}

void BM_GoalDefinitionsLoad(benchmark::State& state) {
    const std::string& text = goalText();
    // The instance is fetched once and parsed into again on every iteration, so the loop times
    // repeated loads into one table. The release at the end matters because the library may call
    // this function several times while it settles on an iteration count.
    AchievementXml* table = AchievementXml::getInstance();
    for (auto _ : state) {
        table->parse(text.data(), text.size());
        benchmark::DoNotOptimize(table->getRecord(kAchievementCount - 1).m_workCond);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    AchievementXml::release();
}
BENCHMARK(BM_GoalDefinitionsLoad);

void BM_GoalDefinitionsBareTinyxml2(benchmark::State& state) {
    const std::string& text = goalText();
    // Sixteen names are looked up although each generated goal carries nine of them. The missing
    // ones cost a full walk of the element's attributes, and found ends at 9 per goal, 11,169 for
    // 1,241 goals.
    const char* names[] = {
        "NameStrID", "IconNo",    "StartEvent", "EndEvent", "StartAchievement", "EndAchievement",
        "Field",     "FieldArea", "Mission",    "Bonus",    "WorkCond",         "Prm0",
        "Prm1",      "Prm2",      "Prm3",       "Prm4"};
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        document.Parse(text.data(), text.size());
        size_t found = 0;
        // The root is used without a null test, which relies on goalText() being well-formed.
        for (const tinyxml2::XMLElement* e = document.RootElement()->FirstChildElement(); e != nullptr;
             e = e->NextSiblingElement())
            for (const char* name : names)
                found += e->Attribute(name) != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GoalDefinitionsBareTinyxml2);

// The manager over the definitions above, with every goal left open.
AchievementManager& loadedManager() {
    const std::string& text = goalText();
    // The definitions are parsed before the manager is fetched. The reference returned lasts until
    // AchievementManager::release(), so callers finish with it first.
    AchievementXml::getInstance()->parse(text.data(), text.size());
    return *AchievementManager::getInstance();
}

void BM_GoalNotification(benchmark::State& state) {
    AchievementManager& manager = loadedManager();
    // Progress is reset before the manager is enabled and before timing starts, so goals completed
    // by an earlier run do not carry over.
    UserDataAchievement::reset();
    manager.setEnabled(true);
    for (auto _ : state)
        manager.dispatch(AchievementEvent{ACHIEVEMENT_EVENT_JUMP, 0, 0, 0});
    // The manager is released before the definitions it was loaded over, the reverse of
    // loadedManager(). The next benchmark then loads both again.
    AchievementManager::release();
    AchievementXml::release();
}
BENCHMARK(BM_GoalNotification);

void BM_GoalNotificationFullScan(benchmark::State& state) {
    AchievementManager& manager = loadedManager();
    UserDataAchievement::reset();
    // The pointers are collected before timing, so the loop pays for the scan and not for
    // getCondition. They are not released here and must not be used once the manager is released.
    std::vector<AchievementBase*> conditions;
    for (int32_t id = 0; id < kAchievementCount; ++id)
        conditions.push_back(manager.getCondition(id));
    const AchievementEvent event{ACHIEVEMENT_EVENT_JUMP, 0, 0, 0};
    for (auto _ : state) {
        bool taken = false;
        // handleEvent stands on the left of the || so that every watcher receives the event; with
        // taken first, the scan would skip the remaining watchers after the first one that
        // answered true.
        for (AchievementBase* condition : conditions)
            if (condition->getWatchedKind() == event.m_kind)
                taken = condition->handleEvent(event) || taken;
        benchmark::DoNotOptimize(taken);
    }
    AchievementManager::release();
    AchievementXml::release();
}
BENCHMARK(BM_GoalNotificationFullScan);

} // namespace

BENCHMARK_MAIN();
