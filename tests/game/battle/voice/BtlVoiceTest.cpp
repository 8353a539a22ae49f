// Battle voices: occasion kinds and rows, the guarded event kind, and who may speak.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/presentation/voice/BtlVoice.h"
#include "data/battle/BattleVoiceTable.h"

TEST(BtlVoiceKinds, SituationsChooseTheirKinds) {
    // The kind is computed while the table is built, so the loop only compares numbers and what
    // tells which call went wrong.
    struct Case {
        const char* what;
        int32_t kind;
        int32_t expected;
    };
    // Several inputs can apply at once, and the cases fix which one wins: a boss battle beats a
    // level gap of 10, var 17 at 1 beats the pinch, and oneself beats a member. Damage limits
    // belong to the higher kind, so 15 of 100 is already 22 and 30 of 100 is 23. A maximum of 0
    // must give a kind without a division by it. An event kind comes back unchanged when it is out
    // of range or its count is not positive.
    const Case cases[] = {
        {"boss battle start", BtlVoice::battleStartKind(true, 10, true), 3},
        {"much stronger monsters", BtlVoice::battleStartKind(false, 5, true), 2},
        {"a gap of 4 is not enough", BtlVoice::battleStartKind(false, 4, true), 1},
        {"plain start", BtlVoice::battleStartKind(false, 0, false), 0},
        {"victory with var 17 at 1", BtlVoice::victoryKind(1, true), 6},
        {"victory in a pinch", BtlVoice::victoryKind(2, true), 5},
        {"victory", BtlVoice::victoryKind(2, false), 4},
        {"ether 0", btlvoice::etherKind(0), 13},
        {"ether 1", btlvoice::etherKind(1), 14},
        {"ether 2", btlvoice::etherKind(2), -1},
        {"skill at oneself", BtlVoice::skillTargetKind(true, true, 0), 20},
        {"skill at a member", BtlVoice::skillTargetKind(true, false, 0), 19},
        {"skill at a monster, voice kind 2", BtlVoice::skillTargetKind(false, false, 2), 18},
        {"skill at a monster, voice kind 3", BtlVoice::skillTargetKind(false, false, 3), -1},
        {"damage 14 of 100", BtlVoice::damageKind(14, 100, false), 21},
        {"damage of exactly 15 %", BtlVoice::damageKind(15, 100, false), 22},
        {"damage 30 of 100", BtlVoice::damageKind(30, 100, false), 23},
        {"damage 14 with the charge bonus", BtlVoice::damageKind(14, 100, true), 24},
        {"damage against a maximum of 0", BtlVoice::damageKind(5, 0, false), 23},
        {"event kind below 0", BtlVoice::eventKind(-5, 1), -5},
        {"event kind past 26", BtlVoice::eventKind(40, 1), 40},
        {"event kind with a count of 0", BtlVoice::eventKind(7, 0), 7},
        {"event kind with a negative count", BtlVoice::eventKind(7, -4), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, c.expected) << c.what;
}

TEST(BtlVoiceKinds, RowsStayInsideTheirKindsVariants) {
    // The variant is drawn at random, so the call is repeated to give a row outside the range a
    // chance to appear. Kind 20 starts at 20 * 3 = 60. From kind 21 on the blocks hold five rows,
    // so kind 26 starts at 63 + 5 * 5 = 88.
    for (int32_t draw = 0; draw < 20; ++draw) {
        const int32_t first = BtlVoice::occasionRow(0);
        EXPECT_TRUE(first >= 0 && first <= 2) << first;
        const int32_t twenty = BtlVoice::occasionRow(20);
        EXPECT_TRUE(twenty >= 60 && twenty <= 62) << twenty;
        const int32_t low = BtlVoice::occasionRow(21);
        EXPECT_TRUE(low >= 63 && low <= 67) << low;
        const int32_t last = BtlVoice::occasionRow(26);
        EXPECT_TRUE(last >= 88 && last <= 92) << last;
    }
    // Kinds run from 0 to 26, and the numbers just outside have no row.
    EXPECT_EQ(BtlVoice::occasionRow(-1), -1);
    EXPECT_EQ(BtlVoice::occasionRow(27), -1);
    // An event's kinds: first plus a draw below the count.
    for (int32_t draw = 0; draw < 20; ++draw) {
        const int32_t kind = BtlVoice::eventKind(21, 3);
        EXPECT_TRUE(kind >= 21 && kind <= 23) << kind;
    }
}

namespace {

// Adds the loaded voice tables and one party member, which the tests need to see a row arrive in
// the member's voice slot.
class BtlVoiceTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The demo tables have to be written before loadAll() can read them.
        ASSERT_TRUE(writeDemoBattleVoiceTables(demoSink()));
        ASSERT_TRUE(BattleVoiceTable::getInstance()->loadAll());
        makeBattle();
        member = addParty(0, 0, 10);
        ASSERT_NE(member, nullptr);
    }
    // The voice table is a singleton and is dropped after each test, so the next SetUp() loads it
    // anew.
    void TearDown() override {
        BattleVoiceTable::releaseInstance();
        BattleTest::TearDown();
    }
    BtlChara* member = nullptr;
};

} // namespace

TEST_F(BtlVoiceTest, OnlyVoiceSetsZeroToTwoSpeakAndTheSlotKeepsTheRow) {
    EXPECT_FALSE(BtlVoice::playOccasionVoice(member, 3, 11)) << "a fourth member has no occasion lines";
    EXPECT_FALSE(BtlVoice::playOccasionVoice(member, -1, 11));
    EXPECT_FALSE(BtlVoice::playOccasionVoice(nullptr, 0, 11));
    // Kind 26 is valid and maps to rows 88 to 92, so the refusal comes from the loaded table and
    // not from the choice of the kind.
    EXPECT_FALSE(BtlVoice::playOccasionVoice(member, 0, 26)) << "rows past the table answer none";
    // An event's kind outside the kinds has no row, rather than the first kind's.
    EXPECT_FALSE(BtlVoice::playOccasionVoice(member, 0, BtlVoice::eventKind(-5, 1)));
    // Kind 0 is accepted, which shows that the refusal of -5 above is due to the kind and not to
    // the member or the voice set.
    EXPECT_TRUE(BtlVoice::playOccasionVoice(member, 0, BtlVoice::eventKind(0, 1)));
    ASSERT_TRUE(BtlVoice::playOccasionVoice(member, 0, 11));
    // Kind 11 starts at row 11 * 3 = 33 and has three variants.
    EXPECT_TRUE(member->getVoiceNo() >= 33 && member->getVoiceNo() <= 35) << member->getVoiceNo();
}

TEST_F(BtlVoiceTest, AMemberSpeaksAsItFallsAndAsItRevives) {
    // Outside a boss battle: kind 7 (rows 21 .. 23) on falling, kind 9 (rows 27 .. 29) on revival.
    member->setHpZero();
    // The alive flag is brought up to date with the zero HP before the defeat is reported.
    member->updateAliveFlag();
    member->onDefeated(false);
    // The voice number is read only after the battle's events have been delivered, here and again
    // after the revival.
    battle->deliverBattleEvents();
    EXPECT_TRUE(member->getVoiceNo() >= 21 && member->getVoiceNo() <= 23) << member->getVoiceNo();
    member->onRevived();
    battle->deliverBattleEvents();
    // This range does not overlap the one for falling, so a row left over from the fall cannot
    // pass as the revival's.
    EXPECT_TRUE(member->getVoiceNo() >= 27 && member->getVoiceNo() <= 29) << member->getVoiceNo();
}
