// Gimmicks across the field world's map loads: the world's element core owns the manager, a map
// change takes the departing map's gimmicks away with their states saved, and the new map's list
// is made.
#include "../../core/GameModeTestSupport.h"
#include "../FieldModeFixture.h"

#include <memory>

#include "core/gamemode/FieldTransition.h"
#include "event/chara/CharaDataTable.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Both hooks rebuild the field map lists, so records saved by an earlier test cannot satisfy the
// lookups here, and those saved here do not reach the next test. The base fixture is set up first
// and torn down last, so it surrounds the rebuilding.
class FMGimmickMapChangeTest : public fieldtest::FieldModeTest {
protected:
    void SetUp() override {
        FieldModeTest::SetUp();
        releaseFieldMapLists();
        createFieldMapLists();
    }
    void TearDown() override {
        releaseFieldMapLists();
        createFieldMapLists();
        FieldModeTest::TearDown();
    }
};

TEST_F(FMGimmickMapChangeTest, LeavingAMapOrTheFieldSavesItsGimmicksAndTheNewMapGetsItsList) {
    auto field = std::make_unique<FMCore>(manager);
    field->start();
    FMWorld& world = *field->getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
    ASSERT_NE(gimmicks, nullptr);
    ASSERT_NE(gimmicks->getMapGimmicks(1), nullptr) << "a map without a placement file has an empty list";

    FMGimmickProperty saved;
    // The saved state is later looked up by map number and this id, here map 1 and 77.
    saved.fixID = 77;
    saved.gimmickTypeTag = 9;
    saved.saveFlag = true;
    FMGimmickBase* gimmick = gimmicks->addGimmick(1, saved);
    ASSERT_NE(gimmick, nullptr);
    ASSERT_TRUE(gimmicks->placeGimmicks(1, -1));
    // State 6 is the number expected in the saved record once the map has changed.
    gimmick->setState(6);
    world.animate(1.0f / 60.0f);

    entry.mapNo = 2;
    world.loadMap(entry, false);
    // The manager outlives the map change, so the pointer taken on map 1 stays usable below. The
    // gimmick pointer is not used again, because its map's list is gone.
    EXPECT_EQ(FMGlobal::getGimmickManager(), gimmicks);
    const FMapGimmickEntry* record = UserDataFMap::findGimmick(1, 77);
    ASSERT_NE(record, nullptr) << "the departing map's states are saved before its gimmicks go";
    EXPECT_EQ(record->value, 6);
    EXPECT_EQ(gimmicks->getMapGimmicks(1), nullptr);
    EXPECT_NE(gimmicks->getMapGimmicks(2), nullptr);
    EXPECT_TRUE(gimmicks->getPlacedGimmicks().empty());
    // One frame runs on the new map after the placed list was emptied, so the update has to cope
    // with map 1's gimmick being gone.
    world.animate(1.0f / 60.0f);

    // Only the id changes, so the save flag and type carry over from the first gimmick. This one
    // is never placed, which shows that saving at the field's end does not depend on placement.
    saved.fixID = 78;
    FMGimmickBase* second = gimmicks->addGimmick(2, saved);
    ASSERT_NE(second, nullptr);
    second->setState(3);
    // Destroying the field ends the world and its manager, so only static lookups follow. The
    // saved record has to outlive them both.
    field.reset();
    EXPECT_EQ(FMGlobal::getGimmickManager(), nullptr);
    ASSERT_NE(UserDataFMap::findGimmick(2, 78), nullptr) << "the field's end saves every map's gimmicks";
    EXPECT_EQ(UserDataFMap::findGimmick(2, 78)->value, 3);
}

} // namespace
