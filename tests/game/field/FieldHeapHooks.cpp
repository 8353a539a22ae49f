// What the field's code makes on first use in whatever heaps a test has up (the characters of the
// registry, the character data table, the goals, the missions and the tables behind them, the
// music list and its jukebox table) goes with those heaps, so that no test finds another's
// leftovers in heaps made after them.
#include "HeapTestSupport.h"

#include "data/items/BonusData.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/screens/LayoutList.h"
#include "data/story/MissionXml.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "freespace/music/BgmListMgr.h"
#include "menu/MissionManager.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"

namespace {
const testsupport::HeapTeardownHook kReleaseMissions(&MissionManager::release);
const testsupport::HeapTeardownHook kReleaseMissionTable(&MissionXml::release);
const testsupport::HeapTeardownHook kReleaseLayoutList(&LayoutList::releaseInstance);
const testsupport::HeapTeardownHook kReleaseBonusData(&BonusData::releaseInstance);
const testsupport::HeapTeardownHook kReleaseGoals(&AchievementManager::release);
const testsupport::HeapTeardownHook kReleaseGoalTable(&AchievementXml::release);
const testsupport::HeapTeardownHook kReleaseCharas(&clearAllCharaLists);
const testsupport::HeapTeardownHook kReleaseCharaTable(&CharaDataTable::destroy);
const testsupport::HeapTeardownHook kReleaseMusicList(&BgmListMgr::release);
const testsupport::HeapTeardownHook kReleaseJukebox(&JukeboxDataTable::releaseInstance);
}
