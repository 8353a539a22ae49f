// The player's outfit by map and wet level, and the wet level's rise in the rain.
#include <gtest/gtest.h>

#include <string>

#include "field/data/FMDataInformation.h"
#include "field/character/FMPlayerOutfit.h"
#include "menu/costume/tables/CostumeData.h"
#include "save/sections/UserDataCostume.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Checks how a map's record, the stored wet level and a chosen costume decide the player's model
// number. The helper writes one map row, and the fixture parses six of them into m_info, which is
// not passed to the tested functions but has to be filled before they run. updatePlayerWetLevel
// stores the level in UserDataFMap and getFieldModelNumber reads it from there, so a test sets or
// updates the level before asking for a model. That level outlives a test and is therefore reset
// on both sides.
std::string outfitMapRow(int map, int area, int outfit, int parts, int noWeather) {
    return "<row map=\"" + std::to_string(map) + "\" area=\"" + std::to_string(area) + "\" charaVariant=\"" +
           std::to_string(outfit) + "\" outfitParts=\"" + std::to_string(parts) + "\" skyFlag=\"" +
           std::to_string(noWeather) + "\" group=\"-1\" number2=\"-1\"/>\n";
}

class FMPlayerOutfitTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDataFMap::reset();
        m_info.initialize(0);
        // Map 1 follows the wet level, 2 fixes outfit 0, 3 outfit 2, 4 has no weather, 5 is an
        // indoor area kind, 6 has no outfit rule.
        ASSERT_TRUE(m_info.parse("<?xml version=\"1.0\"?>\n<root>\n" + outfitMapRow(1, 0, 1, 1, 0) +
                                 outfitMapRow(2, 0, 0, 0, 0) + outfitMapRow(3, 1, 2, 2, 0) + outfitMapRow(4, 0, 1, 7, 1) +
                                 outfitMapRow(5, 5, 1, 0, 0) + outfitMapRow(6, 0, 3, 0, 0) + "</root>\n"));
    }
    void TearDown() override { UserDataFMap::reset(); }
    FMDataInformation m_info;
};

constexpr int32_t kClearSky = 5;       // noon, clear
constexpr int32_t kLightRainSky = 7;   // noon, light rain
constexpr int32_t kHeavyRainSky = 8;   // noon, heavy rain

TEST_F(FMPlayerOutfitTest, WetLevelRisesInRainAndFallsOtherwise) {
    // Three updates from 0 end at 4. Rain raises the level faster than dry weather lowers it: one
    // light rain update below takes it from 2 to 4, while drying takes off one at a time.
    for (int i = 0; i < 3; ++i)
        updatePlayerWetLevel(1, kHeavyRainSky);
    EXPECT_EQ(UserDataFMap::getWetLevel(), 4);
    const FMOutfitCharacter player{0, 11, {}};
    EXPECT_EQ(getFieldModelNumber(player, 1), 5);

    updatePlayerWetLevel(1, kClearSky);
    EXPECT_EQ(UserDataFMap::getWetLevel(), 3);
    updatePlayerWetLevel(4, kHeavyRainSky);  // no weather: dries whatever the sky
    EXPECT_EQ(UserDataFMap::getWetLevel(), 2);
    updatePlayerWetLevel(5, kClearSky);      // area kind 5 leaves it
    EXPECT_EQ(UserDataFMap::getWetLevel(), 2);
    updatePlayerWetLevel(1, kLightRainSky);
    EXPECT_EQ(UserDataFMap::getWetLevel(), 4);
    // Six drying updates on a level of 4 pass zero by two, so the level must stop at 0 and not
    // wrap round.
    for (int i = 0; i < 6; ++i)
        updatePlayerWetLevel(4, kClearSky);
    EXPECT_EQ(UserDataFMap::getWetLevel(), 0);
    updatePlayerWetLevel(99, kHeavyRainSky);  // no record
    EXPECT_EQ(UserDataFMap::getWetLevel(), 0);
}

TEST_F(FMPlayerOutfitTest, ModelByMapLevelAndCostume) {
    struct Case {
        int32_t level;
        FMOutfitCharacter character;
        int32_t map;
        int32_t model;
    };
    const FMCostumeModels costume{20, 21, 22};
    // Without a costume on map 1, level 0 gives model 2, levels 1 and 2 give 4, and levels 3 and 4
    // give 5; the costume gives 20, 21 and 22 in the same steps. Maps 2 and 6 show the costume's
    // dry model even at level 4. With no map, or for character 7 without a costume, the
    // character's own number 11 is used, and ids 655 and -1 give -1.
    const Case cases[] = {
        {1, {0, 11, {}}, 1, 4},       {2, {0, 11, {}}, 1, 4},      {0, {0, 11, {}}, 1, 2},
        {3, {0, 11, {}}, 1, 5},       {1, {0, 11, costume}, 1, 21}, {0, {0, 11, costume}, 1, 20},
        {4, {0, 11, costume}, 1, 22}, {4, {0, 11, {}}, 2, 0},      {4, {0, 11, {}}, 3, 3},
        {4, {0, 11, costume}, 6, 20}, {4, {0, 11, {}}, -1, 11},    {4, {7, 11, {}}, 1, 11},
        {4, {7, 11, costume}, 2, 20}, {4, {655, 11, {}}, 1, -1},   {4, {-1, 11, {}}, 1, -1},
    };
    for (const Case& c : cases) {
        UserDataFMap::setWetLevel(uint8_t(c.level));
        EXPECT_EQ(getFieldModelNumber(c.character, c.map), c.model)
            << "chara " << c.character.charaId << " map " << c.map << " level " << c.level;
    }
    // The mapping does not follow the order of the numbers: 1, 2 and 3 give parts 6, 5 and 7.
    // Values outside it give -1.
    EXPECT_EQ(getFieldPartSetPart(1), 6);
    EXPECT_EQ(getFieldPartSetPart(2), 5);
    EXPECT_EQ(getFieldPartSetPart(3), 7);
    EXPECT_EQ(getFieldPartSetPart(4), -1);
    EXPECT_EQ(getFieldPartSetPart(-1), -1);
}

TEST_F(FMPlayerOutfitTest, ChosenCostumeGivesItsThreeModels) {
    // The services are installed before any selection is made and removed last.
    costume::installCostumeServices();
    UserDataCostume::reset();
    costume::setSelection(0, 1); // models 573 / 574 / 574
    // This choice is read back below under character id 16, whose dry model is 629.
    costume::setSelection(2, 22);
    const FMCostumeModels models = readCostumeModels(0);
    EXPECT_EQ(models.dry, 573);
    EXPECT_EQ(models.damp, 574);
    EXPECT_EQ(models.wet, 574);
    EXPECT_EQ(readCostumeModels(16).dry, 629);
    EXPECT_EQ(readCostumeModels(17).dry, -1); // a second form wears no costume of its own
    UserDataFMap::setWetLevel(1);
    EXPECT_EQ(getFieldModelNumber({0, 11, readCostumeModels(0)}, 1), 574);
    EXPECT_EQ(getFieldModelNumber({16, 11, readCostumeModels(16)}, 1), 629);

    costume::setSelection(0, 0); // the default costume keeps the plain outfit numbers 2 / 4 / 5
    UserDataFMap::setWetLevel(4);
    EXPECT_EQ(getFieldModelNumber({0, 11, readCostumeModels(0)}, 1), 5);

    // Suppression hides the costume without clearing the selection. It is a global switch, so it
    // is turned off again before the test ends.
    costume::setCostumeSuppressed(true);
    EXPECT_EQ(readCostumeModels(16).dry, -1);
    costume::setCostumeSuppressed(false);
    UserDataCostume::reset();
    costume::removeCostumeServices();
}

} // namespace
