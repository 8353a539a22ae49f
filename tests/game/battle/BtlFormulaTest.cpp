// The battle formulas, each a table from its own numbers, with the edges that divide by zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "battle/model/chara/BtlFormula.h"

namespace {

using namespace btlformula;

// Calls each battle formula with literal numbers and compares the result with one worked out by
// hand. No battle object is built, so the tests share no state and can run in any order. Integer
// results are cut toward zero, which is why an expected value often lies just below the exact
// quotient. Two formulas also write their result back through an argument, and those tests check
// the variable as well as the call.
TEST(BtlFormula, HitAndEscape) {
    // x = (2*100 + 1.5*50)/3 = 91.67, y = (2*80 + 30/1.5)/3 = 60: 100 + 31.67/5 = 106.
    EXPECT_EQ(hitChance(100, 50, 80, 30), 106);
    // With both own values at 0 the difference turns negative: (1998 + 666)/3 = 888 and -888/5 =
    // -177.6, cut to -177, so the chance is -77. The formula does not clamp at 0; a caller has to
    // accept negative chances.
    EXPECT_EQ(hitChance(0, 0, 999, 999), 100 + int32_t((0.0f - (2.0f * 999 + 999 / 1.5f) / 3.0f) / 5.0f));
    // e = int((150 + 100)*0.25) = 62, f = int((120 + 60)*0.25) = 45: (62*52.5/30 - 45)*0.1 = 6.35.
    EXPECT_EQ(statusHitChance(100, 50, 80, 30), 6);
    EXPECT_EQ(statusHitChance(100, 50, 80, 0), std::numeric_limits<int32_t>::max()) << "luck 0 saturates";
    struct Case {
        int32_t own, enemy, attempts, bonus, chance;
    };
    // Equal values give 80, and a gap of 90 moves that by 30 either way here. A third attempt
    // still adds nothing, while the fifth gives 80 + 60 plus the bonus of 7 = 147, so results may
    // pass 100.
    for (const Case c : {Case{50, 50, 1, 0, 80}, Case{100, 10, 1, 0, 110}, Case{10, 100, 1, 0, 50},
                         Case{50, 50, 3, 0, 80}, Case{50, 50, 5, 7, 147}})
        EXPECT_EQ(escapeChance(c.own, c.enemy, c.attempts, c.bonus), c.chance);
    // Exactly a quarter still counts. A maximum of 0 must answer false, although 0 is
    // arithmetically a quarter of 0.
    EXPECT_TRUE(isPinch(25, 100));
    EXPECT_FALSE(isPinch(26, 100));
    EXPECT_FALSE(isPinch(0, 0));
}

TEST(BtlFormula, DamageTerms) {
    // (100 - 40) * 150% = 90. The flag quarters that to 22.5, cut to 22, and a defence above the
    // attack still leaves 1.
    EXPECT_EQ(baseDamage(100, 40, 150, false), 90);
    EXPECT_EQ(baseDamage(100, 40, 150, true), 22);
    EXPECT_EQ(baseDamage(10, 400, 100, false), 1);
    EXPECT_EQ(baseDamage(41, 40, 100, false), 1);
    const int32_t zero[7] = {};
    const int32_t params[7] = {10, 200, 50, 80, 60, 40, 30};
    // Weights that sum to 0 would divide by zero, so the last argument comes back instead. With
    // weights on entries 3 and 5 the result is their mean, (80 + 40)/2 = 60.
    EXPECT_EQ(weightedAttack(zero, params, 77), 77);
    const int32_t weights[7] = {0, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(weightedAttack(weights, params, 77), 60);
    int32_t v = 100;
    // The new value is both returned and stored in v, so a caller must not apply the result a
    // second time.
    EXPECT_EQ(approachPercent(v, 200, 25), 125);
    EXPECT_EQ(v, 125);
    EXPECT_EQ(hourBonus(12, 23, 1), 12 + 12 * 10 / 12) << "23 and 1 are two hours apart";
    EXPECT_EQ(hourBonus(12, 6, 6), 24);
    EXPECT_EQ(scaleByProduct(100, 3, 10), 130);
    // A scale of -1 means that none was given. This variant then subtracts nothing, while the next
    // one falls back to 5: 100 - 3 * 5 = 85.
    EXPECT_EQ(subtractScaled(100, 3, -1), 100);
    EXPECT_EQ(subtractScaledDefault5(100, 3, -1), 85);
    EXPECT_EQ(atLeastPercent(10, 50, 30), 15);
    EXPECT_EQ(remainingScale(10, 20, 4, 1), 25);
    EXPECT_EQ(addPow08(1, 32), 1 + 16);
    EXPECT_EQ(addCapped(10, 100, 1, 0), 10);
    EXPECT_EQ(addCapped(10, 100, 1, 20), 15);
    EXPECT_EQ(addCapped(10, 100, 10, 20), 20);
    // Division by zero has no common answer among these formulas: divide yields 0, while
    // squareRatio and statusHitChance saturate at the largest int32_t.
    EXPECT_EQ(divide(7, 0), 0);
    EXPECT_EQ(multiplyByPercentStep(3, 50, 5), 6);
    EXPECT_EQ(quarterStep(100, 2), 100);
    EXPECT_EQ(sqrtBonus(100, 10, 10), 131);  // sqrt(1000) is 31
    EXPECT_EQ(squareRatio(9, 3), 9);
    EXPECT_EQ(squareRatio(9, 0), std::numeric_limits<int32_t>::max());
    // 1 of 2 is exactly 50%, so the bound is inclusive. A total of 0 reaches nothing.
    EXPECT_TRUE(reachesPercent(50, 1, 2));
    EXPECT_FALSE(reachesPercent(50, 1, 0));
    EXPECT_FLOAT_EQ(resistFactor(30), 0.7f);
    EXPECT_FLOAT_EQ(percentFactor(30), 1.3f);
    // Cut toward zero: -1.9 becomes -1, where rounding down would give -2.
    EXPECT_EQ(tenth(-19), -1);
    EXPECT_EQ(classifyEffectEntries({-1, 5}), 0);
    EXPECT_EQ(classifyEffectEntries({131, -1, 270}), 1);
    EXPECT_EQ(classifyEffectEntries({131, 5}), 2);
    EXPECT_TRUE(isChainTag(128));
    EXPECT_FALSE(isChainTag(42));
}

TEST(BtlFormula, ParameterAndRecoveryTerms) {
    // 10% of 100 for each of 3 turns is 30. Thirty turns would give 300, which the last argument
    // caps at 200.
    EXPECT_EQ(turnGrowthBonus(100, 10, 3, 1000), 30);
    EXPECT_EQ(turnGrowthBonus(100, 10, 30, 200), 200);
    // Half of 100 is divided by the turn number, 50/5 = 10 at turn 5. Turn 0 counts as turn 1,
    // which avoids a division by zero.
    EXPECT_EQ(turnDecayBonus(100, 50, 0), 50);
    EXPECT_EQ(turnDecayBonus(100, 50, 1), 50);
    EXPECT_EQ(turnDecayBonus(100, 50, 5), 10);
    EXPECT_EQ(percentDamage(39, 20), 1);
    EXPECT_EQ(percentDamage(1000, 20), 20);
    EXPECT_EQ(percentDamage(1000, 999), 50);
    // Half of the missing HP counts: 80 missing gives 40, capped by the last argument. At full HP
    // the result is still 1, not 0.
    EXPECT_EQ(missingHpDamage(100, 100, 50, 99), 1);
    EXPECT_EQ(missingHpDamage(20, 100, 50, 99), 40);
    EXPECT_EQ(missingHpDamage(20, 100, 50, 10), 10);
    int32_t params[20] = {};
    params[4] = 100;
    params[5] = 100;
    params[8] = 3;
    params[9] = 100;
    // Entries 4 and 9 lie just outside the scaled entries and must stay as they are. Entry 8 shows
    // the cut: 3 * 1.5 = 4.5 becomes 4.
    scaleCombatParams(params, 50);
    EXPECT_EQ(params[4], 100);
    EXPECT_EQ(params[5], 150);
    EXPECT_EQ(params[8], 4);
    EXPECT_EQ(params[9], 100);
}

TEST(BtlFormula, SupportGaugeWithEveryFlag) {
    struct Case {
        // The charge is at least 1 in these cases: 3 damage gives 0.9 and 0 damage gives 0, yet
        // both rows expect 1.
        int32_t damage, flag, charge;
    };
    // 300/1000 of the damage divided by 1 + flag/100; a flag of -100 or below leaves it undamped.
    for (const Case c : {Case{1000, 0, 300}, Case{1000, 100, 150}, Case{1000, -50, 600}, Case{1000, -100, 300},
                         Case{1000, -250, 300}, Case{3, 0, 1}, Case{0, -100, 1},
                         // 28 / 1.12 is 24.999... in double precision: truncated to 24, not 25.
                         Case{94, 12, 24}, Case{110, 10, 29}})
        EXPECT_EQ(supportChargeFromDamage(c.damage, c.flag), c.charge) << c.damage << " " << c.flag;
    // Here the flag multiplies instead of dividing: a tenth of 500 is 50, doubled at 100 and
    // brought to 0 at -100.
    EXPECT_EQ(supportScaledValue(500, 0), 50);
    EXPECT_EQ(supportScaledValue(500, 100), 100);
    EXPECT_EQ(supportScaledValue(500, -100), 0);
}

TEST(BtlFormula, WaitConstants) {
    EXPECT_FLOAT_EQ(baseWait(), 8000.0f);
    EXPECT_FLOAT_EQ(waitForRank(2), 3000.0f);
    EXPECT_FLOAT_EQ(escapeWait(), 3000.0f);
    EXPECT_FLOAT_EQ(changeWait(), 100.0f);
    EXPECT_FLOAT_EQ(speedScaledWait(1200.0f, 999), 1000.0f);
    EXPECT_FLOAT_EQ(speedScaledWait(1200.0f, 0), 1200.0f);
    EXPECT_FLOAT_EQ(waitFactor(25), 0.75f);
    // Counts down from 8. Twelve used slots would leave -4, which is held at 0.
    EXPECT_EQ(remainingSlots(3), 5);
    EXPECT_EQ(remainingSlots(12), 0);
    EXPECT_EQ(addPercent(200, 50), 300);
}

TEST(BtlFormula, DifficultyTables) {
    struct Row {
        int32_t level;
        // The attack column also serves the defence check and the speed column the luck check, so
        // changing one formula of a pair alone makes its rows fail.
        float hp, bossHp, attack, speed;
        int32_t extra, bossExtra;
        float drop;
    };
    // Levels 7 and -1 lie outside the table and must act like level 1, with neutral scales and no
    // extras.
    const Row rows[] = {
        {0, 0.7f, 0.7f, 0.7f, 0.75f, 0, 0, 0.0f},     {1, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0.0f},
        {2, 1.5f, 1.5f, 1.25f, 1.25f, 0, 0, 25.0f},   {3, 3.0f, 2.5f, 1.5f, 1.5f, 0, 1, 50.0f},
        {4, 6.0f, 5.0f, 3.0f, 2.0f, 1, 1, 100.0f},    {7, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0.0f},
        {-1, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0.0f},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(hpDifficultyScale(r.level, false), r.hp) << r.level;
        EXPECT_FLOAT_EQ(hpDifficultyScale(r.level, true), r.bossHp) << r.level;
        EXPECT_FLOAT_EQ(attackDifficultyScale(r.level), r.attack) << r.level;
        EXPECT_FLOAT_EQ(defenceDifficultyScale(r.level), r.attack) << r.level;
        EXPECT_FLOAT_EQ(speedDifficultyScale(r.level), r.speed) << r.level;
        EXPECT_FLOAT_EQ(luckDifficultyScale(r.level), r.speed) << r.level;
        EXPECT_EQ(extraActionsForDifficulty(r.level, false), r.extra) << r.level;
        EXPECT_EQ(extraActionsForDifficulty(r.level, true), r.bossExtra) << r.level;
        EXPECT_FLOAT_EQ(dropBonusForDifficulty(r.level), r.drop) << r.level;
    }
}

} // namespace
