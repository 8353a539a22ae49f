// The mission evaluation, which runs whenever the goals took an event: 511 missions over 1,241
// goal conditions, one mission issued per pass (the walk, the full goal check after the change and
// the walk that finds nothing more), against its bare peer, one walk over the 511 saved statuses
// reading each mission's issue goal word. The ratio of the two is the cost of an evaluation over
// the least any evaluation must read.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/story/MissionXml.h"
#include "data/tags/TagTables.h"
#include "menu/MissionManager.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementManager.h"
#include "save/archive/AchievementUpdater.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataMission.h"

namespace {

constexpr int32_t kGoalCount = 1241;
// The mission the pass issues: the last one, so each walk reads every status before it.
constexpr int32_t kIssued = kMissionIdCount - 1;
constexpr int32_t kIssueGoal = 7;

std::string tagOf(TagGroup group, int32_t value) { return getTagName(group, value, ""); }

// 1,241 open goals of a spread of work conditions.
void loadGoals() {
    const char* conds[] = {"BATTLE_MONSTER_KILL_COUNT", "BATTLE_WIN_COUNT", "ITEM_GET_ITEM_COUNT",
                           "FIELD_JUMP_COUNT", "MONEY_PLUS", "MISSION_CLEAR"};
    std::string text = "<AchievementList>";
    for (int32_t i = 0; i < kGoalCount; ++i)
        text += "<A WorkCond=\"ACHIEVEMENT_WORK_COND_" + std::string(conds[i % 6]) + "\" Prm0=\"" +
                (i % 6 == 5 ? tagOf(TagGroup::Mission, i % kMissionIdCount) : std::string("5")) + "\" Prm1=\"9\"/>";
    text += "</AchievementList>";
    AchievementXml::getInstance()->parse(text.data(), text.size());
    AchievementUpdater::setSink(AchievementManager::getInstance());
}

// 511 missions, each issued by a goal that stays open (all but the last) and with three targets.
void loadMissions() {
    std::string text = "<MissionList>";
    for (int32_t m = 0; m < kMissionIdCount; ++m) {
        const int32_t issue = m == kIssued ? kIssueGoal : 100 + m;
        text += "<M ach_issue=\"" + tagOf(TagGroup::Achievement, issue) + "\"";
        for (int32_t t = 0; t < 3; ++t)
            text += " ach_tag_0" + std::to_string(t) + "=\"" + tagOf(TagGroup::Achievement, (m * 3 + t) % kGoalCount) + "\"";
        text += " point=\"10\"/>";
    }
    text += "</MissionList>";
    MissionXml::getInstance()->parseMissions(text.data(), text.size());
}

void BM_MissionEvaluationIssuingOne(benchmark::State& state) {
    UserDataMission::reset();
    UserDataAchievement::reset();
    loadGoals();
    loadMissions();
    UserDataAchievement::setValue2(kIssueGoal, kAchievementStateAchieved);
    MissionManager* manager = MissionManager::getInstance();
    for (auto _ : state) {
        UserDataMission::setState(kIssued, 0);
        manager->requestEvaluation();
        manager->update();
        benchmark::DoNotOptimize(UserDataMission::getState(kIssued));
    }
    MissionManager::release();
    MissionXml::release();
    AchievementManager::release();
    AchievementXml::release();
    UserDataMission::reset();
    UserDataAchievement::reset();
}
BENCHMARK(BM_MissionEvaluationIssuingOne);

// The peer: the statuses and issue goals as plain arrays, one pass finding the mission to issue.
void BM_MissionStatusBareWalk(benchmark::State& state) {
    std::vector<int32_t> statuses(kMissionIdCount, 0);
    std::vector<int32_t> issueGoals(kMissionIdCount);
    std::vector<int32_t> achieved(kGoalCount, 0);
    for (int32_t m = 0; m < kMissionIdCount; ++m)
        issueGoals[size_t(m)] = m == kIssued ? kIssueGoal : 100 + m;
    achieved[kIssueGoal] = 1;
    for (auto _ : state) {
        int32_t found = -1;
        for (int32_t m = 0; m < kMissionIdCount && found < 0; ++m)
            if (statuses[size_t(m)] == 0 && achieved[size_t(issueGoals[size_t(m)])] == 1)
                found = m;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_MissionStatusBareWalk);

} // namespace

BENCHMARK_MAIN();
