// Installs the goal and store achievement steps of the application, and the services the goal
// conditions ask of this layer.
#include "core/AchievementAppSteps.h"

#include "core/AppSteps.h"
#include "core/DataLoadTable.h"
#include "core/MonsterDataManager.h"
#include "core/TitleServices.h"
#include "data/BonusData.h"
#include "data/TagTables.h"
#include "save/AchievementManager.h"
#include "save/AchievementServices.h"
#include "save/AchievementXml.h"
#include "save/PlatformAchievement.h"
#include "save/UserDataAchievement.h"

namespace {

// Connects the goal and platform achievement code to the application's start-up, loading and
// shut-down. installAchievementAppSteps puts the small step functions into the step and data-load
// tables, which call them later, and passes applyGoalBonusEntries to the achievement services as a
// callback. A load or create step reports failure when its singleton is missing; the other steps
// succeed in every case.
bool loadGoalDefinitions() {
    AchievementXml* table = AchievementXml::getInstance();
    return table != nullptr && table->loadAll();
}

bool bindPlatformAchievements() {
    PlatformAchievement::initialize();
    return true;
}

bool createAchievementManager() {
    AchievementManager* manager = AchievementManager::getInstance();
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

// Grants what a bonus record holds. A missing table or record grants nothing, and entries of other
// kinds are skipped here.
void applyGoalBonusEntries(int32_t bonus) {
    const BonusData* table = BonusData::getInstance();
    const BonusRecord* record = table != nullptr ? table->getRecord(bonus) : nullptr;
    if (record == nullptr)
        return;
    // Both tags are looked up once, on the first call that finds a record, and kept for the rest
    // of the run, so the tag tables must be ready by then.
    static const int32_t trophy = findBonusEntryTag("BonusEntry_Get_Trophy");
    static const int32_t resetGoal = findBonusEntryTag("BonusEntry_Init_Achievement");
    for (const BonusEntry& entry : record->entries) {
        if (entry.kind == trophy)
            PlatformAchievement::unlock(entry.param[0]);
        else if (entry.kind == resetGoal)
            UserDataAchievement::zeroCondition(entry.param[0]);
    }
}

void installAchievementAppSteps() {
    // Changes one function in a copy of the current services, so those installed earlier by other
    // owners survive the write back.
    TitleServices title = getTitleServices();
    title.resetPlatformAchievements = &PlatformAchievement::reset;
    setTitleServices(title);
    DataLoadTable::setEntry(kGoalDefinitionsLoadEntry, &loadGoalDefinitions);
    DataLoadTable::setRelease(kGoalDefinitionsLoadEntry, &AchievementXml::release);
    setAppStep(APP_STEP_BIND_PLATFORM_ACHIEVEMENTS, &bindPlatformAchievements);
    setAppStep(APP_STEP_CREATE_ACHIEVEMENT_MANAGER, &createAchievementManager);
    setAppStep(APP_STEP_RELEASE_MISSIONS_AND_ACHIEVEMENTS, &releaseAchievementManager);
    setAppStep(APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS, &releasePlatformAchievements);
    AchievementServices& services = achievementServices();
    services.monsterRace = &MonsterDataManager::getRace;
    services.applyBonus = &applyGoalBonusEntries;
}
