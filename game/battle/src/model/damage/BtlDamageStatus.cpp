// Bad-status infliction.
#include "battle/model/damage/BtlDamageStatus.h"

#include <algorithm>
#include <iterator>

#include "battle/model/BtlRunStats.h"
#include "battle/model/chara/BtlChara.h"
#include "vxgl/math/Random.h"

namespace {

// Turns a bad-status effect into the statuses a target receives. The constructor expands the
// effect id into a bit mask and runs one step per bit, which checks resistance, rolls the chance
// and collects status and number pairs. Nothing is added to the target until apply goes through
// those pairs, and showResult reads the same pairs to choose messages. The random part is
// therefore settled at construction.
struct InflictionStep {
    int32_t bit;
    // The bad-status effect whose resistance stops the step; -1 for terror, which nothing resists
    // (not even the resistance to everything).
    int32_t resistCode;
    int32_t status;
    // A second status that a boss target receives along with the normal one, with number 0.
    int32_t bossExtra;
    // Such a step fails when the number given is zero or less.
    bool needsNumber;
};

constexpr int32_t kSleepBit = 1;

// The columns are the fields of InflictionStep in order. Each bit appears in one row, so a mask
// may combine rows freely.
constexpr InflictionStep kInflictionSteps[] = {
    {1, 31, 16, 50, false},    {2, 32, 17, 51, true},     {4, 33, 18, 52, true},     {8, 34, 19, 53, false},
    {16, 35, 20, 54, true},    {32, 37, 21, 55, true},    {64, 38, 22, 56, false},   {128, 39, 23, 57, false},
    {256, 40, 25, 58, false},  {512, 41, 26, 59, false},  {1024, -1, 28, 60, false}, {2048, 43, 27, 61, false},
    {4096, 44, 29, 62, false},
};

// Distinct picks among the first eight steps.
int32_t randomPicks(int32_t picks) {
    std::vector<int32_t> candidates = {1, 2, 4, 8, 16, 32, 64, 128};
    int32_t mask = 0;
    for (int32_t i = 0; i < picks && !candidates.empty(); ++i) {
        const size_t index = size_t(randRaw()) % candidates.size();
        mask |= candidates[index];
        // Removing the pick keeps the picks distinct, so three picks always set three bits.
        candidates.erase(candidates.begin() + std::ptrdiff_t(index));
    }
    return mask;
}

} // namespace

// Effects 31 to 35 give bits 1 to 16 and 37 to 44 give 32 to 4096. Effects 45, 276 and 277 pick at
// random on each call, so the mask has to be kept rather than asked for again. Other ids give 0,
// which inflicts nothing.
int32_t BtlDamageStatus::maskOfEffect(int32_t effectId) {
    if (effectId >= 31 && effectId <= 35)
        return 1 << (effectId - 31);
    // 50 is 2 + 16 + 32, so this effect tries three steps, each with its own roll.
    if (effectId == 36)
        return 50;
    if (effectId >= 37 && effectId <= 44)
        return 32 << (effectId - 37);
    switch (effectId) {
    case 45: return randomPicks(1);
    case 276: return randomPicks(3);
    case 277: return randomPicks(5);
    default: return 0;
    }
}

BtlDamageStatus::BtlDamageStatus(BattleContext* context, BtlChara* source, BtlChara* target, int32_t effectId,
                                 int32_t chance, int32_t number)
    : BtlDamage(context), m_source(source), m_target(target) {
    const int32_t mask = maskOfEffect(effectId);
    // Status 41 lowers the chance and status 78 raises it: 60 with values 20 and 5 becomes 45.
    if (target->hasStatus(41) || target->hasStatus(78))
        chance -= target->getStatusValue(41) - target->getStatusValue(78);
    for (const InflictionStep& s : kInflictionSteps)
        if ((mask & s.bit) != 0)
            step(s.bit, chance, s.bit == 2 && effectId == 45 ? number * 5 : number);
}

void BtlDamageStatus::step(int32_t bit, int32_t chance, int32_t number) {
    const InflictionStep* s = nullptr;
    for (const InflictionStep& candidate : kInflictionSteps)
        if (candidate.bit == bit)
            s = &candidate;
    if (s == nullptr)
        return;
    // Resistance is tested before the roll, so a resisted step draws no random number and counts
    // as resisted, not as missed.
    if (s->resistCode >= 0 && m_target->resistsStatusCode(s->resistCode)) {
        m_resisted = true;
        BtlRunStats::countStatusResisted();
        return;
    }
    // A boss has a tenth of the chance in whole numbers: 45 becomes 4, and anything from 0 to 9
    // becomes 0.
    const bool boss = m_target->isBoss();
    // The roll comes first whatever the number: a step without its number still takes a roll.
    if (!randPercent(boss ? chance / 10 : chance) || (s->needsNumber && number <= 0)) {
        BtlRunStats::countStatusMissed();
        return;
    }
    m_pairs.emplace_back(s->status, number);
    if (boss)
        m_pairs.emplace_back(s->bossExtra, 0);
    // This flag is set on the target at once, before apply adds the status itself.
    if (bit == kSleepBit)
        m_target->setFlag(BTL_FLAG_STATUS_INFLICTED, true);
}

void BtlDamageStatus::apply() {
    for (const auto& [status, number] : m_pairs) {
        m_target->addStatus(status, number, 0, 0);
        BtlRunStats::countStatusAdded(status);
        // Variable 20 is marked on both characters only when they stand on different sides, so a
        // status from one's own side leaves it alone.
        if (m_source != nullptr && m_source->getSide() != m_target->getSide()) {
            m_source->setVar(20, 1);
            m_target->setVar(20, 1);
        }
    }
}

void BtlDamageStatus::showResult() {
    if (m_pairs.empty()) {
        // The message for no effect appears only if every step missed; one resisted step keeps it
        // silent.
        if (!m_resisted)
            showMessage(37, m_target, 0);
        return;
    }
    for (const auto& [status, number] : m_pairs) {
        (void)number;
        // Only statuses 20, 26, 27 and 29 have a message here. The others, the boss extras
        // included, pass silently.
        const int32_t message = status == 20 ? 33 : status == 26 ? 34 : status == 27 ? 32 : status == 29 ? 31 : -1;
        if (message >= 0)
            showMessage(message, m_target, 0);
    }
}
