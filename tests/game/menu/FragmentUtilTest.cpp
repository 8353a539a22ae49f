// Fragments set into skills: the slot lists, the base kinds that fit a skill, and the skill
// growth the battle reads once the source is installed.
#include <gtest/gtest.h>

#include <vector>

#include "DemoDataTables.h"
#include "TableTestSupport.h"
#include "core/SkillGrowth.h"
#include "core/SkillQueries.h"
#include "data/RandomRange.h"
#include "menu/FragmentUtil.h"
#include "save/UserDataFragment.h"

namespace {

constexpr int32_t kOwner = 1;

class FragmentUtilTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        UserDataFragment::reset();
        ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
        ASSERT_TRUE(writeDemoSkillTable(demoSink()));
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        for (int32_t s = 0; s < kSkillIdCount; ++s) {
            const int32_t target = getSkillTarget(s);
            if (target == 2 && m_attackSkill < 0)
                m_attackSkill = s;
            if (target == 4 && m_helpSkill < 0)
                m_helpSkill = s;
            if (target == 0 && m_plainSkill < 0)
                m_plainSkill = s;
        }
        ASSERT_GE(m_attackSkill, 0);
        ASSERT_GE(m_helpSkill, 0);
        ASSERT_GE(m_plainSkill, 0);
    }
    void TearDown() override {
        SkillGrowth::resetSource();
        UserDataFragment::reset();
        TableFileTest::TearDown();
    }
    // A fragment given a base of the kind (the demo bases cycle attack, help, common).
    static void giveBase(int32_t fragment, int32_t kind) { UserDataFragment::setEffect(fragment, 3 * fragment % 222 + kind); }
    static std::vector<RandomRange> baseEffects(int32_t fragment) {
        std::vector<RandomRange> list;
        const FragmentBaseRecord* base = FragmentData::getInstance()->getFragmentBase(FragmentUtil::getBase(fragment));
        for (int32_t effect : base->effects)
            if (effect != -1)
                list.push_back(*FragmentData::getInstance()->getActLap(effect));
        return list;
    }

    int32_t m_attackSkill = -1;
    int32_t m_helpSkill = -1;
    int32_t m_plainSkill = -1;
};

TEST_F(FragmentUtilTest, SlotsListTheFragmentsSetIntoOneSkillByTheirSlot) {
    FragmentUtil::attach(-1, 4, kOwner, m_attackSkill, 2);
    FragmentUtil::attach(-1, 9, kOwner, m_attackSkill, 0);
    FragmentUtil::attach(-1, 12, kOwner, m_attackSkill, 0);  // the same slot: the later fragment
    FragmentUtil::attach(-1, 20, kOwner, m_helpSkill, 1);    // another skill
    FragmentUtil::attach(-1, 21, kOwner + 1, m_attackSkill, 1);  // another owner
    FragmentUtil::attach(-1, 30, kOwner, m_attackSkill, 3);  // a slot past the three
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, m_attackSkill), (FragmentUtil::Slots{12, -1, 4}));

    // Moving fragment 4 detaches it from where it sat.
    FragmentUtil::attach(4, 5, kOwner, m_attackSkill, 1);
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, m_attackSkill), (FragmentUtil::Slots{12, 5, -1}));
    EXPECT_EQ(FragmentUtil::getOwner(4), -1);
    EXPECT_EQ(FragmentUtil::getSkill(4), -1);

    const FragmentUtil::Slots none{-1, -1, -1};
    EXPECT_EQ(FragmentUtil::getSkillSlots(-1, m_attackSkill), none);
    EXPECT_EQ(FragmentUtil::getSkillSlots(655, m_attackSkill), none);
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, -1), none);
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, kSkillIdCount), none);
    EXPECT_EQ(FragmentUtil::getOwner(kFragmentCount), -1);
    FragmentUtil::attach(-1, kFragmentCount, kOwner, m_attackSkill, 1);  // ignored
}

TEST_F(FragmentUtilTest, OnlyBasesOfTheSkillsKindOrCommonBasesAddEffects) {
    EXPECT_EQ(FragmentUtil::getSkillKind(m_attackSkill), FragmentUtil::kKindAttack);
    EXPECT_EQ(FragmentUtil::getSkillKind(m_helpSkill), FragmentUtil::kKindHelp);
    EXPECT_EQ(FragmentUtil::getSkillKind(m_plainSkill), -1);
    EXPECT_EQ(FragmentUtil::getSkillKind(-1), -1);

    giveBase(1, FragmentUtil::kKindAttack);
    giveBase(2, FragmentUtil::kKindHelp);
    giveBase(3, FragmentUtil::kKindCommon);
    ASSERT_EQ(FragmentUtil::getKind(1), FragmentUtil::kKindAttack);
    ASSERT_EQ(FragmentUtil::getKind(2), FragmentUtil::kKindHelp);
    ASSERT_EQ(FragmentUtil::getKind(3), FragmentUtil::kKindCommon);
    struct Case {
        int32_t fragment;
        int32_t skill;
        bool fits;
    };
    const Case cases[] = {
        {1, m_attackSkill, true}, {2, m_attackSkill, false}, {3, m_attackSkill, true},
        {1, m_helpSkill, false},  {2, m_helpSkill, true},    {3, m_helpSkill, true},
        {1, m_plainSkill, false}, {3, m_plainSkill, true},
    };
    for (const Case& c : cases) {
        UserDataFragment::reset();
        giveBase(1, FragmentUtil::kKindAttack);
        giveBase(2, FragmentUtil::kKindHelp);
        giveBase(3, FragmentUtil::kKindCommon);
        FragmentUtil::attach(-1, c.fragment, kOwner, c.skill, 1);
        EXPECT_EQ(FragmentUtil::isUsableOnSkill(c.fragment, c.skill), c.fits) << c.fragment << " on " << c.skill;
        std::vector<RandomRange> list;
        FragmentUtil::collectSkillEffects(kOwner, c.skill, list);
        const std::vector<RandomRange> expected = c.fits ? baseEffects(c.fragment) : std::vector<RandomRange>{};
        ASSERT_EQ(list.size(), expected.size()) << c.fragment << " on " << c.skill;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].act, expected[i].act);
    }
    EXPECT_FALSE(FragmentUtil::isBaseUsable(-1, FragmentUtil::kKindAttack));
    EXPECT_FALSE(FragmentUtil::isBaseUsable(kFragmentBaseCount, FragmentUtil::kKindAttack));
}

TEST_F(FragmentUtilTest, TheInstalledSourceIsTheGrowthTheBattleReads) {
    giveBase(7, FragmentUtil::kKindAttack);
    giveBase(8, FragmentUtil::kKindHelp);
    FragmentUtil::attach(-1, 7, kOwner, m_attackSkill, 0);
    FragmentUtil::attach(-1, 8, kOwner, m_attackSkill, 2);
    EXPECT_EQ(SkillGrowth::getSlots(kOwner, m_attackSkill), (SkillGrowth::Slots{-1, -1, -1})) << "no source yet";

    installSkillGrowthSource();
    EXPECT_EQ(SkillGrowth::getSlots(kOwner, m_attackSkill), (SkillGrowth::Slots{7, -1, 8}));
    std::vector<RandomRange> list;
    SkillGrowth::collectEffects(kOwner, m_attackSkill, list);
    const std::vector<RandomRange> expected = baseEffects(7);  // the help base adds nothing
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].act, expected[i].act);
        EXPECT_EQ(list[i].min1, expected[i].min1);
        EXPECT_EQ(list[i].max2, expected[i].max2);
    }
}

} // namespace
