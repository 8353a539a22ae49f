// The battle formulas.
#include "battle/model/chara/BtlFormula.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vxgl/math/ScalarMath.h"

namespace btlformula {

namespace {

// Integer division that answers 0 for a zero divisor (the data never divides by zero on purpose).
int32_t formulaDiv(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }

} // namespace

// l1 is multiplied by 1.5 but l2 divided by it, so equal sides land above 100: with s 100 and l 50
// on both, x is 91.7, y is 77.8 and the result 102. The result is not clamped here.
int32_t hitChance(int32_t s1, int32_t l1, int32_t s2, int32_t l2) {
    const float x = (2.0f * float(s1) + 1.5f * float(l1)) / 3.0f;
    const float y = (2.0f * float(s2) + float(l2) / 1.5f) / 3.0f;
    return truncToInt32(100.0f + (x - y) / 5.0f);
}

// With s1 and l1 at 100, s2 at 100 and l2 at 50, e is 87 and f is 62; 87 * 105 / 50 - 62 is 120.7,
// giving 12.
int32_t statusHitChance(int32_t s1, int32_t l1, int32_t s2, int32_t l2) {
    const int32_t e = truncToInt32((1.5f * float(s1) + 2.0f * float(l1)) * 0.25f);
    const int32_t f = truncToInt32((1.5f * float(s2) + 2.0f * float(l2)) * 0.25f);
    // A target luck of 0 makes the ratio infinite; the saturating truncation bounds it.
    return truncToInt32((float(e) * (float(l1) * 1.05f) / float(l2) - float(f)) * 0.1f);
}

// The speed difference counts for at most 30 either way, so the base lies between 50 and 110. Each
// attempt past the third adds 30: 50 slower on attempt 5 with no bonus gives 50 + 60 = 110.
int32_t escapeChance(int32_t ownSpeed, int32_t enemySpeed, int32_t attempts, int32_t bonus) {
    int32_t v = truncToInt32(80.0f + std::clamp(float(ownSpeed - enemySpeed), -30.0f, 30.0f));
    v += bonus;
    if (attempts > 3)
        v += (attempts - 3) * 30;
    return v;
}

// The percentage is cut to a whole number first, so 259 of 1000 still counts as 25.
bool isPinch(int32_t hp, int32_t maxHp) { return maxHp > 0 && hp * 100 / maxHp <= 25; }

// Weighted mean of the seven params: weights 1 and 3 on 100 and 200 give 700 / 4 = 175. With all
// weights zero the plain attack is returned, which also avoids dividing by zero.
int32_t weightedAttack(const int32_t weights[7], const int32_t params[7], int32_t attack) {
    float sum = 0.0f;
    for (int32_t i = 0; i < 7; ++i)
        sum += float(weights[i]);
    if (sum == 0.0f)
        return attack;
    float total = 0.0f;
    for (int32_t i = 0; i < 7; ++i)
        total += float(truncToInt32(float(params[i]) * float(weights[i]))) / sum;
    return truncToInt32(total);
}

// Attack 120, defence 80 and power 150 give 60, or 15 when reduced. The floor of 1 also covers a
// defence above the attack.
int32_t baseDamage(int32_t attack, int32_t defence, int32_t power, bool reduced) {
    const float factor = reduced ? 0.25f : 1.0f;
    const int32_t r = truncToInt32(float(attack - defence) * factor * float(power) / 100.0f);
    return r > 1 ? r : 1;
}

float resistFactor(int32_t percent) { return float(100 - percent) / 100.0f; }

// Moves value in place and returns it too: from 40 toward 100 by 50 percent gives 70. The step is
// truncated, so 99 toward 100 by 50 percent stays at 99.
int32_t approachPercent(int32_t& value, int32_t target, int32_t percent) {
    value = percent * (target - value) / 100 + value;
    return value;
}

int32_t scaleByProduct(int32_t a, int32_t b, int32_t c) { return a * (b * c + 100) / 100; }
// A negative c counts as 0 here but as 5 in the next function, so the two are not interchangeable.
int32_t subtractScaled(int32_t a, int32_t b, int32_t c) { return a - (c < 0 ? 0 : b * c); }
int32_t subtractScaledDefault5(int32_t a, int32_t b, int32_t c) { return a - b * (c < 0 ? 5 : c); }

// Distance runs around a 24-hour clock: 23 and 1 are 2 apart, so 120 becomes 120 + 120 * 10 / 12 =
// 220. Equal hours double a; 12 hours apart adds nothing.
int32_t hourBonus(int32_t a, int32_t hourB, int32_t hourC) {
    int32_t d = std::abs(hourB - hourC);
    if (d > 12)
        d = std::max(24 - d, 0);
    return a + a * (12 - d) / 12;
}

int32_t atLeastPercent(int32_t a, int32_t b, int32_t c) { return std::max(a, b * c / 100); }

// Adds all of b when d is 0 and none when d equals c.
int32_t remainingScale(int32_t a, int32_t b, int32_t c, int32_t d) {
    return truncToInt32(float(a) + (1.0f - float(d) / float(c)) * float(b));
}

int32_t percentOf(int32_t a, int32_t b) { return a * b / 100; }
int32_t addPow08(int32_t a, int32_t b) { return a + truncToInt32(std::pow(float(b), 0.8f)); }
// The addition is limited to a itself, so a positive a can at most double.
int32_t addCapped(int32_t a, int32_t b, int32_t c, int32_t d) { return d <= 0 ? a : a + std::min(a, b * c / d); }
int32_t divide(int32_t a, int32_t b) { return formulaDiv(a, b); }
// The inner division is truncated before a is applied: b 50 and c 3 give a * 1.
int32_t multiplyByPercentStep(int32_t a, int32_t b, int32_t c) { return a * (b * (c - 1) / 100); }
int32_t multiplyAdd(int32_t a, int32_t b, int32_t c) { return a + b * c; }
int32_t quarterStep(int32_t a, int32_t c) { return a * (c * 25 + 50) / 100; }

// The root is a percentage: b 10 and c 4 give 20, so a grows by 20 percent.
int32_t sqrtBonus(int32_t a, int32_t b, int32_t c) {
    return a * (truncToInt32(std::pow(float(b * 10 * c), 0.5f)) + 100) / 100;
}

int32_t squareRatio(int32_t a, int32_t b) { return truncToInt32(std::pow(float(a) / float(b), 2.0f)); }
int32_t addFiveSteps(int32_t a, int32_t b, int32_t c) { return a + (b - c) * 5; }
bool reachesPercent(int32_t a, int32_t b, int32_t c) { return c != 0 && a >= b * 100 / c; }
bool reachesDifference(int32_t a, int32_t b, int32_t c) { return a >= b - c; }
float percentFactor(int32_t p) { return float(p + 100) / 100.0f; }
int32_t tenth(int32_t a) { return a / 10; }

// Answers 0 without tag 131 or 270, 1 when those are the only tags, and 2 when others are mixed
// in. Entries of -1 are ignored, so {131, -1} is 1 and {131, 5} is 2.
int32_t classifyEffectEntries(const std::vector<int32_t>& actTags) {
    bool special = false;
    bool other = false;
    for (int32_t tag : actTags) {
        if (tag == -1)
            continue;
        if (tag == 131 || tag == 270)
            special = true;
        else
            other = true;
    }
    if (!special)
        return 0;
    return other ? 2 : 1;
}

bool isChainTag(int32_t tag) { return (tag >= 31 && tag <= 41) || (tag >= 43 && tag <= 45) || tag == 128; }

int32_t turnGrowthBonus(int32_t value, int32_t rate, int32_t turns, int32_t cap) {
    return std::min(value * rate * turns / 100, cap);
}

// Turns 0 and 1 use the full rate, which keeps 0 out of the division. Rate 50 over 3 turns is cut
// to 16, so 200 gives 32.
int32_t turnDecayBonus(int32_t value, int32_t rate, int32_t turns) {
    return value * (turns < 2 ? rate : rate / turns) / 100;
}

// The limit is applied after the floor of 1, so a limit of 0 gives 0.
int32_t percentDamage(int32_t maxHp, int32_t limit) {
    const int32_t x = maxHp * 5 / 100;
    return std::min(x > 1 ? x : 1, limit);
}

int32_t missingHpDamage(int32_t hp, int32_t maxHp, int32_t percent, int32_t cap) {
    const int32_t x = (maxHp - hp) * percent / 100;
    return std::min(x > 1 ? x : 1, cap);
}

// Scales entries 5 to 8 in place, so the array needs at least nine entries and a second call
// compounds the first.
void scaleCombatParams(int32_t* params, int32_t percent) {
    for (int32_t i = 5; i <= 8; ++i)
        params[i] = (percent + 100) * params[i] / 100;
}

int32_t supportChargeFromDamage(int32_t damage, int32_t flag) {
    // Three tenths of the damage: 100 gives 30, and a flag of 50 divides that by 1.5 to 20.
    const int32_t x = (1000 - 700) * damage / 1000;
    const double divisor = 1.0 + double(flag) / 100.0;
    // A flag of -100 or below would divide by zero or turn the charge negative: the damage then
    // charges undamped.
    // The quotient is truncated as it is computed, in double precision: rounding it to single
    // precision first would lift a quotient just below a whole number (28 / 1.12) onto it.
    const double quotient = double(x) / divisor;
    const int32_t r = divisor > 0.0 ? int32_t(std::clamp(quotient, -2147483648.0, 2147483647.0)) : x;
    return r > 1 ? r : 1;
}

// A flag of 0 gives a tenth of a; 200 with a flag of 50 gives 30.
int32_t supportScaledValue(int32_t a, int32_t flag) {
    return truncToInt32(float(double(a) * (100.0 + 100.0 * double(flag) / 100.0) / 1000.0));
}

float baseWait() { return 8000.0f; }
float waitForRank(int32_t rank) { return float(rank + 1) * 1000.0f; }
float escapeWait() { return 3000.0f; }
float changeWait() { return 100.0f; }

// Speed 0 leaves the wait alone and 999 divides it by 1.2, so 6000 becomes 5000.
float speedScaledWait(float wait, int32_t speed) {
    return wait / ((100.0f + (120.0f - 100.0f) * float(speed) / 999.0f) / 100.0f);
}

float waitFactor(int32_t percent) { return float(100 - percent) / 100.0f; }
int32_t remainingSlots(int32_t a) { return std::max(8 - a, 0); }
int32_t addPercent(int32_t a, int32_t b) { return a * (b + 100) / 100; }

float hpDifficultyScale(int32_t level, bool boss) {
    switch (level) {
    case 0: return 0.7f;
    case 2: return 1.5f;
    case 3: return boss ? 2.5f : 3.0f;
    case 4: return boss ? 5.0f : 6.0f;
    default: return 1.0f;
    }
}

namespace {

// Level 1 has no column because it shares the default of 1.0 with unknown levels.
float difficultyRow(int32_t level, float l0, float l2, float l3, float l4) {
    switch (level) {
    case 0: return l0;
    case 2: return l2;
    case 3: return l3;
    case 4: return l4;
    default: return 1.0f;
    }
}

} // namespace

float attackDifficultyScale(int32_t level) { return difficultyRow(level, 0.7f, 1.25f, 1.5f, 3.0f); }
float defenceDifficultyScale(int32_t level) { return difficultyRow(level, 0.7f, 1.25f, 1.5f, 3.0f); }
float speedDifficultyScale(int32_t level) { return difficultyRow(level, 0.75f, 1.25f, 1.5f, 2.0f); }
float luckDifficultyScale(int32_t level) { return difficultyRow(level, 0.75f, 1.25f, 1.5f, 2.0f); }

// Level 4 grants the extra action to everyone, level 3 to bosses only.
int32_t extraActionsForDifficulty(int32_t level, bool boss) {
    if (level == 4)
        return 1;
    return level == 3 && boss ? 1 : 0;
}

float dropBonusForDifficulty(int32_t level) {
    switch (level) {
    case 2: return 25.0f;
    case 3: return 50.0f;
    case 4: return 100.0f;
    default: return 0.0f;
    }
}

} // namespace btlformula
