// Mode types, names, the create-data record and the factory's creator table.
#include <gtest/gtest.h>

#include <cstring>

#include "../GameModeTestSupport.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"

using namespace modetest;

namespace {

// Checks the path from a mode type to a built mode: the type names, the record that carries a type
// and its arguments, and the table of creators that turns the record into an object. Record tests
// use plain values and need no manager, while factory tests run on the shared fixture with
// recording modes. Map lookups are replaced by small functions, which each test takes out again by
// passing null.
TEST(GameModeTypeTest, NamesAndTheInvalidName) {
    EXPECT_STREQ(getGameModeTypeName(0), "GAME_MODE_TYPE_INFO_FIELDMAP");
    EXPECT_STREQ(getGameModeTypeName(23), "GAME_MODE_TYPE_INFO_EXTRA");
    EXPECT_STREQ(getGameModeTypeName(52), "GAME_MODE_TYPE_INFO_DEBUG_FS_GROW");
    // 53 is the first number after the last named type, so both ends of the range are covered
    // along with a far value.
    for (int32_t type : {-1, 53, 1000})
        EXPECT_STREQ(getGameModeTypeName(type), "INVALID GAMEMODE(check IGameModeTagName.h)");
}

TEST(GameModeTypeTest, UntypedBaseMatchesNoType) {
    GameModeBase mode(nullptr);
    EXPECT_EQ(mode.getTypeId(), -1);
    EXPECT_EQ(mode.getType(), -1);
    EXPECT_STREQ(mode.getTypeName(), kInvalidGameModeName);
    // An untyped mode reports -1, and no valid type may match it, or a search by type could return
    // it.
    for (int32_t type = 0; type < kGameModeTypeCount; ++type)
        EXPECT_FALSE(mode.isType(type));
    EXPECT_EQ(mode.getLayer(), -1);
    EXPECT_FALSE(mode.isRepeatRequested());
    // Without ground of its own the base answers the height of the position it was given, the y
    // value 2.5.
    EXPECT_EQ(mode.getGroundHeight(Vector3(1.0f, 2.5f, 3.0f)), 2.5f);
}

TEST(GameModeCreateDataTest, DefaultsAndFieldMapContinue) {
    GAMEMODE_CREATE_DATA data;
    EXPECT_EQ(data.m_type, -1);
    EXPECT_EQ(data.m_dlcBgmArg, -1);
    EXPECT_EQ(data.m_optionPage, -1);
    EXPECT_TRUE(data.m_movieLayout.flag);
    EXPECT_EQ(data.m_calendarArgs.values[1], 1);
    // Map -1 is stored as it is: the record still becomes a field map request, with its position
    // at zero.
    data.setFieldMap(-1);
    EXPECT_EQ(data.m_type, GAME_MODE_TYPE_FIELDMAP);
    EXPECT_EQ(data.m_fieldMap.mapNumber, -1);
    EXPECT_EQ(data.m_fieldMap.position[0], 0.0f);
    EXPECT_EQ(data.m_fieldMap.position[2], 0.0f);
}

TEST(GameModeCreateDataTest, FieldMapTakesThePositionFromTheMapTable) {
    // Only map 7 has a position here, so the same function serves both the found and the not-found
    // case.
    setMapPositionLookup([](int32_t map, float position[3]) {
        if (map != 7)
            return false;
        position[0] = 1.0f;
        position[1] = 2.0f;
        position[2] = 3.0f;
        return true;
    });
    GAMEMODE_CREATE_DATA data;
    // A stale value is planted here to show that setFieldMap clears it to 0.
    data.m_fieldMap.value = 9;
    data.setFieldMap(7);
    EXPECT_EQ(data.m_fieldMap.mapNumber, 7);
    EXPECT_EQ(data.m_fieldMap.position[1], 2.0f);
    EXPECT_EQ(data.m_fieldMap.value, 0);
    // A failed lookup must zero the position; otherwise the record would go to map 8 with the
    // coordinates of map 7.
    data.setFieldMap(8);
    EXPECT_EQ(data.m_fieldMap.position[1], 0.0f);
    setMapPositionLookup(nullptr);
}

TEST(GameModeCreateDataTest, LinkTableConstructorNeedsAFieldMapEntry) {
    // The first key number picks the outcome: 3 gives an entry of kind 0, 0 gives no entry, and
    // other numbers give kind 1. Refusing when remember is false proves that the constructor
    // passes true.
    setMapLinkLookup([](MapLinkEntry& out, const int32_t key[3], bool remember) {
        if (!remember || key[0] == 0)
            return false;
        out.kind = key[0] == 3 ? 0 : 1;
        out.destination.mapNumber = key[1];
        return true;
    });
    GAMEMODE_CREATE_DATA toField(3, 12, 0);
    EXPECT_EQ(toField.m_type, GAME_MODE_TYPE_FIELDMAP);
    EXPECT_EQ(toField.m_fieldMap.mapNumber, 12);
    EXPECT_FALSE(toField.m_fieldMapStart);
    // An entry is found for key 1, but its kind is not the field map's, so the type stays -1 just
    // as for a missing entry.
    EXPECT_EQ(GAMEMODE_CREATE_DATA(1, 12, 0).m_type, -1);
    EXPECT_EQ(GAMEMODE_CREATE_DATA(0, 12, 0).m_type, -1);
    setMapLinkLookup(nullptr);
    // With no lookup installed the constructor behaves as if the entry were missing.
    EXPECT_EQ(GAMEMODE_CREATE_DATA(3, 12, 0).m_type, -1);
}

TEST(GameModeCreateDataTest, ResetKeepsTypeAndUnlistedFieldsAndCopiesAreDeep) {
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_MENU, 77);
    data.m_libraryArg = 4;
    data.m_menuArg = 5;
    data.m_params[2] = 6;
    BalloonMessageRecord first, second;
    first.textId = 10;
    second.textId = 11;
    data.setBalloonMessages({first, second}, 40);
    GAMEMODE_CREATE_DATA copy(data);
    // The source is changed after the copy was made; a shared message list would show 99 in the
    // copy.
    data.m_balloonMessages[0].textId = 99;
    EXPECT_EQ(copy.m_balloonMessages[0].textId, 10);
    EXPECT_EQ(copy.m_balloonMessageBase, 40);
    copy.reset();
    // The type, the 64-bit value and the library argument survive a reset, while the menu
    // argument, the parameters and the balloon messages go back to their defaults. Code that
    // reuses a record has to overwrite the surviving fields itself.
    EXPECT_EQ(copy.m_type, GAME_MODE_TYPE_MENU);
    EXPECT_EQ(copy.m_value64, 77);
    EXPECT_EQ(copy.m_libraryArg, 4);
    EXPECT_EQ(copy.m_menuArg, 0);
    EXPECT_EQ(copy.m_params[2], 0);
    EXPECT_TRUE(copy.m_balloonMessages.empty());
    EXPECT_EQ(copy.m_balloonMessageBase, -1);
}

TEST(GameModeCreateDataTest, SettersSetTheirTypes) {
    GAMEMODE_CREATE_DATA data;
    // One record goes through all the setters, so each type check also shows that the setter
    // replaces the type left by the one before.
    data.setBattle(nullptr, nullptr, true, false, true);
    EXPECT_EQ(data.m_type, GAME_MODE_TYPE_BATTLE);
    EXPECT_TRUE(data.m_battleFlags[2]);
    data.setMovie(4, true, 1, 2, 3);
    EXPECT_EQ(data.m_type, GAME_MODE_TYPE_MOVIE);
    EXPECT_EQ(data.m_movieParams[2], 3);
    // Balloon messages accompany a request of another type, so this setter leaves the type at
    // movie.
    data.setBalloonMessages({}, 3);
    EXPECT_EQ(data.m_type, GAME_MODE_TYPE_MOVIE);
    data.setCalendarMenu(1, 2, 3, 4, true);
    EXPECT_EQ(data.m_type, GAME_MODE_TYPE_CALENDAR_MENU);
    EXPECT_EQ(data.m_menuArg, 1);
    EXPECT_EQ(data.m_calendarArgs.values[2], 4);
    data.setReinforceFragment(10, 11);
    EXPECT_EQ(data.m_type, GAME_MODE_TYPE_REINFORCE_FRAGMENT);
    EXPECT_EQ(data.m_value64, 10);
    EXPECT_EQ(data.m_callerArg, 11);
    data.setTownMap(5);
    EXPECT_EQ(data.m_type, GAME_MODE_TYPE_TOWN_MAP);
}

class FactoryTest : public GameModeTest {};

// The factory's table builds nothing for these types; of the debug types only the two event
// tools (37 and 39) take a creator.
TEST_F(FactoryTest, UnbuiltTypesGiveNullWhateverIsRegistered) {
    for (int32_t type : {12, 17, 18, 26, 31, 38, 40, 44, 51, 52, -1, 53}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(isBuildableGameModeType(type));
        // Registration itself is refused, so the null from createMode below holds even after an
        // attempt to install a creator.
        EXPECT_FALSE(registerGameModeCreator(type, &createRecordingMode));
        EXPECT_EQ(createMode(*manager, GAMEMODE_CREATE_DATA(type)), nullptr);
    }
}

TEST_F(FactoryTest, TheEventDebugTypesTakeCreators) {
    for (int32_t type : {GAME_MODE_TYPE_EVENT_INFORMATION, GAME_MODE_TYPE_DEBUG_EVENT_CHECK}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(isBuildableGameModeType(type));
        EXPECT_TRUE(registerGameModeCreator(type, &createRecordingMode));
        IGameMode* mode = createMode(*manager, GAMEMODE_CREATE_DATA(type));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->getTypeId(), type);
        // A mode from createMode belongs to no layer, so the test has to destroy it itself.
        destroyGameObject(mode);
    }
}

TEST_F(FactoryTest, RegisteredCreatorBuildsAnUnattachedMode) {
    IGameMode* mode = createMode(*manager, data(GAME_MODE_TYPE_CHAPTER_TITLE, spec("Chapter")));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getTypeId(), GAME_MODE_TYPE_CHAPTER_TITLE);
    EXPECT_EQ(mode->getLayer(), -1);
    EXPECT_TRUE(take().empty()); // not started
    destroyGameObject(mode);
    // Registering null takes the creator out again, and the type then builds nothing.
    registerGameModeCreator(GAME_MODE_TYPE_CHAPTER_TITLE, nullptr);
    EXPECT_EQ(createMode(*manager, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_CHAPTER_TITLE)), nullptr);
}

TEST_F(FactoryTest, ModeWithItsOwnTypeIsFoundByThatType) {
    FakeSpec& extra = spec("Extra");
    // The mode is requested as one type but reports another; searches go by what the mode reports.
    extra.ownType = GAME_MODE_TYPE_FREE_SPACE;
    manager->requestPush(0, data(GAME_MODE_TYPE_EXTRA, extra));
    manager->processRequests();
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_EXTRA, 3), nullptr);
    EXPECT_NE(manager->findMode(GAME_MODE_TYPE_FREE_SPACE, 3), nullptr);
}

TEST(FactoryArgumentsTest, CostumeVariantFromMenuArgument) {
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_COSTUME);
    // A nonzero menu argument gives variant 0 and zero gives variant 1, the reverse of what one
    // might expect.
    data.m_menuArg = 5;
    EXPECT_EQ(getCostumeVariant(data), 0);
    data.m_menuArg = 0;
    EXPECT_EQ(getCostumeVariant(data), 1);
}

} // namespace
