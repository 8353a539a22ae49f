// Installs the goal and store achievement steps of the application.
#include "core/AchievementAppSteps.h"

#include "core/AppSteps.h"
#include "core/DataLoadTable.h"
#include "core/TitleServices.h"
#include "save/AchievementXml.h"
#include "save/PlatformAchievement.h"

namespace {

bool loadGoalDefinitions() {
    AchievementXml* table = AchievementXml::getInstance();
    return table != nullptr && table->loadAll();
}

bool bindPlatformAchievements() {
    PlatformAchievement::initialize();
    return true;
}

bool releasePlatformAchievements() {
    PlatformAchievement::finalize();
    return true;
}

} // namespace

void installAchievementAppSteps() {
    TitleServices title = getTitleServices();
    title.resetPlatformAchievements = &PlatformAchievement::reset;
    setTitleServices(title);
    DataLoadTable::setEntry(kGoalDefinitionsLoadEntry, &loadGoalDefinitions);
    DataLoadTable::setRelease(kGoalDefinitionsLoadEntry, &AchievementXml::release);
    setAppStep(APP_STEP_BIND_PLATFORM_ACHIEVEMENTS, &bindPlatformAchievements);
    setAppStep(APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS, &releasePlatformAchievements);
}
