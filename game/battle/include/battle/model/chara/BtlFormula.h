// The battle's arithmetic in one place: hit chances, damage terms, turn-scaled bonuses, support
// gauge charge, wait constants and the difficulty multipliers of monster parameters and rewards.
// Integer terms use 32-bit truncating division; float results stored as integers are truncated
// toward zero through the saturating helper.
#pragma once

#include <cstdint>
#include <vector>

namespace btlformula {

// ---- hit and status rolls ----
int32_t hitChance(int32_t s1, int32_t l1, int32_t s2, int32_t l2);
int32_t statusHitChance(int32_t s1, int32_t l1, int32_t s2, int32_t l2);
// The escape chance before the roll: 80 moved by the speed difference (at most 30 either way),
// plus a bonus, plus 30 per attempt beyond the third.
int32_t escapeChance(int32_t ownSpeed, int32_t enemySpeed, int32_t attempts, int32_t bonus);
bool isPinch(int32_t hp, int32_t maxHp);

// ---- damage terms ----
// weights: level, HP, MP, attack, defence, speed, luck; params: the same seven parameters.
int32_t weightedAttack(const int32_t weights[7], const int32_t params[7], int32_t attack);
int32_t baseDamage(int32_t attack, int32_t defence, int32_t power, bool reduced);
float resistFactor(int32_t percent);
int32_t approachPercent(int32_t& value, int32_t target, int32_t percent);
int32_t scaleByProduct(int32_t a, int32_t b, int32_t c);
int32_t subtractScaled(int32_t a, int32_t b, int32_t c);
int32_t subtractScaledDefault5(int32_t a, int32_t b, int32_t c);
int32_t hourBonus(int32_t a, int32_t hourB, int32_t hourC);
int32_t atLeastPercent(int32_t a, int32_t b, int32_t c);
int32_t remainingScale(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t percentOf(int32_t a, int32_t b);
int32_t addPow08(int32_t a, int32_t b);
int32_t addCapped(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t divide(int32_t a, int32_t b);
int32_t multiplyByPercentStep(int32_t a, int32_t b, int32_t c);
int32_t multiplyAdd(int32_t a, int32_t b, int32_t c);
int32_t quarterStep(int32_t a, int32_t c);
int32_t sqrtBonus(int32_t a, int32_t b, int32_t c);
int32_t squareRatio(int32_t a, int32_t b);
int32_t addFiveSteps(int32_t a, int32_t b, int32_t c);
bool reachesPercent(int32_t a, int32_t b, int32_t c);
bool reachesDifference(int32_t a, int32_t b, int32_t c);
float percentFactor(int32_t p);
int32_t tenth(int32_t a);
// 0: no entry has act tag 131 or 270; 1: every entry that is not -1 has one; 2: both kinds occur.
int32_t classifyEffectEntries(const std::vector<int32_t>& actTags);
bool isChainTag(int32_t tag);

// ---- parameters and recovery ----
int32_t turnGrowthBonus(int32_t value, int32_t rate, int32_t turns, int32_t cap);
int32_t turnDecayBonus(int32_t value, int32_t rate, int32_t turns);
// 5 % of maximum HP, at least 1, at most the limit.
int32_t percentDamage(int32_t maxHp, int32_t limit);
// percent of the missing HP, at least 1, at most the cap.
int32_t missingHpDamage(int32_t hp, int32_t maxHp, int32_t percent, int32_t cap);
// Each of parameters 5..8 of a 20-value table becomes (percent + 100) x value / 100.
void scaleCombatParams(int32_t* params, int32_t percent);

// ---- support gauge (flag: the member's support event flag value) ----
int32_t supportChargeFromDamage(int32_t damage, int32_t flag);
int32_t supportScaledValue(int32_t a, int32_t flag);

// ---- timeline and action constants ----
float baseWait();
float waitForRank(int32_t rank);
float escapeWait();
float changeWait();
float speedScaledWait(float wait, int32_t speed);
float waitFactor(int32_t percent);
int32_t remainingSlots(int32_t a);
int32_t addPercent(int32_t a, int32_t b);

// ---- difficulty by game option level (0 easiest, 1 default, up to 4) ----
float hpDifficultyScale(int32_t level, bool boss);
float attackDifficultyScale(int32_t level);
float defenceDifficultyScale(int32_t level);
float speedDifficultyScale(int32_t level);
float luckDifficultyScale(int32_t level);
int32_t extraActionsForDifficulty(int32_t level, bool boss);
float dropBonusForDifficulty(int32_t level);

} // namespace btlformula
