// The demo set's monster names as the battle's target list reads them: each monster a demo battle
// fields names a text of the demo text table by its enemy row's name text id.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DemoDataTables.h"
#include "DemoTexts.h"
#include "TableTestSupport.h"

namespace {

class DemoMonsterNamesTest : public tabletest::TableFileTest {};

// The boss battle's first target row once showed the boss's HP under no name: its enemy row named
// no text. The field encounters' monsters were named already.
TEST_F(DemoMonsterNamesTest, EveryMonsterTheDemoBattlesFieldIsNamed) {
    ASSERT_TRUE(writeDemoEnemyTables(demoSink()));
    ASSERT_TRUE(EnemyXml::getInstance()->loadAll());
    const std::map<int32_t, std::string> texts = demotexts::demoTexts();
    struct Case {
        int monster;
        const char* name;
    };
    // Monster 64 is the second field encounter's (encounter row 0).
    const Case cases[] = {{kDemoBossMonster, "Boar Chieftain"},
                          {kDemoBossPartMonster, "Great Horn"},
                          {kDemoFieldMonster, "Horned Boar"},
                          {64, "Marsh Boar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monster);
        const EnemyRecord* enemy = EnemyXml::getInstance()->getEnemy(c.monster);
        ASSERT_NE(enemy, nullptr);
        const auto text = texts.find(enemy->nameId);
        ASSERT_NE(text, texts.end()) << "name text id " << enemy->nameId << " has no text";
        EXPECT_EQ(text->second, c.name);
    }
}

} // namespace
