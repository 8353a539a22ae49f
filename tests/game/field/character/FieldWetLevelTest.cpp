// The player's wet level follows the weather of each map the field world enters.
#include "../FieldStateFixture.h"

#include <memory>

#include "field/data/FMDataInformation.h"
#include "save/sections/UserDataFMap.h"

namespace {

class FieldWetLevelTest : public fieldstate::FieldStateTest {
protected:
    void TearDown() override {
        FieldStateTest::TearDown();
        m_info.reset();
        UserDataFMap::reset();
    }
    std::unique_ptr<FMDataInformation> m_info;
};

TEST_F(FieldWetLevelTest, EnteringAMapWithoutWeatherDriesThePlayerByOne) {
    m_info = std::make_unique<FMDataInformation>();
    m_info->initialize(0);
    // The field's map: an outdoor area, outfit by wet level, no weather.
    ASSERT_TRUE(m_info->parse("<?xml version=\"1.0\"?>\n<root>\n<row map=\"0\" area=\"0\" charaVariant=\"1\" "
                              "outfitParts=\"-1\" skyFlag=\"1\" group=\"-1\" number2=\"-1\"/>\n</root>\n"));
    UserDataFMap::setWetLevel(3);
    startField();
    EXPECT_EQ(UserDataFMap::getWetLevel(), 2);
    FMMapEntry again;
    again.mapNo = fieldstate::kMap;
    field->getWorld()->loadMap(again, false);
    EXPECT_EQ(UserDataFMap::getWetLevel(), 1) << "every entry counts";
}

} // namespace
