// Installs the goal and store achievement steps of the application, and the services the goal
// conditions ask of this layer.
#include "core/app/AchievementAppSteps.h"

#include "core/app/AppSteps.h"
#include "core/dataload/DataLoadTable.h"
#include "core/rules/GoalReward.h"
#include "core/rules/MonsterDataManager.h"
#include "core/title/TitleServices.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementServices.h"
#include "save/achievement/AchievementXml.h"
#include "save/achievement/PlatformAchievement.h"

namespace {

// Creates the table on first use; the entry fails if there is no table or its load fails.
bool loadGoalDefinitions() {
    AchievementXml* table = AchievementXml::getInstance();
    return table != nullptr && table->loadAll();
}

// Step functions must return a bool, so this wrapper reports success whatever initialize did.
bool bindPlatformAchievements() {
    PlatformAchievement::initialize();
    return true;
}

bool createAchievementManager() {
    AchievementManager* manager = AchievementManager::getInstance();
    // The sink is set before the null test, so a failed creation clears the sink as well as
    // failing the step.
    AchievementUpdater::setSink(manager);
    return manager != nullptr;
}

bool releaseAchievementManager() {
    AchievementManager::release();
    return true;
}

bool releasePlatformAchievements() {
    PlatformAchievement::finalize();
    return true;
}

} // namespace

void installAchievementAppSteps() {
    // The services are copied, changed in one member and written back, so functions other code
    // installed are kept. Starting from an empty set would drop them.
    TitleServices title = getTitleServices();
    title.resetPlatformAchievements = &PlatformAchievement::reset;
    setTitleServices(title);
    DataLoadTable::setEntry(kGoalDefinitionsLoadEntry, &loadGoalDefinitions);
    // Pairs the release with the same entry as the load, so the table can let the definitions go
    // again.
    DataLoadTable::setRelease(kGoalDefinitionsLoadEntry, &AchievementXml::release);
    setAppStep(APP_STEP_BIND_PLATFORM_ACHIEVEMENTS, &bindPlatformAchievements);
    setAppStep(APP_STEP_CREATE_ACHIEVEMENT_MANAGER, &createAchievementManager);
    setAppStep(APP_STEP_RELEASE_MISSIONS_AND_ACHIEVEMENTS, &releaseAchievementManager);
    setAppStep(APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS, &releasePlatformAchievements);
    // This accessor gives a reference, so the two assignments take effect at once and need no
    // write-back.
    AchievementServices& services = achievementServices();
    services.monsterRace = &MonsterDataManager::getRace;
    services.applyBonus = &applyGoalReward;
}
