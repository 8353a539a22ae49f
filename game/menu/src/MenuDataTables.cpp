// Installation of the main menu's data-load entries and services.
#include "menu/MenuDataTables.h"

#include "core/dataload/DataLoadTable.h"
#include "data/story/MissionXml.h"
#include "menu/FragmentUtil.h"
#include "menu/GrowthSkillXml.h"
#include "menu/MissionManager.h"

namespace {

constexpr int32_t kMissionEntry = 7;
constexpr int32_t kGrowthSkillEntry = 32;

bool loadMissionTables() {
    MissionXml* missions = MissionXml::getInstance();
    return missions != nullptr && missions->load();
}

void releaseMissionTables() {
    MissionManager::release();
    MissionXml::release();
}

bool loadGrowthSkills() {
    GrowthSkillXml* growth = GrowthSkillXml::getInstance();
    return growth != nullptr && growth->load();
}

} // namespace

void installMenuDataTables(bool install) {
    DataLoadTable::setEntry(kMissionEntry, install ? &loadMissionTables : nullptr);
    DataLoadTable::setRelease(kMissionEntry, install ? &releaseMissionTables : nullptr);
    DataLoadTable::setEntry(kGrowthSkillEntry, install ? &loadGrowthSkills : nullptr);
    DataLoadTable::setRelease(kGrowthSkillEntry, install ? &GrowthSkillXml::release : nullptr);
    installMissionServices(install);
    installGrowthServices(install);
}
