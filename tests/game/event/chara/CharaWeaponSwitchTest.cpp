// The weapon node switch on a model with named weapon nodes: the current weapon's nodes shown,
// other weapons' nodes hidden, the mask per slot, and numbers no set has.
#include "event/chara/CharaWeaponSwitch.h"

#include <gtest/gtest.h>

#include "CharaTestSupport.h"

namespace {

using namespace charatest;

class CharaWeaponSwitchTest : public CharaModelTest {
protected:
    // Base 4: weapon 0 on nodes A, B; weapon 1 on B, C, D (slots 0 to 2); weapon 2 on E and a
    // name the model lacks. Node i + 1 is the i-th name of the model.
    void SetUp() override {
        CharaModelTest::SetUp();
        CharaTableSet set;
        set.chara("", baseTag(4));
        for (int32_t base = 0; base <= 4; ++base)
            set.base("Pc", "pc", "pc_MODEL");
        const std::string tag = baseTag(4);
        set[CHARA_WEAPON]
            .row()
            .set("BaseTag", tag)
            .set("WeaponNo", 0)
            .set("Node1", "W_A")
            .set("Node2", "W_B");
        set[CHARA_WEAPON]
            .row()
            .set("BaseTag", tag)
            .set("WeaponNo", 1)
            .set("Node1", "W_B")
            .set("Node2", "W_C")
            .set("Node3", "W_D");
        set[CHARA_WEAPON]
            .row()
            .set("BaseTag", tag)
            .set("WeaponNo", 2)
            .set("Node1", "W_E")
            .set("Node3", "W_NONE");
        load(set);
        chara = buildOnModel(0, 4, namedNodeModel({"W_A", "W_B", "W_C", "W_D", "W_E"}));
        ASSERT_TRUE(chara->isModelBuilt());
    }
    // Visibility of nodes A to E in the model object the character draws.
    std::string shown() const {
        const ambrix::AXClothModelObject* object = chara->getCurrentModelObject();
        if (object == nullptr)
            return "no model object";
        std::string flags;
        for (int32_t node = 1; node <= 5; ++node)
            flags += object->isNodeHidden(node) ? '0' : '1';
        return flags;
    }

    Chara* chara = nullptr;
};

TEST_F(CharaWeaponSwitchTest, TheHeldWeaponsNodesShowAndTheOthersHide) {
    CharaWeaponSwitch& weapons = chara->getWeaponSwitch();
    ASSERT_EQ(weapons.getSets().size(), 3u);
    EXPECT_EQ(weapons.getSets()[1].nodes[2], 4);
    EXPECT_EQ(weapons.getSets()[2].nodes[2], -1) << "a name the model lacks";
    EXPECT_EQ(weapons.getSets()[2].nodes[1], 0) << "an empty name";

    weapons.setWeaponNo(7);
    weapons.apply();
    EXPECT_EQ(shown(), "11111") << "a number no set has changes nothing";
    weapons.setWeaponNo(1);
    weapons.apply();
    EXPECT_EQ(shown(), "01110") << "B follows its slot in set 1, the later set";
    weapons.setSlotVisible(false, 2);
    weapons.apply();
    EXPECT_EQ(shown(), "01100");
    EXPECT_FALSE(weapons.isSlotVisible(2));
    weapons.setSlotVisible(false, 8);
    EXPECT_FALSE(weapons.isSlotVisible(8));
    EXPECT_TRUE(weapons.isAnyVisible());
    weapons.setAllVisible(false);
    EXPECT_FALSE(weapons.isAnyVisible());
    weapons.setAllVisible(true);
    weapons.setWeaponNo(0);
    weapons.apply();
    EXPECT_EQ(shown(), "11000");
    weapons.setWeaponNo(200);
    EXPECT_EQ(weapons.getWeaponNo(), -56) << "eight bits";
}

TEST_F(CharaWeaponSwitchTest, SlotsOutsideZeroToSevenAreIgnored) {
    CharaWeaponSwitch& weapons = chara->getWeaponSwitch();
    for (int32_t slot : {-1, -33, 8, 40}) {
        weapons.setSlotVisible(false, slot);
        EXPECT_FALSE(weapons.isSlotVisible(slot)) << slot;
    }
    for (int32_t slot = 0; slot < CharaWeaponSwitch::kSlots; ++slot)
        EXPECT_TRUE(weapons.isSlotVisible(slot)) << slot;
}

TEST_F(CharaWeaponSwitchTest, TheCharacterAppliesItsWeaponEveryFrame) {
    chara->setWeaponNo(2);
    chara->update(0.1f);
    EXPECT_EQ(shown(), "00001");
    // The drawing reads the hidden nodes from the model object.
    const vxgl::CModelObject* object = chara->getCurrentModelObject();
    ASSERT_NE(object, nullptr);
    std::string drawn;
    for (int32_t node = 1; node <= 5; ++node)
        drawn += object->isNodeHidden(node) ? '0' : '1';
    EXPECT_EQ(drawn, "00001");
    chara->setWeaponNo(0);
    chara->update(0.1f);
    EXPECT_FALSE(object->isNodeHidden(1));
    EXPECT_TRUE(object->isNodeHidden(5));
}

} // namespace
