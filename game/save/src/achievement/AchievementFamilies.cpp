// The goal condition families.
#include "save/achievement/AchievementFamilies.h"

// Turns saved work slots and definition parameters into current / target pairs, and events into
// changes of those slots. Counters and bit fields store what events bring, while flag checks store
// nothing themselves and only recompute progress. Relative counts keep the latest value in slot 0
// and a marked starting value in slot 1. An onEvent result of true means that something changed,
// except that the plain counter reports it for every event.
void AchievementNormalCount::getValues(int32_t& current, int32_t& target) const {
    target = getParams()[m_targetParam];
    current = getWork(0);
    if (current > target)
        current = target;
}

bool AchievementNormalCount::onEvent(const AchievementEvent&) {
    addWork(1, 0);
    return true;
}

void AchievementExistCheck::getValues(int32_t& current, int32_t& target) const {
    current = getWork(0);
    target = 1;
}

void AchievementBitFieldCount::getValues(int32_t& current, int32_t& target) const {
    const int32_t* params = getParams();
    const int32_t bits = getWork(0);
    for (int32_t i = 0; i < kAchievementParamCount; ++i) {
        if (params[i] < 0)
            continue;
        ++target;
        if ((bits >> i) & 1)
            ++current;
    }
}

bool AchievementBitFieldCount::markKey(int32_t key) {
    const int32_t* params = getParams();
    const int32_t before = getWork(0);
    int32_t bits = before;
    // Every matching slot is marked: parameters {4, 9, 4} with key 4 set bits 0 and 2, giving 5.
    for (int32_t i = 0; i < kAchievementParamCount; ++i)
        if (params[i] != -1 && params[i] == key)
            bits |= 1 << i;
    if (bits == before)
        return false;
    setWork(bits, 0);
    return true;
}

bool AchievementFlagCheck::onEvent(const AchievementEvent&) {
    const int32_t before = getProgress();
    updateProgress();
    return getProgress() != before;
}

bool AchievementValueCheck::compares(int32_t value, int32_t reference) const {
    switch (m_compare) {
    case COMPARE_AT_LEAST:
        return value >= reference;
    case COMPARE_EQUAL:
        return value == reference;
    case COMPARE_LESS:
        return value < reference;
    default:
        return false;
    }
}

void AchievementRelativeCount::captureBase(int32_t value) {
    if (value < 0)
        value = 0;
    // The mark tells a captured base of 0 from an empty slot.
    setWork(static_cast<int32_t>(static_cast<uint32_t>(value) | kBaseMark), 1);
    setWork(value, 0);
}

void AchievementRelativeCount::updateProgress() {
    // Captured once, while the goal is open and in scope, so earlier gains do not count.
    if (getState() == kAchievementStateOpen && isInScope() && !hasBase())
        captureBase(getCurrentValue());
    AchievementBase::updateProgress();
}

bool AchievementRelativeCount::onEvent(const AchievementEvent&) {
    const int32_t value = getCurrentValue();
    if (!hasBase())
        setWork(static_cast<int32_t>(static_cast<uint32_t>(value) | kBaseMark), 1);
    const int32_t before = getWork(0);
    setWork(value, 0);
    return value != before;
}
