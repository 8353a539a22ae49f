// Fragments set into skills: the slot lists, the base kinds that fit a skill, and the skill
// growth the battle reads once the source is installed.
#include <gtest/gtest.h>

#include <vector>

#include "DemoDataTables.h"
#include "DemoTableNames.h"
#include "TableTestSupport.h"
#include "core/event/EventStateSeams.h"
#include "core/rules/SkillGrowth.h"
#include "core/rules/SkillQueries.h"
#include "data/items/RandomRange.h"
#include "menu/FragmentUtil.h"
#include "save/party/PartyMember.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataLibrary.h"

namespace {

// Checks how fragments are placed in skill slots, which effects and stat bonuses those placements
// give, and how events grant fragments. The fixture writes and loads demo tables and picks one
// attack, one help and one plain skill; the tests put bases on fragments, attach them to these
// skills and read the result back. Bases, placements and ownership are shared state in
// UserDataFragment, so it is reset on both sides of a test. Battle, event and party code reach the
// fragments through installed services, so some tests compare the answers with and without them.
constexpr int32_t kOwner = 1;

class FragmentUtilTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        UserDataFragment::reset();
        // The tables are written before they are loaded, and the skills have to be loaded before
        // the loop below can ask for their targets.
        ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
        ASSERT_TRUE(writeDemoSkillTable(demoSink()));
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        // Takes the first skill of each wanted target; the test for a negative number keeps later
        // ones from replacing it. The tests therefore do not depend on particular skill numbers.
        for (int32_t s = 0; s < kSkillIdCount; ++s) {
            const int32_t target = getSkillTarget(s);
            if (target == 2 && m_attackSkill < 0)
                m_attackSkill = s;
            if (target == 4 && m_helpSkill < 0)
                m_helpSkill = s;
            if (target == 0 && m_plainSkill < 0)
                m_plainSkill = s;
        }
        // A skill that was not found would still be -1, which the tests use as an invalid skill,
        // so the set-up stops here.
        ASSERT_GE(m_attackSkill, 0);
        ASSERT_GE(m_helpSkill, 0);
        ASSERT_GE(m_plainSkill, 0);
    }
    void TearDown() override {
        // An installed source would stay for the next test, and one test relies on starting
        // without any.
        SkillGrowth::resetSource();
        UserDataFragment::reset();
        TableFileTest::TearDown();
    }
    // A fragment given a base of the kind (the demo bases cycle attack, help, common).
    static void giveBase(int32_t fragment, int32_t kind) { UserDataFragment::setEffect(fragment, 3 * fragment % 222 + kind); }
    // The expected effects are read straight from the tables, without the kind check being tested.
    // An entry of -1 is an unused effect place. The base is not checked for null, so the fragment
    // must have a valid one.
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
    // The first argument is the fragment that has to leave, with -1 for none; then come the
    // fragment to set, the owner, the skill and the slot.
    FragmentUtil::attach(-1, 4, kOwner, m_attackSkill, 2);
    FragmentUtil::attach(-1, 9, kOwner, m_attackSkill, 0);
    FragmentUtil::attach(-1, 12, kOwner, m_attackSkill, 0);  // the same slot: the later fragment
    FragmentUtil::attach(-1, 20, kOwner, m_helpSkill, 1);    // another skill
    FragmentUtil::attach(-1, 21, kOwner + 1, m_attackSkill, 1);  // another owner
    FragmentUtil::attach(-1, 30, kOwner, m_attackSkill, 3);  // a slot past the three
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, m_attackSkill), (FragmentUtil::Slots{12, -1, 4}));

    // Moving fragment 4 detaches it from where it sat.
    FragmentUtil::attach(4, 5, kOwner, m_attackSkill, 1);
    // Fragment 4 has left slot 2, and fragment 5 went to slot 1, not to the place that became
    // free.
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, m_attackSkill), (FragmentUtil::Slots{12, 5, -1}));
    EXPECT_EQ(FragmentUtil::getOwner(4), -1);
    EXPECT_EQ(FragmentUtil::getSkill(4), -1);

    const FragmentUtil::Slots none{-1, -1, -1};
    // Each count is one past the last valid number, so these calls test both ends of the ranges.
    // An invalid owner or skill gives three empty slots.
    EXPECT_EQ(FragmentUtil::getSkillSlots(-1, m_attackSkill), none);
    EXPECT_EQ(FragmentUtil::getSkillSlots(655, m_attackSkill), none);
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, -1), none);
    EXPECT_EQ(FragmentUtil::getSkillSlots(kOwner, kSkillIdCount), none);
    EXPECT_EQ(FragmentUtil::getOwner(kFragmentCount), -1);
    FragmentUtil::attach(-1, kFragmentCount, kOwner, m_attackSkill, 1);  // ignored

    // A placement outside the characters, skills or three slots writes nothing; fragment 12 stays
    // where it sat, and fragment 30 (slot 3 above) was never attached.
    EXPECT_EQ(FragmentUtil::getOwner(30), -1);
    struct Placement {
        int32_t owner, skill, slot;
    };
    // Each row is tried on fragment 12, which already has a place, so a partly written placement
    // would show. The last row holds the values of an unattached fragment: attach() refuses those
    // too, and only detach() clears a placement.
    const Placement refused[] = {
        {655, m_attackSkill, 1}, {-2, m_attackSkill, 1}, {kOwner, kSkillIdCount, 1},
        {kOwner, -1, 1},         {kOwner, m_attackSkill, -1}, {-1, -1, 0},
    };
    for (const Placement& p : refused) {
        FragmentUtil::attach(-1, 12, p.owner, p.skill, p.slot);
        EXPECT_EQ(FragmentUtil::getOwner(12), kOwner) << p.owner << " " << p.skill << " " << p.slot;
        EXPECT_EQ(FragmentUtil::getSkill(12), m_attackSkill);
        EXPECT_EQ(FragmentUtil::getSlot(12), 0);
    }
    FragmentUtil::detach(12);
    EXPECT_EQ(FragmentUtil::getOwner(12), -1);
    EXPECT_EQ(FragmentUtil::getSlot(12), -1);
}

TEST_F(FragmentUtilTest, OnlyBasesOfTheSkillsKindOrCommonBasesAddEffects) {
    EXPECT_EQ(FragmentUtil::getSkillKind(m_attackSkill), FragmentUtil::kKindAttack);
    EXPECT_EQ(FragmentUtil::getSkillKind(m_helpSkill), FragmentUtil::kKindHelp);
    // A plain skill has no kind and gives -1, the same answer as an invalid skill.
    EXPECT_EQ(FragmentUtil::getSkillKind(m_plainSkill), -1);
    EXPECT_EQ(FragmentUtil::getSkillKind(-1), -1);

    // giveBase() takes a multiple of 3 and adds the kind, so the base's remainder by 3 is the
    // kind. Here fragment 1 gets base 3, fragment 2 gets 6 + 1 = 7 and fragment 3 gets 9 + 2 = 11.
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
    // A common base fits even the plain skill, which has no kind of its own; an attack base does
    // not.
    const Case cases[] = {
        {1, m_attackSkill, true}, {2, m_attackSkill, false}, {3, m_attackSkill, true},
        {1, m_helpSkill, false},  {2, m_helpSkill, true},    {3, m_helpSkill, true},
        {1, m_plainSkill, false}, {3, m_plainSkill, true},
    };
    for (const Case& c : cases) {
        // Without this reset the fragments of earlier rounds would stay attached and add their
        // effects to the same skill. The reset also clears the bases, so they are given again.
        UserDataFragment::reset();
        giveBase(1, FragmentUtil::kKindAttack);
        giveBase(2, FragmentUtil::kKindHelp);
        giveBase(3, FragmentUtil::kKindCommon);
        // The fragment is attached whether or not it fits: the kind is checked when effects are
        // collected, not when a fragment is placed.
        FragmentUtil::attach(-1, c.fragment, kOwner, c.skill, 1);
        EXPECT_EQ(FragmentUtil::isUsableOnSkill(c.fragment, c.skill), c.fits) << c.fragment << " on " << c.skill;
        std::vector<RandomRange> list;
        FragmentUtil::collectSkillEffects(kOwner, c.skill, list);
        const std::vector<RandomRange> expected = c.fits ? baseEffects(c.fragment) : std::vector<RandomRange>{};
        // The sizes must agree before the loop may index both lists.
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
    // The placements were made before the source was installed and still show. Fragment 8 is
    // listed although its help base does not fit an attack skill, since slots are reported without
    // regard to kind.
    EXPECT_EQ(SkillGrowth::getSlots(kOwner, m_attackSkill), (SkillGrowth::Slots{7, -1, 8}));
    std::vector<RandomRange> list;
    SkillGrowth::collectEffects(kOwner, m_attackSkill, list);
    const std::vector<RandomRange> expected = baseEffects(7);  // the help base adds nothing
    // An empty expected list would make the comparison below pass without proving anything.
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].act, expected[i].act);
        EXPECT_EQ(list[i].min1, expected[i].min1);
        EXPECT_EQ(list[i].max2, expected[i].max2);
    }
}

// The event command that grants growth reaches the fragments once the growth services are in.
TEST_F(FragmentUtilTest, TheEventGrowthCommandGrantsFragmentsThroughTheInstalledServices) {
    TableXml fragments;
    // Row f of the table describes fragment f, so every fragment gets a row, and only number 12
    // names an event.
    for (int32_t f = 0; f < kFragmentCount; ++f) {
        fragments.row().set("base_tag", tabletest::tag(TagGroup::FragmentBase, f));
        if (f == 12)
            fragments.set("event_tag1", tabletest::tag(TagGroup::Event, 77)).set("pattern_tag1", tabletest::tag(TagGroup::FragmentPattern, 4));
    }
    writeTable("Saves/Reinforcement/Fragment.xml", fragments);
    ASSERT_TRUE(FragmentData::getInstance()->loadFragment());
    // Granting fragments can mark achievements, so no platform service is bound.
    PlatformAchievement::bindServiceForTest(nullptr);
    installGrowthServices(true);
    const EventGrowthUnlocks unlocks = eventGrowthUnlocks();
    ASSERT_NE(unlocks.unlockForEvent, nullptr);
    ASSERT_NE(unlocks.unlockedCount, nullptr);
    EXPECT_EQ(unlocks.unlockedCount(), 0);
    // Event 77 is right but pattern 3 is not: both halves of the pair must match before anything
    // is granted.
    unlocks.unlockForEvent(77, 3);
    EXPECT_EQ(unlocks.unlockedCount(), 0);
    unlocks.unlockForEvent(77, 4);
    EXPECT_TRUE(UserDataFragment::owned().test(12));
    EXPECT_TRUE(FragmentUtil::isNew(12));
    EXPECT_EQ(unlocks.unlockedCount(), 1);
    // The services are shared, so they are taken out again, after which the unlock function is
    // null. Code that fetches it must check for that.
    installGrowthServices(false);
    EXPECT_EQ(eventGrowthUnlocks().unlockForEvent, nullptr);
}

// A new game puts each fragment on the base its reinforcement record names, once the growth
// services are in; without them every fragment starts on base 0.
TEST_F(FragmentUtilTest, AResetStartsEachFragmentOnTheBaseOfItsRecord) {
    TableXml fragments;
    // There are 224 bases, a multiple of 7, so 7 * f + 3 never gives base 0. The result can thus
    // be told from the fallback. Fragment 5, for example, starts on base 38.
    for (int32_t f = 0; f < kFragmentCount; ++f)
        fragments.row().set("base_tag", tabletest::tag(TagGroup::FragmentBase, (7 * f + 3) % kFragmentBaseCount));
    writeTable("Saves/Reinforcement/Fragment.xml", fragments);
    ASSERT_TRUE(FragmentData::getInstance()->loadFragment());
    installGrowthServices(true);
    // The placement and the ownership are set only so that the reset has something to clear.
    UserDataFragment::setPlacement1(5, kOwner);
    UserDataFragment::owned().set(5);
    // The reset must run while the services are installed, because that is when the bases are
    // written; removing the services afterwards leaves the stored bases alone.
    UserDataFragment::reset();
    installGrowthServices(false);
    for (int32_t f : {0, 5, 31, kFragmentCount - 1})
        EXPECT_EQ(UserDataFragment::getEffect(f), (7 * f + 3) % kFragmentBaseCount) << f;
    EXPECT_EQ(UserDataFragment::getPlacement1(5), -1);
    EXPECT_FALSE(UserDataFragment::owned().test(5));
    UserDataFragment::reset();
    EXPECT_EQ(UserDataFragment::getEffect(5), 0);
}

// The library lists fragment f's episode at f and base b's effect at b + 1 (base 223: none).
int32_t episodeOf(int32_t fragment) { return fragment; }
int32_t effectOf(int32_t base) { return base < kFragmentBaseCount - 1 ? base + 1 : -1; }

TEST_F(FragmentUtilTest, AnEventGrantsEveryFragmentOfItsPairInOrderThenCountsTheOwnedOnes) {
    // Fragments 3 (third pair) and 7 (first pair) answer event 500 with pattern 2; fragment 5
    // answers it with pattern 1.
    TableXml fragments;
    for (int32_t f = 0; f < kFragmentCount; ++f) {
        fragments.row().set("base_tag", tabletest::tag(TagGroup::FragmentBase, f));
        if (f == 7)
            fragments.set("event_tag0", tabletest::tag(TagGroup::Event, 500)).set("pattern_tag0", tabletest::tag(TagGroup::FragmentPattern, 2));
        if (f == 3)
            fragments.set("event_tag2", tabletest::tag(TagGroup::Event, 500)).set("pattern_tag2", tabletest::tag(TagGroup::FragmentPattern, 2));
        if (f == 5)
            fragments.set("event_tag0", tabletest::tag(TagGroup::Event, 500)).set("pattern_tag0", tabletest::tag(TagGroup::FragmentPattern, 1));
    }
    writeTable("Saves/Reinforcement/Fragment.xml", fragments);
    ASSERT_TRUE(FragmentData::getInstance()->loadFragment());
    PlatformAchievement::bindServiceForTest(nullptr);
    UserDataLibrary::reset();
    // The library entries are found through these two functions, which stay set until they are
    // replaced, so the end of the test clears them.
    FragmentUtil::setLibraryLookups({&episodeOf, &effectOf});
    // 23 owned already (40 to 62); the grant makes 25.
    for (int32_t f = 40; f < 63; ++f)
        UserDataFragment::owned().set(f);

    // Many rows name no event at all, and an event of -1 must not match them.
    FragmentUtil::grantByEvent(-1, 2);
    FragmentUtil::grantByEvent(500, 3);
    EXPECT_FALSE(PlatformAchievement::isMarked(FragmentUtil::kGrantAchievementTwentyFive));
    FragmentUtil::grantByEvent(500, 2);
    std::vector<int32_t> owned;
    // The list goes by fragment number and not by the time of the grant: 3 and 7 come before 40 to
    // 62, which were owned earlier.
    FragmentUtil::collectOwned(owned);
    EXPECT_EQ(owned.size(), 25u);
    EXPECT_EQ(owned.front(), 3);
    EXPECT_EQ(owned[1], 7);
    EXPECT_FALSE(UserDataFragment::owned().test(5));
    EXPECT_TRUE(FragmentUtil::isNew(3));
    EXPECT_TRUE(FragmentUtil::isNew(7));
    // Setting the owned bit directly leaves no new mark; the mark comes from the grant.
    EXPECT_FALSE(FragmentUtil::isNew(40));
    EXPECT_TRUE(FragmentUtil::hasNewFragment());
    EXPECT_TRUE(PlatformAchievement::isMarked(FragmentUtil::kGrantAchievementFirst));
    EXPECT_TRUE(PlatformAchievement::isMarked(FragmentUtil::kGrantAchievementTwentyFive)) << "counted after both";
    EXPECT_FALSE(PlatformAchievement::isMarked(FragmentUtil::kGrantAchievementFifty));
    // Both episodes and the effects of their initial bases (3 and 7) were registered, new.
    EXPECT_TRUE(UserDataLibrary::episodeNotice().test(7));
    EXPECT_TRUE(UserDataLibrary::episodeNew().test(3));
    // Fragment 3 starts on base 3, whose effect is entry 4, and fragment 7 on base 7, whose effect
    // is entry 8.
    EXPECT_TRUE(UserDataLibrary::fragmentEffNotice().test(4));
    EXPECT_TRUE(UserDataLibrary::fragmentEffNotice().test(8));

    // Both marks have to be cleared, since one new fragment is enough to keep hasNewFragment()
    // true.
    FragmentUtil::setNew(3, false);
    FragmentUtil::setNew(7, false);
    EXPECT_FALSE(FragmentUtil::hasNewFragment());
    EXPECT_FALSE(FragmentUtil::isNew(-1));
    FragmentUtil::setNew(kFragmentCount, true);  // ignored
    EXPECT_FALSE(FragmentUtil::hasNewFragment());

    // A fragment whose episode is already noticed registers nothing more in the library.
    UserDataLibrary::reset();
    UserDataLibrary::setEpisodeNotice(9, true);
    FragmentUtil::obtain(9);
    EXPECT_TRUE(UserDataFragment::owned().test(9));
    EXPECT_FALSE(UserDataLibrary::fragmentEffNotice().test(10));
    // A new base registers its effect entry; a base the library does not list registers none.
    FragmentUtil::setBase(9, 20);
    EXPECT_EQ(FragmentUtil::getBase(9), 20);
    EXPECT_TRUE(UserDataLibrary::fragmentEffNew().test(21));
    FragmentUtil::setBase(9, kFragmentBaseCount - 1);
    // The one entry is number 21, from base 20. The reset above removed entries 4 and 8, and the
    // last base, 223, has no entry to add.
    EXPECT_EQ(UserDataLibrary::fragmentEffNotice().count(), 1u);

    // The fixture's teardown does not name the lookups, the library or the achievements, so the
    // test puts them back itself.
    FragmentUtil::setLibraryLookups({});
    UserDataLibrary::reset();
    PlatformAchievement::reset();
}

TEST_F(FragmentUtilTest, CommonBasesGiveTheirEffectsWhereverTheFragmentSitsAndTheirPassives) {
    giveBase(1, FragmentUtil::kKindCommon);
    giveBase(2, FragmentUtil::kKindAttack);
    FragmentUtil::attach(-1, 1, kOwner, m_helpSkill, 0);
    FragmentUtil::attach(-1, 2, kOwner, m_attackSkill, 0);
    std::vector<RandomRange> common{RandomRange{}};
    FragmentUtil::collectCommonEffects(kOwner, common);
    const std::vector<RandomRange> expected = baseEffects(1);
    ASSERT_EQ(common.size(), expected.size()) << "emptied first; only the common base counts";
    // An invalid owner also empties the list, so no effects of an earlier call are left in it.
    FragmentUtil::collectCommonEffects(-1, common);
    EXPECT_TRUE(common.empty());

    // A help-kind fragment in a slot of an attack skill adds nothing there.
    giveBase(3, FragmentUtil::kKindHelp);
    FragmentUtil::attach(-1, 3, kOwner, m_attackSkill, 1);
    std::vector<RandomRange> attack;
    FragmentUtil::collectSkillEffects(kOwner, m_attackSkill, attack);
    EXPECT_EQ(attack.size(), baseEffects(2).size());

    // Unlike the effect lists, this one is added to and not emptied, so the 99 must stay in front.
    std::vector<int32_t> passives{99};
    FragmentUtil::collectPassiveEffects(kOwner, passives);
    std::vector<int32_t> expectedPassives{99};
    // Acts 398 to 401 stand for passives 19, 23, 27 and 31: act 400 gives 19 + 4 * 2 = 27. Other
    // acts give no passive, and the attack base of fragment 2 is not counted.
    for (const RandomRange& effect : expected)
        if (effect.act >= 398 && effect.act <= 401)
            expectedPassives.push_back(19 + 4 * (effect.act - 398));
    EXPECT_EQ(passives, expectedPassives);
}

TEST_F(FragmentUtilTest, RecordWordsAnswerNoneOutsideTheirTables) {
    EXPECT_EQ(FragmentUtil::getSupportId(13), 1);
    EXPECT_EQ(FragmentUtil::getSupportId(kFragmentCount), -1);
    EXPECT_EQ(FragmentUtil::getNameText(-1), -1);
    EXPECT_EQ(FragmentUtil::getBaseNameText(kFragmentBaseCount), -1);
    EXPECT_EQ(FragmentUtil::getBaseInfoText(-1), -1);
    std::vector<int32_t> effects{5};
    FragmentUtil::getBaseEffects(0, effects);
    // The size is that of the effect places and not of the effects in use: demo base 0 takes only
    // two rows, yet the list has three entries.
    EXPECT_EQ(effects.size(), 3u);
    FragmentUtil::getBaseEffects(-1, effects);
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(FragmentUtil::getMadeBase(2), 3);
    EXPECT_EQ(FragmentUtil::getMadeBase(kFragmentBaseCount), -1);
    EXPECT_EQ(FragmentUtil::getMakeMaterials().size(), size_t(kFragmentBaseCount));
    FragmentUtil::setBase(kFragmentCount, 3);  // ignored
    EXPECT_EQ(FragmentUtil::getBase(kFragmentCount), -1);
    const int32_t base = FragmentUtil::getBase(13);
    ASSERT_GE(base, 0);
    // One number below the range and one above it.
    for (int32_t outside : {-1, kFragmentBaseCount}) {
        FragmentUtil::setBase(13, outside);  // ignored: the fragment keeps a base it can name
        EXPECT_EQ(FragmentUtil::getBase(13), base);
        EXPECT_GE(FragmentUtil::getKind(13), 0);
    }
}

// The fragments' flat stat bonuses over an effect table whose rows 0, 1, 2, 5 and 7 raise hit
// points by 40, defence by 5, attack by 7, mana by 9 and luck by 3. The demo bases take row b % 24
// (and row (b + 5) % 24 when b is even) and have kind b % 3, so base 0 (attack) gives hit points
// and mana, base 1 (help) defence, base 2 (common) attack and luck.
class FragmentStatBonusTest : public FragmentUtilTest {
protected:
    void SetUp() override {
        FragmentUtilTest::SetUp();
        const std::pair<int32_t, int32_t> bonuses[24] = {
            {389, 40}, {392, 5}, {391, 7}, {3, 1}, {4, 1}, {390, 9}, {6, 1}, {394, 3},
        };
        TableXml laps;
        for (int32_t row = 0; row < 24; ++row) {
            // Rows without a pair above are zero and get their own row number as act, with a value
            // of 1, so the table has all 24 rows the demo bases refer to.
            const auto [act, value] = bonuses[row].first != 0 ? bonuses[row] : std::pair<int32_t, int32_t>{row, 1};
            // The upper end lies 10 above the lower, so the tests can tell which one counts: hit
            // points rise by 40 and not by 50.
            laps.row().set("act_tag", demoTagName(TagGroup::Act, act)).set("min1", value).set("max1", value + 10);
        }
        writeTable("Saves/Reinforcement/FragmentActLap.xml", laps);
        ASSERT_TRUE(FragmentData::getInstance()->loadTable(2));
        // Confirms that the table just written has replaced the demo one; the figures below depend
        // on it.
        ASSERT_EQ(FragmentData::getInstance()->getActLap(0)->act, 389);
        for (int32_t stat = 0; stat < 6; ++stat)
            m_member.setParam(PartyMember::kBaseOffset + stat, 100);
        installGrowthServices(true);
    }
    void TearDown() override {
        // Undone in the reverse order of the set-up, so the services go before the fragment data
        // they read.
        installGrowthServices(false);
        FragmentUtilTest::TearDown();
    }
    std::vector<int32_t> figures() {
        // Attaching a fragment does not touch the member, so the figures are worked out again on
        // each call. They come in the order hit points, mana, attack, defence, a fifth stat no
        // fragment here raises, and luck.
        m_member.recalcParams();
        std::vector<int32_t> values;
        for (int32_t stat = 0; stat < 6; ++stat)
            values.push_back(m_member.getParam(PartyMember::kDerivedOffset + stat));
        return values;
    }

    PartyMember m_member;  // character 0
};

TEST_F(FragmentStatBonusTest, AttachedFragmentsRaiseTheFiguresAndRemovingThemRestoresThem) {
    ASSERT_NE(saveServices().fragmentStatBonus, nullptr);
    const std::vector<int32_t> plain{100, 100, 100, 100, 100, 100};
    EXPECT_EQ(figures(), plain);

    UserDataFragment::setEffect(10, 0);  // attack base: hit points and mana
    UserDataFragment::setEffect(11, 2);  // common base: attack and luck
    UserDataFragment::setEffect(12, 1);  // help base: defence, but only in a help skill
    UserDataFragment::setEffect(13, 2);
    FragmentUtil::attach(-1, 10, 0, m_attackSkill, 0);
    FragmentUtil::attach(-1, 11, 0, m_attackSkill, 1);
    FragmentUtil::attach(-1, 12, 0, m_attackSkill, 2);
    FragmentUtil::attach(-1, 13, 1, m_attackSkill, 0);  // another character's
    // Fragment 10 adds 40 and 9, fragment 11 adds 7 and 3. Fragment 12 adds no defence from an
    // attack skill, and fragment 13 belongs to character 1.
    EXPECT_EQ(figures(), (std::vector<int32_t>{140, 109, 107, 100, 100, 103}));
    for (int32_t stat = 0; stat < 6; ++stat)
        EXPECT_EQ(m_member.getParam(PartyMember::kFragmentBonusOffset + stat),
                  std::vector<int32_t>({40, 9, 7, 0, 0, 3})[size_t(stat)]) << stat;

    // The help fragment counts once it sits in a help skill; a second attack-kind fragment in the
    // same slot as the first replaces it there, so hit points and mana are not counted twice.
    FragmentUtil::attach(12, 12, 0, m_helpSkill, 0);
    UserDataFragment::setEffect(14, 0);
    FragmentUtil::attach(-1, 14, 0, m_attackSkill, 0);
    EXPECT_EQ(figures(), (std::vector<int32_t>{140, 109, 107, 105, 100, 103}));

    FragmentUtil::detach(14);
    FragmentUtil::detach(10);
    FragmentUtil::detach(12);
    // Only fragment 11 is left, so attack keeps its 7 and luck its 3 while the other figures are
    // back at 100.
    EXPECT_EQ(figures(), (std::vector<int32_t>{100, 100, 107, 100, 100, 103}));
    FragmentUtil::detach(11);
    EXPECT_EQ(figures(), plain);

    FragmentUtil::attach(-1, 11, 0, m_attackSkill, 1);
    // Fragment 11 stays attached here, so the return to plain figures comes from the missing
    // service alone.
    installGrowthServices(false);
    EXPECT_EQ(figures(), plain) << "without the service fragments give nothing";
}

TEST_F(FragmentStatBonusTest, OnlyTheSixStatsOfRealCharactersHaveABonus) {
    UserDataFragment::setEffect(11, 2);
    FragmentUtil::attach(-1, 11, 0, m_attackSkill, 1);
    struct Case {
        int32_t character, stat, bonus;
    };
    // Stat 2 is attack and stat 5 is luck, the two that base 2 raises; hit points get 0. Stat 6 is
    // one past the last, and character 1 has no fragment.
    const Case cases[] = {{0, 2, 7}, {0, 5, 3}, {0, 0, 0}, {0, -1, 0}, {0, 6, 0}, {1, 2, 0}, {-1, 2, 0}, {655, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FragmentUtil::sumStatBonus(c.character, c.stat), c.bonus) << c.character << " " << c.stat;

    // Three blank entries are put in first, so an empty list afterwards shows that the call clears
    // it even when there is nothing to collect.
    std::vector<RandomRange> effects(3);
    FragmentUtil::collectFragmentEffects(1, effects);
    EXPECT_TRUE(effects.empty()) << "the list starts empty";
    FragmentUtil::collectFragmentEffects(0, effects);
    // Base 2 is even and so takes rows 2 and 7, in that order, which hold acts 391 and 394.
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].act, 391);
    EXPECT_EQ(effects[1].act, 394);
}

} // namespace
